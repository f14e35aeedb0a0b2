# `cmake --install` lays out the program folder under the prefix as the build
# lays it out in bin/: the program, the factory database, the report projects,
# the pictures, the guide and the empty data folders. The workshop's own data
# (DB/VUMO.db, the catalogue, Backups/*) is never part of it, so an upgrade or
# removal of an installation leaves it alone.
set(VUMO_BUILT_DIR ${CMAKE_RUNTIME_OUTPUT_DIRECTORY})
set(CMAKE_INSTALL_DEFAULT_COMPONENT_NAME program)

install(TARGETS vumo RUNTIME DESTINATION .)
install(FILES ${VUMO_FACTORY_DB_FILE} DESTINATION DB)
install(DIRECTORY ${CMAKE_SOURCE_DIR}/resources/Reports/ DESTINATION Reports)
install(DIRECTORY ${VUMO_BUILT_DIR}/Icons/ DESTINATION Icons)
install(FILES "${VUMO_BUILT_DIR}/VUMO Installationsanleitung.pdf" DESTINATION .)
install(FILES ${CMAKE_SOURCE_DIR}/resources/VUMO_3rdParty.html DESTINATION .)
# The data folders; Log/ takes the numbered log files of an installation.
foreach(folder Backups ZQTAB ZQTAB/FAILED Log)
  install(DIRECTORY DESTINATION ${folder})
endforeach()

# What only the package places outside the program folder: the settings file,
# the desktop entry and the icon in the system's places, and the starter that
# makes new files writable for the group. A plain `cmake --install` leaves
# the system alone; the package asks for these.
set(VUMO_PACKAGE_PREFIX /opt/vumo)
set(VUMO_PACKAGING_DIR ${CMAKE_SOURCE_DIR}/packaging)
install(FILES ${VUMO_PACKAGING_DIR}/registry.ini DESTINATION /etc/vumo COMPONENT system EXCLUDE_FROM_ALL)
install(FILES ${VUMO_PACKAGING_DIR}/vumo.desktop DESTINATION /usr/share/applications COMPONENT system EXCLUDE_FROM_ALL)
install(PROGRAMS ${VUMO_PACKAGING_DIR}/vumo DESTINATION /usr/bin COMPONENT system EXCLUDE_FROM_ALL)
foreach(size 16 22 32 48 64 128)
  install(FILES ${VUMO_BUILT_DIR}/Icons/vumo_${size}.png DESTINATION /usr/share/icons/hicolor/${size}x${size}/apps
          RENAME vumo.png COMPONENT system EXCLUDE_FROM_ALL)
endforeach()
install(FILES ${VUMO_BUILT_DIR}/Icons/vumo.png DESTINATION /usr/share/icons/hicolor/256x256/apps COMPONENT system EXCLUDE_FROM_ALL)

# tools/package: a Debian package that installs the program folder to
# /opt/vumo.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vumo)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "VUMO <vumo@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Qualitätssicherung der AU- und GAP/GSP-Prüfungen einer Kfz-Werkstatt")
set(CPACK_PACKAGING_INSTALL_PREFIX ${VUMO_PACKAGE_PREFIX})
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-liberation2, adduser")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n")
set(CPACK_DEBIAN_COMPRESSION_TYPE gzip)
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA
  ${VUMO_PACKAGING_DIR}/conffiles ${VUMO_PACKAGING_DIR}/postinst ${VUMO_PACKAGING_DIR}/postrm)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_COMPONENTS_ALL program system)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
include(CPack)
