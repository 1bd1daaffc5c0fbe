# Fails when an include of src/ points the wrong way through its layers:
#
#   0 core      shell script screen effects music data, and boundary/
#   1 devices   devices/*            (shared by every hosted machine)
#   2 machines  machines/*           (each implements boundary/machine.h)
#   3 program   program/*, page/ and player/ (the Linux program and its
#               outputs, the page, and the player's rules they share)
#
# The rules, for includes in quotes and in angle brackets alike:
#   - a file includes headers of its own layer or a lower one, never of a
#     higher one;
#   - outside the core, the only core header is boundary/machine.h: the
#     core's start and everything it does reach the rest through it.  Two
#     named places of the program use the core's own code as a library:
#     program/export.cpp (the embedded data, written out as files) and
#     program/tune_player/ (the show's tune player, a second program on the
#     emulated PC built from the core's music);
#   - a machine includes no other machine's headers;
#   - a header internal to a device (listed below) is included only inside
#     that device's folder;
#   - player/ holds the rules that program/ and page/ share, and includes
#     neither;
#   - in program/, each output is a unit of its own (window/, terminal/,
#     headless/, video/) and includes no other output; the rest of program/
#     is shared by them and includes no output, except program/main.cpp
#     and program/live.cpp, which choose the output that runs.
#
# Run as   cmake -DROOT=<src> -P layers.cmake
# (tests/foundation/layers_cases.cmake shows that each rule can fail.)
cmake_minimum_required(VERSION 3.25)
set(core_dirs shell script screen effects music data boundary)
set(program_outputs window terminal headless video)
set(program_choosers program/main.cpp program/live.cpp)
set(core_users program/export.cpp program/tune_player)
# Headers that only their own device's files include.
set(internal_headers
  devices/opl2/envelope.h devices/opl2/phase.h devices/opl2/tables.h
  devices/pc/console.h
  devices/video/font.h)

# layer_of(PATH OUT_LAYER OUT_UNIT): the layer (0..3, or -1 for a path in
# no layer) and the unit (the folder that counts as one piece) of a path
# relative to src/.
function(layer_of path out_layer out_unit)
  string(REGEX MATCH "^[^/]+" top "${path}")
  string(REGEX MATCH "^[^/]+/[^/]+" second "${path}")
  set(layer -1)
  set(unit "")
  if(top IN_LIST core_dirs)
    set(layer 0)
    set(unit ${top})
  elseif(top STREQUAL "devices" OR top STREQUAL "machines")
    if(top STREQUAL "devices")
      set(layer 1)
    else()
      set(layer 2)
    endif()
    set(unit ${second})
  elseif(top STREQUAL "page" OR top STREQUAL "player")
    set(layer 3)
    set(unit ${top})
  elseif(top STREQUAL "program")
    set(layer 3)
    set(unit program)
    string(REGEX MATCH "^program/[^/]+/" folder "${path}")
    if(folder)
      string(REGEX REPLACE "^program/([^/]+)/$" "\\1" name "${folder}")
      if(name IN_LIST program_outputs)
        set(unit program/${name})
      endif()
    endif()
  endif()
  set(${out_layer} ${layer} PARENT_SCOPE)
  set(${out_unit} ${unit} PARENT_SCOPE)
endfunction()

# starts_with_any(PATH LIST OUT): true when PATH is one of LIST or inside a
# folder of it.
function(starts_with_any path list out)
  set(found FALSE)
  foreach(p IN LISTS ${list})
    if(path STREQUAL p OR path MATCHES "^${p}/")
      set(found TRUE)
    endif()
  endforeach()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

set(bad "")
file(GLOB_RECURSE files RELATIVE ${ROOT} ${ROOT}/*.h ${ROOT}/*.cpp)
foreach(f IN LISTS files)
  layer_of("${f}" from_layer from_unit)
  if(from_layer EQUAL -1)
    list(APPEND bad "${f}: not in any layer of src/")
    continue()
  endif()
  file(STRINGS ${ROOT}/${f} lines REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]")
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "^[^\"<]*[\"<]([^\">]+)[\">].*$" "\\1" header "${line}")
    layer_of("${header}" to_layer to_unit)
    if(to_layer EQUAL -1)
      # A system header in angle brackets is no concern of this test; one in
      # quotes must be in a layer.
      if(line MATCHES "\"")
        list(APPEND bad "${f}: includes ${header}, which is in no layer")
      endif()
      continue()
    endif()
    if(to_layer GREATER from_layer)
      list(APPEND bad "${f}: includes ${header}, a higher layer")
      continue()
    endif()
    if(to_layer EQUAL 0 AND from_layer GREATER 0 AND NOT header STREQUAL "boundary/machine.h")
      starts_with_any("${f}" core_users allowed)
      if(NOT allowed)
        list(APPEND bad "${f}: includes ${header}, the core's own (only boundary/machine.h is its boundary)")
      endif()
    endif()
    if(to_layer EQUAL 2 AND from_layer EQUAL 2 AND NOT to_unit STREQUAL from_unit)
      list(APPEND bad "${f}: includes ${header}, another machine")
    endif()
    if(header IN_LIST internal_headers AND NOT to_unit STREQUAL from_unit)
      list(APPEND bad "${f}: includes ${header}, a header internal to ${to_unit}")
    endif()
    if(from_unit STREQUAL "player" AND to_layer EQUAL 3 AND NOT to_unit STREQUAL "player")
      list(APPEND bad "${f}: includes ${header}, which the player's rules may not (they are shared)")
    endif()
    if(to_unit MATCHES "^program/" AND NOT to_unit STREQUAL from_unit)
      if(from_unit MATCHES "^program/")
        list(APPEND bad "${f}: includes ${header}, another output of the program")
      elseif(NOT f IN_LIST program_choosers)
        list(APPEND bad "${f}: includes ${header}, an output (only the choice of the output may)")
      endif()
    endif()
  endforeach()
endforeach()
if(bad)
  list(JOIN bad "\n" text)
  message(FATAL_ERROR "includes against the layering:\n${text}")
endif()
