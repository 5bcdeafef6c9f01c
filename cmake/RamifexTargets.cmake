# Helpers shared by the library, test and benchmark folders.

# Warnings apply to project code only, never to Qt's headers.
function(ramifex_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
endfunction()

# One QtTest executable registered with CTest.
#   ramifex_add_test(tst_name SOURCES a.cpp ... LIBS target ... [NEEDS_GL] [TAKES_DISPLAY])
# NEEDS_GL marks tests that need an OpenGL context (an X server); the
# sanitizer run leaves those out by their label. TAKES_DISPLAY marks tests
# that activate their window or use the clipboard: the display's input
# focus and clipboard are one for all the tests it serves, so such tests
# run one at a time.
function(ramifex_add_test name)
  cmake_parse_arguments(ARG "NEEDS_GL;TAKES_DISPLAY" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} ramifex_test_support Qt5::Test)
  target_compile_definitions(${name} PRIVATE
    RAMIFEX_TEST_FIXTURES="${PROJECT_SOURCE_DIR}/tests/fixtures"
    RAMIFEX_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  ramifex_warnings(${name})
  add_test(NAME ${name} COMMAND ${name})
  if(ARG_NEEDS_GL)
    set_tests_properties(${name} PROPERTIES LABELS gl)
  else()
    set_tests_properties(${name} PROPERTIES LABELS nogl)
  endif()
  if(ARG_TAKES_DISPLAY)
    set_tests_properties(${name} PROPERTIES RESOURCE_LOCK display_focus_and_clipboard)
  endif()
endfunction()

# One benchmark program, built with the project but never run as a test.
#   ramifex_add_bench(bench_name SOURCES a.cpp ... LIBS target ...)
# Left out when a library of the project that it links is not built.
function(ramifex_add_bench name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  foreach(lib IN LISTS ARG_LIBS)
    if(lib MATCHES "^(ramifex|velmora)_" AND NOT TARGET ${lib})
      return()
    endif()
  endforeach()
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/bench)
  ramifex_warnings(${name})
endfunction()

# Adds every folder below `dir` that holds a CMakeLists.txt, so that a new
# area needs no edit of a shared list. Only leaf folders hold one.
function(ramifex_add_subfolders dir)
  file(GLOB_RECURSE lists CONFIGURE_DEPENDS ${dir}/*/CMakeLists.txt)
  list(SORT lists)
  foreach(list_file IN LISTS lists)
    get_filename_component(folder ${list_file} DIRECTORY)
    add_subdirectory(${folder})
  endforeach()
endfunction()
