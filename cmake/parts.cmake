# Adds the named sub-folders of the current folder, in order. Each one must be
# there: a part that has gone missing stops the configuration, naming it.
function(hypercube_add_parts)
  foreach(part ${ARGN})
    if(NOT EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${part}/CMakeLists.txt)
      file(RELATIVE_PATH where ${CMAKE_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/${part})
      message(FATAL_ERROR "The part ${where}/ is missing (no ${where}/CMakeLists.txt)")
    endif()
    add_subdirectory(${part})
  endforeach()
endfunction()

# Stops the configuration when a target that the current folder builds on is
# missing, instead of leaving the folder out in silence.
function(hypercube_require_targets)
  foreach(target ${ARGN})
    if(NOT TARGET ${target})
      file(RELATIVE_PATH where ${CMAKE_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
      message(FATAL_ERROR "${where}/ needs the target ${target}, which this build does not make")
    endif()
  endforeach()
endfunction()
