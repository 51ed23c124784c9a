# The Debian package of the viewer (cpack -G DEB in the build folder). The
# libraries the installed programs link to are found by dpkg-shlibdeps; what
# they load at run time without linking is added here: libmpv for the player
# module that the viewer writes out at start-up, and, once the viewer links Qt
# WebEngine, the helper process of its web view (PackagingRuntime.cmake).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME korvel-viewer)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Brontel")
set(CPACK_PACKAGE_CONTACT "Korvel viewer developers <korvel-viewer@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "viewer for two-channel dashcam recordings")
set(CPACK_PACKAGE_DESCRIPTION
    "Plays the front and rear recordings of a two-channel car video recorder in step with \
their GPS and G-sensor readout, captures frames, copies recordings, prints, and edits the \
recorder's settings file. kv-export writes a drive as GPX, CSV or KML.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION video)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libmpv2")
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
set(CPACK_KV_VIEWER_BINARY ${CMAKE_BINARY_DIR}/app/korvel-viewer)
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_LIST_DIR}/PackagingRuntime.cmake)
include(CPack)
