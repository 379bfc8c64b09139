// The toolkit-free half of a console window: what a console does with the
// bytes of a started navmeld, up to the outcome line in the main window.
// Text is meldpanel's (main_window_core.h); the bytes come in the system's
// code page (code_page.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "checked_merge.h"
#include "console_session.h"
#include "console_view.h"

class ConsoleCore;

// Who learns how a console's program ended: the main window's core, which
// owns no console but hands each to its window.
class ConsoleOwner {
 public:
  virtual ~ConsoleOwner() = default;
  // The program of `console` has ended, with its exit status (-1 unknown).
  virtual void programEnded(ConsoleCore* console, int exitStatus) = 0;
};

// What a console's run was asked to do: merge `axis` and `allies` (as
// meldpanel names them) into `result`, the name navmeld gives the merge,
// which `replaces` an earlier file of that name when set. The merge as it
// was checked, and the earlier result's bytes, are kept until navmeld has
// ended, to check its result by (result_check.h).
struct CombineRun {
  std::string axis, allies;
  std::string result;
  bool replaces = false;
  CheckedMerge checked;
  std::optional<std::string> earlier;
};

// The toolkit-free half of one console window: reads the session, keeps the
// transcript, adds the end line "[The program has ended, exit status N.]"
// and tells its owner (null: nobody) the outcome. Owned by its console
// window; destroying it ends the session.
class ConsoleCore {
 public:
  // What a read found, so that the view knows whether to keep waiting on
  // waitHandle() or to poll checkEnd() (the console can close a moment
  // before the program's end can be collected).
  enum class State { Running, Closed, Ended };

  ConsoleCore(std::unique_ptr<ConsoleSession> session, std::string title, ConsoleOwner* owner,
              CombineRun run = CombineRun());
  ~ConsoleCore();
  ConsoleCore(const ConsoleCore&) = delete;
  ConsoleCore& operator=(const ConsoleCore&) = delete;

  // Ties the core to its window; text read before that is in transcript().
  void attach(ConsoleView* view) { view_ = view; }
  ConsoleView* view() const { return view_; }

  // The window's title, naming the pair: "navmeld: AXIS + ALLIES".
  const std::string& title() const { return title_; }
  const CombineRun& run() const { return run_; }
  intptr_t waitHandle() const { return session_->waitHandle(); }

  // Handler for "the wait handle is ready": reads everything there is and
  // shows it, then looks for the end once the console has closed.
  State consoleReadable();
  // Looks whether the program has ended; on the end, adds the end line,
  // tells the owner, and returns true (also on every later call).
  bool checkEnd();

  // A line of meldpanel's own below the program's output: "\n[NOTE]\n".
  void addNote(const std::string& note);

  bool hasEnded() const { return ended_; }
  int exitStatus() const { return exitStatus_; }
  // Everything shown so far, line ends as "\n".
  const std::string& transcript() const { return transcript_; }
  // The name navmeld printed after "Saving " (its last such line); empty
  // when it printed none. It names the result, and says nothing of whether
  // it was written: navmeld's exit status does (merge_status.h).
  std::string savedName() const;

 private:
  void show(const std::string& text);

  std::unique_ptr<ConsoleSession> session_;
  std::string title_;
  ConsoleOwner* owner_;
  CombineRun run_;
  ConsoleView* view_ = nullptr;
  std::string pending_;  // bytes of a character not complete yet
  std::string transcript_;
  bool closed_ = false;
  bool ended_ = false;
  int exitStatus_ = -1;
};

// Turns console bytes (in the system's code page) into text: carriage
// returns go, and the bytes of a character cut off at the end of a read
// wait in *pending for the next one.
std::string decodeConsoleBytes(std::string* pending, const char* bytes, size_t size);
