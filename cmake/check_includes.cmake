# cmake -DLAYER_FILE=<layers/NAME.cmake> -P check_includes.cmake
# Fails when a file of the layer includes a file of the source tree that is neither its own nor
# of a layer it depends on, or spells it other than from the source root, or (plug-in and web
# layers) includes a header outside the C++ standard library.
cmake_minimum_required(VERSION 3.20)
include(${LAYER_FILE})

# The headers of the C++ standard library (and the C library headers it carries as <c...>).
set(standard_headers
    algorithm any array atomic barrier bit bitset cassert cctype cerrno cfenv cfloat charconv
    chrono cinttypes climits clocale cmath codecvt compare complex concepts condition_variable
    coroutine csetjmp csignal cstdarg cstddef cstdint cstdio cstdlib cstring ctime cuchar cwchar
    cwctype deque exception execution filesystem format forward_list fstream functional future
    initializer_list iomanip ios iosfwd iostream istream iterator latch limits list locale map
    memory memory_resource mutex new numbers numeric optional ostream queue random ranges ratio
    regex scoped_allocator semaphore set shared_mutex source_location span sstream stack
    stdexcept stop_token streambuf string string_view syncstream system_error thread tuple
    type_traits typeindex typeinfo unordered_map unordered_set utility valarray variant vector
    version)

set(problems "")
foreach(file ${LAYER_FILES})
  file(STRINGS ${file} lines REGEX "^[ \t]*#[ \t]*include")
  get_filename_component(folder ${file} DIRECTORY)
  foreach(line ${lines})
    if(line MATCHES "#[ \t]*include[ \t]*\"([^\"]+)\"")
      set(name ${CMAKE_MATCH_1})
      set(found "")
      if(EXISTS ${folder}/${name})
        get_filename_component(found ${folder}/${name} ABSOLUTE)
      elseif(EXISTS ${LAYER_ROOT}/${name})
        get_filename_component(found ${LAYER_ROOT}/${name} ABSOLUTE)
      endif()
      file(RELATIVE_PATH shown ${LAYER_ROOT} ${file})
      if(found AND NOT found IN_LIST LAYER_ALLOWED)
        string(APPEND problems "\n  ${shown}: \"${name}\" is no file of ${LAYER_NAME} "
               "or of a layer it depends on")
      elseif(found AND NOT found STREQUAL "${LAYER_ROOT}/${name}")
        file(RELATIVE_PATH rooted ${LAYER_ROOT} ${found})
        string(APPEND problems "\n  ${shown}: \"${name}\" is to be spelled from the source root: "
               "\"${rooted}\"")
      endif()
    elseif(LAYER_STANDARD AND line MATCHES "#[ \t]*include[ \t]*<([^>]+)>")
      if(NOT CMAKE_MATCH_1 IN_LIST standard_headers AND NOT CMAKE_MATCH_1 IN_LIST LAYER_ALLOW_SYSTEM)
        file(RELATIVE_PATH shown ${LAYER_ROOT} ${file})
        string(APPEND problems "\n  ${shown}: <${CMAKE_MATCH_1}> is no C++ standard header; "
               "${LAYER_KIND}")
      endif()
    endif()
  endforeach()
endforeach()

if(problems)
  message(FATAL_ERROR "Includes that cross the layers (cmake/Layers.cmake):${problems}")
endif()
