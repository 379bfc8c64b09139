// A list of the plain files of the working directory whose names match a
// wildcard pattern, as a file list box shows them: matched without regard
// to case, sorted by name, bare names only.
#pragma once

#include <QListWidget>
#include <QString>

class FileListBox : public QListWidget {
  Q_OBJECT

 public:
  explicit FileListBox(QWidget* parent = nullptr);

  // Sets the pattern (e.g. "*axis*.wpt") and lists the files anew.
  void setPattern(const QString& pattern);
  QString pattern() const { return pattern_; }

  // Lists the files that match the pattern now.
  void refresh();

  // The bare name of the selected entry; empty when none is selected.
  QString fileName() const;

 private:
  QString pattern_;
};
