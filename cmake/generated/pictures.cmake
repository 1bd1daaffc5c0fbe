# The show's pictures: every text picture assets/pictures/<Item>.txt goes
# through tools/crunch and the CGA picture assets/pictures/CgaPicture.png
# through tools/cgapic, each into a generated source of the data library.
# Every item of the show needs its source here; one without fails the link.
# For the tests: LUMO_PICTURE_DIR, LUMO_PICTURE_TEXTS (the text sources
# found) and LUMO_PICTURE_ITEMS (the items generated).
set(LUMO_PICTURE_DIR ${CMAKE_SOURCE_DIR}/assets/pictures)
set(lumo_text_pictures TitleScreen BustScreen BustVisorScreen ProfileScreen ProfileVisorScreen
                       FightScreenA FightScreenB ExclaimScreen ClosingScreen)
set(lumo_picture_out ${CMAKE_BINARY_DIR}/generated/pictures)

# Globbed so that a newly drawn source reconfigures the build by itself.
file(GLOB lumo_picture_files CONFIGURE_DEPENDS ${LUMO_PICTURE_DIR}/*.txt ${LUMO_PICTURE_DIR}/*.png)
set(LUMO_PICTURE_TEXTS)
set(LUMO_PICTURE_ITEMS)
set(lumo_picture_outputs)
foreach(file IN LISTS lumo_picture_files)
  get_filename_component(item ${file} NAME_WE)
  get_filename_component(kind ${file} LAST_EXT)
  if(kind STREQUAL ".txt" AND item IN_LIST lumo_text_pictures)
    set(tool crunch)
    list(APPEND LUMO_PICTURE_TEXTS ${file})
  elseif(kind STREQUAL ".png" AND item STREQUAL "CgaPicture")
    set(tool cgapic)
  else()
    message(WARNING "assets/pictures: ${item}${kind} is not a picture item of the show; ignored")
    continue()
  endif()
  set(out ${lumo_picture_out}/${item}.cpp)
  add_custom_command(
    OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${lumo_picture_out}
    COMMAND ${tool} ${file} ${item} ${out}
    DEPENDS ${tool} ${file}
    COMMENT "Converting picture ${item}"
    VERBATIM)
  lumo_add_generated(${out})
  list(APPEND LUMO_PICTURE_ITEMS ${item})
  list(APPEND lumo_picture_outputs ${out})
endforeach()
add_custom_target(lumo_pictures DEPENDS ${lumo_picture_outputs})

# The data library lives in src/; it waits for the conversions explicitly.
function(lumo_pictures_order)
  if(TARGET lumo_data)
    add_dependencies(lumo_data lumo_pictures)
  endif()
endfunction()
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL lumo_pictures_order)
