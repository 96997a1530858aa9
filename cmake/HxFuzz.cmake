# Fuzz targets for the parsers of outside input (messages from the broker,
# stored ciphertext, names typed or received, device names of the system).
#
#   hx_add_fuzz_target(<name>
#       SOURCES ...      defines extern "C" int LLVMFuzzerTestOneInput(const uint8_t *, size_t)
#                        (and, if it needs one, LLVMFuzzerInitialize(int *, char ***))
#       [LIBS ...]       what it exercises
#       CORPUS <dir>     its seed corpus: a folder of small committed files
#       [ENVIRONMENT ...])
#
# Each target lives in a fuzz/ folder beside the deliverable it exercises
# (core/fuzz/, mediasdk/fuzz/, ...), its corpus in fuzz/corpus/<name>/, and is
# hooked up from that deliverable's CMakeLists.txt with add_subdirectory(fuzz)
# when HX_BUILD_TESTS is on. The executable is <build>/fuzz-bin/fuzz_<name>.
#
# - With clang as the compiler it is a libFuzzer binary under AddressSanitizer
#   and UndefinedBehaviorSanitizer. To fuzz, configure a tree of its own with
#   HX_FUZZ, which instruments every library for coverage as well, and run the
#   target on a scratch copy of its corpus (new inputs land in the first folder):
#       CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DHX_FUZZ=ON
#       cmake --build build-fuzz --target fuzz_<name>
#       cp -r core/fuzz/corpus/<name> /tmp/c
#       LSAN_OPTIONS=suppressions=$PWD/core/fuzz/lsan.supp \
#           build-fuzz/fuzz-bin/fuzz_<name> /tmp/c -max_total_time=600
#   An input that fails is written as crash-<hash> (or leak-, timeout-): add
#   it to the corpus with the fix, so that every later run replays it.
# - With any other compiler the same source gets a small driver
#   (cmake/hxfuzzreplay.cpp) that runs each file it is given once, under the
#   same sanitizers on the target's own code (HX_SANITIZE=ON puts the
#   libraries under them too).
#
# Either way a test "fuzz_<name>" replays the corpus, so CI runs every input of
# every target at each build, and the replay fails on a crash, a sanitizer
# report or a leak outside the system libraries (fuzz/lsan.supp beside the
# targets lists the waived ones).
option(HX_FUZZ "clang only: instrument everything for libFuzzer's coverage" OFF)

set(HX_FUZZ_BIN "${CMAKE_BINARY_DIR}/fuzz-bin" CACHE INTERNAL "")
set(HX_FUZZ_REPLAY "${CMAKE_CURRENT_LIST_DIR}/hxfuzzreplay.cpp" CACHE INTERNAL "")
set(HX_FUZZ_SANITIZERS -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)

if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  set(HX_FUZZ_LIBFUZZER ON CACHE INTERNAL "")
  if(HX_FUZZ)
    add_compile_options(-fsanitize=fuzzer-no-link ${HX_FUZZ_SANITIZERS})
    add_link_options(-fsanitize=address,undefined)
  endif()
else()
  set(HX_FUZZ_LIBFUZZER OFF CACHE INTERNAL "")
  if(HX_FUZZ)
    message(WARNING "HX_FUZZ needs clang; the fuzz targets only replay their corpus")
  endif()
endif()

function(hx_add_fuzz_target name)
  cmake_parse_arguments(ARG "" "CORPUS" "SOURCES;LIBS;ENVIRONMENT" ${ARGN})
  if(NOT ARG_CORPUS OR NOT IS_DIRECTORY "${ARG_CORPUS}")
    message(FATAL_ERROR "hx_add_fuzz_target(${name}): CORPUS must name the folder of its seed corpus")
  endif()
  set(target fuzz_${name})
  if(HX_FUZZ_LIBFUZZER)
    add_executable(${target} ${ARG_SOURCES})
    target_compile_options(${target} PRIVATE -fsanitize=fuzzer ${HX_FUZZ_SANITIZERS})
    target_link_options(${target} PRIVATE -fsanitize=fuzzer,address,undefined)
    # Each input once, the corpus folder left as it is.
    set(replay -runs=0 "${ARG_CORPUS}")
  else()
    add_executable(${target} ${ARG_SOURCES} "${HX_FUZZ_REPLAY}")
    target_compile_options(${target} PRIVATE ${HX_FUZZ_SANITIZERS})
    target_link_options(${target} PRIVATE -fsanitize=address,undefined)
    set(replay "${ARG_CORPUS}")
  endif()
  target_link_libraries(${target} PRIVATE ${ARG_LIBS})
  set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${HX_FUZZ_BIN}")

  add_test(NAME ${target} COMMAND "${HX_TEST_RUNNER}" "" $<TARGET_FILE:${target}> ${replay})
  set(env "ASAN_OPTIONS=detect_leaks=1:abort_on_error=1" "UBSAN_OPTIONS=print_stacktrace=1")
  if(EXISTS "${CMAKE_CURRENT_SOURCE_DIR}/lsan.supp")
    list(APPEND env "LSAN_OPTIONS=suppressions=${CMAKE_CURRENT_SOURCE_DIR}/lsan.supp")
  endif()
  set_tests_properties(${target} PROPERTIES
    TIMEOUT 300 LABELS fuzz ENVIRONMENT "${env};${ARG_ENVIRONMENT}")
endfunction()
