# Compiler settings shared by every target of the game.
add_library(tarvo_options INTERFACE)
target_compile_options(tarvo_options INTERFACE -Wall -Wextra -Wshadow -Wconversion)
if(TARVO_WERROR)
  target_compile_options(tarvo_options INTERFACE -Werror)
endif()
if(TARVO_SANITIZE)
  target_compile_options(tarvo_options INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer
                         -fno-sanitize-recover=undefined)
  target_link_options(tarvo_options INTERFACE -fsanitize=address,undefined)
endif()

# tarvo_library(name SOURCES ... DEPS ...): one library per subsystem folder, public headers in src/.
function(tarvo_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;PRIVATE_DEPS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC tarvo_options ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
endfunction()
