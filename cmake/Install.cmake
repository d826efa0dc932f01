# What `cmake --install` lays out under the prefix, and the Debian package made of it (cpack).
# bin/ and share/ are fixed, not GNUInstallDirs: the executable finds its resources at
# ../share/cuebrow, in the build tree and installed alike.

set(CUEBROW_DATA ${CMAKE_SOURCE_DIR}/data)

install(TARGETS cuebrow RUNTIME DESTINATION bin)
# resources/README.md speaks to developers; only the shipped files travel.
install(DIRECTORY ${CMAKE_SOURCE_DIR}/resources/ DESTINATION share/cuebrow PATTERN README.md EXCLUDE)
install(FILES ${CUEBROW_DATA}/app.cuebrow.Cuebrow.desktop DESTINATION share/applications)
install(FILES ${CUEBROW_DATA}/app.cuebrow.Cuebrow.metainfo.xml DESTINATION share/metainfo)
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
string(CONCAT CPACK_PACKAGE_DESCRIPTION
       "Cuebrow is a teleprompter for people who speak to a camera. Its window hangs from the\n"
       "top edge of the screen, right under the webcam, shows a Markdown script and scrolls it\n"
       "at a steady, adjustable speed, so that you read while looking into the lens.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${CUEBROW_PACKAGE_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION video)
# The libraries come from dpkg-shlibdeps; the X11 platform plugin is loaded at run time, so no
# linker record names it.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
# The faces the prompter is designed with; without them it falls back to the system fonts.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS
    "fonts-inter, fonts-jetbrains-mono, fonts-noto-color-emoji, fonts-dejavu-core")
include(CPack)
