# The plug-in: Larkspur.fmx. Each folder is a target, linked one way (cmake/Layers.cmake):
#
#   resources  <-  plugin (the core)  <-  browser  <-  actions, reading
#                                     <-  utilities
#   module (entry point, lifecycle, function table)  on top of them all
#
# The core is the host calls, argument conversion, the handler guard, the saved record and the
# format preference. These folders include only the C++ standard library, the COM- and
# Win32-shaped declarations of platform/com and platform/system, and host/api; the entry point
# also names the engine selection (engines/selection) that it hands to the class registry. The
# platform's network, embedded and engines layers are linked, never included.

set(plugin_platform larkspur_com larkspur_system larkspur_host_api)
# The host's calls come from libfmwrapper.so, which the module links (tests link its testing
# build); the layers only see its interface, host/api.

larkspur_layer(larkspur_resources FOLDER resources PLUGIN DEPENDS ${plugin_platform})
larkspur_layer(larkspur_plugin_core FOLDER plugin PLUGIN
               DEPENDS ${plugin_platform} larkspur_resources)
larkspur_layer(larkspur_browser FOLDER browser PLUGIN
               DEPENDS ${plugin_platform} larkspur_plugin_core LINKS larkspur_network)
larkspur_layer(larkspur_actions FOLDER actions PLUGIN
               DEPENDS ${plugin_platform} larkspur_plugin_core larkspur_browser)
larkspur_layer(larkspur_reading FOLDER reading PLUGIN
               DEPENDS ${plugin_platform} larkspur_plugin_core larkspur_browser)
larkspur_layer(larkspur_utilities FOLDER utilities PLUGIN
               DEPENDS ${plugin_platform} larkspur_plugin_core larkspur_resources)
larkspur_layer(larkspur_plugin FOLDER module PLUGIN
               DEPENDS ${plugin_platform} larkspur_plugin_core larkspur_resources larkspur_browser
                       larkspur_actions larkspur_reading larkspur_utilities larkspur_engines)

# The module: the entry point's layer whole (FMExternCallProc is what nothing inside calls), and
# what it needs of the others.
# (A module needs a source of its own: an empty one.)
file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/larkspur_module.cpp
     CONTENT "// Larkspur.fmx is the entry point's layer, whole: module/.\n")
add_library(Larkspur MODULE ${CMAKE_BINARY_DIR}/larkspur_module.cpp)
set_target_properties(Larkspur PROPERTIES PREFIX "" SUFFIX ".fmx" LINKER_LANGUAGE CXX)
target_link_libraries(Larkspur PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,larkspur_plugin>" fmwrapper
  -Wl,--version-script=${CMAKE_SOURCE_DIR}/module/exports.map -Wl,--no-undefined)
set_target_properties(Larkspur PROPERTIES LINK_DEPENDS ${CMAKE_SOURCE_DIR}/module/exports.map)

# Tests call handlers in-process: every plug-in layer, the engines, the fakes and the hooks.
set(plugin_test_libs larkspur_fakes larkspur_plugin larkspur_engines larkspur_test_hooks
    larkspur_test_support larkspur_allocation_failure larkspur_test_site)
larkspur_add_gtest(plugin_tests DIRS plugin resources module LIBS ${plugin_test_libs})
larkspur_add_gtest(browser_tests DIRS browser LIBS ${plugin_test_libs})
larkspur_add_gtest(actions_tests DIRS actions LIBS ${plugin_test_libs})
larkspur_add_gtest(reading_tests DIRS reading LIBS ${plugin_test_libs})
larkspur_add_gtest(utilities_tests DIRS utilities LIBS ${plugin_test_libs})
