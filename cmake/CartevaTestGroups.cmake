# Run after a test program is linked (cmake -P): lists its tests and writes the ctest entries that
# run them, one entry per group of at most GROUP_SIZE tests of one suite. Each entry starts the
# program once with --carteva_fork_each, which runs every test of the group in a child of its own
# (tests/support/ForkingTestMain.cpp). An entry is named after its suite, with "#2", "#3"... when
# the suite needs several groups, so `ctest -R Suite` still picks a suite's tests. Every entry runs
# in an empty working folder of its own under WORK_ROOT, which must still be empty after the tests
# (cmake/CartevaTestFolderEntries.cmake).
#
# Expects: PROGRAM (the test program), OUTPUT (the ctest file to write), GROUP_SIZE, ENVIRONMENT,
# LABELS (may be empty), WORK_ROOT, TIMEOUT (seconds the listing may take).

include(${CMAKE_CURRENT_LIST_DIR}/CartevaTestFolderEntries.cmake)
get_filename_component(fixture "${PROGRAM}" NAME_WE)

execute_process(COMMAND "${PROGRAM}" --gtest_list_tests
                OUTPUT_VARIABLE listing RESULT_VARIABLE failed TIMEOUT ${TIMEOUT})
if(failed)
  message(FATAL_ERROR "${PROGRAM} --gtest_list_tests failed: ${failed}")
endif()

# The listing names a suite on a line of its own ending with "." and its tests indented below it;
# parameterised ones carry a "# GetParam() = ..." comment after the name.
string(REPLACE ";" "\\;" listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")
set(entries "")
set(folders "")
set(label_property "")
if(LABELS)
  set(label_property " LABELS [=[${LABELS}]=]")
endif()
set(suite "")
set(group "")
set(group_count 0)
set(group_number 0)

macro(carteva_flush_group)
  if(group)
    math(EXPR group_number "${group_number} + 1")
    if(group_number EQUAL 1 AND NOT suite_split)
      set(name "${suite}")
    else()
      set(name "${suite}#${group_number}")
    endif()
    if(suite_split)
      list(JOIN group ":" filter)
    else()
      set(filter "${suite}.*")
    endif()
    carteva_test_folder_name(folder "${name}")
    list(APPEND folders "${folder}")
    string(APPEND entries "add_test([=[${name}]=] [=[${PROGRAM}]=] --carteva_fork_each [=[--gtest_filter=${filter}]=])\n"
           "set_tests_properties([=[${name}]=] PROPERTIES ENVIRONMENT [=[${ENVIRONMENT}]=]"
           " WORKING_DIRECTORY [=[${WORK_ROOT}/${folder}]=] FIXTURES_REQUIRED [=[${fixture}]=]${label_property})\n")
    set(group "")
    set(group_count 0)
  endif()
endmacro()

# Two passes over one suite's tests: the first counts them (a suite that fits one group is run by
# its name, so a test added later still runs), the second forms the groups.
set(suites "")
foreach(line IN LISTS lines)
  if(line MATCHES "^([^ #][^ ]*)\\.$")
    set(current "${CMAKE_MATCH_1}")
    list(APPEND suites "${current}")
    set(tests_of_${current} "")
  elseif(line MATCHES "^  ([^ ]+)")
    set(test "${CMAKE_MATCH_1}")
    if(NOT test MATCHES "^DISABLED_" AND NOT current MATCHES "(^|/)DISABLED_")
      list(APPEND tests_of_${current} "${current}.${test}")
    endif()
  endif()
endforeach()

foreach(suite IN LISTS suites)
  list(LENGTH tests_of_${suite} count)
  if(count EQUAL 0)
    continue()
  endif()
  set(suite_split OFF)
  if(count GREATER GROUP_SIZE)
    set(suite_split ON)
  endif()
  set(group_number 0)
  foreach(test IN LISTS tests_of_${suite})
    list(APPEND group "${test}")
    math(EXPR group_count "${group_count} + 1")
    if(group_count EQUAL GROUP_SIZE)
      carteva_flush_group()
    endif()
  endforeach()
  carteva_flush_group()
endforeach()

if(folders)
  carteva_test_folder_steps(entries "${fixture}" "${WORK_ROOT}" "${folders}")
endif()
file(WRITE "${OUTPUT}" "${entries}")
