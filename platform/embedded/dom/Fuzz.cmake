# The fuzz target of the document tree (tree_fuzz.cpp), with libFuzzer and the address and
# undefined-behaviour sanitizers. Only with clang: configure with -DCMAKE_CXX_COMPILER=clang++,
# build dom_tree_fuzz, then run
#   ./dom_tree_fuzz -max_total_time=300 -max_len=16384 <corpus dir>
if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  return()
endif()
set(dom_dir ${CMAKE_CURRENT_LIST_DIR})
# innerText needs the style of the document: css/, and what it reads (control state, URLs).
file(GLOB dom_fuzz_sources CONFIGURE_DEPENDS ${dom_dir}/*.cpp ${dom_dir}/../html/*.cpp
  ${dom_dir}/../css/*.cpp ${dom_dir}/../../net/*.cpp)
list(FILTER dom_fuzz_sources EXCLUDE REGEX "(_test|_bench|css_fuzz|net_fuzz)\\.cpp$")
list(APPEND dom_fuzz_sources ${dom_dir}/../form_controls.cpp ${dom_dir}/../value_sanitization.cpp
  ${dom_dir}/../text_util.cpp ${dom_dir}/../../system/settings.cpp ${dom_dir}/../../com/bstr.cpp)
add_executable(dom_tree_fuzz ${dom_fuzz_sources})
target_include_directories(dom_tree_fuzz PRIVATE ${CMAKE_SOURCE_DIR})
target_compile_features(dom_tree_fuzz PRIVATE cxx_std_20)
target_compile_options(dom_tree_fuzz PRIVATE -fsanitize=fuzzer,address,undefined -g -O1)
target_link_options(dom_tree_fuzz PRIVATE -fsanitize=fuzzer,address,undefined)
target_link_libraries(dom_tree_fuzz PRIVATE larkspur_system PkgConfig::CURL)
