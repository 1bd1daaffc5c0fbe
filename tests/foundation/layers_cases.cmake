# Shows that layers.cmake catches each kind of wrong include: every case is
# a small tree of src/ that is sound but for one include, which the check
# must refuse with the reason given; the sound tree itself must pass.
#
# Run as   cmake -DCHECK=<layers.cmake> -DWORK=<scratch folder> -P layers_cases.cmake
cmake_minimum_required(VERSION 3.25)

# The sound tree: one file in each layer and unit, each including what it
# may.
set(sound_tree
  "shell/timer.cpp|#include \"boundary/machine.h\"\n#include \"shell/timer.h\""
  "devices/pc/pc.cpp|#include \"devices/pc/console.h\"\n#include \"devices/timer/pit.h\"\n#include \"boundary/machine.h\""
  "devices/sound/card.cpp|#include \"devices/opl2/opl2.h\"\n#include <cstdint>"
  "machines/linux/machine.cpp|#include \"devices/pc/pc.h\""
  "program/options.cpp|#include \"program/options.h\"\n#include \"program/run/show_run.h\""
  "program/main.cpp|#include \"program/window/window.h\"\n#include \"program/headless/headless.h\""
  "program/window/window.cpp|#include \"program/session.h\"\n#include \"machines/linux/machine.h\""
  "program/tune_player/tune_player.cpp|#include \"music/replay.h\"")

# Each case: the file to add, its include, and a part of the refusal.
set(cases
  "devices/sound/stage.cpp|#include \"devices/opl2/tables.h\"|a header internal to devices/opl2"
  "devices/video/scale.h|#include <program/options.h>|a higher layer"
  "program/window/keys.cpp|#include \"program/headless/headless.h\"|another output of the program"
  "devices/pc/clock.cpp|#include \"shell/timer.h\"|the core's own"
  "machines/browser/sound.cpp|#include \"machines/linux/machine.h\"|another machine"
  "program/run/show_run.cpp|#include \"program/video/encoder.h\"|an output (only the choice"
  "program/session.cpp|#include <shell/entry.h>|the core's own"
  "player/player.cpp|#include \"program/session.h\"|which the player's rules may not")

function(make_tree root extra)
  file(REMOVE_RECURSE ${root})
  foreach(entry IN LISTS sound_tree extra)
    string(REPLACE "|" ";" parts "${entry}")
    list(GET parts 0 path)
    list(GET parts 1 text)
    string(REPLACE "\\n" "\n" text "${text}")
    string(REPLACE "\\\"" "\"" text "${text}")
    file(APPEND ${root}/${path} "${text}\n")
  endforeach()
endfunction()

function(check root out_result out_text)
  execute_process(COMMAND ${CMAKE_COMMAND} -DROOT=${root} -P ${CHECK}
                  RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
  set(${out_result} ${result} PARENT_SCOPE)
  set(${out_text} "${out}${err}" PARENT_SCOPE)
endfunction()

make_tree(${WORK}/sound "")
check(${WORK}/sound result text)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "the sound tree was refused:\n${text}")
endif()

set(failures "")
foreach(c IN LISTS cases)
  string(REPLACE "|" ";" parts "${c}")
  list(GET parts 0 path)
  list(GET parts 1 include)
  list(GET parts 2 reason)
  make_tree(${WORK}/case "${path}|${include}")
  check(${WORK}/case result text)
  # CMake folds long message lines: compare with the whitespace made single.
  string(REGEX REPLACE "[ \t\r\n]+" " " flat "${text}")
  string(FIND "${flat}" "${path}: includes" at_file)
  string(FIND "${flat}" "${reason}" at_reason)
  if(result EQUAL 0 OR at_file EQUAL -1 OR at_reason EQUAL -1)
    list(APPEND failures "${path} with ${include}: expected a refusal naming '${reason}', got (${result}):\n${text}")
  else()
    message(STATUS "refused as it should be: ${path}: ${include}")
  endif()
endforeach()
file(REMOVE_RECURSE ${WORK})
if(failures)
  list(JOIN failures "\n" all)
  message(FATAL_ERROR "${all}")
endif()
