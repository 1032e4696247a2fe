# The libFuzzer targets of fuzz/ are built with clang in a project of their own and
# run for a bounded time as part of the normal test run. Without clang (or its
# libFuzzer runtime) the tests report as skipped.
set(VELMORA_FUZZ_SECONDS 20 CACHE STRING "Seconds each fuzz target runs in the test run")
set(_fuzz_script ${CMAKE_SOURCE_DIR}/fuzz/run.sh)
set(_fuzz_build ${CMAKE_BINARY_DIR}/fuzz)

add_test(NAME fuzz.build COMMAND bash ${_fuzz_script} build ${_fuzz_build})
set_tests_properties(fuzz.build PROPERTIES FIXTURES_SETUP velmora_fuzz SKIP_RETURN_CODE 77
  TIMEOUT 600)
foreach(target nrbf_fuzzer legacy_preferences_fuzzer house_ad_answer_fuzzer picture_header_fuzzer
    ini_fuzzer request_fuzzer client_json_fuzzer question_file_fuzzer room_answer_fuzzer
    keyboards_fuzzer status_ini_fuzzer picture_decode_fuzzer svg_fuzzer)
  add_test(NAME fuzz.${target}
    COMMAND bash ${_fuzz_script} run ${_fuzz_build} ${target} ${VELMORA_FUZZ_SECONDS})
  set_tests_properties(fuzz.${target} PROPERTIES FIXTURES_REQUIRED velmora_fuzz
    SKIP_RETURN_CODE 77 TIMEOUT 300)
endforeach()
