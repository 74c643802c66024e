# Brings axe-core from the npm registry into a folder of the build tree
# (never globally), once for each version:
#   cmake -DNPM=npm -DDIR=folder -DVERSION=4.14.1 -P install_axe.cmake
set(package ${DIR}/node_modules/axe-core/package.json)
if(EXISTS ${package})
  file(READ ${package} json)
  string(JSON installed GET "${json}" version)
  if(installed STREQUAL VERSION)
    return()
  endif()
endif()
if(NOT NPM)
  message(FATAL_ERROR "npm is needed to fetch axe-core: run scripts/bootstrap")
endif()
file(MAKE_DIRECTORY ${DIR})
execute_process(COMMAND ${NPM} install --no-save --no-package-lock --no-audit --no-fund
    --prefix ${DIR} axe-core@${VERSION}
  WORKING_DIRECTORY ${DIR} RESULT_VARIABLE status)
if(NOT status EQUAL 0 OR NOT EXISTS ${DIR}/node_modules/axe-core/axe.min.js)
  message(FATAL_ERROR "npm could not install axe-core ${VERSION} into ${DIR}")
endif()
