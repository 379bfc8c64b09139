# Gives the packages the permissions a package holds, whatever the umask
# of the build that made them.
# - On a tree: every folder 0755, every file 0755 when anyone may run it and
#   0644 otherwise. As CPack's pre-build script it works on the staged
#   packages (CPACK_TEMPORARY_INSTALL_DIRECTORY); make_zip.cmake sets TREE.
# - As CPack's post-build script, on each .deb made (CPACK_PACKAGE_FILES):
#   the members of its ar archive (debian-binary, control.tar.*, data.tar.*)
#   get mode 100644, as dpkg-deb writes them; CPack writes the mode of the
#   files it made, which follows the umask.
if(CPACK_PACKAGE_FILES)
  foreach(deb IN LISTS CPACK_PACKAGE_FILES)
    if(NOT deb MATCHES "\\.deb$")
      continue()
    endif()
    file(SIZE ${deb} size)
    # "!<arch>\n", then each member: a 60-byte header of fixed-width text
    # fields (its mode at 40, 8 bytes; its size at 48, 10 bytes), its data,
    # and a padding byte after data of odd length.
    set(offset 8)
    while(offset LESS size)
      file(READ ${deb} header OFFSET ${offset} LIMIT 60)
      string(SUBSTRING "${header}" 48 10 member_size)
      string(STRIP "${member_size}" member_size)
      math(EXPR mode_at "${offset} + 40")
      execute_process(COMMAND printf "%-8s" 100644
                      COMMAND dd of=${deb} bs=1 seek=${mode_at} conv=notrunc status=none
                      COMMAND_ERROR_IS_FATAL ANY)
      math(EXPR offset "${offset} + 60 + ${member_size} + ${member_size} % 2")
    endwhile()
  endforeach()
  return()
endif()
if(NOT DEFINED TREE)
  set(TREE ${CPACK_TEMPORARY_INSTALL_DIRECTORY})
endif()
execute_process(COMMAND chmod -R u=rwX,go=rX ${TREE} COMMAND_ERROR_IS_FATAL ANY)
