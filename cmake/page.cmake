# The show in the browser: the core, the shared devices it needs and the
# browser's machine (src/machines/browser/), compiled by Debian's Emscripten
# (em++) into one standalone WebAssembly module, given Binaryen's Asyncify
# so that it can idle and resume, and packed with the page (src/page/) into
# one self-contained file:
#
#   build/page/lumotuuri.html   the page, the module inside it in base64
#   build/page/lumotuuri.wasm   the module on its own, for the tests
#
# Without em++, wasm-opt or node the page is skipped with one line on
# standard error, so that one who only watches the show builds the rest
# without them; `scripts/deps.sh page` installs them (./play.sh --web and
# the test command do), so the test command always builds and tests the
# page.
option(LUMO_PAGE "Build the browser page (needs em++, wasm-opt and node)" ON)
if(NOT LUMO_PAGE)
  return()
endif()
find_program(LUMO_EMXX em++)
find_program(LUMO_WASM_OPT wasm-opt)
find_program(LUMO_NODE NAMES node nodejs)
if(NOT LUMO_EMXX OR NOT LUMO_WASM_OPT OR NOT LUMO_NODE)
  message(NOTICE "The browser page is not built: it needs em++ (emscripten), wasm-opt (binaryen) "
                 "and node (nodejs), which ./play.sh --web installs")
  return()
endif()

# Debian's em++ runs a script that looks for acorn in the system's node
# modules.
set(lumo_em_env ${CMAKE_COMMAND} -E env NODE_PATH=/usr/share/nodejs)

