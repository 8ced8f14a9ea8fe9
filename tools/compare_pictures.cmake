# Takes the pictures anew into TAKEN with the picture tool TOOL and fails when
# any differs from the one of the same name in COMMITTED.
file(REMOVE_RECURSE ${TAKEN})
file(MAKE_DIRECTORY ${TAKEN})
execute_process(COMMAND ${TOOL} ${TAKEN} OUTPUT_QUIET RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "the picture tool failed: ${result}")
endif()
file(GLOB pictures RELATIVE ${TAKEN} ${TAKEN}/*.svg)
foreach(picture IN LISTS pictures)
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${TAKEN}/${picture} ${COMMITTED}/${picture}
                  RESULT_VARIABLE differs)
  if(NOT differs EQUAL 0)
    list(APPEND stale ${picture})
  endif()
endforeach()
if(stale)
  message(FATAL_ERROR "stale pictures in ${COMMITTED}: ${stale} (new ones in ${TAKEN}); "
                      "`cmake --build <build> --target doc_pictures` takes them anew")
endif()
