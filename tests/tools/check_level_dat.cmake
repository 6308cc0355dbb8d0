# Regenerates a fixture level's companion from its places list in a folder of
# its own and compares it byte for byte with the companion kept beside the level.
file(REMOVE_RECURSE "${OUT}")
file(MAKE_DIRECTORY "${OUT}")
get_filename_component(name "${LEVEL}" NAME)
file(COPY "${LEVEL}.xml" DESTINATION "${OUT}")
execute_process(COMMAND "${TOOL}" "${OUT}/${name}" "${LIST}" RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "make_level_dat failed for ${name}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files "${OUT}/${name}.dat" "${LEVEL}.dat"
                RESULT_VARIABLE differ)
if(NOT differ EQUAL 0)
  message(FATAL_ERROR "${LEVEL}.dat is not what make_level_dat writes from ${LIST}; regenerate it")
endif()
