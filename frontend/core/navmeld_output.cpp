/*
 * Splits navmeld's transcript into lines and matches them against the fixed words navmeld prints,
 * giving typed warnings, the last failure and the tail of the output. Warnings take two steps:
 * navmeldWarnings reads them into records, and warningLines turns those records into a limited
 * number of status lines. navmeldFailure walks the same lines but looks ahead by one, since the
 * reason stands on the line after a loading, writing or creation message. Nothing is kept between
 * calls, and text that matches no known form yields an Other warning or no failure.
 */
#include "navmeld_output.h"

#include <cctype>
#include <cstdlib>

namespace {

// An array and not a pointer, like kError and kLoading: sizeof minus 1 is used as the length of
// the text without its closing zero.
const char kWarning[] = "WARNING: ";
const char kError[] = "ERROR: ";
const char kLoading[] = "loading waypoint file: ";
const char kAnyKey[] = "Press any key to exit";
// A waypoint kind names this many of its waypoints; the rest are counted.
const size_t kNamedWaypoints = 3;

// Blank lines are kept, as navmeldFailure looks at the line right after another. A final "\n" adds
// no empty line: "a\n\nb\n" gives "a", "" and "b".
std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> result;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    result.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return result;
}

// A `text` shorter than `start` compares unequal, so no length check is needed here; endsWith
// needs one, because its start position would wrap below zero.
bool startsWith(const std::string& text, const std::string& start) { return text.compare(0, start.size(), start) == 0; }

bool endsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// `text` without `start` and `end` when it has both; false otherwise.
bool between(const std::string& text, const std::string& start, const std::string& end, std::string* inner) {
  // The length check keeps `start` and `end` from sharing characters: "(" alone is not between "("
  // and ")", while "()" is, with an empty inner text.
  if (text.size() < start.size() + end.size() || !startsWith(text, start) || !endsWith(text, end)) return false;
  *inner = text.substr(start.size(), text.size() - start.size() - end.size());
  return true;
}

// A whole decimal number, as navmeld prints one.
bool number(const std::string& text, int* value) {
  // Nine digits at most, so that the value fits an int (999999999 is below 2147483647). Signs and
  // spaces are refused, and *value is left alone on false.
  if (text.empty() || text.size() > 9) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  *value = std::atoi(text.c_str());
  return true;
}

// navmeld's words of a message: "ERROR: " and the closing "!" gone, and a
// prompt or key-wait line that followed a message without a line end.
std::string messageWords(std::string line) {
  const size_t anyKey = line.find(kAnyKey);
  // A line that is nothing but the key-wait prompt is kept whole; the prompt is cut off only where
  // a message stands before it, as in "for path!Press any key to exit".
  if (anyKey != std::string::npos && anyKey > 0) line.resize(anyKey);
  if (startsWith(line, kError)) line.erase(0, sizeof kError - 1);
  while (!line.empty() && (line.back() == '!' || line.back() == ' ')) line.pop_back();
  return line;
}

// `words` is the line after "WARNING: ". A known wording whose number does not parse falls through
// to Other, so the user still sees it as text.
NavmeldWarning readWarning(const std::string& words) {
  NavmeldWarning warning;
  std::string inner;
  const std::string dropped = " did not fit and were dropped!";
  const std::string flushed = " was written, but its folder could not be flushed to the disk (";
  size_t of;
  if (between(words, "Waypoint ", " has got no paths!", &inner) && number(inner, &warning.waypoint)) {
    warning.kind = WarningKind::NoPaths;
  } else if (between(words, "No paths leading to waypoint ", " !", &inner) && number(inner, &warning.waypoint)) {
    warning.kind = WarningKind::NotReached;
  } else if (endsWith(words, dropped) && (of = words.find(" pair entries of ")) != std::string::npos &&
             number(words.substr(0, of), &warning.count)) {
    warning.kind = WarningKind::PairsDropped;
    // The file name lies between the two fixed parts. In "17 pair entries of b_allies.wpt did not
    // fit and were dropped!" `of` is 2 and the middle words are 17 long, so the name starts at 19;
    // 61 - 30 - 19 gives its 12 characters.
    const size_t name = of + std::string(" pair entries of ").size();
    warning.text = words.substr(name, words.size() - dropped.size() - name);
  } else if (endsWith(words, "a power cut may still lose it!") && (of = words.find(flushed)) != std::string::npos) {
    warning.kind = WarningKind::NotFlushed;
    // Just the file name before the fixed words is kept; the system's reason in brackets is not
    // carried on.
    warning.text = words.substr(0, of);
  } else {
    warning.kind = WarningKind::Other;
    warning.waypoint = -1;
    warning.text = messageWords(words);
  }
  return warning;
}

