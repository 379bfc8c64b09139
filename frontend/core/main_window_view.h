// What the main window's core needs of the window: implemented by each
// toolkit's window (and by a fake in the tests).
#pragma once

#include <memory>
#include <string>

#include "status_line.h"

class ConsoleCore;

enum class Side { Axis, Allies };

class MeldpanelView {
 public:
  virtual ~MeldpanelView() = default;
  // Sets the caption of status label `index` (0 to 6): the line as it fits
  // the label (fitStatusLine), its whole text as a tooltip when shortened.
  virtual void setLabelCaption(int index, const StatusLine& line) = 0;
  virtual void setCombineEnabled(bool enabled) = 0;
  // The Picture button, beside Combine: enabled once there is a result to
  // show.
  virtual void setPictureEnabled(bool enabled) = 0;
  // Shows `side` as the selected option, without running any handler.
  virtual void selectOption(Side side) = 0;
  // Sets the list's pattern (e.g. "*axis*.wpt") and lists the folder anew.
  virtual void setListPattern(const std::string& pattern) = 0;
  // The pattern the list reports now.
  virtual std::string listPattern() = 0;
  // The name by which a screen reader calls the list: the side whose files
  // it shows ("Axis waypoint files").
  virtual void setListName(const std::string& name) = 0;
  // Gives the keyboard focus to the list, on the entry `name` (selected)
  // when the list shows it, else on its current entry; the entry under the
  // keyboard is what a screen reader then names.
  virtual void focusList(const std::string& name) = 0;
  // Lists the folder anew with the same pattern, keeping the selected
  // entry selected when it is still there.
  virtual void refreshList() = 0;
  // The bare file name of the list's selected entry; empty when none.
  virtual std::string chosenListEntry() = 0;
  // Selects the entry `name` when the list shows it; otherwise nothing is
  // selected.
  virtual void selectListEntry(const std::string& name) = 0;
  // Watches `folder` (the working folder) for files added, removed or
  // renamed, and no other folder; reported through folderChanged().
  virtual void watchFolder(const std::string& folder) = 0;
  // Tells `notice` through the user's screen reader, without moving the
  // focus: what the status panel gained from something the user did. Lines
  // may be apart by "\n".
  virtual void announce(const std::string& notice) = 0;
  // Shows an error message to the user without waiting for them.
  virtual void showError(const std::string& message) = 0;
  // Asks `question` in a message box with the buttons Yes and No, No the
  // default; waits for the answer. True for Yes; No, Escape and closing
  // the box answer no.
  virtual bool askYesNo(const std::string& question) = 0;
  // Opens a console window for `console`, minimized and without the focus
  // taken from the main window; the window owns `console` and ends its
  // session when it is closed. It attaches itself (ConsoleCore::attach).
  virtual void openConsole(std::unique_ptr<ConsoleCore> console) = 0;
};
