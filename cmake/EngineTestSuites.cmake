# Run by ctest before the tests (ENGINE_TEST_SUITES): lists the test program's tests and writes
# one ctest test per test suite, which runs every test of the suite in one process. Given:
#   TEST_PROGRAM  the test program; TEST_PREFIX  the names' prefix (its folder);
#   TEST_FILE     the file of add_test calls written; TEST_ENVIRONMENT  the tests' variables;
#   TEST_FOLDER   the folder the tests run in.
execute_process(COMMAND "${TEST_PROGRAM}" --gtest_list_tests
                OUTPUT_VARIABLE listing RESULT_VARIABLE result TIMEOUT 120)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${TEST_PROGRAM} did not list its tests (${result}):\n${listing}")
endif()
string(REPLACE ";" "\\;" listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")
set(script "")
foreach(line IN LISTS lines)
  # A suite's line starts in the first column and ends its name with a full stop (a comment
  # may follow: the type of a typed suite).
  if(line MATCHES "^([^ #][^ ]*)\\.( .*)?$")
    set(suite "${CMAKE_MATCH_1}")
    string(APPEND script
      "add_test([==[${TEST_PREFIX}${suite}]==] [==[${TEST_PROGRAM}]==] [==[--gtest_filter=${suite}.*]==])\n"
      "set_tests_properties([==[${TEST_PREFIX}${suite}]==] PROPERTIES WORKING_DIRECTORY [==[${TEST_FOLDER}]==]"
      " ENVIRONMENT [==[${TEST_ENVIRONMENT}]==])\n")
  endif()
endforeach()
file(WRITE "${TEST_FILE}" "${script}")
