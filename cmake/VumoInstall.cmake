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
# They hold personal data: nobody but their owner and group reaches into them
# (the package's postinst gives them to the group vumo).
foreach(folder DB Backups ZQTAB ZQTAB/FAILED Log)
  install(DIRECTORY DESTINATION ${folder} DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE
          GROUP_READ GROUP_WRITE GROUP_EXECUTE)
endforeach()

# What only the package places outside the program folder: the settings file,
# the desktop entry and the icon in the system's places, and the starter that
# makes new files writable for the group. A plain `cmake --install` leaves
# the system alone; the package asks for these.
set(VUMO_PACKAGE_PREFIX /opt/vumo)
set(VUMO_PACKAGING_DIR ${CMAKE_SOURCE_DIR}/packaging)
# The settings hold the service code and the catalogue key: the postinst
# gives the file to the group vumo, nobody else reads it.
install(FILES ${VUMO_PACKAGING_DIR}/registry.ini DESTINATION /etc/vumo PERMISSIONS OWNER_READ OWNER_WRITE
        GROUP_READ COMPONENT system EXCLUDE_FROM_ALL)
# The package's copyright and changelog, as Debian keeps them; cpack writes
# the changelog with the package's version (cmake/VumoCPackProject.cmake).
set(VUMO_CHANGELOG ${CMAKE_BINARY_DIR}/package-doc/changelog)
install(FILES ${VUMO_PACKAGING_DIR}/copyright ${VUMO_CHANGELOG}.gz DESTINATION /usr/share/doc/vumo
        COMPONENT system EXCLUDE_FROM_ALL)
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
# The package's own version, of the build (cmake/VumoPackageVersion.cmake).
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_SOURCE_DIR}/cmake/VumoCPackProject.cmake)
set(CPACK_VUMO_CMAKE_DIR ${CMAKE_SOURCE_DIR}/cmake)
set(CPACK_VUMO_SOURCE_DIR ${CMAKE_SOURCE_DIR})
set(CPACK_VUMO_CHANGELOG_IN ${VUMO_PACKAGING_DIR}/changelog.in)
set(CPACK_VUMO_CHANGELOG ${VUMO_CHANGELOG})
# example.org is reserved for examples: a placeholder until the package has a
# contact of its own.
set(CPACK_PACKAGE_CONTACT "VUMO <vumo@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Qualitätssicherung der AU- und GAP/GSP-Prüfungen einer Kfz-Werkstatt")
# The synopsis is the summary above; this is the long description after it.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "VUMO führt die Nachweise einer Kfz-Werkstatt über ihre Abgasuntersuchungen
(AU) und Gasanlagenprüfungen (GAP/GSP): Fahrzeuge, Prüfer, Messwerte und
Plaketten, das Bestandsbuch der Siegel und Plaketten, die Prüfgeräte, die
Betriebsdaten und die internen Revisionen, mit ihren Nachweisdrucken,
Statistiken und dem jährlichen Datenexport für die Kfz-Innung.
.
Die Daten der Werkstatt liegen unter /opt/vumo und gehören der Gruppe vumo:
nur ihre Mitglieder lesen und schreiben sie.")
set(CPACK_PACKAGING_INSTALL_PREFIX ${VUMO_PACKAGE_PREFIX})
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-liberation2, adduser")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n")
set(CPACK_DEBIAN_COMPRESSION_TYPE gzip)
# The postinst makes the group the program names (VUMO_GROUP).
configure_file(${VUMO_PACKAGING_DIR}/postinst.in ${CMAKE_BINARY_DIR}/package-control/postinst @ONLY)
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA
  ${VUMO_PACKAGING_DIR}/conffiles ${CMAKE_BINARY_DIR}/package-control/postinst ${VUMO_PACKAGING_DIR}/postrm)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_COMPONENTS_ALL program system)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
include(CPack)
