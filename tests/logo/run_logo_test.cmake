# Runs one Logo script through the console mode and compares its output.
# The script is fed on standard input; NAME.args, when present, holds extra arguments.
set(extra_args "")
if(EXISTS ${ARGS_FILE})
    file(READ ${ARGS_FILE} extra_args)
    string(STRIP "${extra_args}" extra_args)
    # @DIR@ stands for the folder of the script, so fixtures can sit beside it.
    get_filename_component(script_dir ${SCRIPT} DIRECTORY)
    string(REPLACE "@DIR@" "${script_dir}" extra_args "${extra_args}")
    separate_arguments(extra_args)
endif()
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})
execute_process(
    COMMAND ${PROGRAM} --console ${extra_args}
    WORKING_DIRECTORY ${WORK_DIR}
    INPUT_FILE ${SCRIPT}
    OUTPUT_VARIABLE actual
    ERROR_VARIABLE errors
    RESULT_VARIABLE status
    TIMEOUT 120)
file(READ ${EXPECTED} expected)
if(NOT actual STREQUAL expected)
    message(FATAL_ERROR "Output differs for ${SCRIPT} (status ${status})\n--- expected\n${expected}\n--- actual\n${actual}\n--- stderr\n${errors}")
endif()
# NAME.err, when present, is what the message boxes must have said on standard error.
if(EXPECTED_ERRORS AND EXISTS ${EXPECTED_ERRORS})
    file(READ ${EXPECTED_ERRORS} expected_errors)
    if(NOT errors STREQUAL expected_errors)
        message(FATAL_ERROR "Standard error differs for ${SCRIPT}\n--- expected\n${expected_errors}\n--- actual\n${errors}")
    endif()
endif()
