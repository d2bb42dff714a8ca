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
#   [STANDARD]            likewise for code of the web standards (web/)
#   [ALLOW header...]     with PLUGIN or STANDARD, system headers the layer may include besides
#   [SHARED] [INTERFACE]) a shared library, or a folder of headers only
#
# Test code is what LARKSPUR_TEST_FILE_REGEX matches: *_test.cpp, *_fuzz.cpp, *_bench.cpp,
# *_testing.h/.cpp, *_fixture.h, test_*, and every file of a testing/ folder. No layer compiles
# it, and no product reaches a target of test code (larkspur_check_products below). Every other
# file of the folder is checked before the target builds: each "..." include must be spelled
# from the source root and name a file of this layer, of a layer it DEPENDS on or USES, or of a
# layer those DEPEND on; with PLUGIN or STANDARD each <...> include must be a standard library
# header (or one given to ALLOW).
#
# A new folder gets its target by one larkspur_layer call in the CMakeLists.txt of its parent
# area (web/, platform/, engines/, host/, cmake/Plugin.cmake), placed after the layers it depends
# on; the folder that held its files until then names it in EXCLUDE.

# Test code: what no library compiles and no check reads, in one rule for both.
set(LARKSPUR_TEST_FILE_REGEX
    "(_test|_fuzz|_bench)\\.cpp$|_testing\\.(h|cpp)$|_fixture\\.h$|/test_[^/]*$|/testing/")

# The targets of test code (testing/...): larkspur_test_target(NAME...) marks them.
function(larkspur_test_target)
  set_property(GLOBAL APPEND PROPERTY LARKSPUR_TEST_TARGETS ${ARGN})
endfunction()

# larkspur_check_products(TARGET...): fails at configure time when a product target reaches test
# code through what it links, however indirectly: a target marked as test code, or a source the
# test-file rule matches. Called once every target is declared.
function(larkspur_check_products)
  get_property(test_targets GLOBAL PROPERTY LARKSPUR_TEST_TARGETS)
  foreach(product ${ARGN})
    set(queue ${product})
    set(seen "")
    while(queue)
      list(POP_FRONT queue target)
      if(target IN_LIST seen OR NOT TARGET ${target})
        continue()
      endif()
      list(APPEND seen ${target})
      if(target IN_LIST test_targets)
        message(FATAL_ERROR "${product} reaches ${target}, which is test code: no product target may")
      endif()
      get_target_property(type ${target} TYPE)
      set(links "")
      if(NOT type STREQUAL "INTERFACE_LIBRARY")
        get_target_property(sources ${target} SOURCES)
        foreach(source ${sources})
          if(source MATCHES "${LARKSPUR_TEST_FILE_REGEX}")
            message(FATAL_ERROR "${product} reaches ${target}, which compiles test code: ${source}")
          endif()
        endforeach()
        get_target_property(links ${target} LINK_LIBRARIES)
      endif()
      get_target_property(interface_links ${target} INTERFACE_LINK_LIBRARIES)
      foreach(link ${links} ${interface_links})
        if(link MATCHES "^\\$<LINK_ONLY:(.+)>$")
          set(link ${CMAKE_MATCH_1})
        elseif(link MATCHES "^\\$<LINK_LIBRARY:[^,]+,(.+)>$")
          string(REPLACE "," ";" link "${CMAKE_MATCH_1}")
        endif()
        list(APPEND queue ${link})
      endforeach()
    endwhile()
  endforeach()
endfunction()

function(larkspur_layer name)
  cmake_parse_arguments(ARG "RECURSIVE;PLUGIN;STANDARD;SHARED;INTERFACE" "FOLDER"
                        "EXCLUDE;SKIP;DEPENDS;USES;SEES;LINKS;ALLOW" ${ARGN})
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
  list(FILTER sources EXCLUDE REGEX "${LARKSPUR_TEST_FILE_REGEX}")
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
  set(standard OFF)
  set(kind "")
  if(ARG_PLUGIN)
    set(standard ON)
    set(kind "the plug-in's own code reaches the system only through platform/")
  elseif(ARG_STANDARD)
    set(standard ON)
    set(kind "the web standards' code uses the C++ standard library only")
  endif()
  set(layer_file ${CMAKE_BINARY_DIR}/layers/${name}.cmake)
  file(CONFIGURE OUTPUT ${layer_file} CONTENT
       "set(LAYER_NAME ${name})\nset(LAYER_ROOT \"${CMAKE_SOURCE_DIR}\")\nset(LAYER_STANDARD ${standard})\nset(LAYER_KIND \"${kind}\")\nset(LAYER_ALLOW_SYSTEM \"${ARG_ALLOW}\")\nset(LAYER_FILES \"${files}\")\nset(LAYER_ALLOWED \"${allowed}\")\n"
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
