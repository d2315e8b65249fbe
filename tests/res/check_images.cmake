# Runs the picture generator into WORK_DIR and fails when its output differs
# from the committed res/icon.ico and res/ejes.bmp.
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})
execute_process(COMMAND ${GENERATOR} ${WORK_DIR} RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the generator failed with ${rc}")
endif()
foreach(name icon.ico ejes.bmp)
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${WORK_DIR}/${name} ${SOURCE_DIR}/${name}
                  RESULT_VARIABLE differs)
  if(NOT differs EQUAL 0)
    message(FATAL_ERROR "res/${name} differs from what the generator makes now; "
                        "remake it with: make_res_images res")
  endif()
endforeach()
