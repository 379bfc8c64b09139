// Where `wptview --show` puts its picture, and how it has it shown: a new
// folder of the user's cache for each picture ($XDG_CACHE_HOME/wptview, else
// ~/.cache/wptview, on Linux; %LOCALAPPDATA%\wptview on Windows), since the
// viewer may read the file long after wptview has ended; and the system's
// viewer for it (xdg-open on Linux, the shell's "open" on Windows).
#pragma once

#include <string>

// Makes a new folder for one picture and makes it the working folder, so
// that the picture is written there by its bare name (a folder of any name
// on Windows, where the programs' own names are narrow). Removes the folders
// of earlier pictures that are older than a day. *folder is its name, for
// messages. False, with the reason in *error, when no folder could be made.
bool enterNewPictureFolder(std::string* folder, std::string* error);

// Asks the system's viewer to show the file `name` of the working folder.
// True once the viewer has taken it; false, with the reason in *error, when
// none could be started.
bool openWithViewer(const std::string& name, std::string* error);
