# The Debian package: `cpack -G DEB` in a build configured with CMAKE_INSTALL_PREFIX=/usr (what
# scripts/package.sh does) makes pelmox_<version>_<arch>.deb from the install rules.

install(FILES ${CMAKE_SOURCE_DIR}/LICENSE DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/pelmox RENAME copyright)

set(CPACK_GENERATOR DEB)
# The program's install rules only: the demo server is a component of its own, for development.
set(CPACK_INSTALL_CMAKE_PROJECTS "${CMAKE_BINARY_DIR};Pelmox;Unspecified;/")
set(CPACK_PACKAGE_NAME pelmox)
set(CPACK_PACKAGE_VENDOR Pelmox)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "IPTV subscriptions on the desktop: live TV, movies and series")
set(CPACK_PACKAGE_DESCRIPTION
  "Pelmox plays an IPTV subscription served by an Xtream Codes style provider: live channels with a
preview and a programme guide, and the subscription's movies and series, with covers, search,
favourites and a PIN for adult content. The interface is in Brazilian Portuguese.")
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_SOURCE_DIR}/LICENSE)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Pelmox <pelmox@pelmox.example.org>")
set(CPACK_DEBIAN_PACKAGE_SECTION video)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://pelmox.example.org")

# The libraries the binaries link come from dpkg-shlibdeps (the program's own library, in its private
# folder, is found through the build tree). What it cannot see is listed here: the QML modules the
# interface imports (Qt Quick and its controls, the effects of Qt5Compat), libmpv, which the player
# opens at run time, libsecret, which the keychain library opens for the desktop's keyring, and Qt's
# X11 and image format plugins.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${CMAKE_BINARY_DIR}/${PELMOX_LIB_SUBDIR})
set(CPACK_DEBIAN_PACKAGE_DEPENDS
  "libmpv2, libsecret-1-0, qt6-qpa-plugins, qt6-image-formats-plugins, \
qml6-module-qtquick, qml6-module-qtquick-window, qml6-module-qtquick-controls, \
qml6-module-qtquick-templates, qml6-module-qtquick-layouts, qml6-module-qtqml-workerscript, \
qml6-module-qtquick-shapes, qml6-module-qt5compat-graphicaleffects")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "gnome-keyring | libkf5wallet-bin, libgl1-mesa-dri, fonts-noto-color-emoji")

include(CPack)
