# Makes the Windows zip, NAME.zip in OUTPUT_DIR, from what the build
# installs: stripped, into one folder NAME. Two builds of the same sources
# give the same bytes: the entries are sorted, each carries one time,
# SOURCE_DATE_EPOCH when set, else that of the newest release (NEWS), and
# the permissions of package_permissions.cmake, whatever the umask.
#   cmake -DBUILD_DIR=... -DNAME=navmeld-1.0-win64 -DOUTPUT_DIR=... [-DRELEASE_TIME=seconds]
#         -P make_zip.cmake
cmake_minimum_required(VERSION 3.20)
set(stage ${BUILD_DIR}/zip)
set(zip ${OUTPUT_DIR}/${NAME}.zip)
# The time: strip, which writes a program anew, puts it into the program's
# header, and CMake's archives give it to their entries. A zip holds local
# times, so the time zone is fixed too.
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH} AND NOT RELEASE_TIME STREQUAL "")
  set(ENV{SOURCE_DATE_EPOCH} ${RELEASE_TIME})
endif()
set(ENV{TZ} UTC)
file(REMOVE_RECURSE ${stage})
file(REMOVE ${zip})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${stage}/${NAME} --strip
                OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
set(TREE ${stage})
include(${CMAKE_CURRENT_LIST_DIR}/package_permissions.cmake)
file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE ${stage} ${stage}/*)
list(SORT files)
file(MAKE_DIRECTORY ${OUTPUT_DIR})
execute_process(COMMAND ${CMAKE_COMMAND} -E tar cf ${zip} --format=zip -- ${files}
                WORKING_DIRECTORY ${stage} COMMAND_ERROR_IS_FATAL ANY)
file(REMOVE_RECURSE ${stage})
message(STATUS "${zip}")
