# Run by CPack on the staged tree before it is archived: the archive can be
# unpacked anywhere, so its menu entry names the program without a folder
# instead of the staging folder's full path; install-menu-entry.sh, at the
# archive's top, installs it with the full path of the unpacked launcher.
file(GLOB_RECURSE entries "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*/applications/zembra.desktop")
if(NOT entries)
  message(FATAL_ERROR "zembra.desktop is missing from ${CPACK_TEMPORARY_INSTALL_DIRECTORY}")
endif()
foreach(entry ${entries})
  file(READ "${entry}" text)
  string(REGEX REPLACE "\nExec=[^\n]*" "\nExec=zembra-gui" text "${text}")
  file(WRITE "${entry}" "${text}")
endforeach()
