# Run by ctest (cmake -P) around the entries of one test program, each of which runs in a working
# folder of its own under ROOT. A test writes under a temporary folder, never into the folder it
# runs from; these two steps prove it for every run of the suite.
#   MODE=prepare  removes ROOT and makes the folders named in FOLDERS ("|" between names) empty.
#   MODE=check    fails, naming every file and folder found, when any of them is not empty.

if(MODE STREQUAL "prepare")
  file(REMOVE_RECURSE "${ROOT}")
  string(REPLACE "|" ";" folders "${FOLDERS}")
  foreach(folder IN LISTS folders)
    file(MAKE_DIRECTORY "${ROOT}/${folder}")
  endforeach()
elseif(MODE STREQUAL "check")
  file(GLOB_RECURSE left RELATIVE "${ROOT}" LIST_DIRECTORIES true "${ROOT}/*/*")
  if(left)
    list(SORT left)
    list(JOIN left "\n  " listed)
    message(FATAL_ERROR "Tests wrote into the folder they run from (${ROOT}, one folder per entry):\n  ${listed}")
  endif()
else()
  message(FATAL_ERROR "MODE must be prepare or check, not \"${MODE}\"")
endif()
