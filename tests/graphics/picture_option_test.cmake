# Runs a drawing script with --picture and checks the bitmap written at exit: its
# header, its size, and the pixels the script set (rows are stored bottom to top,
# pixels as blue, green, red).
file(REMOVE ${PICTURE})
execute_process(
    COMMAND ${PROGRAM} --console --picture ${PICTURE}
    INPUT_FILE ${SCRIPT}
    RESULT_VARIABLE status
    OUTPUT_VARIABLE output
    ERROR_VARIABLE errors
    TIMEOUT 60)
if(NOT status EQUAL 0 OR NOT output STREQUAL "")
    message(FATAL_ERROR "the script failed (status ${status}):\n${output}\n${errors}")
endif()
if(NOT EXISTS ${PICTURE})
    message(FATAL_ERROR "no picture was written to ${PICTURE}")
endif()

set(width 1000)
set(height 1000)
set(stride 3000)
math(EXPR expected_size "54 + ${stride} * ${height}")
file(SIZE ${PICTURE} size)
if(NOT size EQUAL expected_size)
    message(FATAL_ERROR "the picture has ${size} bytes, not ${expected_size}")
endif()
file(READ ${PICTURE} header LIMIT 2 HEX)
if(NOT header STREQUAL "424d")
    message(FATAL_ERROR "the picture does not start with BM: ${header}")
endif()
file(READ ${PICTURE} bits LIMIT 2 OFFSET 28 HEX)
if(NOT bits STREQUAL "1800")
    message(FATAL_ERROR "the picture is not 24 bits deep: ${bits}")
endif()

# Surface (x, y) is picture pixel (500 + x, 500 - y), stored in row 999 - (500 - y).
function(expect_pixel x y hex)
    math(EXPR column "500 + ${x}")
    math(EXPR row_from_bottom "${height} - 1 - (500 - ${y})")
    math(EXPR offset "54 + ${row_from_bottom} * ${stride} + ${column} * 3")
    file(READ ${PICTURE} actual LIMIT 3 OFFSET ${offset} HEX)
    if(NOT actual STREQUAL hex)
        message(FATAL_ERROR "pixel ${x} ${y}: expected ${hex} (blue green red), found ${actual}")
    endif()
endfunction()

expect_pixel(0 0 "0000ff")
expect_pixel(10 0 "ff0000")
expect_pixel(-500 -499 "00ff00")
expect_pixel(5 0 "ffffff")
expect_pixel(499 500 "ffffff")
