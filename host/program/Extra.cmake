# Extra targets of the host program: the plug-ins its tests load in place of the real one.

add_library(host_test_plugin MODULE program/test_plugins/host_test_plugin.cpp)
set_target_properties(host_test_plugin PROPERTIES PREFIX "" SUFFIX ".fmx")
target_include_directories(host_test_plugin PRIVATE ${CMAKE_SOURCE_DIR})
target_link_libraries(host_test_plugin PRIVATE fmwrapper ${CMAKE_DL_LIBS})

add_library(host_test_no_entry MODULE program/test_plugins/no_entry_module.cpp)
set_target_properties(host_test_no_entry PROPERTIES PREFIX "" SUFFIX ".so")

if(TARGET host_program_tests)
  add_dependencies(host_program_tests host_test_plugin host_test_no_entry larkspur)
endif()

add_test(NAME host_library_exports_only_host_calls
         COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/library/check_exports.sh $<TARGET_FILE:fmwrapper>)
