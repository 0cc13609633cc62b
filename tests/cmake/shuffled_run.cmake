# Run by ctest as one test (cmake -P, with `binary`, `seed` and `environment`, the test's variables
# as words): the whole test binary in one process, its tests in the order the seed shuffles them.
# On a failure it prints the command that runs the same order again, environment and all.
execute_process(
  COMMAND "${binary}" --gtest_shuffle "--gtest_random_seed=${seed}"
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  get_filename_component(directory "${binary}" DIRECTORY)
  get_filename_component(name "${binary}" NAME)
  set(variables "")
  foreach(variable ASAN_OPTIONS LSAN_OPTIONS UBSAN_OPTIONS)
    if(DEFINED ENV{${variable}})
      string(APPEND variables "${variable}=$ENV{${variable}} ")
    endif()
  endforeach()
  message(FATAL_ERROR "${name} failed in the order of seed ${seed} (${status}); the same order again:\n"
    "  cd ${directory} && ${variables}${environment} ./${name} --gtest_shuffle "
    "--gtest_random_seed=${seed}")
endif()
