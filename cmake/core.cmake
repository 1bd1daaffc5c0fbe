# The core is the program's own logic: plain procedural code that must also
# build freestanding for real DOS, so it gets no exceptions and no RTTI, and a
# test (tests/core_headers) checks that it includes nothing but <cstdint>,
# <cstddef> and its own headers.
set(LUMO_CORE_FLAGS -fno-exceptions -fno-rtti -fno-threadsafe-statics)

# lumo_core_library(NAME SOURCES...): a static library of core code.
function(lumo_core_library name)
  add_library(${name} STATIC ${ARGN})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR}/src)
  target_compile_options(${name} PRIVATE ${LUMO_CORE_FLAGS})
  lumo_warnings(${name})
endfunction()

# lumo_add_generated(SOURCE): a generated source that belongs to the embedded
# data library (src/data).  Called by the fragments in cmake/generated/.
function(lumo_add_generated source)
  set_property(GLOBAL APPEND PROPERTY LUMO_GENERATED_SOURCES ${source})
endfunction()

# lumo_folder_library(NAME DIR [LINKS libs...]): a static library of hosted
# code made of the .cpp files directly in src/DIR, one library per folder.
# LINKS are its public dependencies: folders lower in the layering only
# (core <- devices <- machines <- program; tests/layout checks the includes).
function(lumo_folder_library name dir)
  cmake_parse_arguments(L "" "" "LINKS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/${dir}/*.cpp)
  add_library(${name} STATIC ${sources} ${L_UNPARSED_ARGUMENTS})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${L_LINKS})
  lumo_warnings(${name})
endfunction()

# Links SDL2 where the build machine has it, and tells the code so.
function(lumo_use_sdl2 target)
  if(SDL2_FOUND)
    target_link_libraries(${target} PUBLIC PkgConfig::SDL2)
    target_compile_definitions(${target} PUBLIC LUMO_HAVE_SDL2=1)
  endif()
endfunction()
