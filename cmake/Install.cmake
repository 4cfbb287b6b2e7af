# Installing and packaging the desktop game: the executable in bin/, the whole asset tree in
# share/ballstream/ (found from the executable's folder, see engine/res/AssetPaths.cpp), the
# desktop entry, icons, AppStream metadata and the manual page; CPack makes a .deb of it.
include(GNUInstallDirs)

set(BALLSTREAM_APP_ID org.ballstream.Ballstream)
set(dist "${CMAKE_CURRENT_SOURCE_DIR}/dist")

install(TARGETS ballstream RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}")
# The whole tree, so that any asset file added later is installed too.
install(DIRECTORY "${CMAKE_CURRENT_SOURCE_DIR}/assets/"
  DESTINATION "${CMAKE_INSTALL_DATADIR}/ballstream")

install(FILES "${dist}/${BALLSTREAM_APP_ID}.desktop"
  DESTINATION "${CMAKE_INSTALL_DATADIR}/applications")
install(DIRECTORY "${dist}/icons/hicolor" DESTINATION "${CMAKE_INSTALL_DATADIR}/icons")
install(FILES "${dist}/icons/ballstream.svg"
  DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps"
  RENAME "${BALLSTREAM_APP_ID}.svg")

configure_file("${dist}/${BALLSTREAM_APP_ID}.metainfo.xml.in"
  "${CMAKE_CURRENT_BINARY_DIR}/${BALLSTREAM_APP_ID}.metainfo.xml" @ONLY)
install(FILES "${CMAKE_CURRENT_BINARY_DIR}/${BALLSTREAM_APP_ID}.metainfo.xml"
  DESTINATION "${CMAKE_INSTALL_DATADIR}/metainfo")

# The manual page: the template's OPTIONS section comes from the built game's --help.
configure_file("${dist}/ballstream.6.in" "${CMAKE_CURRENT_BINARY_DIR}/ballstream.6.template" @ONLY)
set(manpage "${CMAKE_CURRENT_BINARY_DIR}/ballstream.6.gz")
add_custom_command(OUTPUT "${manpage}"
  COMMAND "${CMAKE_COMMAND}" "-DEXE=$<TARGET_FILE:ballstream>"
          "-DTEMPLATE=${CMAKE_CURRENT_BINARY_DIR}/ballstream.6.template" "-DOUT=${manpage}"
          -P "${CMAKE_CURRENT_SOURCE_DIR}/cmake/ManPage.cmake"
  DEPENDS ballstream "${CMAKE_CURRENT_BINARY_DIR}/ballstream.6.template"
          "${CMAKE_CURRENT_SOURCE_DIR}/cmake/ManPage.cmake"
  COMMENT "Making the manual page from ballstream --help" VERBATIM)
add_custom_target(ballstream_manpage ALL DEPENDS "${manpage}")
install(FILES "${manpage}" DESTINATION "${CMAKE_INSTALL_MANDIR}/man6")

if(BALLSTREAM_TESTS)
  # The installed tree, moved elsewhere and run from yet another folder.
  add_test(NAME install.InstalledTreeRunsFromAnotherFolder
    COMMAND "${CMAKE_COMMAND}" "-DBUILD_DIR=${CMAKE_CURRENT_BINARY_DIR}"
            "-DWORK=${CMAKE_CURRENT_BINARY_DIR}/install-test"
            -P "${CMAKE_CURRENT_SOURCE_DIR}/cmake/InstallTest.cmake")
  set_tests_properties(install.InstalledTreeRunsFromAnotherFolder PROPERTIES
    ENVIRONMENT "SDL_VIDEODRIVER=dummy;SDL_AUDIODRIVER=dummy")
endif()

# --- the Debian package: cpack -G DEB in the build folder ----------------------------------
set(CPACK_PACKAGE_NAME ballstream)
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "portrait ball-launching brick breaker")
set(CPACK_PACKAGE_DESCRIPTION
  "A launcher at the bottom of the screen fires a continuous stream of balls that the player
steers with the mouse or a finger. Numbered blocks descend from the top; broken blocks pay
stars, extra balls and timed buffs, and stars buy upgrades and skins. The run ends when a
block reaches the fail line.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# Who answers for the package; a distribution's packager sets their own.
if(NOT CPACK_DEBIAN_PACKAGE_MAINTAINER)
  set(CPACK_DEBIAN_PACKAGE_MAINTAINER "The Ballstream developers")
endif()
# The linked libraries come from dpkg-shlibdeps; the font is opened through fontconfig, and
# SDL_mixer and libcurl by their sonames (engine/platform/SharedLibrary.h), at run time.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-wqy-microhei, libsdl2-mixer-2.0-0, libcurl4")
include(CPack)
