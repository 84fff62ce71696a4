# How Kovalin installs: everything it runs lives in lib/kovalin (the app, the Bible import tool, the
# launcher and the local account service with its node modules), so the self-updating folder is
# that one directory. The Debian package adds what a system install needs around it.
#   component app     lib/kovalin, shared by the Debian package and the self-updating tarball
#   component system  /usr/bin/kovalin, desktop entry, icons, man page, Debian docs, package marker
# `cpack` makes kovalin_<version>_<arch>.deb; packaging/make-tarball.sh makes the tarball.

# Packaging installs what is built; it never builds the tests and benchmarks first.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY TRUE)
set(KOVALIN_LIB_DIR lib/kovalin)
set(KOVALIN_APP_ID app.kovalin.desktop)
set(KOVALIN_PACKAGING_DIR ${PROJECT_SOURCE_DIR}/packaging)
set(KOVALIN_PACKAGE_FILES ${CMAKE_BINARY_DIR}/package-files)

install(TARGETS kovalin RUNTIME DESTINATION ${KOVALIN_LIB_DIR} COMPONENT app)
if(TARGET kovalin-bible-import)
  install(TARGETS kovalin-bible-import RUNTIME DESTINATION ${KOVALIN_LIB_DIR} COMPONENT app)
endif()
install(PROGRAMS ${KOVALIN_PACKAGING_DIR}/kovalin-launcher.sh DESTINATION ${KOVALIN_LIB_DIR}
        RENAME kovalin-launcher COMPONENT app)
install(FILES ${PROJECT_SOURCE_DIR}/scripts/account-service.sh DESTINATION ${KOVALIN_LIB_DIR} COMPONENT app)
# The service is staged at install time from its built JavaScript; its modules are cached in the build.
install(CODE "execute_process(COMMAND bash ${KOVALIN_PACKAGING_DIR}/stage-account-service.sh
                \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${KOVALIN_LIB_DIR}/account-service\"
                ${CMAKE_BINARY_DIR}/account-service-modules
              COMMAND_ERROR_IS_FATAL ANY)"
        COMPONENT app)

# The package manager owns this install: the in-app updater finds this file beside the app and says so.
file(WRITE ${KOVALIN_PACKAGE_FILES}/updated-by-package-manager
     "This Kovalin is updated by the system's package manager.\n")
install(FILES ${KOVALIN_PACKAGE_FILES}/updated-by-package-manager DESTINATION ${KOVALIN_LIB_DIR} COMPONENT system)
file(CREATE_LINK ../${KOVALIN_LIB_DIR}/kovalin-launcher ${KOVALIN_PACKAGE_FILES}/kovalin SYMBOLIC)
install(FILES ${KOVALIN_PACKAGE_FILES}/kovalin DESTINATION bin COMPONENT system)
install(FILES ${KOVALIN_PACKAGING_DIR}/kovalin.desktop DESTINATION share/applications RENAME ${KOVALIN_APP_ID}.desktop
        COMPONENT system)
install(FILES ${PROJECT_SOURCE_DIR}/ui/assets/icon/kovalin-icon.svg DESTINATION share/icons/hicolor/scalable/apps
        RENAME ${KOVALIN_APP_ID}.svg COMPONENT system)
install(FILES ${PROJECT_SOURCE_DIR}/ui/assets/icon/kovalin-icon-256.png DESTINATION share/icons/hicolor/256x256/apps
        RENAME ${KOVALIN_APP_ID}.png COMPONENT system)
install(FILES ${KOVALIN_PACKAGING_DIR}/copyright DESTINATION share/doc/kovalin COMPONENT system)

# Debian wants the man page and the changelog compressed, reproducibly (no name or time in the header).
configure_file(${KOVALIN_PACKAGING_DIR}/changelog.in ${KOVALIN_PACKAGE_FILES}/changelog @ONLY)
foreach(document ${PROJECT_SOURCE_DIR}/docs/kovalin.1 ${KOVALIN_PACKAGE_FILES}/changelog)
  get_filename_component(name ${document} NAME)
  add_custom_command(OUTPUT ${KOVALIN_PACKAGE_FILES}/${name}.gz
                     COMMAND gzip -9n -c ${document} > ${KOVALIN_PACKAGE_FILES}/${name}.gz
                     DEPENDS ${document})
  list(APPEND kovalin_compressed_documents ${KOVALIN_PACKAGE_FILES}/${name}.gz)
endforeach()
add_custom_target(kovalin-package-documents ALL DEPENDS ${kovalin_compressed_documents})
install(FILES ${KOVALIN_PACKAGE_FILES}/kovalin.1.gz DESTINATION share/man/man1 COMPONENT system)
install(FILES ${KOVALIN_PACKAGE_FILES}/changelog.gz DESTINATION share/doc/kovalin COMPONENT system)

# better-sqlite3 is compiled against the Node that builds the package: the package needs that major.
execute_process(COMMAND node -p "process.versions.node.split('.')[0]" OUTPUT_VARIABLE kovalin_node_major
                OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
math(EXPR kovalin_next_node_major "${kovalin_node_major} + 1")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kovalin)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR Kovalin)
set(CPACK_PACKAGE_CONTACT "Kovalin maintainers <maintainers@kovalin.app>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Bible reading, church reading plans and presentation workspace")
set(CPACK_PACKAGE_DESCRIPTION
    "Kovalin is a desktop workspace for Christians and their churches: read and
study the Bible offline, follow church reading plans, keep verse notes, build
slide decks and present Scripture and songs on a second monitor. It brings a
local account service and imports the offline Bibles from the SWORD text
packages on each user's first start.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE https://kovalin.app)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "nodejs (>= ${kovalin_node_major}), nodejs (<< ${kovalin_next_node_major})")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "sword-text-kjv, sword-text-web")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "desktop-file-utils")
include(CPack)
