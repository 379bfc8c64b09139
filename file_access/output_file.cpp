/*
 * Joins the file name and the reason, both unaltered, into a warning that the caller must print.
 */
#include "output_file.h"

std::string notFlushedWarning(const std::string& name, const std::string& reason) {
  return "WARNING: " + name + " was written, but its folder could not be flushed to the disk (" + reason +
         "); a power cut may still lose it!";
}