# What goes into the module: the core as the program has it, the devices
# the page shows and sounds through, the browser's machine, and the player's
# rules with the page's exports of them.
get_directory_property(core_dirs DIRECTORY ${CMAKE_SOURCE_DIR}/src DEFINITION LUMO_CORE_DIRS)
set(lumo_page_core)
foreach(dir IN LISTS core_dirs)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/${dir}/*.cpp)
  list(APPEND lumo_page_core ${sources})
endforeach()
get_property(generated GLOBAL PROPERTY LUMO_GENERATED_SOURCES)
list(APPEND lumo_page_core ${generated})
file(GLOB lumo_page_hosted CONFIGURE_DEPENDS
     ${CMAKE_SOURCE_DIR}/src/devices/opl2/*.cpp
     ${CMAKE_SOURCE_DIR}/src/devices/sound/*.cpp
     ${CMAKE_SOURCE_DIR}/src/devices/timer/*.cpp
     ${CMAKE_SOURCE_DIR}/src/devices/pc/*.cpp
     ${CMAKE_SOURCE_DIR}/src/machines/browser/*.cpp
     ${CMAKE_SOURCE_DIR}/src/player/*.cpp
     ${CMAKE_SOURCE_DIR}/src/page/*.cpp)
get_property(video_generated GLOBAL PROPERTY LUMO_VIDEO_GENERATED)
list(APPEND lumo_page_hosted
     ${CMAKE_SOURCE_DIR}/src/devices/video/render.cpp
     ${CMAKE_SOURCE_DIR}/src/devices/video/gentle.cpp
     ${CMAKE_SOURCE_DIR}/src/devices/video/scale.cpp
     ${CMAKE_SOURCE_DIR}/src/devices/video/png_aspect.cpp
     ${video_generated})

# -O2: the chip and the renderer run every frame, and -O2 makes the whole
# show's sound and pictures about twice as fast as -Os for 2.4 times the
# size (160 KB against 68 KB).  -msimd128: WebAssembly's 128-bit vectors
# (in every browser since 2021), which the compiler uses for the scaler's and
# the renderer's loops over pixels; the scaler then takes about a third less
# time at 960 x 720, its bytes the same.
set(lumo_em_flags -std=c++20 -O2 -msimd128 -fno-exceptions -fno-rtti -I${CMAKE_SOURCE_DIR}/src
    ${LUMO_WARNING_FLAGS} ${LUMO_PREFIX_MAPS})
set(lumo_page_dir ${CMAKE_BINARY_DIR}/page)
set(lumo_page_objects)

# lumo_em_compile(SOURCE EXTRA_FLAGS...): one object, rebuilt when the
# source or a header it includes changes.
function(lumo_em_compile source)
  file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR} ${source})
  if(rel MATCHES "^\\.\\.")
    file(RELATIVE_PATH rel ${CMAKE_BINARY_DIR} ${source})
  endif()
  set(object ${lumo_page_dir}/objects/${rel}.o)
  get_filename_component(object_dir ${object} DIRECTORY)
  file(MAKE_DIRECTORY ${object_dir})
  add_custom_command(
    OUTPUT ${object}
    COMMAND ${lumo_em_env} ${LUMO_EMXX} ${lumo_em_flags} ${ARGN} -MD -MF ${object}.d -c ${source} -o ${object}
    DEPENDS ${source}
    DEPFILE ${object}.d
    COMMENT "em++ ${rel}"
    VERBATIM)
  set(lumo_page_objects ${lumo_page_objects} ${object} PARENT_SCOPE)
endfunction()

foreach(source IN LISTS lumo_page_core)
  lumo_em_compile(${source} ${LUMO_CORE_FLAGS})
endforeach()
foreach(source IN LISTS lumo_page_hosted)
  lumo_em_compile(${source})
endforeach()

# The link: a standalone module with no entry point and no JS runtime (the
# page brings its own glue); its imports are the two the page provides
# (imports.js names them for the linker), 256 KiB of stack (the scaler
# keeps a 60 KiB row of sums on it), 12 MiB of memory to begin with (the
# module's own data, 3.3 MiB of it the synthesiser's output table, and
# the stack take about 8.3 MiB), growing for the scaled picture of a large
# canvas (up to 256 MiB: an 8K picture and the scaler's rows).
set(lumo_raw_wasm ${lumo_page_dir}/objects/lumotuuri.raw.wasm)
set(lumo_imports ${CMAKE_SOURCE_DIR}/src/machines/browser/imports.js)
add_custom_command(
  OUTPUT ${lumo_raw_wasm}
  COMMAND ${lumo_em_env} ${LUMO_EMXX} -O2 ${lumo_page_objects} -sSTANDALONE_WASM --no-entry
          -sTOTAL_STACK=262144 -sINITIAL_MEMORY=12MB -sALLOW_MEMORY_GROWTH=1
          -sMAXIMUM_MEMORY=256MB --js-library ${lumo_imports} -o ${lumo_raw_wasm}
  DEPENDS ${lumo_page_objects} ${lumo_imports}
  COMMENT "Linking the show's WebAssembly module"
  VERBATIM)

# Asyncify on the paths that reach the idle import, and on no indirect call
# (the show never idles behind a function pointer: its interrupt handler and
# its scenes never wait); --enable-simd lets it keep the vector code.
set(LUMO_PAGE_WASM ${lumo_page_dir}/lumotuuri.wasm)
add_custom_command(
  OUTPUT ${LUMO_PAGE_WASM}
  COMMAND ${LUMO_WASM_OPT} ${lumo_raw_wasm} -O2 --enable-simd --asyncify --pass-arg=asyncify-imports@env.lumo_idle
          --pass-arg=asyncify-ignore-indirect -o ${LUMO_PAGE_WASM}
  DEPENDS ${lumo_raw_wasm}
  COMMENT "Asyncify: the show's module learns to idle"
  VERBATIM)

# The page: the template with the glue, the worklet and the module put in.
set(LUMO_PAGE_HTML ${lumo_page_dir}/lumotuuri.html)
set(lumo_page_src ${CMAKE_SOURCE_DIR}/src/page)
add_custom_command(
  OUTPUT ${LUMO_PAGE_HTML}
  COMMAND pack_page ${lumo_page_src}/lumotuuri.html ${LUMO_PAGE_HTML}
          text:machine.js=${lumo_page_src}/machine.js
          text:worklet.js=${lumo_page_src}/worklet.js
          text:screen.js=${lumo_page_src}/screen.js
          text:page.js=${lumo_page_src}/page.js
          base64:lumotuuri.wasm=${LUMO_PAGE_WASM}
  DEPENDS pack_page ${LUMO_PAGE_WASM} ${lumo_page_src}/lumotuuri.html ${lumo_page_src}/machine.js
          ${lumo_page_src}/worklet.js ${lumo_page_src}/screen.js ${lumo_page_src}/page.js
  COMMENT "Packing the page build/page/lumotuuri.html"
  VERBATIM)
add_custom_target(lumo_page ALL DEPENDS ${LUMO_PAGE_HTML} ${LUMO_PAGE_WASM})
# The generated sources come from the host's converters.
add_dependencies(lumo_page lumo_pictures lumo_tune lumo_font)
