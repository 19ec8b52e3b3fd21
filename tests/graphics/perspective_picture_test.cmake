# Runs a perspective script with --picture and checks the bitmap written at exit against
# NAME.probes. Each probe line names a check and surface points (x, y), origin at the
# centre of the 1000 x 1000 picture, y up:
#   colour X Y RRGGBB     the pixel has exactly this colour
#   grey X Y              red, green and blue are equal, and it is not the white background
#   white X Y             the pixel is the white background
#   brighter X1 Y1 X2 Y2  the first pixel's channels add up to more than the second's
file(REMOVE ${PICTURE})
execute_process(
    COMMAND ${PROGRAM} --console --picture ${PICTURE}
    INPUT_FILE ${SCRIPT}
    RESULT_VARIABLE status
    OUTPUT_VARIABLE output
    ERROR_VARIABLE errors
    TIMEOUT 60)
if(NOT status EQUAL 0 OR NOT errors STREQUAL "")
    message(FATAL_ERROR "the script failed (status ${status}):\n${output}\n${errors}")
endif()
if(NOT EXISTS ${PICTURE})
    message(FATAL_ERROR "no picture was written to ${PICTURE}")
endif()

set(height 1000)
set(stride 3000)

# Reads surface point (x, y) as RRGGBB into out; rows are stored bottom to top, pixels as
# blue, green, red.
function(read_pixel x y out)
    math(EXPR column "500 + ${x}")
    math(EXPR row_from_bottom "${height} - 1 - (500 - ${y})")
    math(EXPR offset "54 + ${row_from_bottom} * ${stride} + ${column} * 3")
    file(READ ${PICTURE} bgr LIMIT 3 OFFSET ${offset} HEX)
    string(SUBSTRING ${bgr} 0 2 b)
    string(SUBSTRING ${bgr} 2 2 g)
    string(SUBSTRING ${bgr} 4 2 r)
    set(${out} "${r}${g}${b}" PARENT_SCOPE)
endfunction()

function(channel_sum rgb out)
    string(SUBSTRING ${rgb} 0 2 r)
    string(SUBSTRING ${rgb} 2 2 g)
    string(SUBSTRING ${rgb} 4 2 b)
    math(EXPR sum "0x${r} + 0x${g} + 0x${b}")
    set(${out} ${sum} PARENT_SCOPE)
endfunction()

file(STRINGS ${PROBES} probes REGEX "^[a-z]")
set(failures "")
foreach(probe ${probes})
    string(REPLACE " " ";" words "${probe}")
    list(GET words 0 check)
    list(GET words 1 x)
    list(GET words 2 y)
    read_pixel(${x} ${y} rgb)
    if(check STREQUAL "colour")
        list(GET words 3 want)
        if(NOT rgb STREQUAL want)
            string(APPEND failures "${probe}: found ${rgb}\n")
        endif()
    elseif(check STREQUAL "grey")
        string(SUBSTRING ${rgb} 0 2 r)
        string(SUBSTRING ${rgb} 2 2 g)
        string(SUBSTRING ${rgb} 4 2 b)
        if(NOT r STREQUAL g OR NOT g STREQUAL b OR rgb STREQUAL "ffffff")
            string(APPEND failures "${probe}: found ${rgb}\n")
        endif()
    elseif(check STREQUAL "white")
        if(NOT rgb STREQUAL "ffffff")
            string(APPEND failures "${probe}: found ${rgb}\n")
        endif()
    elseif(check STREQUAL "brighter")
        list(GET words 3 x2)
        list(GET words 4 y2)
        read_pixel(${x2} ${y2} rgb2)
        channel_sum(${rgb} first)
        channel_sum(${rgb2} second)
        if(NOT first GREATER second)
            string(APPEND failures "${probe}: found ${rgb} and ${rgb2}\n")
        endif()
    else()
        string(APPEND failures "unknown probe: ${probe}\n")
    endif()
endforeach()
if(NOT failures STREQUAL "")
    message(FATAL_ERROR "pixel probes failed for ${SCRIPT}:\n${failures}")
endif()
