// Where `wptview --show` puts its picture, and how it has it shown: a new
// folder of the user's cache for each picture ($XDG_CACHE_HOME/wptview, else
// ~/.cache/wptview, on Linux; %LOCALAPPDATA%\wptview on Windows), since the
// viewer may read the file long after wptview has ended; and the system's
// viewer for it (xdg-open on Linux, the shell's "open" on Windows).
#pragma once

#include <string>

// The file that marks a folder of the cache as one that wptview made for a
// picture; it holds the picture's name and a line end. The cleanup removes
// a folder only with its mark, and of its files only the mark and the
// picture it names.
constexpr char kFolderMark[] = "wptview-picture";

// Makes a new folder for the picture `name` (a bare name), marks it, and
// makes it the working folder, so that the picture is written there by its
// bare name (a folder of any name on Windows, where the programs' own names
// are narrow). Removes the folders of earlier pictures that are older than a
// day: only those named as wptview names them, with their mark, and only in
// a cache folder wptview that is a folder itself (not a link, a junction or
// another reparse point), and on POSIX systems that the user owns, as each
// of its folders must be. A link there is never followed to remove
// anything. *folder is the new folder's name, for messages. False, with the
// reason in *error, when no folder could be made.
bool enterNewPictureFolder(const std::string& name, std::string* folder, std::string* error);

// Tells the user what kept wptview from showing anything (--show that found
// no folder, wrote no picture or found no viewer; a name it cannot open),
// where standard error shows nowhere: on Windows, in a message box when wptview is alone on
// its console, as when the shell's "View picture" starts it (that console
// closes as wptview ends); from a command prompt, nothing more. Nothing on
// POSIX systems, where the desktop keeps what a program started from a
// file manager writes on standard error.
void tellUser(const std::string& message);

// Asks the system's viewer to show the file `name` of the working folder.
// True once the viewer has taken it; false, with the reason in *error, when
// none could be started.
bool openWithViewer(const std::string& name, std::string* error);
