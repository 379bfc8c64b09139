#!/bin/sh
# Checks that the packages hold what users may read and run whatever the
# umask of the build that made them: every folder 0755, every file 0644 or
# 0755 (and links), in the files and the control part of each .deb, in a
# .zip and in a .tar.gz (an installer .exe holds no such permissions, and
# is passed over):
#   package/check_permissions.sh PACKAGE...
set -eu
status=0
for package in "$@"; do
  case $package in
  *.deb) listing=$(dpkg-deb --fsys-tarfile "$package" | tar -tvf - && dpkg-deb --ctrl-tarfile "$package" | tar -tvf -) ;;
  *.zip) listing=$(zipinfo "$package" | grep -E '^[-dl][-rwxsStT]{9} ') ;;
  *.tar.gz) listing=$(tar -tvzf "$package") ;;
  *.exe) echo "$(basename "$package"): a Windows installer, without Unix permissions"; continue ;;
  *) echo "check_permissions: $package is no .deb, .zip or .tar.gz" >&2; exit 2 ;;
  esac
  [ -n "$listing" ] || { echo "check_permissions: $package holds nothing" >&2; exit 1; }
  wrong=$(echo "$listing" | grep -vE '^(drwxr-xr-x|-rw-r--r--|-rwxr-xr-x|hrw-r--r--|hrwxr-xr-x|l[-rwx]{9}) ' || true)
  if [ -n "$wrong" ]; then
    echo "check_permissions: $(basename "$package") holds entries that are not 0755 folders or 0644/0755 files:" >&2
    echo "$wrong" >&2
    status=1
  else
    echo "$(basename "$package"): $(echo "$listing" | wc -l) entries, folders 0755, files 0644 or 0755"
  fi
done
exit $status
