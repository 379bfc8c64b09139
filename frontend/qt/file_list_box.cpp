#include "file_list_box.h"

#include <QAccessible>
#include <QKeyEvent>
#include <QScrollBar>
#include <QTimer>

#include <vector>

#include "code_page.h"
#include "folder_files.h"

FileListBox::FileListBox(QWidget* parent) : QListWidget(parent) {
  setSelectionMode(QAbstractItemView::SingleSelection);
  setUniformItemSizes(true);  // many entries lay out at once
  connect(this, &QListWidget::itemDoubleClicked, this, &FileListBox::entryChosen);
}

void FileListBox::setPattern(const QString& pattern) {
  pattern_ = pattern;
  refresh();
}

void FileListBox::refresh() {
  const std::string selected = fileNameBytes();
  const int row = currentRow();
  const std::string current = row >= 0 && size_t(row) < nameBytes_.size() ? nameBytes_[size_t(row)] : std::string();
  std::vector<std::string> names;
  std::string error;
  // A folder that cannot be read lists nothing; the banner names it. The
  // working folder is read as ".", not by its path as a QString, which need
  // not name the same folder.
  listMatchingFiles(".", pattern_.toStdString(), &names, &error);
  // All entries in one insertion, and the names' bytes kept beside them
  // rather than in the items: items added or changed one at a time are
  // each looked up in the list, which makes filling a large folder
  // quadratic.
  QStringList shown;
  shown.reserve(int(names.size()));
  int keep = -1, under = -1;
  for (const std::string& name : names) {
    if (!selected.empty() && name == selected) keep = int(shown.size());
    if (!current.empty() && name == current) under = int(shown.size());
    shown << QString::fromUtf8(shownText(name));
  }
  const int scrolled = verticalScrollBar()->value();
  setUpdatesEnabled(false);
  clear();
  nameBytes_ = std::move(names);
  addItems(shown);
  if (keep >= 0) {
    setCurrentRow(keep);
    item(keep)->setSelected(true);
  } else if (under >= 0) {
    setCurrentRow(under, QItemSelectionModel::NoUpdate);
  }
  verticalScrollBar()->setValue(scrolled);
  setUpdatesEnabled(true);
}

void FileListBox::selectName(const std::string& nameBytes) {
  for (size_t i = 0; i < nameBytes_.size(); ++i) {
    if (nameBytes_[i] == nameBytes) {
      setCurrentRow(int(i));
      item(int(i))->setSelected(true);
      scrollToItem(item(int(i)));
      return;
    }
  }
  clearSelection();
}

std::string FileListBox::fileNameBytes() const {
  const QListWidgetItem* item = currentItem();
  const int row = currentRow();
  return item && item->isSelected() && row >= 0 && size_t(row) < nameBytes_.size() ? nameBytes_[size_t(row)]
                                                                                 : std::string();
}

void FileListBox::focusInEvent(QFocusEvent* event) {
  if (!currentItem() && count() > 0) setCurrentRow(0, QItemSelectionModel::NoUpdate);
  QListWidget::focusInEvent(event);
  // The list tells only itself as focused; a screen reader names the entry
  // that Enter would choose when it is told that entry's focus after the
  // list's own, which goes out once this handler has run.
  QTimer::singleShot(0, this, [this] {
    if (!hasFocus() || !QAccessible::isActive() || !currentItem()) return;
    QAccessibleEvent focus(this, QAccessible::Focus);
    focus.setChild(currentRow());
    QAccessible::updateAccessibility(&focus);
  });
}

void FileListBox::keyPressEvent(QKeyEvent* event) {
  // Enter takes the entry that the keyboard is on, selected or not yet.
  if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && currentItem()) {
    currentItem()->setSelected(true);
    emit entryChosen();
    event->accept();
    return;
  }
  QListWidget::keyPressEvent(event);
}
