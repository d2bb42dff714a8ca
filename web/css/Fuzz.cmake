# The fuzz target of the style engine (css_fuzz.cpp), with libFuzzer and the address and
# undefined-behaviour sanitizers. Only with clang: configure with -DCMAKE_CXX_COMPILER=clang++,
# build css_fuzz, then run
#   ./css_fuzz -max_total_time=300 -max_len=8192 <corpus dir>
# seeded, for instance, with tests/chromium/style_pages.
if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  return()
endif()
set(web_dir ${CMAKE_CURRENT_LIST_DIR}/..)
file(GLOB css_fuzz_sources CONFIGURE_DEPENDS ${web_dir}/*/*.cpp)
list(FILTER css_fuzz_sources EXCLUDE REGEX "(_test|_bench|_fuzz)\\.cpp$")
add_executable(css_fuzz ${CMAKE_CURRENT_LIST_DIR}/css_fuzz.cpp ${css_fuzz_sources})
target_include_directories(css_fuzz PRIVATE ${CMAKE_SOURCE_DIR})
target_compile_features(css_fuzz PRIVATE cxx_std_20)
target_compile_options(css_fuzz PRIVATE -fsanitize=fuzzer,address,undefined -g -O1)
target_link_options(css_fuzz PRIVATE -fsanitize=fuzzer,address,undefined)
