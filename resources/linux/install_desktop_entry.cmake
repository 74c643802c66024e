# Writes the desktop entry with the launcher's installed path in Exec and
# TryExec, then installs it. Runs as part of cmake --install, where
# CMAKE_INSTALL_PREFIX is the prefix being installed to; DESTDIR, when set,
# is added by file(INSTALL) and is not part of the path the entry names.
if(IS_ABSOLUTE "${TALLOMO_BINDIR}")
  set(TALLOMO_LAUNCH_PATH "${TALLOMO_BINDIR}/tallomo-launch")
else()
  set(TALLOMO_LAUNCH_PATH "${CMAKE_INSTALL_PREFIX}/${TALLOMO_BINDIR}/tallomo-launch")
endif()

# Exec is a command line: a path with a space or another reserved character
# goes in double quotes, with ", `, $ and \ escaped by a backslash, and a
# percent sign doubled; then the value as a whole escapes its backslashes
# (the desktop entry's own string rule). TryExec is a plain string.
set(exec "${TALLOMO_LAUNCH_PATH}")
string(REPLACE "%" "%%" exec "${exec}")
if(exec MATCHES "[] \t\"'\\\\><~|&;$*?#()`[]")
  string(REGEX REPLACE "([\"`$\\\\])" "\\\\\\1" exec "${exec}")
  set(exec "\"${exec}\"")
endif()
string(REPLACE "\\" "\\\\" TALLOMO_LAUNCH_EXEC "${exec}")
string(REPLACE "\\" "\\\\" TALLOMO_LAUNCH_PATH "${TALLOMO_LAUNCH_PATH}")

configure_file("${TALLOMO_DESKTOP_IN}" "${TALLOMO_DESKTOP_OUT}" @ONLY)
if(IS_ABSOLUTE "${TALLOMO_APPLICATIONS_DIR}")
  set(destination "${TALLOMO_APPLICATIONS_DIR}")
else()
  set(destination "${CMAKE_INSTALL_PREFIX}/${TALLOMO_APPLICATIONS_DIR}")
endif()
file(INSTALL DESTINATION "${destination}" TYPE FILE FILES "${TALLOMO_DESKTOP_OUT}")

# Installs made before the entry took its id left a tallomo.desktop that
# starts the launcher from PATH; beside the new entry it would show Tallomo
# twice in the menu. Only that entry of ours goes, nothing else of the name.
set(old "$ENV{DESTDIR}${destination}/tallomo.desktop")
if(EXISTS "${old}")
  file(READ "${old}" text)
  if(text MATCHES "\nName=Tallomo - Stock Car\n" AND text MATCHES "\nExec=tallomo-launch\n")
    message(STATUS "Removing the older entry: ${old}")
    file(REMOVE "${old}")
  endif()
endif()
