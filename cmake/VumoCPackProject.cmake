# Read by cpack as it makes the package, so the version is the checkout's as
# it is then (cmake/VumoPackageVersion.cmake): the package's control file
# and its changelog, gzipped as Debian keeps it, carry it.
include(${CPACK_VUMO_CMAKE_DIR}/VumoPackageVersion.cmake)
vumo_package_version(${CPACK_VUMO_SOURCE_DIR} ${CPACK_PACKAGE_VERSION} CPACK_DEBIAN_PACKAGE_VERSION)
set(VUMO_PACKAGE_VERSION ${CPACK_DEBIAN_PACKAGE_VERSION})
configure_file(${CPACK_VUMO_CHANGELOG_IN} ${CPACK_VUMO_CHANGELOG} @ONLY)
execute_process(COMMAND sh -c "gzip -9n < \"$0\" > \"$0.gz\"" ${CPACK_VUMO_CHANGELOG}
                RESULT_VARIABLE gzip_failed)
if(gzip_failed)
  message(FATAL_ERROR "The changelog could not be gzipped: ${CPACK_VUMO_CHANGELOG}")
endif()
