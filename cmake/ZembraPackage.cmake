# The portable archive: cpack (in the build folder) writes
# zembra-VERSION-linux-x86_64.tar.gz holding the installed tree under one
# top folder, with the Qt libraries and plugins it needs (dist/portable), so
# it runs where Qt is not installed. Unpacked anywhere the user can write,
# ./zembra starts bin/zembra-gui, which keeps its settings file beside itself.
set(CPACK_GENERATOR TGZ)
set(CPACK_PACKAGE_NAME zembra)
set(CPACK_PACKAGE_VENDOR "the Zembra developers")
set(CPACK_PACKAGE_VERSION ${ZEMBRA_VERSION_TEXT})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "See how a floating-point number is stored")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
string(TOLOWER ${CMAKE_SYSTEM_NAME}-${CMAKE_SYSTEM_PROCESSOR} CPACK_SYSTEM_NAME)
set(CPACK_PACKAGE_FILE_NAME ${CPACK_PACKAGE_NAME}-${CPACK_PACKAGE_VERSION}-${CPACK_SYSTEM_NAME})
set(CPACK_STRIP_FILES ON)
# Only the component every install rule belongs to: CPack then writes its own
# manifest name and leaves build/install_manifest.txt alone.
set(CPACK_INSTALL_CMAKE_PROJECTS "${CMAKE_BINARY_DIR};${PROJECT_NAME};zembra;/")
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/dist/package_desktop_entry.cmake)
if(TARGET zembra-gui)
  list(APPEND CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/dist/portable/bundle.cmake)
  set(CPACK_ZEMBRA_BUNDLE_SCRIPT ${PROJECT_SOURCE_DIR}/dist/portable/bundle.sh)
  set(CPACK_ZEMBRA_QT_PLUGINS ${ZEMBRA_QT_PLUGINS_DIR})
endif()
set(CPACK_SOURCE_IGNORE_FILES "/\\\\.git/" "/build[^/]*/" "/\\\\.cache/")
include(CPack)
