# Keeps copies of data folders beside the program, refreshed on every build
# whether or not the program relinks: an example changed in the checkout
# reaches a program started from another folder at the next build. The copy
# step itself (CopyData.cmake) never overwrites a file that someone changed.
#   ramifex_copy_data(<target> DESTINATION <folder> RECORD <folder> FOLDERS <folder>...)

set(RAMIFEX_COPY_DATA_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/CopyData.cmake)

function(ramifex_copy_data target)
  cmake_parse_arguments(COPY "" "DESTINATION;RECORD" "FOLDERS" ${ARGN})
  set(steps)
  foreach(folder IN LISTS COPY_FOLDERS)
    get_filename_component(name ${folder} NAME)
    list(APPEND steps COMMAND ${CMAKE_COMMAND} -DSOURCE=${folder} -DDESTINATION=${COPY_DESTINATION}/${name}
                              -DRECORD=${COPY_RECORD}/${name} -P ${RAMIFEX_COPY_DATA_SCRIPT})
  endforeach()
  # A target without outputs is never up to date, so the step runs every build.
  add_custom_target(${target} ALL ${steps} VERBATIM)
endfunction()
