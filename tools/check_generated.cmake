# Checks that committed generated files are exactly what their generator
# writes: runs GENERATOR into SCRATCH and compares the files matching PATTERN
# there with those in COMMITTED, both ways (the same names, the same bytes).
# Files in COMMITTED that do not match PATTERN are not the generator's; they
# are left alone.
file(REMOVE_RECURSE ${SCRATCH})
file(MAKE_DIRECTORY ${SCRATCH})
execute_process(COMMAND ${GENERATOR} ${SCRATCH} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${GENERATOR} failed: ${status}")
endif()
file(GLOB made RELATIVE ${SCRATCH} ${SCRATCH}/${PATTERN})
file(GLOB committed RELATIVE ${COMMITTED} ${COMMITTED}/${PATTERN})
if(NOT made STREQUAL committed)
  message(FATAL_ERROR "the files ${PATTERN} in ${COMMITTED} are not those ${GENERATOR} writes; run it into that folder")
endif()
foreach(name ${made})
  file(SHA256 ${SCRATCH}/${name} made_hash)
  file(SHA256 ${COMMITTED}/${name} committed_hash)
  if(NOT made_hash STREQUAL committed_hash)
    message(FATAL_ERROR "${name} differs from what ${GENERATOR} writes; run it into ${COMMITTED}")
  endif()
endforeach()
