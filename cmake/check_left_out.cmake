# Configures the sources into a scratch folder with the options given and
# checks that the configure finishes and names, in its "Left out:" line,
# the part it was expected to leave out:
#   cmake -DSOURCE_DIR=... -DSCRATCH=... "-DOPTIONS=-DBUILD_TESTING=OFF"
#         "-DLEFT_OUT=the tests (BUILD_TESTING is OFF)" -P check_left_out.cmake
cmake_minimum_required(VERSION 3.20)
file(REMOVE_RECURSE ${SCRATCH})
execute_process(COMMAND ${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${SCRATCH} ${OPTIONS}
                OUTPUT_VARIABLE output ERROR_VARIABLE errors RESULT_VARIABLE status)
file(REMOVE_RECURSE ${SCRATCH})
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the configure with ${OPTIONS} failed (${status}):\n${errors}")
endif()
string(REGEX MATCH "-- Left out: [^\n]*" line "${output}")
string(FIND "${line}" "${LEFT_OUT}" at)
if(at EQUAL -1)
  message(FATAL_ERROR "the configure with ${OPTIONS} did not leave out ${LEFT_OUT}: ${line}")
endif()
