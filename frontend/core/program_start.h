// Starting one of meldpanel's companion programs (wptview) with its
// arguments, detached: nothing waits for it, and it outlives meldpanel.
// A platform half each (program_start_posix.cpp, program_start_win32.cpp).
#pragma once

#include <string>
#include <vector>

// Starts the program file `path` with `arguments`, in the working folder,
// without a shell or a console window. True once it runs; false with the
// system's reason in *error when it could not be started.
bool startProgram(const std::string& path, const std::vector<std::string>& arguments, std::string* error);
