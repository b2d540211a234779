# The Debian package: cpack -G DEB in a Release build folder (cpack alone
# makes the same). Everything the install rules put under the prefix, /usr
# here. Depends comes from the binaries (dpkg-shlibdeps), plus the Qt
# platform plugins: libqt6gui6 only recommends them, and without them the
# program cannot open a window; and Qt's translations, for Qt's own texts
# in Hungarian (the program runs without them, in English there).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME orvanta)
set(CPACK_PACKAGE_VENDOR "The Orvanta developers")
set(CPACK_PACKAGE_CONTACT "The Orvanta developers <orvanta@example.org>")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_HOMEPAGE_URL "https://www.example.org/")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "frequency programme player and tone generator")
set(CPACK_PACKAGE_DESCRIPTION
  "Orvanta plays a fixed programme of twenty audio frequencies through the
sound card, one after the other, each for a number of minutes you type in,
as a square or a sine wave (Sonavell, with a Hungarian interface).

The package also holds tonegen, a command-line tool that builds tones as
WAV files, with an envelope, partials and note names, and plays them.

Orvanta is free software under the MIT licence.")
set(CPACK_STRIP_FILES TRUE)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)  # orvanta_VERSION_ARCH.deb
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
if(TARGET orvanta)
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, qt6-translations-l10n")
endif()
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION TRUE)
set(CPACK_ORVANTA_SOURCE_DIR ${PROJECT_SOURCE_DIR})
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/DebianOnly.cmake)
include(CPack)
