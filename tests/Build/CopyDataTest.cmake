# Runs the data copy step as a sequence of builds over a small checkout,
# with a user saving over the build's copy in between: the copy follows the
# checkout while nobody touched it, and never overwrites a changed file.
#   cmake -DCOPY_SCRIPT=<CopyData.cmake> -DWORK=<scratch folder> -P CopyDataTest.cmake

set(checkout "${WORK}/checkout")
set(build "${WORK}/build")
file(REMOVE_RECURSE "${WORK}")

function(copy_step)
  execute_process(COMMAND ${CMAKE_COMMAND} -DSOURCE=${checkout} -DDESTINATION=${build}
                          -DRECORD=${WORK}/record -P ${COPY_SCRIPT}
                  RESULT_VARIABLE failed OUTPUT_QUIET)
  if(failed)
    message(FATAL_ERROR "the copy step failed: ${failed}")
  endif()
endfunction()

function(expect name text why)
  file(READ "${build}/${name}" found)
  if(NOT found STREQUAL text)
    message(FATAL_ERROR "${why}: ${name} holds \"${found}\", expected \"${text}\"")
  endif()
endfunction()

file(WRITE "${checkout}/Default.vxl" "box 1")
file(WRITE "${checkout}/Basics/Loops.vxl" "loops 1")
copy_step()
expect(Default.vxl "box 1" "a first build copies")
expect(Basics/Loops.vxl "loops 1" "a first build copies subfolders")

file(WRITE "${checkout}/Default.vxl" "box 2")
copy_step()
expect(Default.vxl "box 2" "an untouched copy follows the checkout")

file(WRITE "${build}/Default.vxl" "saved by the user")
file(WRITE "${checkout}/Default.vxl" "box 3")
copy_step()
expect(Default.vxl "saved by the user" "a user's save outlives the next build")
copy_step()
expect(Default.vxl "saved by the user" "and every build after it")

file(REMOVE "${build}/Default.vxl")
copy_step()
expect(Default.vxl "box 3" "a deleted copy comes back")

# A file that no build copied is someone's own.
file(WRITE "${build}/Basics/Trees.vxl" "written by hand")
file(WRITE "${checkout}/Basics/Trees.vxl" "trees 1")
copy_step()
expect(Basics/Trees.vxl "written by hand" "a file the build did not make is kept")
