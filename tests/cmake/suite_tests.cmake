# Run by ctest before the tests (from a file that sets `binary`, `timeout` and `environment`):
# lists the binary's tests and adds one ctest test per suite, the whole suite in one process.
# A process costs a sanitized binary a tenth of a second to start, more than most tests take.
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
