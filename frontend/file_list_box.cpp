#include "file_list_box.h"

#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QScrollBar>

#include <vector>

#include "meldpanel_core.h"

namespace {

// Each entry keeps the name's bytes, so that a name the display cannot
// spell exactly is still handed on as it is on disk.
const int kNameBytesRole = Qt::UserRole;

}  // namespace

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
  std::vector<std::string> names;
  std::string error;
  // A folder that cannot be read lists nothing; the banner names it.
  listMatchingFiles(QFile::encodeName(QDir::currentPath()).toStdString(), QFile::encodeName(pattern_).toStdString(),
                    &names, &error);
  const int scrolled = verticalScrollBar()->value();
  setUpdatesEnabled(false);
  clear();
  for (const std::string& name : names) {
    // Made whole before it is added: an item made with the list as its
    // parent is looked up in the list when its data is set, which makes
    // filling a large folder quadratic.
    auto* item = new QListWidgetItem(QFile::decodeName(QByteArray::fromStdString(name)));
    item->setData(kNameBytesRole, QByteArray::fromStdString(name));
    addItem(item);
    if (!selected.empty() && name == selected) {
      setCurrentItem(item);
      item->setSelected(true);
    }
  }
  verticalScrollBar()->setValue(scrolled);
  setUpdatesEnabled(true);
}

void FileListBox::selectName(const std::string& nameBytes) {
  for (int i = 0; i < count(); ++i) {
    QListWidgetItem* entry = item(i);
    if (entry->data(kNameBytesRole).toByteArray().toStdString() == nameBytes) {
      setCurrentItem(entry);
      entry->setSelected(true);
      scrollToItem(entry);
      return;
    }
  }
  clearSelection();
}

QString FileListBox::fileName() const {
  const QListWidgetItem* item = currentItem();
  return item && item->isSelected() ? item->text() : QString();
}

std::string FileListBox::fileNameBytes() const {
  const QListWidgetItem* item = currentItem();
  return item && item->isSelected() ? item->data(kNameBytesRole).toByteArray().toStdString() : std::string();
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
