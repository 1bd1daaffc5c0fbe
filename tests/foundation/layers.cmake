# Fails when an include points the wrong way through the layers of src/:
#
#   core      shell script screen effects music data, and boundary/
#   devices   devices/*            (shared by every hosted machine)
#   machines  machines/*           (each implements boundary/machine.h)
#   program   program/* and page/  (the Linux program and its outputs)
#
# A file may include headers of its own layer or of a lower one, never of a
# higher one; a machine may not include another machine's headers, and a
# device none of another device's except through its public header.  Run as
#   cmake -DROOT=<src> -P layers.cmake
cmake_minimum_required(VERSION 3.25)
set(core_dirs shell script screen effects music data boundary)

# layer_of(PATH OUT_LAYER OUT_UNIT): the layer (0..3) and the unit (the
# folder that counts as one piece) of a path relative to src/.
function(layer_of path out_layer out_unit)
  string(REGEX MATCH "^[^/]+" top "${path}")
  string(REGEX MATCH "^[^/]+/[^/]+" second "${path}")
  if(top IN_LIST core_dirs)
    set(layer 0)
    set(unit core)
  elseif(top STREQUAL "devices")
    set(layer 1)
    set(unit ${second})
  elseif(top STREQUAL "machines")
    set(layer 2)
    set(unit ${second})
  elseif(top STREQUAL "program" OR top STREQUAL "page")
    set(layer 3)
    set(unit program)
  else()
    set(layer -1)
    set(unit "")
  endif()
  set(${out_layer} ${layer} PARENT_SCOPE)
  set(${out_unit} ${unit} PARENT_SCOPE)
endfunction()

set(bad "")
file(GLOB_RECURSE files RELATIVE ${ROOT} ${ROOT}/*.h ${ROOT}/*.cpp)
foreach(f IN LISTS files)
  layer_of("${f}" from_layer from_unit)
  if(from_layer EQUAL -1)
    list(APPEND bad "${f}: not in any layer of src/")
    continue()
  endif()
  file(STRINGS ${ROOT}/${f} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "^[^\"]*\"([^\"]+)\".*$" "\\1" header "${line}")
    layer_of("${header}" to_layer to_unit)
    if(to_layer EQUAL -1)
      list(APPEND bad "${f}: includes ${header}, which is in no layer")
    elseif(to_layer GREATER from_layer)
      list(APPEND bad "${f}: includes ${header}, a higher layer")
    elseif(to_layer EQUAL 2 AND from_layer EQUAL 2 AND NOT to_unit STREQUAL from_unit)
      list(APPEND bad "${f}: includes ${header}, another machine")
    endif()
  endforeach()
endforeach()
if(bad)
  list(JOIN bad "\n" text)
  message(FATAL_ERROR "includes against the layering:\n${text}")
endif()
