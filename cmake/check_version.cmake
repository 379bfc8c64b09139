# Checks what a program's --version prints, GNU style: its name and the
# version of the CMake project, then one line with the copyright of LICENSE
# and the licence's name; nothing on standard error, exit status 0.
#   cmake -DPROGRAM=path/meldpanel -DNAME=meldpanel -DVERSION=1.0 -DLICENSE=path/LICENSE
#         [-DRUNNER=path/wine-run] -P check_version.cmake
# RUNNER, when given, runs the program (a Windows program under Wine).
cmake_minimum_required(VERSION 3.20)
file(STRINGS ${LICENSE} copyright REGEX "^Copyright \\(c\\) " LIMIT_COUNT 1)
if(NOT copyright)
  message(FATAL_ERROR "${LICENSE} has no Copyright line")
endif()
execute_process(COMMAND ${RUNNER} ${PROGRAM} --version
                OUTPUT_VARIABLE output ERROR_VARIABLE errors RESULT_VARIABLE status)
string(REPLACE "\r\n" "\n" output "${output}")
set(expected "${NAME} ${VERSION}\n${copyright}. Licensed under the MIT License.\n")
if(NOT status EQUAL 0 OR NOT output STREQUAL expected OR NOT errors STREQUAL "")
  message(FATAL_ERROR "${NAME} --version (exit status ${status}) printed\n${output}\ninstead of\n${expected}\n"
                      "and on standard error: ${errors}")
endif()
