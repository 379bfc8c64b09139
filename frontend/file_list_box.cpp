#include "file_list_box.h"

#include <QDir>
#include <QStringList>

FileListBox::FileListBox(QWidget* parent) : QListWidget(parent) {
  setSelectionMode(QAbstractItemView::SingleSelection);
}

void FileListBox::setPattern(const QString& pattern) {
  pattern_ = pattern;
  refresh();
}

void FileListBox::refresh() {
  clear();
  // QDir matches name filters without regard to case unless told otherwise;
  // Files leaves out folders, whatever their names.
  QDir dir(QDir::currentPath());
  const QStringList names = dir.entryList(QStringList{pattern_}, QDir::Files, QDir::Name | QDir::IgnoreCase);
  addItems(names);
}

QString FileListBox::fileName() const {
  const QListWidgetItem* item = currentItem();
  return item && item->isSelected() ? item->text() : QString();
}
