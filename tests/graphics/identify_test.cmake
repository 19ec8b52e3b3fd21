# Files written by bitsave, gifsave and --picture FILE.gif, read back by an independent
# reader (ImageMagick's identify): size, depth, frame count, delays and loop count.
file(REMOVE_RECURSE ${DIR})
file(MAKE_DIRECTORY ${DIR})
file(WRITE ${DIR}/draw.lgo "chdir \"${DIR}
cs setpencolor [255 0 0] fd 100
(bitsave \"deep.bmp 32)
(bitsave \"four.bmp 4)
setactivearea [-50 -20 50 80]
(gifsave \"anim.gif 25 \"false 0)
rt 90 fd 40
(gifsave \"anim.gif 50 \"true)
(gifsave \"anim.gif 75 \"true 0 1)
")
execute_process(
    COMMAND ${PROGRAM} --console --picture ${DIR}/exit.gif
    INPUT_FILE ${DIR}/draw.lgo
    RESULT_VARIABLE status
    OUTPUT_VARIABLE output
    ERROR_VARIABLE errors
    TIMEOUT 60)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "the script failed (status ${status}):\n${output}\n${errors}")
endif()

function(expect_identify file format expected)
    execute_process(COMMAND ${IDENTIFY} -format ${format} ${DIR}/${file}
        OUTPUT_VARIABLE actual ERROR_VARIABLE errors RESULT_VARIABLE status)
    if(NOT status EQUAL 0 OR NOT actual STREQUAL expected)
        message(FATAL_ERROR "${file}: identify says '${actual}', expected '${expected}'\n${errors}")
    endif()
endfunction()

expect_identify(deep.bmp "%m %wx%h %z|" "BMP3 1000x1000 8|")
expect_identify(four.bmp "%m %wx%h %z %k|" "BMP3 1000x1000 4 2|")
# Three frames of the active area, with their delays; the second needs no table of its
# own, the third (1 bit) does.
expect_identify(anim.gif "%m %wx%h %T|" "GIF 100x100 25|GIF 100x100 50|GIF 100x100 75|")
expect_identify(exit.gif "%m %wx%h %n|" "GIF 1000x1000 1|")
execute_process(COMMAND ${IDENTIFY} -verbose ${DIR}/anim.gif OUTPUT_VARIABLE verbose)
string(REGEX MATCHALL "Iterations: [0-9]+" loops "${verbose}")
list(GET loops 0 loop)
if(NOT loop STREQUAL "Iterations: 0")
    message(FATAL_ERROR "anim.gif: the loop count reads '${loop}'")
endif()
file(REMOVE_RECURSE ${DIR})
