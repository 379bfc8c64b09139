# Draws the example merge with wptview and renders the picture with a real
# SVG renderer, so that a picture that the renderer rejects fails:
#   cmake -DWPTVIEW=... -DRSVG_CONVERT=... -DXMLLINT=... -DEXAMPLES=... -DOUTPUT=PREFIX -P render_picture.cmake
# writes PREFIX.svg and PREFIX.png.
cmake_minimum_required(VERSION 3.20)
foreach(program WPTVIEW RSVG_CONVERT XMLLINT)
  if(NOT EXISTS "${${program}}")
    message(FATAL_ERROR "${program} not found (${${program}}): tools/install-deps.sh installs it")
  endif()
endforeach()
# Bare names, as a map maker types them in the folder of the files.
execute_process(COMMAND ${WPTVIEW} -o ${OUTPUT}.svg dod_harbor_axis.wpt dod_harbor_allies.wpt
  WORKING_DIRECTORY ${EXAMPLES} OUTPUT_QUIET RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "wptview failed: ${status}")
endif()
execute_process(COMMAND ${XMLLINT} --noout ${OUTPUT}.svg RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${OUTPUT}.svg is not well-formed XML")
endif()
file(REMOVE ${OUTPUT}.png)
execute_process(COMMAND ${RSVG_CONVERT} -o ${OUTPUT}.png ${OUTPUT}.svg RESULT_VARIABLE status ERROR_VARIABLE errors)
if(NOT status EQUAL 0 OR NOT EXISTS ${OUTPUT}.png)
  message(FATAL_ERROR "rsvg-convert could not render ${OUTPUT}.svg: ${status} ${errors}")
endif()
file(SIZE ${OUTPUT}.png size)
if(size LESS 10000)
  message(FATAL_ERROR "${OUTPUT}.png is only ${size} bytes: the picture is nearly empty")
endif()
message(STATUS "${OUTPUT}.svg rendered to ${OUTPUT}.png")
