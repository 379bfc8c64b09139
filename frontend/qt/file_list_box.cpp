#include "file_list_box.h"

#include <QAccessible>
#include <QApplication>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QToolTip>

#include <vector>

#include "code_page.h"
#include "folder_files.h"
#include "plain_tool_tip.h"
#include "status_line.h"

namespace {

// Draws each entry's name whole where it fits, and otherwise its start and
// its end around "…", as the status lines shorten a name, so that two names
// that differ near their end (a side, a version) still look different; the
// whole name is the entry's tooltip then.
class EntryDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

  // What the entry at `index` shows in the room that `option` gives it.
  QString shown(QStyleOptionViewItem option, const QModelIndex& index) const {
    initStyleOption(&option, index);
    return option.text;
  }

  bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                 const QModelIndex& index) override {
    if (event->type() != QEvent::ToolTip || !index.isValid())
      return QStyledItemDelegate::helpEvent(event, view, option, index);
    const QString whole = index.data(Qt::DisplayRole).toString();
    if (shown(option, index) == whole)
      QToolTip::hideText();
    else
      QToolTip::showText(event->globalPos(), plainToolTip(whole), view->viewport(), option.rect);
    return true;
  }

 protected:
  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
    QStyledItemDelegate::initStyleOption(option, index);
    if (option->rect.width() <= 0) return;  // measuring, not drawing
    // The room the style draws the text in: the item's text rectangle less
    // its margins on both sides.
    const QWidget* widget = option->widget;
    const QStyle* style = widget ? widget->style() : QApplication::style();
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
    const int room = style->subElementRect(QStyle::SE_ItemViewItemText, option, widget).width() - 2 * margin;
    const QFontMetrics metrics(option->font);
    const std::string name = option->text.toUtf8().toStdString();
    option->text = QString::fromUtf8(fitStatusLine(StatusLine().name(name), [&](const std::string& text) {
      return metrics.horizontalAdvance(QString::fromUtf8(text)) <= room;
    }));
  }
};

}  // namespace

FileListBox::FileListBox(QWidget* parent) : QListWidget(parent) {
  setItemDelegate(new EntryDelegate(this));
  // Should the style find less room than the delegate did, it too keeps
  // both ends.
  setTextElideMode(Qt::ElideMiddle);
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

QString FileListBox::shownEntry(int row) const {
  const QModelIndex index = model()->index(row, 0);
  QStyleOptionViewItem option;
  initViewItemOption(&option);
  option.rect = visualRect(index);
  return static_cast<const EntryDelegate*>(itemDelegate())->shown(option, index);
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
