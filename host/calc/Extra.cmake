# Extra targets of the calculation language: its tests' plug-in functions and the parser's fuzz
# target.

if(TARGET calc_tests)
  target_sources(calc_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/calc/testing/test_functions.cpp)
endif()

# The fuzz target needs clang's libFuzzer: cmake -DCMAKE_CXX_COMPILER=clang++ …
if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  # The engine's own sources are built into the target, so that the fuzzer sees their coverage.
  set(_fuzzed builtin_functions calc_error decimal engine function_caller parser script unicode_text
      value)
  list(TRANSFORM _fuzzed PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/calc/)
  list(TRANSFORM _fuzzed APPEND .cpp)
  add_executable(calc_parser_fuzz calc/parser_fuzz.cpp ${_fuzzed})
  target_include_directories(calc_parser_fuzz PRIVATE ${CMAKE_SOURCE_DIR})
  target_compile_options(calc_parser_fuzz PRIVATE -fsanitize=fuzzer,address)
  target_link_options(calc_parser_fuzz PRIVATE -fsanitize=fuzzer,address)
  target_link_libraries(calc_parser_fuzz PRIVATE fmwrapper larkspur_system)
endif()

# The command tests load the host's test plug-in.
if(TARGET calc_tests AND TARGET host_test_plugin)
  add_dependencies(calc_tests host_test_plugin)
endif()
