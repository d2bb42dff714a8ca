# The fuzz target of the engine's form logic (engine_fuzz.cpp), with libFuzzer and the address
# sanitizer. Only with clang: configure with -DCMAKE_CXX_COMPILER=clang++, build engine_form_fuzz,
# run   ./engine_form_fuzz -max_total_time=300 -max_len=65536
if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  return()
endif()
set(engine_dir ${CMAKE_CURRENT_LIST_DIR})
set(top_dir ${CMAKE_CURRENT_LIST_DIR}/../..)
file(GLOB engine_fuzz_sources CONFIGURE_DEPENDS ${top_dir}/web/*/*.cpp)
list(FILTER engine_fuzz_sources EXCLUDE REGEX "(_test|_fuzz|_bench)\\.cpp$")
list(APPEND engine_fuzz_sources
  ${engine_dir}/engine_fuzz.cpp ${engine_dir}/form_submission.cpp ${engine_dir}/navigation.cpp
  ${engine_dir}/text_util.cpp ${top_dir}/platform/system/settings.cpp
  ${top_dir}/platform/com/bstr.cpp)
add_executable(engine_form_fuzz ${engine_fuzz_sources})
target_include_directories(engine_form_fuzz PRIVATE ${CMAKE_SOURCE_DIR})
target_compile_options(engine_form_fuzz PRIVATE -fsanitize=fuzzer,address,undefined -g -O1)
target_link_options(engine_form_fuzz PRIVATE -fsanitize=fuzzer,address,undefined)
target_link_libraries(engine_form_fuzz PRIVATE larkspur_system ${CMAKE_DL_LIBS})
