# The fuzz target of the document tree (tree_fuzz.cpp), with libFuzzer and the address sanitizer.
# Only with clang: configure with -DCMAKE_CXX_COMPILER=clang++, build dom_tree_fuzz, run
#   ./dom_tree_fuzz -max_total_time=300 -max_len=65536 <corpus dir>
if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  return()
endif()
set(dom_dir ${CMAKE_CURRENT_LIST_DIR})
add_executable(dom_tree_fuzz
  ${dom_dir}/tree_fuzz.cpp ${dom_dir}/node.cpp ${dom_dir}/html_parser.cpp
  ${dom_dir}/nesting_limiter.cpp ${dom_dir}/serializer.cpp ${dom_dir}/inner_text.cpp
  ${dom_dir}/tree_dump.cpp)
target_include_directories(dom_tree_fuzz PRIVATE ${CMAKE_SOURCE_DIR})
target_compile_options(dom_tree_fuzz PRIVATE -fsanitize=fuzzer,address,undefined -g -O1)
target_link_options(dom_tree_fuzz PRIVATE -fsanitize=fuzzer,address,undefined)
target_link_libraries(dom_tree_fuzz PRIVATE PkgConfig::GUMBO)
