# The game's font: a freely licensed face from a Debian package, copied into the game folder as
# Fonts/FortuneCity.ttf with its copyright and licence beside it. The picture generator letters
# the logos with the same file.
find_file(TARVO_FONT_FILE Comfortaa-Bold.ttf
  PATHS /usr/share/fonts/truetype/comfortaa NO_DEFAULT_PATH
  DOC "The font copied into the game folder as Fonts/FortuneCity.ttf")
find_file(TARVO_FONT_COPYRIGHT copyright
  PATHS /usr/share/doc/fonts-comfortaa NO_DEFAULT_PATH
  DOC "Copyright and licence of the game's font")
if(NOT TARVO_FONT_FILE OR NOT TARVO_FONT_COPYRIGHT)
  message(FATAL_ERROR "The game's font was not found (Comfortaa-Bold.ttf and its copyright file). "
    "Install the Debian package fonts-comfortaa: bash scripts/setup, or "
    "apt-get install fonts-comfortaa")
endif()

set(TARVO_FONT_COPY ${TARVO_GAME_DIR}/Fonts/FortuneCity.ttf)
set(TARVO_FONT_LICENCE_COPY ${TARVO_GAME_DIR}/Fonts/FortuneCity-copyright.txt)
add_custom_command(OUTPUT ${TARVO_FONT_COPY} ${TARVO_FONT_LICENCE_COPY}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${TARVO_GAME_DIR}/Fonts
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${TARVO_FONT_FILE} ${TARVO_FONT_COPY}
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${TARVO_FONT_COPYRIGHT} ${TARVO_FONT_LICENCE_COPY}
  DEPENDS ${TARVO_FONT_FILE} ${TARVO_FONT_COPYRIGHT}
  COMMENT "Copying the game's font" VERBATIM)
add_custom_target(tarvo_font ALL DEPENDS ${TARVO_FONT_COPY} ${TARVO_FONT_LICENCE_COPY})
