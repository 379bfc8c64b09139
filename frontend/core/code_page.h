// The system's 8-bit code page, in which navmeld reads the names it is given
// and prints its messages: the ANSI code page on Windows; on POSIX systems
// the bytes of names as they are (UTF-8 in practice). meldpanel's own text is
// UTF-8 on Windows and those same bytes on POSIX (main_window_core.h), so on
// POSIX every conversion here keeps the bytes as they are.
// code_page_posix.cpp, code_page_win32.cpp.
#pragma once

#include <cstddef>
#include <string>

// The bytes by which navmeld opens the file of meldpanel's name `text`.
// False when the code page cannot spell the name exactly (no "best fit"
// letters: navmeld would open another file, or none).
bool toCodePage(const std::string& text, std::string* bytes);

// meldpanel's text for `bytes` in the code page: what navmeld printed, a map
// name read from a file.
std::string fromCodePage(const std::string& bytes);

// `text` as the screen shows it, in UTF-8. On POSIX systems a name is its
// bytes, which need not be UTF-8: each byte that is not shows as U+FFFD and
// the text is followed by " (invalid encoding)", as file managers show such
// a name, so that it is told from a name that holds U+FFFD itself. The
// bytes, not this text, are what opens the file.
std::string shownText(const std::string& text);

// How many bytes at the end of `bytes` begin a character that is not
// complete yet (UTF-8 on POSIX, double-byte code pages on Windows).
size_t incompleteCharacterTail(const std::string& bytes);

#ifdef _WIN32
// The same in the Windows code page `codePage`: in a double-byte one
// (932, 936, 949, 950) a lead byte at the end waits for its second byte.
size_t incompleteCharacterTailIn(const std::string& bytes, unsigned codePage);
#endif
