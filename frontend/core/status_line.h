// One line of meldpanel's status panel, and how it is shortened to fit its
// label: the verdict and the words around a name always show whole; only the
// names (a file, a folder, a map) are shortened, in their middle, so that
// their start and more of their end show, and a system's reason at its end,
// by whole words.
// Both windows measure the text in their own font and show what
// fitStatusLine gives, with the whole text as a tooltip when it is shorter.
#pragma once

#include <functional>
#include <string>
#include <vector>

// How a part of a line may be shortened.
enum class Shorten { Never, Middle, End };

struct StatusPart {
  std::string text;  // meldpanel's text, UTF-8 as the screen shows it
  Shorten shorten = Shorten::Never;
};

// A line is its parts, in order; most lines are one part that never needs
// shortening.
struct StatusLine {
  std::vector<StatusPart> parts;

  StatusLine() = default;
  // A plain line, as most are.
  StatusLine(const std::string& text) : parts{{text, Shorten::Never}} {}
  StatusLine(const char* text) : StatusLine(std::string(text)) {}
  // Appends a part; the line, for chaining.
  StatusLine& add(const std::string& text, Shorten shorten = Shorten::Never);
  // Appends a name: shortened in its middle when the line is too long.
  StatusLine& name(const std::string& text) { return add(text, Shorten::Middle); }

  std::string whole() const;
};

// What a label shows of `line`: the whole text when fits() says it fits,
// else the text with its shortenable parts cut to the most characters each
// that still fits (a part shorter than that stays whole), "…" marking each
// cut; a part cut at its end keeps whole words only, so no word shows cut.
// When even "…" in place of every such part does not fit, the line's first
// words show, and only a first word that alone is too long is cut. fits()
// measures in the label's font, on as many lines as the label has room for.
std::string fitStatusLine(const StatusLine& line, const std::function<bool(const std::string&)>& fits);

// A file's name as one line of a label or a message: control characters
// shown as '?', bytes that are no UTF-8 as file managers show them
// (shownText, code_page.h).
std::string shownName(const std::string& name);
