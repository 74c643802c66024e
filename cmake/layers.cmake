# The layers of src/, the one place their order is written. Each folder has
# a level; a file may include headers of its own folder and of folders on
# lower levels only. src/CMakeLists.txt adds the top-level folders in this
# order, tests/layering/check_layers.cmake checks every include against it,
# and docs/conventions.md lists the folders in the same order (the check
# fails when it does not). A new folder takes its place here first.
set(TALLOMO_LAYERS
  "platform=0"
  "core=1"
  "scoring=2"
  "exchange=3"
  "serve=4"         # the picks page's server and pages
  "mail=5"          # the members' links and reminders by e-mail
  "printing=6"
  "ui=7"            # the windows' shared context and openers (src/ui/*.h)
  "ui/chart=8"
  "ui/help=8"
  "ui/setup=8"
  "ui/entry=8"
  "ui/print=8"
  "ui/exchange=8"
  "ui/serve=8"
  "ui/history=8"
  "ui/standings=9"  # opens the season chart
  "ui/main=10"      # opens every other window
  "app=11")

# The top-level folders, lowest first.
set(TALLOMO_LAYER_FOLDERS "")
foreach(entry ${TALLOMO_LAYERS})
  string(REGEX REPLACE "=.*" "" name "${entry}")
  if(NOT name MATCHES "/")
    list(APPEND TALLOMO_LAYER_FOLDERS "${name}")
  endif()
endforeach()
