# The two settings of a release, each given once: the home address that the
# help text, the About box, the AppStream file and the package name, and the
# About box's contact line. Left empty, the help text names the "Laboratorio"
# page installed with the program, so that it works offline.
include(GNUInstallDirs)
include(${CMAKE_CURRENT_LIST_DIR}/templates.cmake)
set(HYPERCUBE_HOME_URL "" CACHE STRING
    "Home address in the help text and the package metadata (empty: the installed Laboratorio page)")
set(HYPERCUBE_CONTACT "" CACHE STRING "Contact line of the About box (empty: a pointer to the Laboratorio page)")

# Where the Laboratorio page is installed, below the data folder.
set(HYPERCUBE_LABORATORIO_DIR ${CMAKE_INSTALL_DATADIR}/hypercube/laboratorio)
set(HYPERCUBE_LABORATORIO_INSTALLED ${CMAKE_INSTALL_FULL_DATADIR}/hypercube/laboratorio/index.html)
# With no home address the program finds the page at run time, from its own
# folder: the installation's layout holds in any prefix (a prefix given to
# `cmake --install` too) and in the package, and the build folder keeps the
# page at the same place beside bin/ for the program that ./run starts. The
# Windows zip holds the page in a folder beside hypercube.exe; the site serves
# it beside the viewer's page.
file(RELATIVE_PATH HYPERCUBE_LABORATORIO_FROM_PROGRAM ${CMAKE_INSTALL_FULL_BINDIR} ${HYPERCUBE_LABORATORIO_INSTALLED})
cmake_path(SET HYPERCUBE_BUILD_LABORATORIO_DIR NORMALIZE ${CMAKE_BINARY_DIR}/bin/${HYPERCUBE_LABORATORIO_FROM_PROGRAM})
cmake_path(GET HYPERCUBE_BUILD_LABORATORIO_DIR PARENT_PATH HYPERCUBE_BUILD_LABORATORIO_DIR)
if(HYPERCUBE_HOME_URL STREQUAL "" AND EMSCRIPTEN)
  set(HYPERCUBE_HOME_URL "laboratorio/index.html")
endif()
# What the help text of a program run from the build folder's bin/ names: the
# address the test suites expect.
if(NOT HYPERCUBE_HOME_URL STREQUAL "")
  set(HYPERCUBE_BUILD_HELP_ADDRESS "${HYPERCUBE_HOME_URL}")
else()
  string(REPLACE "%" "%25" HYPERCUBE_BUILD_HELP_ADDRESS "${HYPERCUBE_BUILD_LABORATORIO_DIR}/index.html")
  string(REPLACE " " "%20" HYPERCUBE_BUILD_HELP_ADDRESS "file://${HYPERCUBE_BUILD_HELP_ADDRESS}")
endif()
if(HYPERCUBE_CONTACT STREQUAL "")
  set(HYPERCUBE_CONTACT "Consultas: página Laboratorio (ver Instrucciones)")
endif()
foreach(setting HYPERCUBE_HOME_URL HYPERCUBE_CONTACT)
  hypercube_check_setting(${setting} "${${setting}}")
endforeach()
hypercube_escape(HYPERCUBE_CONTACT_TEXT static "${HYPERCUBE_CONTACT}")
foreach(setting HYPERCUBE_HOME_URL HYPERCUBE_CONTACT HYPERCUBE_CONTACT_TEXT HYPERCUBE_LABORATORIO_FROM_PROGRAM
        HYPERCUBE_LABORATORIO_INSTALLED)
  hypercube_escape(${setting}_C c "${${setting}}")
endforeach()
if(HYPERCUBE_HOME_URL STREQUAL "")
  message(STATUS "Home address: the Laboratorio page beside the program (${HYPERCUBE_LABORATORIO_FROM_PROGRAM})")
else()
  message(STATUS "Home address: ${HYPERCUBE_HOME_URL}")
endif()

set(HYPERCUBE_GENERATED_DIR ${CMAKE_BINARY_DIR}/generated)
configure_file(${CMAKE_SOURCE_DIR}/res/settings.h.in ${HYPERCUBE_GENERATED_DIR}/res/settings.h @ONLY)
include_directories(${HYPERCUBE_GENERATED_DIR})
