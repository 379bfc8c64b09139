// The plain files of a folder, as meldpanel's file list shows them: the
// reading of a folder is per platform (folder_files_posix.cpp,
// folder_files_win32.cpp), the matching and sorting shared
// (folder_files.cpp, behind listMatchingFiles in meldpanel_core.h).
#pragma once

#include <string>
#include <vector>

// The names of the plain files (and links to plain files) in `folder`, in
// no order; folders, devices, FIFOs, sockets and broken links are left out.
// False with the reason in *error when the folder cannot be read.
bool readPlainFileNames(const std::string& folder, std::vector<std::string>* names, std::string* error);

// True when `name` (relative to the working folder) is a plain file or a
// link to one.
bool isPlainFileName(const std::string& name);

// Wildcard match of a whole name: '*' any run of characters, '?' any one
// character, letters A-Z matched without regard to case.
bool matchesWildcard(const std::string& name, const std::string& pattern);
