# Run by ctest before the tests (from a file that sets `binary`, `timeout`, `whole_timeout`,
# `whole_cost`, `environment` and `cmake_command`): lists the binary's tests and adds one ctest
# test per suite, the whole suite in one process. A process costs a sanitized binary a tenth of a
# second to start, more than most tests take. With ZR3_SHUFFLE_SEED in the environment
# (./test.sh sets it) it adds one test for the whole binary instead, its tests in the order that
# seed shuffles them (shuffled_run.cmake).
execute_process(
  COMMAND "${binary}" --gtest_list_tests
  OUTPUT_VARIABLE listing
  ERROR_VARIABLE listing_errors
  RESULT_VARIABLE status
  TIMEOUT 60)
get_filename_component(binary_name "${binary}" NAME)
if(NOT status EQUAL 0)
  # Shown as a failing test, with the binary's own words, rather than lost in ctest's start-up.
  add_test("${binary_name}.ListsItsTests" "${binary}" --gtest_list_tests)
  return()
endif()

if(DEFINED ENV{ZR3_SHUFFLE_SEED})
  string(REPLACE ";" " " environment_words "${environment}")
  add_test("${binary_name}" "${cmake_command}" "-Dbinary=${binary}"
    "-Dseed=$ENV{ZR3_SHUFFLE_SEED}" "-Denvironment=${environment_words}"
    -P "${CMAKE_CURRENT_LIST_DIR}/shuffled_run.cmake")
  set_tests_properties("${binary_name}" PROPERTIES
    TIMEOUT ${whole_timeout}
    COST ${whole_cost}
    ENVIRONMENT "${environment}")
  return()
endif()

string(REPLACE "\n" ";" lines "${listing}")
foreach(line IN LISTS lines)
  # Suites start in the first column and end in '.', a typed suite's parameter after it.
  if(line MATCHES "^([^ #][^ ]*)\\.( +#.*)?$")
    set(suite "${CMAKE_MATCH_1}")
    add_test("${suite}" "${binary}" "--gtest_filter=${suite}.*")
    set_tests_properties("${suite}" PROPERTIES
      TIMEOUT ${timeout}
      ENVIRONMENT "${environment}")
  endif()
endforeach()
