# One library target per folder, linked one way, with a check that makes a wrong include a build
# error.
#
# larkspur_layer(NAME
#   FOLDER dir            the folder (from the source root) whose files the target owns
#   [RECURSIVE]           and its subfolders, except those given to EXCLUDE
#   [EXCLUDE sub...]      subfolders (relative to FOLDER) that other targets own
#   [SKIP regex...]       sources of the folder that are not the library's (main.cpp...)
#   [DEPENDS target...]   layers whose headers it and its dependents include; linked PUBLIC
#   [USES target...]      layers whose headers only its own sources include (never its
#                         headers), so that its dependents do not reach them; linked PRIVATE
#   [SEES target...]      layers whose headers it and its dependents include, linked by the final
#                         program instead (the host library: its product or its testing build)
#   [LINKS item...]       linked PRIVATE and never included (third-party libraries, or a layer
#                         whose code it needs only at link time)
#   [PLUGIN]              the plug-in's own code: of the headers outside the source tree only
#                         the C++ standard library's
#   [SHARED] [INTERFACE]) a shared library, or a folder of headers only
#
# Every file of the folder that is no test file (*_test.cpp, *_fuzz.cpp, *_bench.cpp, *_testing.h,
# *_fixture.h, test_*) is checked before the target builds: each "..." include must name a file of
# this layer, of a layer it DEPENDS on or USES, or of a layer those DEPEND on; with PLUGIN each
# <...> include must be a standard library header. Includes are resolved as the compiler resolves them: beside the
# including file, then from the source root.
#
# A new folder gets its target by one larkspur_layer call in the CMakeLists.txt of its parent
# area (platform/, host/, cmake/Plugin.cmake), placed after the layers it depends on; the folder
# that held its files until then names it in EXCLUDE.

# Sources that no library holds, and files that only tests include.
set(LARKSPUR_TEST_SOURCE_REGEX "(_test|_fuzz|_bench)\\.cpp$")
set(LARKSPUR_TEST_FILE_REGEX "(_test|_fuzz|_bench)\\.cpp$|_testing\\.(h|cpp)$|_fixture\\.h$|/test_[^/]*$")

function(larkspur_layer name)
  cmake_parse_arguments(ARG "RECURSIVE;PLUGIN;SHARED;INTERFACE" "FOLDER"
                        "EXCLUDE;SKIP;DEPENDS;USES;SEES;LINKS" ${ARGN})
  set(root ${CMAKE_SOURCE_DIR}/${ARG_FOLDER})
  if(ARG_RECURSIVE)
    file(GLOB_RECURSE files CONFIGURE_DEPENDS ${root}/*.cpp ${root}/*.h)
  else()
    file(GLOB files CONFIGURE_DEPENDS ${root}/*.cpp ${root}/*.h)
  endif()
  foreach(sub ${ARG_EXCLUDE})
    list(FILTER files EXCLUDE REGEX "^${root}/${sub}/")
  endforeach()
  foreach(skip ${ARG_SKIP})
    list(FILTER files EXCLUDE REGEX "${skip}")
  endforeach()
  set(sources ${files})
  list(FILTER sources INCLUDE REGEX "\\.cpp$")
  list(FILTER sources EXCLUDE REGEX "${LARKSPUR_TEST_SOURCE_REGEX}")
  list(FILTER files EXCLUDE REGEX "${LARKSPUR_TEST_FILE_REGEX}")

  if(ARG_INTERFACE)
    add_library(${name} INTERFACE)
    set(scope INTERFACE)
  else()
    if(ARG_SHARED)
      add_library(${name} SHARED ${sources})
    else()
      add_library(${name} STATIC ${sources})
    endif()
    set_target_properties(${name} PROPERTIES LINKER_LANGUAGE CXX)
    # Root-relative includes ("host/calc/engine.h") are found from the source root; which of
    # them a layer may use is the check's business.
    target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR})
    set(scope PUBLIC)
  endif()
  if(ARG_DEPENDS)
    target_link_libraries(${name} ${scope} ${ARG_DEPENDS})
  endif()
  if(ARG_USES)
    target_link_libraries(${name} PRIVATE ${ARG_USES})
  endif()
  if(ARG_LINKS)
    if(ARG_INTERFACE)
      target_link_libraries(${name} INTERFACE ${ARG_LINKS})
    else()
      target_link_libraries(${name} PRIVATE ${ARG_LINKS})
    endif()
  endif()

  # What this layer may include: its own files and those its dependencies reach. What its
  # dependents reach through it: itself and what its DEPENDS reach.
  set(reach ${name})
  set(private_reach "")
  foreach(dependency ${ARG_DEPENDS} ${ARG_USES} ${ARG_SEES})
    get_property(known GLOBAL PROPERTY LARKSPUR_LAYER_REACH_${dependency} SET)
    if(NOT known)
      message(FATAL_ERROR "${name} depends on ${dependency}, which is no layer declared before it")
    endif()
    get_property(dependency_reach GLOBAL PROPERTY LARKSPUR_LAYER_REACH_${dependency})
    if(dependency IN_LIST ARG_DEPENDS OR dependency IN_LIST ARG_SEES)
      list(APPEND reach ${dependency_reach})
    else()
      list(APPEND private_reach ${dependency_reach})
    endif()
  endforeach()
  list(REMOVE_DUPLICATES reach)
  set(allowed ${files})
  foreach(layer ${reach} ${private_reach})
    get_property(layer_files GLOBAL PROPERTY LARKSPUR_LAYER_FILES_${layer})
    list(APPEND allowed ${layer_files})
  endforeach()
  set_property(GLOBAL PROPERTY LARKSPUR_LAYER_FILES_${name} ${files})
  set_property(GLOBAL PROPERTY LARKSPUR_LAYER_REACH_${name} ${reach})
  set_property(GLOBAL APPEND PROPERTY LARKSPUR_LAYERS ${name})

  if(ARG_INTERFACE OR NOT files)
    return()
  endif()
  set(plugin OFF)
  if(ARG_PLUGIN)
    set(plugin ON)
  endif()
  set(layer_file ${CMAKE_BINARY_DIR}/layers/${name}.cmake)
  file(CONFIGURE OUTPUT ${layer_file} CONTENT
       "set(LAYER_NAME ${name})\nset(LAYER_ROOT \"${CMAKE_SOURCE_DIR}\")\nset(LAYER_PLUGIN ${plugin})\nset(LAYER_FILES \"${files}\")\nset(LAYER_ALLOWED \"${allowed}\")\n"
       @ONLY)
  set(stamp ${CMAKE_BINARY_DIR}/layers/${name}.checked)
  add_custom_command(
    OUTPUT ${stamp}
    COMMAND ${CMAKE_COMMAND} -DLAYER_FILE=${layer_file} -P ${CMAKE_SOURCE_DIR}/cmake/check_includes.cmake
    COMMAND ${CMAKE_COMMAND} -E touch ${stamp}
    DEPENDS ${files} ${layer_file} ${CMAKE_SOURCE_DIR}/cmake/check_includes.cmake
    COMMENT "Checking the includes of ${name}"
    VERBATIM)
  add_custom_target(${name}_includes DEPENDS ${stamp})
  add_dependencies(${name} ${name}_includes)
endfunction()
