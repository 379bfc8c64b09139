/*
 * Formats messages printf-style and hands each to the sink as one string, or to standard output
 * while no sink is set.
 */
#include "messages.h"

#include <cstdarg>
#include <cstdio>
#include <string>

namespace {

MessageSink g_sink = nullptr;
void* g_context = nullptr;

}  // namespace

void setMessageSink(MessageSink sink, void* context) {
  g_sink = sink;
  g_context = context;
}

void printMessage(const char* format, ...) {
  va_list args;
  va_start(args, format);
  if (!g_sink) {
    std::vprintf(format, args);
    va_end(args);
    return;
  }
  // The measuring pass uses up args, so the pass that writes needs a copy.
  va_list again;
  va_copy(again, args);
  int length = std::vsnprintf(nullptr, 0, format, args);
  va_end(args);
  std::string text(length > 0 ? size_t(length) : 0, '\0');
  if (length > 0) std::vsnprintf(&text[0], text.size() + 1, format, again);
  va_end(again);
  g_sink(text.c_str(), g_context);
}
