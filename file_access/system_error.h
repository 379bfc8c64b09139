// The reason the programs give for a failed call of the system: the
// system's own text for the error ("No space left on device"), one rule for
// every file that tells one.
#pragma once

#include <string>

#ifdef _WIN32
#include "wide_path.h"  // systemErrorText(code, codePage) of a Windows error code
#else
// The text of an errno value. 0, a failure for which the system set none,
// reads as an input/output error, never as "Success".
std::string systemErrorText(int error);
#endif
