# The warnings every target of the game is built with.
add_library(tarvo_warnings INTERFACE)
target_compile_options(tarvo_warnings INTERFACE -Wall -Wextra -Wshadow -Wconversion)
if(TARVO_WERROR)
  target_compile_options(tarvo_warnings INTERFACE -Werror)
endif()
if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  # clang's -Wconversion also warns of sign changes, which g++'s does not: the same warnings
  # as the g++ builds.
  target_compile_options(tarvo_warnings INTERFACE -Wno-sign-conversion)
endif()

# Compiler settings shared by every target of the game: the warnings, and the sanitizers or
# the fuzzer's instrumentation when asked for. (The asset generators, which only make files at
# build time, take the warnings alone: optimised in every build, their output checked by tests.)
add_library(tarvo_options INTERFACE)
target_link_libraries(tarvo_options INTERFACE tarvo_warnings)
if(TARVO_SANITIZE)
  target_compile_options(tarvo_options INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer
                         -fno-sanitize-recover=undefined)
  target_link_options(tarvo_options INTERFACE -fsanitize=address,undefined)
endif()
if(TARVO_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "TARVO_FUZZ needs clang (configure with -DCMAKE_CXX_COMPILER=clang++)")
  endif()
  # Every library is instrumented for the fuzzer's coverage; the harnesses add its driver.
  target_compile_options(tarvo_options INTERFACE -fsanitize=fuzzer-no-link,address,undefined
                         -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  target_link_options(tarvo_options INTERFACE -fsanitize=address,undefined)
endif()

# tarvo_library(name SOURCES ... DEPS ...): one library per subsystem folder, public headers in src/.
function(tarvo_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;PRIVATE_DEPS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC tarvo_options ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
endfunction()
