# Builds a small project that copies a data folder the way the program's
# build does, changes the folder between builds that have nothing to
# compile or link, and checks that every build brings the change while a
# user's own edit of the copy stays.
#   cmake -DDATA_COPY_MODULE=<DataCopy.cmake> -DWORK=<scratch folder> -P DataCopyTargetTest.cmake

set(project "${WORK}/project")
set(build "${WORK}/build")
file(REMOVE_RECURSE "${WORK}")

file(WRITE "${project}/CMakeLists.txt" "
cmake_minimum_required(VERSION 3.16)
project(DataCopyTarget NONE)
include(\"${DATA_COPY_MODULE}\")
ramifex_copy_data(data DESTINATION \${PROJECT_BINARY_DIR} RECORD \${PROJECT_BINARY_DIR}/record
                  FOLDERS \${PROJECT_SOURCE_DIR}/Examples)
")

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE failed OUTPUT_QUIET ERROR_VARIABLE errors)
  if(failed)
    message(FATAL_ERROR "${ARGN} failed: ${errors}")
  endif()
endfunction()

function(build_project)
  run(${CMAKE_COMMAND} --build "${build}")
endfunction()

function(expect name text why)
  file(READ "${build}/Examples/${name}" found)
  if(NOT found STREQUAL text)
    message(FATAL_ERROR "${why}: ${name} holds \"${found}\", expected \"${text}\"")
  endif()
endfunction()

file(WRITE "${project}/Examples/Default.vxl" "box 1")
run(${CMAKE_COMMAND} -S "${project}" -B "${build}")
build_project()
expect(Default.vxl "box 1" "the first build copies")

file(WRITE "${project}/Examples/Default.vxl" "box 2")
build_project()
expect(Default.vxl "box 2" "a build with nothing to relink still copies")

file(WRITE "${build}/Examples/Default.vxl" "saved by the user")
file(WRITE "${project}/Examples/Default.vxl" "box 3")
build_project()
expect(Default.vxl "saved by the user" "a user's save outlives the next build")
