# The Debian package of the programs: `cpack -G DEB` in the release build folder.
set(CPACK_PACKAGE_NAME "kestrel-logo")
set(CPACK_PACKAGE_VERSION "0.1.0")
set(CPACK_PACKAGE_VENDOR "Kestrel Logo")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Interactive Logo environment with turtle graphics")
set(CPACK_PACKAGE_CONTACT "Kestrel Logo developers <kestrel@localhost>")
set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
set(CPACK_DEBIAN_PACKAGE_SECTION "education")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# The libraries the programs link are found by the package tools, not listed by hand.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "shared-mime-info, desktop-file-utils, fonts-liberation2 | fonts-liberation")
set(CPACK_GENERATOR "DEB")
include(CPack)
