# larkspur_add_gtest(NAME DIRS dir... LIBS lib...)
# One GoogleTest program from every *_test.cpp in the given folders (tests sit beside the code
# they test), registered with CTest test by test.
function(larkspur_add_gtest name)
  cmake_parse_arguments(ARG "" "" "DIRS;LIBS;SOURCES" ${ARGN})
  set(sources ${ARG_SOURCES})
  foreach(dir ${ARG_DIRS})
    file(GLOB_RECURSE found CONFIGURE_DEPENDS ${dir}/*_test.cpp)
    list(APPEND sources ${found})
  endforeach()
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  # Every test program calls the host library's testing build (fault injection, the call count),
  # found before the product's: a plug-in the test loads shares it, as it has the same name.
  if(TARGET fmwrapper_testing)
    target_link_libraries(${name} PRIVATE fmwrapper_testing)
    set_target_properties(${name} PROPERTIES BUILD_RPATH "${CMAKE_BINARY_DIR}/bin/testing;$ORIGIN")
  endif()
  target_compile_definitions(${name} PRIVATE LARKSPUR_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
                                             LARKSPUR_BINARY_DIR="${CMAKE_BINARY_DIR}")
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST
                       PROPERTIES ENVIRONMENT "LARKSPUR_SOURCE_DIR=${CMAKE_SOURCE_DIR}")
endfunction()

# The non-test sources of folders.
function(larkspur_sources out)
  set(result)
  foreach(dir ${ARGN})
    file(GLOB_RECURSE found CONFIGURE_DEPENDS ${dir}/*.cpp)
    list(FILTER found EXCLUDE REGEX "(_test|_fuzz|_bench)\\.cpp$")
    list(APPEND result ${found})
  endforeach()
  set(${out} ${result} PARENT_SCOPE)
endfunction()
