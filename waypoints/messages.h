// Where the messages of the waypoint data go. navmeld prints them on standard
// output as they come; a program that reports them in its own way (wptview)
// sets a sink that receives the text of each message instead.
#pragma once

// Receives the whole text of one message, line ends included.
using MessageSink = void (*)(const char* text, void* context);

// Sends every later message to `sink`; null sends them to standard output
// again.
void setMessageSink(MessageSink sink, void* context);

// Formats and prints one message, printf-style.
#if defined(__GNUC__)
__attribute__((format(printf, 1, 2)))
#endif
void printMessage(const char* format, ...);
