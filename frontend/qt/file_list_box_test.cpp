// Tests of the file list as the screen shows it when its folder changes
// (refresh, which the window calls on each change): read from what the
// list paints, and from the row the view puts at its top.
#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <QtTest>

#include <cstdio>
#include <memory>
#include <string>

#include "file_list_box.h"

class FileListBoxTest : public QObject {
  Q_OBJECT

 private:
  // An empty file `name` in the test's folder.
  void put(const QString& name) {
    FILE* f = std::fopen(QDir(dir_->path()).filePath(name).toLocal8Bit().constData(), "wb");
    QVERIFY(f);
    std::fclose(f);
  }
  // The list's rows as painted.
  QImage shown() const { return list_->viewport()->grab().toImage(); }
  // The row at the top of what the list shows.
  int topRow() const { return list_->indexAt(QPoint(1, 1)).row(); }
  // The selected entry's name; empty when none is selected.
  QString selected() const { return QString::fromStdString(list_->fileNameBytes()); }

  std::unique_ptr<QTemporaryDir> dir_;
  std::unique_ptr<FileListBox> list_;
  QString savedCurrent_;

 private slots:
  void init() {
    savedCurrent_ = QDir::currentPath();
    dir_ = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/navmeld-test-XXXXXX"));
    QVERIFY(dir_->isValid());
    QVERIFY(QDir::setCurrent(dir_->path()));
  }
  void cleanup() {
    list_.reset();
    QDir::setCurrent(savedCurrent_);
    dir_.reset();
  }

  // Scrolled down a long list, the user sees the same rows after a file
  // comes below them: with no entry selected, or one in sight, or one out
  // of sight above (which the list would otherwise scroll back to).
  void staysScrolledWhenTheFolderChanges_data() {
    QTest::addColumn<int>("selectedRow");  // -1: none
    QTest::newRow("none selected") << -1;
    QTest::newRow("one selected in sight") << 24;
    QTest::newRow("one selected out of sight") << 2;
  }
  void staysScrolledWhenTheFolderChanges() {
    QFETCH(int, selectedRow);
    for (int k = 10; k < 70; ++k) put(QStringLiteral("f%1_axis.wpt").arg(k));
    list_ = std::make_unique<FileListBox>();
    list_->resize(240, 160);
    list_->setPattern(QStringLiteral("*axis*.wpt"));
    list_->show();
    QVERIFY(QTest::qWaitForWindowExposed(list_.get()));
    if (selectedRow >= 0) {
      list_->scrollToItem(list_->item(selectedRow));
      QTest::mouseClick(list_->viewport(), Qt::LeftButton, {}, list_->visualItemRect(list_->item(selectedRow)).center());
    }
    list_->scrollToItem(list_->item(20), QAbstractItemView::PositionAtTop);
    QCOMPARE(topRow(), 20);
    const QString name = selectedRow >= 0 ? QStringLiteral("f%1_axis.wpt").arg(10 + selectedRow) : QString();
    QCOMPARE(selected(), name);
    const QImage before = shown();

    put(QStringLiteral("z_axis.wpt"));
    list_->refresh();
    QCOMPARE(list_->count(), 61);
    // Laid out anew once the events of the change have run.
    QTRY_COMPARE(topRow(), 20);
    QCOMPARE(selected(), name);
    QVERIFY(shown() == before);
  }
};

QTEST_MAIN(FileListBoxTest)
#include "file_list_box_test.moc"
