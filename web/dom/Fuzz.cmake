# The fuzz target of the document tree (tree_fuzz.cpp), with libFuzzer and the address and
# undefined-behaviour sanitizers. Only with clang: configure with -DCMAKE_CXX_COMPILER=clang++,
# build dom_tree_fuzz, then run
#   ./dom_tree_fuzz -max_total_time=300 -max_len=16384 <corpus dir>
if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  return()
endif()
# innerText needs the style of the document: the whole of web/, built into the target so that
# the fuzzer sees its coverage.
set(web_dir ${CMAKE_CURRENT_LIST_DIR}/..)
file(GLOB dom_fuzz_sources CONFIGURE_DEPENDS ${web_dir}/*/*.cpp)
list(FILTER dom_fuzz_sources EXCLUDE REGEX "(_test|_bench|_fuzz)\\.cpp$")
add_executable(dom_tree_fuzz ${CMAKE_CURRENT_LIST_DIR}/tree_fuzz.cpp ${dom_fuzz_sources})
target_include_directories(dom_tree_fuzz PRIVATE ${CMAKE_SOURCE_DIR})
target_compile_features(dom_tree_fuzz PRIVATE cxx_std_20)
target_compile_options(dom_tree_fuzz PRIVATE -fsanitize=fuzzer,address,undefined -g -O1)
target_link_options(dom_tree_fuzz PRIVATE -fsanitize=fuzzer,address,undefined)
