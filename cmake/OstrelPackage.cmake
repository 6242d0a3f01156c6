# ./ostrel package: a Debian package of everything cmake --install puts in place, under /usr, with
# its dependencies on Debian's Qt libraries found by dpkg-shlibdeps.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ostrel-console)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "CANopen operator programs and master library")
set(CPACK_PACKAGE_DESCRIPTION
    "Six CANopen operator programs (a listen-mode monitor, a PDO exchanger, a SYNC producer, an I/O responder, an SDO writer and an SDO reader), the master library they use, and a simulated network of CiA 401 devices.")
set(CPACK_PACKAGE_CONTACT "Ostrel Console developers <ostrel@localhost>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The programs use the package's own library.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${PROJECT_BINARY_DIR}/platform/ostrel)
include(CPack)
