# Runs one device script through the console mode and compares its standard output with
# NAME.out and, when NAME.err exists, the lines of its standard error that the program's
# own texts begin (message boxes; libraries may add lines of their own) with NAME.err.
execute_process(
    COMMAND ${PROGRAM} --console
    INPUT_FILE ${SCRIPT}
    OUTPUT_VARIABLE actual
    ERROR_VARIABLE errors
    RESULT_VARIABLE status
    TIMEOUT 120)
file(READ ${EXPECTED} expected)
if(NOT actual STREQUAL expected)
    message(FATAL_ERROR "Output differs for ${SCRIPT} (status ${status})\n--- expected\n${expected}\n--- actual\n${actual}\n--- stderr\n${errors}")
endif()
if(EXISTS ${EXPECTED_ERRORS})
    file(READ ${EXPECTED_ERRORS} expected_errors)
    string(REGEX MATCHALL "(^|\n)pseudo\\.[^\n]*" own_lines "${errors}")
    string(REPLACE ";" "" errors "${own_lines}")
    string(REGEX REPLACE "^\n" "" errors "${errors}")
    if(NOT errors STREQUAL "")
        string(APPEND errors "\n")
    endif()
    if(NOT errors STREQUAL expected_errors)
        message(FATAL_ERROR "Errors differ for ${SCRIPT}\n--- expected\n${expected_errors}\n--- actual\n${errors}")
    endif()
endif()
