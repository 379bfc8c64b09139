# Gives the files of a package the permissions a package holds, whatever
# the umask of the build that made them: in the tree TREE, every folder
# 0755, every file 0755 when anyone may run it and 0644 otherwise.
# make_zip.cmake includes it on the zip's staged files.
execute_process(COMMAND chmod -R u=rwX,go=rX ${TREE} COMMAND_ERROR_IS_FATAL ANY)