// "32", "32 and 65", "32, 65 and 70".
std::string listed(const std::vector<int>& numbers) {
  std::string text;
  for (size_t i = 0; i < numbers.size(); ++i) {
    if (i > 0) text += i + 1 == numbers.size() ? " and " : ", ";
    text += std::to_string(numbers[i]);
  }
  return text;
}

// One line for the waypoints of one kind; *named counts those it names.
StatusLine waypointLine(WarningKind kind, const std::vector<NavmeldWarning>& warnings, size_t* named) {
  // Stops at kNamedWaypoints, so `numbers` holds the first three of the kind and *named lets the
  // caller count the rest. The caller passes a kind that occurs in `warnings`; otherwise the line
  // would name no waypoint.
  std::vector<int> numbers;
  for (const NavmeldWarning& warning : warnings)
    if (warning.kind == kind && numbers.size() < kNamedWaypoints) numbers.push_back(warning.waypoint);
  *named = numbers.size();
  const bool one = numbers.size() == 1;
  if (kind == WarningKind::NoPaths)
    return StatusLine(std::string(one ? "Waypoint " : "Waypoints ") + listed(numbers) +
                      (one ? " has no paths" : " have no paths"));
  return StatusLine(std::string(one ? "No path leads to waypoint " : "No paths lead to waypoints ") + listed(numbers));
}

StatusLine namedLine(const NavmeldWarning& warning) {
  switch (warning.kind) {
    case WarningKind::NotFlushed:
      return StatusLine("A power cut may still lose ").name(warning.text).add(": its folder was not flushed");
    case WarningKind::PairsDropped:
      return StatusLine(std::to_string(warning.count) + " pair entries dropped from ").name(warning.text);
    default:
      return StatusLine("Warning: ").add(warning.text, Shorten::End);
  }
}

}  // namespace

std::vector<NavmeldWarning> navmeldWarnings(const std::string& transcript) {
  std::vector<NavmeldWarning> warnings;
  for (const std::string& line : lines(transcript))
    if (startsWith(line, kWarning)) warnings.push_back(readWarning(line.substr(sizeof kWarning - 1)));
  return warnings;
}

std::string warningCount(size_t count) {
  // Empty for zero, and otherwise led by a comma, so the result can be appended to a sentence
  // without a test.
  if (count == 0) return std::string();
  return ", " + std::to_string(count) + (count == 1 ? " warning" : " warnings");
}

std::vector<StatusLine> warningLines(const std::vector<NavmeldWarning>& warnings, size_t maxLines) {
  std::vector<StatusLine> result;
  size_t named = 0;
  // The lost flush first: it is about the result as a whole.
  for (const NavmeldWarning& warning : warnings)
    if (warning.kind == WarningKind::NotFlushed && result.size() < maxLines) {
      result.push_back(namedLine(warning));
      ++named;
    }
  // Then one line for each kind, in the order navmeld printed them.
  bool waypointKindDone[2] = {false, false};
  for (const NavmeldWarning& warning : warnings) {
    if (result.size() == maxLines) break;
    if (warning.kind == WarningKind::NotFlushed) continue;
    if (warning.kind == WarningKind::NoPaths || warning.kind == WarningKind::NotReached) {
      // The first warning of a waypoint kind stands for them all: waypointLine gathers the others
      // from the whole list, so later ones are skipped here even when interleaved with another
      // kind.
      bool& done = waypointKindDone[warning.kind == WarningKind::NoPaths ? 0 : 1];
      if (done) continue;
      done = true;
      size_t ofKind = 0;
      result.push_back(waypointLine(warning.kind, warnings, &ofKind));
      named += ofKind;
    } else {
      result.push_back(namedLine(warning));
      ++named;
    }
  }
  // Counts both the waypoints beyond the third and the warnings that got no line. Eight waypoints
  // without paths name 3 and add ", and 5 more". With maxLines 0 there is no last line to add to,
  // and the result stays empty.
  if (named < warnings.size() && !result.empty())
    result.back().add(", and " + std::to_string(warnings.size() - named) + " more: see the console");
  return result;
}

