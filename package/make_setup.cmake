# Makes the Windows installer, NAME.exe in OUTPUT_DIR, with makensis from
# setup.nsi: it installs what the zip ZIP (make_zip.cmake) holds, each file
# with the time it has in the zip, so that two builds of the same sources
# give the same bytes; the uninstaller carries CLEANUP, the program that
# deletes it once it has ended (uninstall_cleanup_win32.cpp).
#   cmake -DZIP=.../navmeld-1.0-win64.zip -DNAME=navmeld-1.0-setup -DOUTPUT_DIR=... -DSTAGE=...
#         -DMAKENSIS=makensis -DICON=meldpanel.ico -DVERSION=1.0 -DVERSION_FOUR=1.0.0.0
#         "-DPUBLISHER=..." "-DLICENSE_LINE=..." -DCLEANUP=.../uninstall_cleanup.exe -P make_setup.cmake
cmake_minimum_required(VERSION 3.20)
set(setup ${OUTPUT_DIR}/${NAME}.exe)
# The zip holds local times, written in UTC (make_zip.cmake).
set(ENV{TZ} UTC)
file(REMOVE_RECURSE ${STAGE})
file(REMOVE ${setup})
file(MAKE_DIRECTORY ${STAGE}/files)
execute_process(COMMAND ${CMAKE_COMMAND} -E tar xf ${ZIP} WORKING_DIRECTORY ${STAGE}/files COMMAND_ERROR_IS_FATAL ANY)
file(GLOB folder LIST_DIRECTORIES true ${STAGE}/files/*)
list(LENGTH folder folders)
if(NOT folders EQUAL 1 OR NOT IS_DIRECTORY ${folder})
  message(FATAL_ERROR "${ZIP} does not hold one folder")
endif()
file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE ${folder} ${folder}/*)
list(SORT files)

# The files as the macro INSTALL_FILES of setup.nsi: each put into the
# program folder, and recorded there for the uninstaller (INSTALL_FILE).
set(install "")
foreach(file IN LISTS files)
  if(file MATCHES "/")
    message(FATAL_ERROR "${ZIP}: ${file} is in a folder of its own; the installer puts files beside the programs only")
  endif()
  string(APPEND install "  !insertmacro INSTALL_FILE \"${file}\" \"${folder}/${file}\"\n")
endforeach()
set(list ${STAGE}/files.nsh)
file(WRITE ${list} "!macro INSTALL_FILES\n${install}!macroend\n")

# The uninstaller's cleanup program, with the zip's time as the files have.
file(COPY_FILE ${CLEANUP} ${STAGE}/uninstall_cleanup.exe)
execute_process(COMMAND touch -r ${folder}/LICENSE.txt ${STAGE}/uninstall_cleanup.exe COMMAND_ERROR_IS_FATAL ANY)

file(MAKE_DIRECTORY ${OUTPUT_DIR})
execute_process(COMMAND ${MAKENSIS} -V2 -INPUTCHARSET UTF8 -DVERSION=${VERSION} -DVERSION_FOUR=${VERSION_FOUR}
                        "-DPUBLISHER=${PUBLISHER}" "-DLICENSE_LINE=${LICENSE_LINE}" -DFOLDER=${folder} -DFILES=${list}
                        -DCLEANUP=${STAGE}/uninstall_cleanup.exe -DICON=${ICON} -DOUTPUT_DIR=${OUTPUT_DIR} -DOUTFILE=${NAME}.exe
                        ${CMAKE_CURRENT_LIST_DIR}/setup.nsi
                COMMAND_ERROR_IS_FATAL ANY)
file(REMOVE_RECURSE ${STAGE})
message(STATUS "${setup}")
