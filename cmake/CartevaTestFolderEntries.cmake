# The ctest text that gives the entries of one test program working folders of their own, empty
# when the entries start and checked to be empty after them (cmake/CartevaTestFolders.cmake). It
# works with any selection and any number of parallel entries: ctest adds the two steps to every run
# that picks an entry requiring FIXTURE, runs the first before and the second after all of them.
set(CARTEVA_TEST_FOLDERS_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/CartevaTestFolders.cmake)

# The working folder's name of the entry called name: its characters that a path takes badly
# ("#" of a suite's later groups, "/" of a parameterised suite) become "-".
function(carteva_test_folder_name out name)
  string(REGEX REPLACE "[^A-Za-z0-9_.-]" "-" folder "${name}")
  set(${out} "${folder}" PARENT_SCOPE)
endfunction()

# Appends to the variable out the two steps of FIXTURE around the folders (names under root).
function(carteva_test_folder_steps out fixture root folders)
  list(JOIN folders "|" joined)
  set(command "[=[${CMAKE_COMMAND}]=] -D [=[ROOT=${root}]=]")
  set(script "-P [=[${CARTEVA_TEST_FOLDERS_SCRIPT}]=]")
  set(text "${${out}}")
  string(APPEND text
         "add_test([=[${fixture}.WorkingFoldersMadeEmpty]=] ${command} -D MODE=prepare -D [=[FOLDERS=${joined}]=] ${script})\n"
         "set_tests_properties([=[${fixture}.WorkingFoldersMadeEmpty]=] PROPERTIES FIXTURES_SETUP [=[${fixture}]=])\n"
         "add_test([=[${fixture}.WorkingFoldersStayEmpty]=] ${command} -D MODE=check ${script})\n"
         "set_tests_properties([=[${fixture}.WorkingFoldersStayEmpty]=] PROPERTIES FIXTURES_CLEANUP [=[${fixture}]=])\n")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()
