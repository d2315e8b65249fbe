# The program's version, read from the one place it is written: the version
# block of res/hypercube.rc. HYPERCUBE_VERSION is its ProductVersion string
# (what the packages and hypercube-render --version say);
# HYPERCUBE_VERSION_NUMBERS the four numbers of PRODUCTVERSION, which must
# begin with it.
set(version_rc ${CMAKE_CURRENT_LIST_DIR}/../res/hypercube.rc)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${version_rc})
file(STRINGS ${version_rc} version_numbers_line REGEX "^ *PRODUCTVERSION ")
file(STRINGS ${version_rc} version_string_line REGEX "VALUE \"ProductVersion\"")
if(NOT version_numbers_line MATCHES "PRODUCTVERSION +([0-9]+), *([0-9]+), *([0-9]+), *([0-9]+)")
  message(FATAL_ERROR "${version_rc}: no PRODUCTVERSION a,b,c,d in the version block")
endif()
set(HYPERCUBE_VERSION_NUMBERS "${CMAKE_MATCH_1}.${CMAKE_MATCH_2}.${CMAKE_MATCH_3}.${CMAKE_MATCH_4}")
if(NOT version_string_line MATCHES "VALUE \"ProductVersion\", \"([0-9]+(\\.[0-9]+)*)\"")
  message(FATAL_ERROR "${version_rc}: no ProductVersion string of dotted numbers in the version block")
endif()
set(HYPERCUBE_VERSION "${CMAKE_MATCH_1}")
string(FIND "${HYPERCUBE_VERSION_NUMBERS}." "${HYPERCUBE_VERSION}." version_at)
if(NOT version_at EQUAL 0)
  message(FATAL_ERROR "${version_rc}: ProductVersion \"${HYPERCUBE_VERSION}\" does not begin PRODUCTVERSION ${HYPERCUBE_VERSION_NUMBERS}")
endif()
