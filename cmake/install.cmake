# What an installed lumotuuri brings beside the program, made by the build
# into build/dist/, and where `cmake --install` puts it (GNUInstallDirs
# names, under CMAKE_INSTALL_PREFIX or --prefix):
#
#   bin/lumotuuri                                 the program
#   share/man/man1/lumotuuri.1.gz                 its man page
#   share/bash-completion/completions/lumotuuri   its bash completion
#   share/applications/lumotuuri.desktop          the desktop entry: the window
#   share/icons/hicolor/NxN/apps/lumotuuri.png    its icon, N from 16 to 256
#   share/lumotuuri/lumotuuri.html                the page (when it is built)
#   share/lumotuuri/LUMO.COM                      the DOS program (when built)
#   share/doc/lumotuuri/LICENSE
#
# Every file is in the component "lumotuuri".  An install lists what it
# wrote in install_manifest.txt in the build folder: that list is the
# uninstall (docs/installing.md); the install test installs the component
# by name, so that its list (install_manifest_lumotuuri.txt) never
# replaces that of a real install.
include(GNUInstallDirs)
# Folders the install makes are rwxr-xr-x whatever the umask (so are the
# packages' folders, which CPack makes by installing).
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ
    GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(lumo_dist ${CMAKE_BINARY_DIR}/dist)
file(MAKE_DIRECTORY ${lumo_dist})

# The man page's date is the commit's: SOURCE_DATE_EPOCH as given (the
# release command gives it), or else the time of the checkout's last
# commit, or else today (a tree that is no git checkout), so that two
# builds of one commit write the same page.  string(TIMESTAMP) reads it.
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
  find_package(Git QUIET)
  if(GIT_FOUND)
    execute_process(COMMAND ${GIT_EXECUTABLE} -C ${CMAKE_SOURCE_DIR} log -1 --format=%ct
                    OUTPUT_VARIABLE lumo_commit_time OUTPUT_STRIP_TRAILING_WHITESPACE
                    RESULT_VARIABLE lumo_git_failed ERROR_QUIET)
    if(NOT lumo_git_failed AND lumo_commit_time MATCHES "^[0-9]+$")
      set(ENV{SOURCE_DATE_EPOCH} ${lumo_commit_time})
    endif()
  endif()
endif()
string(TIMESTAMP LUMO_DATE "%Y-%m-%d" UTC)

# The man page: the template with the OPTIONS and KEYS of the program's
# own tables; gzip -n keeps the name and the time out of its header.
set(lumo_man_template ${CMAKE_SOURCE_DIR}/dist/lumotuuri.1.in)
add_custom_command(
  OUTPUT ${lumo_dist}/lumotuuri.1 ${lumo_dist}/lumotuuri.1.gz
  COMMAND manual page ${lumo_man_template} ${lumo_dist}/lumotuuri.1
          VERSION=${PROJECT_VERSION} DATE=${LUMO_DATE}
          DATADIR=${CMAKE_INSTALL_FULL_DATADIR} DOCDIR=${CMAKE_INSTALL_FULL_DOCDIR}
  COMMAND gzip -n -9 -f -k ${lumo_dist}/lumotuuri.1
  DEPENDS manual ${lumo_man_template}
  COMMENT "Writing the man page lumotuuri.1"
  VERBATIM)

add_custom_command(
  OUTPUT ${lumo_dist}/lumotuuri.bash
  COMMAND manual completion ${lumo_dist}/lumotuuri.bash
  DEPENDS manual
  COMMENT "Writing the bash completion"
  VERBATIM)

# The icon: the sun over the horizon of the closing picture (frame 2260),
# the 270 x 200 pixels from (333, 8) down to the letters below (square at
# 4:3), in the sizes of the hicolor theme; the 64 x 64 one also as the
# window's own icon (LUMO_WINDOW_ICON_SOURCE, which the window compiles).
set(LUMO_ICON_SIZES 16 22 24 32 48 64 128 256)
set(lumo_icons)
foreach(size IN LISTS LUMO_ICON_SIZES)
  list(APPEND lumo_icons ${lumo_dist}/lumotuuri-${size}.png)
endforeach()
add_custom_command(
  OUTPUT ${lumo_icons} ${LUMO_WINDOW_ICON_SOURCE}
  COMMAND frame_shot 2260 ${lumo_dist}/icon-frame.png
  COMMAND icons ${lumo_dist}/icon-frame.png 333 8 270 200 ${lumo_dist}/lumotuuri ${LUMO_ICON_SIZES}
          --source=${LUMO_WINDOW_ICON_SOURCE}
  DEPENDS frame_shot icons
  COMMENT "Drawing the icon from the closing picture"
  VERBATIM)
add_custom_target(lumo_icons DEPENDS ${lumo_icons} ${LUMO_WINDOW_ICON_SOURCE})

add_custom_target(lumo_dist ALL
  DEPENDS ${lumo_dist}/lumotuuri.1.gz ${lumo_dist}/lumotuuri.bash ${lumo_icons})

install(TARGETS lumotuuri RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT lumotuuri)
install(FILES ${lumo_dist}/lumotuuri.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1
        COMPONENT lumotuuri)
install(FILES ${lumo_dist}/lumotuuri.bash RENAME lumotuuri
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions COMPONENT lumotuuri)
install(FILES ${CMAKE_SOURCE_DIR}/dist/lumotuuri.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications COMPONENT lumotuuri)
foreach(size IN LISTS LUMO_ICON_SIZES)
  install(FILES ${lumo_dist}/lumotuuri-${size}.png RENAME lumotuuri.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
          COMPONENT lumotuuri)
endforeach()
if(TARGET lumo_page)
  install(FILES ${LUMO_PAGE_HTML} DESTINATION ${CMAKE_INSTALL_DATADIR}/lumotuuri
          COMPONENT lumotuuri)
endif()
if(LUMO_DOS_PROGRAM)
  install(FILES ${LUMO_DOS_PROGRAM} DESTINATION ${CMAKE_INSTALL_DATADIR}/lumotuuri
          COMPONENT lumotuuri)
endif()
install(FILES ${CMAKE_SOURCE_DIR}/LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT lumotuuri)
