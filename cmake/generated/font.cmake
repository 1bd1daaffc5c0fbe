# The renderer's text-mode font: Debian's console-data font, converted at
# build time by tools/font into a C++ table that joins the lumo_video library.
set(LUMO_CONSOLE_FONT /usr/share/consolefonts/default8x16.psf.gz
    CACHE FILEPATH "8x16 PSF console font with a Unicode table (from console-data)")
if(NOT EXISTS ${LUMO_CONSOLE_FONT})
  message(FATAL_ERROR "Console font ${LUMO_CONSOLE_FONT} not found: install the console-data "
                      "package or set LUMO_CONSOLE_FONT")
endif()

set(lumo_font_source ${CMAKE_BINARY_DIR}/generated/video/font_glyphs.cpp)
add_custom_command(
  OUTPUT ${lumo_font_source}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/generated/video
  COMMAND font_tool ${LUMO_CONSOLE_FONT} ${lumo_font_source}
  DEPENDS font_tool ${LUMO_CONSOLE_FONT}
  COMMENT "Converting the console font to CP437 glyphs"
  VERBATIM)
add_custom_target(lumo_font DEPENDS ${lumo_font_source})
set_property(GLOBAL APPEND PROPERTY LUMO_VIDEO_GENERATED ${lumo_font_source})

# A custom command's output is built only for targets of its own directory;
# lumo_video lives in src/devices/video, so it waits for lumo_font explicitly once
# the whole tree has been configured.
function(lumo_font_order)
  if(TARGET lumo_video)
    add_dependencies(lumo_video lumo_font)
  endif()
endfunction()
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL lumo_font_order)
