# Run by ctest before the tests (ENGINE_TEST_SUITES): lists the test program's tests and writes
# one ctest test per test suite, which runs every test of the suite in one process. Given:
#   TEST_PROGRAM  the test program; TEST_PREFIX  the names' prefix (its folder);
#   TEST_FILE     the file of add_test calls written; TEST_ENVIRONMENT  the tests' variables;
#   TEST_FOLDER   the folder the tests run in.
#   TEST_EACH     when true, one ctest test per test instead of per suite, each given a high
#                 COST: the tests of programs that run the game itself take seconds to minutes
#                 each, far beyond a process's start, and ctest starts the costliest first, so
#                 that on few cores they do not queue behind the quick suites and run last.
#   TEST_COST     the COST of each suite's test when not TEST_EACH (0 when not given): a
#                 program whose suites play the game in its own process has them started after
#                 the game runs and before the quick suites.
# A network game's test (a suite named Multiplayer...) runs a host and up to four clients at
# once, but each machine lives out every frame to a sixtieth of a second and sleeps the rest:
# together they keep little more than one processor busy, so it asks ctest for no more than any
# test does, and on few cores another suite runs beside it in the time they sleep. Their waits
# are on the machines' own stage lines, which a slower frame only delays.
execute_process(COMMAND "${TEST_PROGRAM}" --gtest_list_tests
                OUTPUT_VARIABLE listing RESULT_VARIABLE result TIMEOUT 120)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${TEST_PROGRAM} did not list its tests (${result}):\n${listing}")
endif()
string(REPLACE ";" "\\;" listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")
set(suiteCost 0)
if(TEST_COST)
  set(suiteCost ${TEST_COST})
endif()
set(script "")
set(suite "")
foreach(line IN LISTS lines)
  # A suite's line starts in the first column and ends its name with a full stop (a comment
  # may follow: the type of a typed suite); its tests follow, indented.
  if(line MATCHES "^([^ #][^ ]*)\\.( .*)?$")
    set(suite "${CMAKE_MATCH_1}")
    if(NOT TEST_EACH)
      string(APPEND script
        "add_test([==[${TEST_PREFIX}${suite}]==] [==[${TEST_PROGRAM}]==] [==[--gtest_filter=${suite}.*]==])\n"
        "set_tests_properties([==[${TEST_PREFIX}${suite}]==] PROPERTIES WORKING_DIRECTORY [==[${TEST_FOLDER}]==]"
        " ENVIRONMENT [==[${TEST_ENVIRONMENT}]==] COST ${suiteCost})\n")
    endif()
  elseif(TEST_EACH AND suite AND line MATCHES "^  ([^ #]+)( .*)?$")
    set(name "${suite}.${CMAKE_MATCH_1}")
    string(APPEND script
      "add_test([==[${TEST_PREFIX}${name}]==] [==[${TEST_PROGRAM}]==] [==[--gtest_filter=${name}]==])\n"
      "set_tests_properties([==[${TEST_PREFIX}${name}]==] PROPERTIES WORKING_DIRECTORY [==[${TEST_FOLDER}]==]"
      " ENVIRONMENT [==[${TEST_ENVIRONMENT}]==] COST 1000)\n")
  endif()
endforeach()
file(WRITE "${TEST_FILE}" "${script}")
