# CPack: the installed files (cmake/install.cmake) as a Debian package and
# as a tarball, named lumotuuri_VERSION_ARCH.deb and
# lumotuuri-VERSION-Linux-ARCH.tar.gz.  scripts/release.sh runs it with
# SOURCE_DATE_EPOCH set to the commit's time, which CPack gives every file
# in the archives.
set(CPACK_PACKAGE_NAME lumotuuri)
set(CPACK_PACKAGE_VENDOR "the lumotuuri developers")
set(CPACK_PACKAGE_CONTACT "the lumotuuri developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "text-mode demo for MS-DOS PCs, played on an emulated PC")
set(CPACK_PACKAGE_DESCRIPTION "\
Simulari Lumotuuri is a fixed 126-second show of seven scenes in CGA
graphics and 80x25 colour text mode with FM music on an OPL2 chip, paced
by a 72.8 Hz timer interrupt. lumotuuri plays it on an emulated PC of its
own, in a window with sound or in the terminal, records it headless or as
a video, and brings the same show as a web page and as a DOS program.")
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_SOURCE_DIR}/LICENSE)
set(CPACK_STRIP_FILES ON)

execute_process(COMMAND dpkg --print-architecture OUTPUT_VARIABLE lumo_arch
                OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
if(NOT lumo_arch)
  set(lumo_arch ${CMAKE_SYSTEM_PROCESSOR})
endif()
set(CPACK_PACKAGE_FILE_NAME lumotuuri-${PROJECT_VERSION}-Linux-${lumo_arch})

# The Debian package installs under /usr; its library dependencies come
# from dpkg-shlibdeps (dpkg-dev), ffmpeg is recommended for --record.
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS ffmpeg)
set(CPACK_DEBIAN_PACKAGE_SUGGESTS dosbox)
set(CPACK_DEB_COMPONENT_INSTALL OFF)
set(CPACK_ARCHIVE_COMPONENT_INSTALL OFF)

set(CPACK_GENERATOR "DEB;TGZ")
include(CPack)

# The DOS program's archive (made by scripts/release.sh): LUMO.COM with
# the short description DOS archives carry, FILE_ID.DIZ (at most 10 lines
# of 45 characters), and LUMO.TXT, both plain ASCII with DOS's CR LF line
# ends.  The test dos_archive_texts_fit checks both.
configure_file(${CMAKE_SOURCE_DIR}/dist/FILE_ID.DIZ.in ${lumo_dist}/FILE_ID.DIZ @ONLY NEWLINE_STYLE CRLF)
configure_file(${CMAKE_SOURCE_DIR}/dist/LUMO.TXT.in ${lumo_dist}/LUMO.TXT @ONLY NEWLINE_STYLE CRLF)
