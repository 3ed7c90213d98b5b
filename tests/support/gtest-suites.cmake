# Read by ctest before it runs (the include file quor_add_gtest writes sets
# the variables): one ctest test for each test suite of a GoogleTest program,
# named <program>:<suite> and run as <program> --gtest_filter=<suite>.*
#
# A suite's cases share one process. A process per case started the program
# (Qt, the sanitizers' run-time, often a web engine) 2,600 times, and on two
# cores those starts were most of the test run; a suite's cases share their
# fixture's subject anyway. The list of suites is kept beside the program
# and read again only when the program is newer.
#
#   QUOR_SUITES_PROGRAM   the program's path
#   QUOR_SUITES_NAME      its target name, the tests' prefix
#   QUOR_SUITES_LAUNCHER  what starts it (cmake -E env with the tests' environment)
#   QUOR_SUITES_LIST      the ctest file of its suites, written here
#   QUOR_SUITES_TIMEOUT   seconds a suite may take to start, and as many more
#                         for each six of its cases
#   QUOR_SUITES_SETTINGS  the file that sets these: the list is written again
#                         when it or this script changed (a new environment)
if(NOT EXISTS "${QUOR_SUITES_PROGRAM}")
  # Fails when run, as a missing program should.
  add_test("${QUOR_SUITES_NAME}_NOT_BUILT" "${QUOR_SUITES_NAME}_NOT_BUILT")
  return()
endif()

if(NOT EXISTS "${QUOR_SUITES_LIST}"
   OR "${QUOR_SUITES_PROGRAM}" IS_NEWER_THAN "${QUOR_SUITES_LIST}"
   OR "${QUOR_SUITES_SETTINGS}" IS_NEWER_THAN "${QUOR_SUITES_LIST}"
   OR "${CMAKE_CURRENT_LIST_FILE}" IS_NEWER_THAN "${QUOR_SUITES_LIST}")
  execute_process(
    COMMAND ${QUOR_SUITES_LAUNCHER} "${QUOR_SUITES_PROGRAM}" --gtest_list_tests
    OUTPUT_VARIABLE listing
    ERROR_VARIABLE errors
    RESULT_VARIABLE result
    TIMEOUT 60)
  if(NOT result EQUAL 0)
    file(REMOVE "${QUOR_SUITES_LIST}")
    message(FATAL_ERROR "${QUOR_SUITES_PROGRAM} --gtest_list_tests failed (${result}):\n${listing}\n${errors}")
  endif()
  # A parameter's printed value may hold a ';', which would split a line here.
  string(REPLACE ";" "," listing "${listing}")
  string(REPLACE "\n" ";" lines "${listing}")
  set(suites "")
  set(suite "")
  foreach(line IN LISTS lines)
    if(line MATCHES "^([A-Za-z0-9_/]+)\\.")
      set(suite "${CMAKE_MATCH_1}")
      list(APPEND suites "${suite}")
      set(cases_${suite} 0)
    elseif(suite AND line MATCHES "^  [A-Za-z0-9_/]+")
      math(EXPR cases_${suite} "${cases_${suite}} + 1")
    endif()
  endforeach()
  set(script "")
  foreach(suite IN LISTS suites)
    math(EXPR timeout "${QUOR_SUITES_TIMEOUT} + ${QUOR_SUITES_TIMEOUT} * ${cases_${suite}} / 6")
    set(test "${QUOR_SUITES_NAME}:${suite}")
    set(command "")
    foreach(part IN LISTS QUOR_SUITES_LAUNCHER)
      string(APPEND command " [==[${part}]==]")
    endforeach()
    string(APPEND script
      "add_test([==[${test}]==]${command} [==[${QUOR_SUITES_PROGRAM}]==] [==[--gtest_filter=${suite}.*]==])\n"
      # The larger suites start first, so that none is left to run alone at the end.
      "set_tests_properties([==[${test}]==] PROPERTIES TIMEOUT ${timeout} COST ${cases_${suite}})\n")
  endforeach()
  if(NOT suites)
    set(script "add_test([==[${QUOR_SUITES_NAME}_HAS_NO_TESTS]==] [==[${QUOR_SUITES_NAME}_HAS_NO_TESTS]==])\n")
  endif()
  file(WRITE "${QUOR_SUITES_LIST}" "${script}")
endif()
include("${QUOR_SUITES_LIST}")
