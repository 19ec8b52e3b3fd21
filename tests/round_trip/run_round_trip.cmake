# Saves a table of values in one run of the console mode and checks them in a second,
# fresh run that loads the saved file. VALUES lists the Logo files that define the table
# (loaded in both runs), SAVE and CHECK are the scripts fed on standard input, and the
# check's output must equal EXPECTED.
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})
separate_arguments(values UNIX_COMMAND "${VALUES}")
execute_process(
    COMMAND ${PROGRAM} --console ${values}
    INPUT_FILE ${SAVE}
    WORKING_DIRECTORY ${WORK_DIR}
    OUTPUT_VARIABLE saved
    ERROR_VARIABLE save_errors
    RESULT_VARIABLE save_status
    TIMEOUT 120)
if(NOT saved STREQUAL "saved.lgo\n" OR NOT save_status EQUAL 0)
    message(FATAL_ERROR "Saving failed (status ${save_status})\n${saved}\n${save_errors}")
endif()
execute_process(
    COMMAND ${PROGRAM} --console ${values}
    INPUT_FILE ${CHECK}
    WORKING_DIRECTORY ${WORK_DIR}
    OUTPUT_VARIABLE actual
    ERROR_VARIABLE errors
    RESULT_VARIABLE status
    TIMEOUT 120)
file(READ ${EXPECTED} expected)
if(NOT actual STREQUAL expected)
    message(FATAL_ERROR "Output differs (status ${status})\n--- expected\n${expected}\n--- actual\n${actual}\n--- stderr\n${errors}")
endif()
file(REMOVE_RECURSE ${WORK_DIR})
