/*
 * Takes the text of an errno value from the C library's strerror.
 */
#include "system_error.h"

#include <cerrno>
#include <cstring>

std::string systemErrorText(int error) { return std::strerror(error ? error : EIO); }
