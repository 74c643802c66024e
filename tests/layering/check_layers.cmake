# Fails when a source file includes a header of a layer above its own, or of
# another folder on the same level, so that dependencies only point down:
#   cmake -DSOURCE_DIR=<repo>/src -P check_layers.cmake
#
# Each folder of src/ has a level, in cmake/layers.cmake. A file may include
# headers of its own folder and of folders on lower levels; Qt's and the
# system's headers (angle brackets) are not checked. A folder missing from
# the table fails the check, so a new folder has to take its place there
# first. The folders' table in docs/conventions.md follows the same order.

include("${CMAKE_CURRENT_LIST_DIR}/../../cmake/layers.cmake")
set(levels ${TALLOMO_LAYERS})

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
    list(APPEND faults "${rel}: folder '${folder}' has no level in cmake/layers.cmake")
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

# The conventions' table of folders, one row per top-level layer, lowest first.
get_filename_component(root "${SOURCE_DIR}" DIRECTORY)
set(conventions "${root}/docs/conventions.md")
if(EXISTS "${conventions}")
  file(STRINGS "${conventions}" rows REGEX "^\\| `[a-z]+/` \\|")
  set(documented "")
  foreach(row ${rows}) # a row's ';' splits it: only its start is a row
    if(row MATCHES "^\\| `([a-z]+)/` \\|")
      list(APPEND documented "${CMAKE_MATCH_1}")
    endif()
  endforeach()
  if(NOT documented STREQUAL TALLOMO_LAYER_FOLDERS)
    list(JOIN documented " " have)
    list(JOIN TALLOMO_LAYER_FOLDERS " " want)
    list(APPEND faults
      "docs/conventions.md lists the folders as '${have}', cmake/layers.cmake as '${want}'")
  endif()
endif()

if(faults)
  list(JOIN faults "\n  " text)
  message(FATAL_ERROR "Includes that point up or sideways:\n  ${text}")
endif()
message(STATUS "Every include points down a layer or stays in its folder.")
