# Fails when a source file includes a header of a layer above its own, or of
# another folder on the same level, so that dependencies only point down:
#   cmake -DSOURCE_DIR=<repo>/src -P check_layers.cmake
#
# Each folder of src/ has a level. A file may include headers of its own
# folder and of folders on lower levels; Qt's and the system's headers
# (angle brackets) are not checked. A folder missing from the table fails
# the check, so a new folder has to take its place here first.

set(levels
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

if(NOT SOURCE_DIR)
  message(FATAL_ERROR "SOURCE_DIR is not set")
endif()

function(folder_of path out)
  file(RELATIVE_PATH rel "${SOURCE_DIR}" "${path}")
  get_filename_component(dir "${rel}" DIRECTORY)
  set(${out} "${dir}" PARENT_SCOPE)
endfunction()

function(level_of folder out)
  foreach(entry ${levels})
    string(REPLACE "=" ";" pair "${entry}")
    list(GET pair 0 name)
    list(GET pair 1 level)
    if(name STREQUAL folder)
      set(${out} ${level} PARENT_SCOPE)
      return()
    endif()
  endforeach()
  set(${out} "" PARENT_SCOPE)
endfunction()

file(GLOB_RECURSE sources "${SOURCE_DIR}/*.cpp" "${SOURCE_DIR}/*.h")
set(faults "")
foreach(source ${sources})
  folder_of("${source}" folder)
  level_of("${folder}" level)
  file(RELATIVE_PATH rel "${SOURCE_DIR}" "${source}")
  if(level STREQUAL "")
    list(APPEND faults "${rel}: folder '${folder}' has no level in check_layers.cmake")
    continue()
  endif()
  file(STRINGS "${source}" includes REGEX "^[ \t]*#[ \t]*include[ \t]+\"")
  foreach(line ${includes})
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]+\"([^\"]+)\".*" "\\1" header "${line}")
    if(NOT header MATCHES "/")
      continue() # a header beside the file, in its own folder
    endif()
    get_filename_component(target "${header}" DIRECTORY)
    if(target STREQUAL folder)
      continue()
    endif()
    level_of("${target}" target_level)
    if(target_level STREQUAL "")
      list(APPEND faults "${rel}: includes \"${header}\" from folder '${target}', which has no level")
    elseif(target_level GREATER level)
      list(APPEND faults "${rel}: includes \"${header}\", a layer above its own")
    elseif(target_level EQUAL level)
      list(APPEND faults "${rel}: includes \"${header}\" from '${target}', a folder on its own level")
    endif()
  endforeach()
endforeach()

if(faults)
  list(JOIN faults "\n  " text)
  message(FATAL_ERROR "Includes that point up or sideways:\n  ${text}")
endif()
message(STATUS "Every include points down a layer or stays in its folder.")
