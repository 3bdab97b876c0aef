# The version header: zembra/version.h in the build tree, made from
# ZEMBRA_VERSION_TEXT. Targets that show or write the version link
# zembra::version.
configure_file(${CMAKE_CURRENT_LIST_DIR}/version.h.in
               ${CMAKE_BINARY_DIR}/generated/zembra/version.h @ONLY)
add_library(zembra_version INTERFACE)
add_library(zembra::version ALIAS zembra_version)
target_include_directories(zembra_version INTERFACE ${CMAKE_BINARY_DIR}/generated)
