# The plug-in: Larkspur.fmx, built from plugin/, browser/, actions/, reading/, utilities/ and
# resources/, with the platform layer linked in statically. These folders include only the
# platform's COM- and Win32-shaped declarations and the host interface.

larkspur_sources(plugin_sources plugin browser actions reading utilities resources)
add_library(larkspur_plugin_objects OBJECT ${plugin_sources})
target_include_directories(larkspur_plugin_objects PRIVATE ${CMAKE_SOURCE_DIR})

# The same objects as a static library, for tests that call handlers in-process.
add_library(larkspur_plugin_core STATIC $<TARGET_OBJECTS:larkspur_plugin_objects>)
target_link_libraries(larkspur_plugin_core PUBLIC larkspur_platform fmwrapper)

add_library(Larkspur MODULE $<TARGET_OBJECTS:larkspur_plugin_objects>)
set_target_properties(Larkspur PROPERTIES PREFIX "" SUFFIX ".fmx")
target_link_libraries(Larkspur PRIVATE larkspur_platform fmwrapper
  -Wl,--version-script=${CMAKE_SOURCE_DIR}/plugin/exports.map -Wl,--no-undefined)
set_target_properties(Larkspur PROPERTIES LINK_DEPENDS ${CMAKE_SOURCE_DIR}/plugin/exports.map)

set(plugin_test_libs larkspur_plugin_core larkspur_platform fmwrapper)
if(TARGET larkspur_fakes)
  list(PREPEND plugin_test_libs larkspur_fakes)
endif()
if(TARGET larkspur_test_site)
  list(APPEND plugin_test_libs larkspur_test_site)
endif()
larkspur_add_gtest(plugin_tests DIRS plugin resources LIBS ${plugin_test_libs})
larkspur_add_gtest(browser_tests DIRS browser LIBS ${plugin_test_libs})
larkspur_add_gtest(actions_tests DIRS actions LIBS ${plugin_test_libs})
larkspur_add_gtest(reading_tests DIRS reading LIBS ${plugin_test_libs})
larkspur_add_gtest(utilities_tests DIRS utilities LIBS ${plugin_test_libs})
