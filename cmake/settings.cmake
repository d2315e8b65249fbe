# The two settings of a release, each given once: the home address that the
# help text, the About box, the AppStream file and the package name, and the
# About box's contact line. Left empty, the address is the "Laboratorio" page
# installed with the program, so that it works offline.
include(GNUInstallDirs)
set(HYPERCUBE_HOME_URL "" CACHE STRING
    "Home address in the help text and the package metadata (empty: the installed Laboratorio page)")
set(HYPERCUBE_CONTACT "" CACHE STRING "Contact line of the About box (empty: a pointer to the Laboratorio page)")

# Where the Laboratorio page is installed, below the data folder.
set(HYPERCUBE_LABORATORIO_DIR ${CMAKE_INSTALL_DATADIR}/hypercube/laboratorio)
if(HYPERCUBE_HOME_URL STREQUAL "")
  if(WIN32)
    # The Windows zip holds the page in a folder beside hypercube.exe.
    set(HYPERCUBE_HOME_URL "laboratorio\\index.html")
  elseif(EMSCRIPTEN)
    # The site serves the page beside the viewer's own.
    set(HYPERCUBE_HOME_URL "laboratorio/index.html")
  else()
    set(HYPERCUBE_HOME_URL "file://${CMAKE_INSTALL_FULL_DATADIR}/hypercube/laboratorio/index.html")
  endif()
endif()
if(HYPERCUBE_CONTACT STREQUAL "")
  set(HYPERCUBE_CONTACT "Consultas: página Laboratorio (ver Instrucciones)")
endif()
foreach(setting HYPERCUBE_HOME_URL HYPERCUBE_CONTACT)
  if(${setting} MATCHES "[\n\r]")
    message(FATAL_ERROR "${setting} must be one line")
  endif()
  string(REPLACE "\\" "\\\\" quoted "${${setting}}")
  string(REPLACE "\"" "\\\"" quoted "${quoted}")
  set(${setting}_C "${quoted}")
endforeach()
message(STATUS "Home address: ${HYPERCUBE_HOME_URL}")

set(HYPERCUBE_GENERATED_DIR ${CMAKE_BINARY_DIR}/generated)
configure_file(${CMAKE_SOURCE_DIR}/res/settings.h.in ${HYPERCUBE_GENERATED_DIR}/res/settings.h @ONLY)
include_directories(${HYPERCUBE_GENERATED_DIR})
