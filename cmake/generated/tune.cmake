# The show's tune: radc compiles the tune text into the embedded RadTune (a
# source of the data library) and into a .rad file beside it in the build
# tree.  LUMO_TUNE_SOURCE and LUMO_TUNE_FILE name the two for the tests.
set(LUMO_TUNE_TEXT ${CMAKE_SOURCE_DIR}/assets/music/lumotuuri.tune)
set(LUMO_TUNE_SOURCE ${CMAKE_BINARY_DIR}/generated/music/rad_tune.cpp)
set(LUMO_TUNE_FILE ${CMAKE_BINARY_DIR}/generated/music/lumotuuri.rad)
add_custom_command(
  OUTPUT ${LUMO_TUNE_SOURCE} ${LUMO_TUNE_FILE}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/generated/music
  COMMAND radc ${LUMO_TUNE_TEXT} ${LUMO_TUNE_SOURCE} ${LUMO_TUNE_FILE}
  DEPENDS radc ${LUMO_TUNE_TEXT}
  COMMENT "Compiling the tune text into RadTune"
  VERBATIM)
add_custom_target(lumo_tune DEPENDS ${LUMO_TUNE_SOURCE} ${LUMO_TUNE_FILE})
lumo_add_generated(${LUMO_TUNE_SOURCE})
