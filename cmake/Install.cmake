# What `cmake --install` lays out under the prefix, and the Debian package made of it (cpack).
# bin/ and share/ are fixed, not GNUInstallDirs: the executable finds its resources at
# ../share/cuebrow, in the build tree and installed alike.

set(CUEBROW_DATA ${CMAKE_SOURCE_DIR}/data)
set(CUEBROW_GENERATED_DATA ${CMAKE_BINARY_DIR}/data)

# Where users and distributions reach the project; the AppStream data and the copyright file
# name them, so a fork or a mirror sets its own.
set(CUEBROW_HOMEPAGE_URL "https://cuebrow.app" CACHE STRING "Project home page (https)")
set(CUEBROW_CONTACT "packages@cuebrow.app" CACHE STRING "E-mail address for the metadata's update contact")
set(CUEBROW_SCREENSHOT_URL "https://cuebrow.app/screenshots/prompter.png"
    CACHE STRING "Default screenshot of the AppStream data (https)")
foreach(url IN ITEMS CUEBROW_HOMEPAGE_URL CUEBROW_SCREENSHOT_URL)
  if(NOT ${url} MATCHES "^https://[^ ]+$")
    message(FATAL_ERROR "${url} must be an https address, not \"${${url}}\"")
  endif()
endforeach()
if(NOT CUEBROW_CONTACT MATCHES "^[^@ ]+@[^@ ]+$")
  message(FATAL_ERROR "CUEBROW_CONTACT must be an e-mail address, not \"${CUEBROW_CONTACT}\"")
endif()
configure_file(${CUEBROW_DATA}/app.cuebrow.Cuebrow.metainfo.xml.in
               ${CUEBROW_GENERATED_DATA}/app.cuebrow.Cuebrow.metainfo.xml @ONLY)
configure_file(${CUEBROW_DATA}/debian/copyright.in ${CUEBROW_GENERATED_DATA}/copyright @ONLY)

# The manual page comes from the program's own --help (help2man), with the sections --help has
# no room for (keys, files, environment) from data/cuebrow.h2m: options and page cannot drift.
find_program(CUEBROW_HELP2MAN help2man)
find_program(CUEBROW_GZIP gzip REQUIRED)
if(CUEBROW_HELP2MAN)
  set(manpage ${CUEBROW_GENERATED_DATA}/cuebrow.1)
  add_custom_command(
    OUTPUT ${manpage}.gz
    COMMAND ${CUEBROW_HELP2MAN} --no-info --section=1 --version-string=${PROJECT_VERSION}
            "--name=teleprompter that hangs from the top edge of the screen"
            --include=${CUEBROW_DATA}/cuebrow.h2m --output=${manpage} $<TARGET_FILE:cuebrow>
    COMMAND ${CUEBROW_GZIP} -9nf ${manpage}
    DEPENDS cuebrow ${CUEBROW_DATA}/cuebrow.h2m
    COMMENT "Making the manual page from cuebrow --help"
    VERBATIM)
  add_custom_target(cuebrow_manpage ALL DEPENDS ${manpage}.gz)
  install(FILES ${manpage}.gz DESTINATION share/man/man1)
else()
  message(STATUS "help2man not found: no manual page is made or installed")
endif()
# Debian's changelog, compressed the reproducible way (no name, no time stamp in the header).
add_custom_command(
  OUTPUT ${CUEBROW_GENERATED_DATA}/changelog.gz
  COMMAND ${CUEBROW_GZIP} -9n -c ${CUEBROW_DATA}/debian/changelog > ${CUEBROW_GENERATED_DATA}/changelog.gz
  DEPENDS ${CUEBROW_DATA}/debian/changelog
  VERBATIM)
add_custom_target(cuebrow_changelog ALL DEPENDS ${CUEBROW_GENERATED_DATA}/changelog.gz)

install(TARGETS cuebrow RUNTIME DESTINATION bin)
# Found at ../lib/cuebrow/modules from the executable (RuntimeModule), as in the build tree. A
# folder below lib/cuebrow: CPack makes the package run ldconfig for shared objects directly in
# a folder of lib/, which private modules do not need.
install(TARGETS cuebrow-voice cuebrow-network LIBRARY DESTINATION lib/cuebrow/modules)
# resources/README.md speaks to developers; only the shipped files travel.
install(DIRECTORY ${CMAKE_SOURCE_DIR}/resources/ DESTINATION share/cuebrow PATTERN README.md EXCLUDE)
install(FILES ${CUEBROW_DATA}/app.cuebrow.Cuebrow.desktop DESTINATION share/applications)
install(FILES ${CUEBROW_GENERATED_DATA}/app.cuebrow.Cuebrow.metainfo.xml DESTINATION share/metainfo)
install(FILES ${CUEBROW_GENERATED_DATA}/copyright ${CUEBROW_GENERATED_DATA}/changelog.gz
        DESTINATION share/doc/cuebrow)
install(FILES ${CUEBROW_DATA}/icons/app.cuebrow.Cuebrow.svg
        DESTINATION share/icons/hicolor/scalable/apps)
file(GLOB CUEBROW_ICON_SIZES RELATIVE ${CUEBROW_DATA}/icons/png CONFIGURE_DEPENDS
     ${CUEBROW_DATA}/icons/png/*)
foreach(size IN LISTS CUEBROW_ICON_SIZES)
  install(FILES ${CUEBROW_DATA}/icons/png/${size}/app.cuebrow.Cuebrow.png
          DESTINATION share/icons/hicolor/${size}x${size}/apps)
endforeach()

set(CUEBROW_PACKAGE_MAINTAINER "Cuebrow developers <packages@cuebrow.app>"
    CACHE STRING "Maintainer field of the Debian package")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME cuebrow)
set(CPACK_PACKAGE_VENDOR Cuebrow)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Teleprompter that hangs from the top edge of the screen")
# Lines of the long description stay within 80 columns with the space dpkg puts before them.
string(CONCAT CPACK_PACKAGE_DESCRIPTION
       "Cuebrow is a teleprompter for people who speak to a camera. Its window\n"
       "hangs from the top edge of the screen, right under the webcam, shows a\n"
       "Markdown script and scrolls it at a steady, adjustable speed, so that you\n"
       "read while looking into the lens. Scripts come from pasted text or from\n"
       "the companion Obsidian plugin.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${CUEBROW_PACKAGE_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION video)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${CUEBROW_HOMEPAGE_URL})
# The libraries come from dpkg-shlibdeps; the X11 platform plugin is loaded at run time, so no
# linker record names it.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
# The faces the prompter is designed with (without them it falls back to the system fonts), the
# English speech model for following the voice (without it the prompter says so when the switch
# is turned on, and everything else works), and espeak-ng, which the voice runs to pronounce the
# script's words the model's dictionary lacks (without it those words are left to the aligner to
# skip). The recogniser's and the audio capture's libraries come from dpkg-shlibdeps, like the
# others.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS
    "fonts-inter, fonts-jetbrains-mono, fonts-noto-color-emoji, fonts-dejavu-core, pocketsphinx-en-us, espeak-ng")
include(CPack)
