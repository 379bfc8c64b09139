// The working folder and its files as meldpanel sees them: reading a folder
// for the file list, what stands at a name, entering a folder, the names that
// open devices. The system calls are per platform
// (folder_files_posix.cpp, folder_files_win32.cpp: wide characters there),
// the matching and sorting shared (folder_files.cpp). Names are meldpanel's
// text (main_window_core.h).
#pragma once

#include <string>
#include <vector>

#include "input_file.h"
#include "path_kind.h"

// The names of the plain files (and links to plain files) in `folder`, in
// no order; folders, devices, FIFOs, sockets and broken links are left out.
// False with the reason in *error when the folder cannot be read.
bool readPlainFileNames(const std::string& folder, std::vector<std::string>* names, std::string* error);

// What stands at `path` (links followed).
PathKind kindOfPath(const std::string& path);

// True when `name` (relative to the working folder) is a plain file or a
// link to one.
bool isPlainFileName(const std::string& name);

// Makes `folder` the working folder and gives its full path; false with
// the reason when it cannot.
bool enterFolder(const std::string& folder, std::string* entered, std::string* error);

// The full path of the working folder.
std::string workingFolder();

// True when opening the file `name`, a bare name without its folder (as
// the list shows it, or the last part of a path, splitFilePath), would open
// a device, not a file: on Windows a name that names a device
// (namesWindowsDevice), in whatever folder it stands; never on POSIX
// systems.
bool opensADevice(const std::string& name);

// Splits a file's path into its folder ("" when it has none) and its name.
void splitFilePath(const std::string& path, std::string* folder, std::string* name);

// True when both names lead to one and the same thing, whatever stands
// there (a file, a folder), looked at without opening it (stampPath), by
// isSameFileIdentity: the same device and file number, not the same
// spelling. isSameRegularFile (input_file.h) opens both and takes regular
// files only.
bool isSameFileOrFolder(const std::string& a, const std::string& b);

// True when the plain file `name` itself (a link is not followed) is the
// file of `identity` (isSameFileIdentity).
bool isFileOfIdentity(const std::string& name, const FileStamp& identity);

// What became of a file to be removed.
enum class Removal { kRemoved, kAnotherFile, kFailed };

// Removes the file `name` only when it is the file of `identity`
// (isSameFileIdentity), never another that was put at the name meanwhile;
// a link is never followed. kAnotherFile when something else stands there
// (or nothing), kFailed with the reason in *error when it cannot be removed.
// On POSIX systems the file is first moved to a name of meldpanel's own and
// looked at there, so a file put at the name at that moment is moved back,
// not removed; on Windows it is opened, looked at and removed through the
// one handle.
Removal removeIfSameFile(const std::string& name, const FileStamp& identity, std::string* error);

// The file names of `folder` that a list box shows for `pattern`: plain files
// (links to plain files included), matched by the wildcards '*' and '?'
// without regard to ASCII case, sorted by name without regard to case. False
// with the reason in *error when the folder cannot be read.
bool listMatchingFiles(const std::string& folder, const std::string& pattern, std::vector<std::string>* names,
                       std::string* error);

// Wildcard match of a whole name: '*' any run of characters, '?' any one
// character, letters A-Z matched without regard to case.
bool matchesWildcard(const std::string& name, const std::string& pattern);
