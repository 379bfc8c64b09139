// A list of the plain files of the working directory whose names match a
// wildcard pattern, as a file list box shows them: matched without regard
// to case, sorted by name, bare names only (listMatchingFiles). Enter on an
// entry chooses it, as a double-click does. A name too long for the list
// shows its start and its end around "…", and whole as its tooltip.
// Whenever the list gets the keyboard, a screen reader is told the entry
// under it.
#pragma once

#include <QListWidget>
#include <QString>

#include <string>
#include <vector>

class FileListBox : public QListWidget {
  Q_OBJECT

 public:
  explicit FileListBox(QWidget* parent = nullptr);

  // Sets the pattern (e.g. "*axis*.wpt") and lists the files anew.
  void setPattern(const QString& pattern);
  QString pattern() const { return pattern_; }

  // Lists the files that match the pattern now; the selected entry stays
  // selected when it is still there, and the entry under the keyboard
  // stays under it.
  void refresh();

  // Selects the entry of the name with these bytes, and makes it the one the
  // keyboard is on; selects nothing when there is none.
  void selectName(const std::string& nameBytes);

  // The bytes, as on disk, of the selected entry's bare name, which is what
  // opens it; empty when none is selected.
  std::string fileNameBytes() const;

  // The text that entry `row` shows now: its whole name, or its start and
  // its end around "…" where the list is too narrow for it.
  QString shownEntry(int row) const;

 signals:
  // A double-click on an entry, or Enter on the entry that the keyboard is
  // on (which it selects).
  void entryChosen();

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;

 private:
  QString pattern_;
  // The bytes of each entry's name, row by row: a name the display cannot
  // spell exactly is still handed on as it is on disk.
  std::vector<std::string> nameBytes_;
};
