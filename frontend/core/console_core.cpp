/*
 * Bytes read from the session are decoded, added to the transcript and passed to the view once one
 * is attached. When a read reports the console closed, leftover bytes are shown and the program's
 * end is looked for, then and on later checkEnd calls. The end line comes first, the owner's
 * notice after it.
 */
#include "console_core.h"

#include <utility>

#include "code_page.h"

ConsoleCore::ConsoleCore(std::unique_ptr<ConsoleSession> session, std::string title, ConsoleOwner* owner,
                         CombineRun run)
    : session_(std::move(session)), title_(std::move(title)), owner_(owner), run_(std::move(run)) {}

ConsoleCore::~ConsoleCore() = default;

void ConsoleCore::show(const std::string& text) {
  if (text.empty()) return;
  transcript_ += text;
  if (view_) view_->appendText(text);
}

ConsoleCore::State ConsoleCore::consoleReadable() {
  if (closed_) return checkEnd() ? State::Ended : State::Closed;
  char buffer[4096];
  long n;
  while ((n = session_->readOutput(buffer, sizeof buffer)) > 0) show(decodeConsoleBytes(&pending_, buffer, size_t(n)));
  if (n == 0) return State::Running;
  // Closed: a character cut short for good is shown as the bytes it has.
  closed_ = true;
  show(fromCodePage(pending_));
  pending_.clear();
  return checkEnd() ? State::Ended : State::Closed;
}

bool ConsoleCore::checkEnd() {
  if (ended_) return true;
  // The end line goes below everything the program printed.
  if (!closed_) return false;
  int status = -1;
  if (!session_->ended(&status)) return false;
  // Set before the note and the owner's call, so a checkEnd made from inside either returns at
  // once and the end is not reported twice.
  ended_ = true;
  exitStatus_ = status;
  addNote(status >= 0 ? "The program has ended, exit status " + std::to_string(status) + "."
                      : std::string("The program has ended."));
  if (owner_) owner_->programEnded(this, status);
  return true;
}

void ConsoleCore::addNote(const std::string& note) { show("\n[" + note + "]\n"); }

std::string ConsoleCore::savedName() const {
  // navmeld's writer prints "Saving NAME\n" before it writes the result.
  const std::string key = "Saving ";
  std::string name;
  size_t start = 0;
  while (start < transcript_.size()) {
    size_t end = transcript_.find('\n', start);
    if (end == std::string::npos) end = transcript_.size();
    // A bare "Saving " line is passed over; for "Saving a.wpt" the name is the 5 characters from
    // offset 7.
    if (transcript_.compare(start, key.size(), key) == 0 && end > start + key.size())
      name = transcript_.substr(start + key.size(), end - start - key.size());
    start = end + 1;
  }
  return name;
}

std::string decodeConsoleBytes(std::string* pending, const char* bytes, size_t size) {
  std::string text;
  text.reserve(pending->size() + size);
  // The bytes held back last time go first, so a character split between two reads is whole again
  // before it is decoded.
  text += *pending;
  pending->clear();
  for (size_t i = 0; i < size; ++i)
    if (bytes[i] != '\r') text.push_back(bytes[i]);  // consoles end lines with "\r\n"
  const size_t tail = incompleteCharacterTail(text);
  *pending = text.substr(text.size() - tail);
  text.resize(text.size() - tail);
  return fromCodePage(text);
}