std::string NavmeldFailure::whole() const {
  if (what.empty()) return std::string();
  return what + name + (reason.empty() ? std::string() : " (" + reason + ")");
}

// Later failures overwrite earlier ones, so the last one printed is returned.
NavmeldFailure navmeldFailure(const std::string& transcript) {
  NavmeldFailure failure;
  const std::vector<std::string> all = lines(transcript);
  for (size_t i = 0; i < all.size(); ++i) {
    const std::string& line = all[i];
    std::string name;
    // Searched for anywhere in the line, because navmeld's prompt has no line end and the loading
    // message follows it on the same line.
    const size_t loading = line.find(kLoading);
    if (loading != std::string::npos) {
      // The line after a file's loading line says why it was refused; one
      // that was loaded is followed by the next prompt, its dropped pair
      // entries, or the result's saving (or its failed creation).
      name = line.substr(loading + sizeof kLoading - 1);
      if (i + 1 >= all.size()) continue;
      const std::string& next = all[i + 1];
      // These starts mean that the file was loaded. The line is not consumed, so the next round
      // still reads it, be it the second file's loading line or a failed creation.
      if (next.empty() || startsWith(next, "Please enter") || startsWith(next, "Saving ") ||
          startsWith(next, kWarning) || startsWith(next, kAnyKey) || startsWith(next, "[") ||
          startsWith(next, "ERROR: Could not create "))
        continue;
      failure.what = "could not load ";
      failure.name = name;
      // Skipping this line afterwards matters: "ERROR: Waypoint file corrupted!" would otherwise
      // be read again as a failure of its own and replace the file's name.
      const std::string words = messageWords(next);
      // A file that cannot be opened is refused with nothing but its name.
      failure.reason = words == "could not load " + name ? std::string() : words;
      ++i;
    } else if (between(line, "ERROR: Could not write ", "!", &name) ||
               between(line, "ERROR: Could not create ", "!", &name)) {
      failure.what = startsWith(line, "ERROR: Could not write") ? "could not write " : "could not create ";
      failure.name = name;
      std::string reason;
      failure.reason = i + 1 < all.size() && between(all[i + 1], "(", ")", &reason) ? reason : std::string();
    } else if (line.find(kError) != std::string::npos) {
      // Also after a prompt, which has no line end.
      failure.what = messageWords(line.substr(line.find(kError)));
      // A general error names no file, so what an earlier failure left here must go, or whole()
      // would print it behind the new words.
      failure.name.clear();
      failure.reason.clear();
      // Lowered to read like the other failures, within a sentence. The cast is needed because
      // tolower is undefined for negative char values.
      if (!failure.what.empty()) failure.what[0] = char(std::tolower(static_cast<unsigned char>(failure.what[0])));
    }
  }
  return failure;
}

std::vector<std::string> lastOutputLines(const std::string& transcript, size_t count) {
  std::vector<std::string> kept;
  // The test for an empty line comes first, as front() and back() need a character.
  for (const std::string& line : lines(transcript))
    if (!line.empty() && !(line.front() == '[' && line.back() == ']')) kept.push_back(line);
  // Drops from the front: four kept lines with a `count` of 3 lose the first. A larger `count`
  // keeps them all.
  if (kept.size() > count) kept.erase(kept.begin(), kept.end() - long(count));
  return kept;
}
