# Run by cmake --install: writes the menu entry with the full path of the
# installed zembra-gui in its Exec line, then installs it. The portable
# archive replaces that line (package_desktop_entry.cmake), since it can be
# unpacked anywhere.
# Needs ZEMBRA_DESKTOP_TEMPLATE, ZEMBRA_DESKTOP_WORK, ZEMBRA_BINDIR and
# ZEMBRA_DATADIR, set by the install rules before this script.

if(IS_ABSOLUTE "${ZEMBRA_BINDIR}")
  set(ZEMBRA_EXEC "${ZEMBRA_BINDIR}/zembra-gui")
else()
  set(ZEMBRA_EXEC "${CMAKE_INSTALL_PREFIX}/${ZEMBRA_BINDIR}/zembra-gui")
endif()
# A path with a blank or another reserved character is quoted. Inside the
# quotes ", `, $ and \ take a backslash, and the file doubles every
# backslash once more; a per cent sign is always doubled.
if(ZEMBRA_EXEC MATCHES "[^-A-Za-z0-9_./+]")
  string(REPLACE "\\" "\\\\\\\\" ZEMBRA_EXEC "${ZEMBRA_EXEC}")
  string(REPLACE "\"" "\\\\\"" ZEMBRA_EXEC "${ZEMBRA_EXEC}")
  string(REPLACE "`" "\\\\`" ZEMBRA_EXEC "${ZEMBRA_EXEC}")
  string(REPLACE "$" "\\\\$" ZEMBRA_EXEC "${ZEMBRA_EXEC}")
  set(ZEMBRA_EXEC "\"${ZEMBRA_EXEC}\"")
endif()
string(REPLACE "%" "%%" ZEMBRA_EXEC "${ZEMBRA_EXEC}")

# One work folder per prefix: two installs may run at once.
string(MD5 prefix_hash "${CMAKE_INSTALL_PREFIX}")
set(entry "${ZEMBRA_DESKTOP_WORK}/${prefix_hash}/zembra.desktop")
configure_file("${ZEMBRA_DESKTOP_TEMPLATE}" "${entry}" @ONLY)
file(INSTALL DESTINATION "${CMAKE_INSTALL_PREFIX}/${ZEMBRA_DATADIR}/applications" TYPE FILE
     FILES "${entry}")
