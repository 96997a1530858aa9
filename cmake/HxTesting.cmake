# hx_add_test(<name>
#     SOURCES ...            test sources (Qt Test: QTEST_MAIN or QTEST_GUILESS_MAIN)
#     [LIBS ...]             libraries under test
#     [NEEDS x11 pulse ...]  private peers the runner starts for this test alone
#     [TIMEOUT seconds]      default 120, times HX_TEST_TIMEOUT_FACTOR
#     [ARGS ...]             arguments for the test program
#     [LABELS ...])
#
# Each test runs through tests/support/hxtest-run.sh, which gives it its own
# temporary HOME and XDG folders and, on request, its own Xvfb display and
# PulseAudio daemon, so tests can run in parallel without seeing each other.
# Without x11 the test gets the offscreen platform with the software Qt Quick
# back-end.
set(HX_TEST_BIN "${CMAKE_BINARY_DIR}/tests-bin" CACHE INTERNAL "")

# Instrumented code runs several times slower: a sanitizer build gives every
# test more time instead of each test guessing. The environment variable of
# the same name, when set at configure time, overrides the default.
if(DEFINED ENV{HX_TEST_TIMEOUT_FACTOR})
  set(HX_TEST_TIMEOUT_FACTOR "$ENV{HX_TEST_TIMEOUT_FACTOR}")
elseif(HX_SANITIZE)
  set(HX_TEST_TIMEOUT_FACTOR 3)
else()
  set(HX_TEST_TIMEOUT_FACTOR 1)
endif()
set(HX_TEST_RUNNER "${CMAKE_SOURCE_DIR}/tests/support/hxtest-run.sh" CACHE INTERNAL "")

function(hx_add_test name)
  cmake_parse_arguments(ARG "" "TIMEOUT" "SOURCES;LIBS;NEEDS;ARGS;LABELS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE Qt5::Test ${ARG_LIBS})
  if(TARGET HxTestSupport)
    target_link_libraries(${name} PRIVATE Hx::HxTestSupport)
  endif()
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${HX_TEST_BIN}")
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 120)
  endif()
  math(EXPR ARG_TIMEOUT "${ARG_TIMEOUT} * ${HX_TEST_TIMEOUT_FACTOR}")
  string(REPLACE ";" "," needs "${ARG_NEEDS}")
  add_test(NAME ${name}
    COMMAND "${HX_TEST_RUNNER}" "${needs}" $<TARGET_FILE:${name}> ${ARG_ARGS})
  set_tests_properties(${name} PROPERTIES
    TIMEOUT ${ARG_TIMEOUT}
    LABELS "${ARG_LABELS}"
    ENVIRONMENT "HX_STAGE_DIR=${HX_STAGE_DIR};HX_SOURCE_DIR=${CMAKE_SOURCE_DIR};HX_BINARY_DIR=${CMAKE_BINARY_DIR}")
endfunction()

# hx_add_benchmark(<name> SOURCES ... [LIBS ...])
# A Google Benchmark executable in <build>/bench-bin; tools/run-benchmarks.sh runs them all.
function(hx_add_benchmark name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  if(NOT TARGET benchmark::benchmark)
    message(STATUS "Google Benchmark not found: ${name} is not built")
    return()
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE benchmark::benchmark ${ARG_LIBS})
  if(TARGET HxBenchSupport)
    target_link_libraries(${name} PRIVATE Hx::HxBenchSupport)
  endif()
  if(TARGET HxTestSupport)
    target_link_libraries(${name} PRIVATE Hx::HxTestSupport)
  endif()
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/bench-bin")
endfunction()
