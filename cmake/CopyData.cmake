# Copies a data folder next to the program for runs from the build folder,
# without ever overwriting a file that someone changed there: a user who
# saves an example opened from the build's copy keeps the edit. A file is
# (re)placed only where none exists, or where it is still exactly the copy
# that an earlier build made, which is kept in RECORD for that comparison.
#   cmake -DSOURCE=<folder> -DDESTINATION=<folder> -DRECORD=<folder> -P CopyData.cmake

function(same_content first second result)
  set(${result} FALSE PARENT_SCOPE)
  if(EXISTS "${first}" AND EXISTS "${second}")
    file(SHA256 "${first}" first_hash)
    file(SHA256 "${second}" second_hash)
    if(first_hash STREQUAL second_hash)
      set(${result} TRUE PARENT_SCOPE)
    endif()
  endif()
endfunction()

function(place from to)
  get_filename_component(folder "${to}" DIRECTORY)
  file(MAKE_DIRECTORY "${folder}")
  configure_file("${from}" "${to}" COPYONLY)
endfunction()

file(GLOB_RECURSE names RELATIVE "${SOURCE}" "${SOURCE}/*")
foreach(name IN LISTS names)
  set(from "${SOURCE}/${name}")
  set(to "${DESTINATION}/${name}")
  set(record "${RECORD}/${name}")
  same_content("${from}" "${to}" current)
  if(current)
    place("${from}" "${record}")
    continue()
  endif()
  same_content("${to}" "${record}" untouched)
  if(EXISTS "${to}" AND NOT untouched)
    message(STATUS "Kept ${to}: it was changed after the build copied it; delete it to get ${from} again.")
    continue()
  endif()
  place("${from}" "${to}")
  place("${from}" "${record}")
endforeach()
