// Tests of meldpanel's window as a view of its core: its controls and look,
// the file list and how it follows the folder, the keyboard, the handlers
// of the Axis/Allies choice and the status panel as the window shows them.
#include <QAccessible>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QGroupBox>
#include <QMessageBox>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>
#include <QTextDocument>
#include <QToolTip>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "file_list_box.h"
#include "main_window.h"
#include "test_support.h"
#include "tool_tip_text.h"

namespace {

const char kBanner1[] = "meldpanel: the waypoint file combiner";
const char kAxisPattern[] = "File name must be *axis*.wpt";
const char kAlliesPattern[] = "File name must be *allies*.wpt";

}  // namespace

class MainWindowTest : public QObject {
  Q_OBJECT

 private:
  // A window whose working directory is a fresh folder (or `subfolder` of
  // it) holding `files` (empty files) and `folders`.
  void open(const std::vector<std::string>& files, const std::vector<std::string>& folders = {},
            const QString& subfolder = QString()) {
    dir_ = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/navmeld-test-XXXXXX"));
    QVERIFY(dir_->isValid());
    folder_ = dir_->path();
    if (!subfolder.isEmpty()) {
      QVERIFY(QDir(folder_).mkpath(subfolder));
      folder_ += QLatin1Char('/') + subfolder;
    }
    for (const std::string& name : files) QVERIFY(writeBytesTo(file(name)));
    for (const std::string& name : folders) QVERIFY(QDir().mkdir(QString::fromStdString(file(name))));
    QVERIFY(QDir::setCurrent(folder_));
    window_ = std::make_unique<MainWindow>();
    window_->show();
    QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
  }
  std::string file(const std::string& name) const { return folder_.toStdString() + "/" + name; }
  QString banner2() const { return QStringLiteral("navmeld merges the .wpt files of ") + folder_; }
  // A .wpt file gets a waypoint file's header (and nothing more), so that
  // choosing it notes nothing; any other file is empty.
  static bool writeBytesTo(const std::string& path) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool waypoints = path.size() > 4 && QString::fromStdString(path).endsWith(QStringLiteral(".wpt"), Qt::CaseInsensitive);
    const char header[52] = "WPTFILE";
    const bool written = !waypoints || std::fwrite(header, 1, sizeof header, f) == sizeof header;
    return std::fclose(f) == 0 && written;
  }

  template <typename T>
  T* control(const char* name) {
    T* widget = window_->findChild<T*>(QString::fromLatin1(name));
    if (!widget) qFatal("no control %s", name);
    return widget;
  }
  FileListBox* list() { return control<FileListBox>("filFiles"); }
  QPushButton* combine() { return control<QPushButton>("cmdCombine"); }

  QStringList listed() {
    QStringList names;
    for (int i = 0; i < list()->count(); ++i) names << list()->item(i)->text();
    return names;
  }
  // The list's selected entry; empty when none is.
  QString selected() {
    const QList<QListWidgetItem*> items = list()->selectedItems();
    return items.isEmpty() ? QString() : items.first()->text();
  }
  QLabel* label(int k) { return control<QLabel>(qPrintable(QStringLiteral("lblLabel1_%1").arg(k))); }
  // The whole text of each status line: a line shortened to fit its label
  // has it as its tooltip.
  QStringList status() {
    QStringList lines;
    for (int k = 0; k < 7; ++k)
      lines << (label(k)->toolTip().isEmpty() ? label(k)->text() : toolTipText(label(k)->toolTip()));
    return lines;
  }
  void doubleClick(const QString& name) {
    const QList<QListWidgetItem*> items = list()->findItems(name, Qt::MatchExactly);
    QCOMPARE(items.size(), 1);
    // Near the start of the entry: a long name reaches past the list.
    const QRect entry = list()->visualItemRect(items.first());
    doubleClickAt(QPoint(entry.left() + 10, entry.center().y()));
  }
  // Through the window, so that Qt itself makes the double-click out of two
  // presses, as it does for a user.
  void doubleClickAt(QPoint inViewport) {
    QTest::mouseDClick(window_->windowHandle(), Qt::LeftButton, {},
                       list()->viewport()->mapTo(window_.get(), inViewport));
  }
  // The next control that the Tab key goes to.
  static QWidget* nextTabStop(QWidget* widget) {
    QWidget* next = widget->nextInFocusChain();
    while (!(next->focusPolicy() & Qt::TabFocus)) next = next->nextInFocusChain();
    return next;
  }
  void click(const char* name) { QTest::mouseClick(control<QWidget>(name), Qt::LeftButton); }
  // Resizes the window as a user drags its border, and waits until it has
  // the size `expected` (the size asked for when none is given).
  void resizeTo(QSize size, QSize expected = QSize()) {
    window_->resize(size);
    QTRY_COMPARE(window_->size(), expected.isValid() ? expected : size);
    QApplication::processEvents();
  }
  // Whether `shown`, what a label shows of the line `whole`, holds only
  // whole words of it, but for names shortened in their middle ("dod_a…
  // lies.wpt": the start of a word, "…", the end of a word) and one "…" at
  // its end after a whole word.
  static bool keepsItsWords(const QString& shown, const QString& whole) {
    const QStringList words = whole.split(QLatin1Char(' '));
    const QChar ellipsis(0x2026);
    for (const QString& token : shown.split(QLatin1Char(' '))) {
      if (!token.contains(ellipsis)) {
        if (!words.contains(token)) return false;
        continue;
      }
      const QString head = token.left(token.indexOf(ellipsis)), tail = token.mid(token.lastIndexOf(ellipsis) + 1);
      if (tail.isEmpty()) {
        if (!head.isEmpty() && !words.contains(head)) return false;
        continue;
      }
      bool starts = false, ends = false;
      for (const QString& word : words) {
        starts = starts || word.startsWith(head);
        ends = ends || word.endsWith(tail);
      }
      if (!starts || !ends) return false;
    }
    return true;
  }

  std::unique_ptr<QTemporaryDir> dir_;
  QString folder_;
  std::unique_ptr<MainWindow> window_;
  QString savedCurrent_;

 private slots:
  void initTestCase() { savedCurrent_ = QDir::currentPath(); }
  void cleanup() {
    window_.reset();
    QDir::setCurrent(savedCurrent_);
    dir_.reset();
  }

  void windowAndControlsAreLaidOutInTwips() {
    open({});
    QCOMPARE(window_->windowTitle(), QStringLiteral("navmeld GUI v1.0"));
    QCOMPARE(window_->size(), QSize(370, 324));
    // It opens at its least size and can grow without bound.
    QCOMPARE(window_->minimumSize(), QSize(370, 324));
    QCOMPARE(window_->maximumSize(), QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
    QVERIFY(!window_->windowIcon().isNull());
    // Rendered from the one SVG at each size, small ones to the large view's.
    const QList<QSize> iconSizes = window_->windowIcon().availableSizes();
    for (int side : {16, 24, 32, 48, 256}) QVERIFY2(iconSizes.contains(QSize(side, side)), qPrintable(QString::number(side)));
    const Qt::WindowFlags flags = window_->windowFlags();
    QVERIFY(flags & Qt::WindowMaximizeButtonHint);
    QVERIFY(!(flags & Qt::WindowMinimizeButtonHint));

    struct Expected {
      const char* name;
      const char* parent;
      QRect pixels;
    };
    const Expected expected[] = {
        {"frmSetup1", "", QRect(8, 8, 353, 145)},    {"optAxis", "frmSetup1", QRect(16, 48, 65, 17)},
        {"optAllies", "frmSetup1", QRect(16, 72, 65, 17)}, {"cmdCombine", "frmSetup1", QRect(16, 104, 65, 25)},
        {"filFiles", "frmSetup1", QRect(88, 16, 249, 82)},  {"cmdPicture", "frmSetup1", QRect(88, 104, 65, 25)},
        {"frmStatus", "", QRect(8, 160, 353, 153)},
        {"lblLabel1_0", "frmStatus", QRect(16, 24, 321, 17)}, {"lblLabel1_6", "frmStatus", QRect(16, 120, 321, 17)},
    };
    for (const Expected& e : expected) {
      QWidget* widget = control<QWidget>(e.name);
      QCOMPARE(widget->geometry(), e.pixels);
      QCOMPARE(widget->parentWidget()->objectName(), QString::fromLatin1(e.parent));
    }
    for (int k = 0; k < 7; ++k) {
      auto* label = control<QLabel>(qPrintable(QStringLiteral("lblLabel1_%1").arg(k)));
      QCOMPARE(label->geometry(), QRect(16, 24 + 16 * k, 321, 17));
    }
    QCOMPARE(control<QGroupBox>("frmSetup1")->title(), QStringLiteral("Setup"));
    QCOMPARE(control<QGroupBox>("frmStatus")->title(), QStringLiteral("Status"));

    // Colours as drawn: a pixel near the right end of each control, away
    // from its text and its indicator.
    struct Colour {
      const char* name;
      QColor colour;
    };
    const Colour colours[] = {{"optAxis", QColor(0xFF, 0x80, 0x80)}, {"optAllies", QColor(0x80, 0xFF, 0x80)},
                              {"lblLabel1_0", QColor(Qt::white)},     {"lblLabel1_6", QColor(Qt::white)}};
    for (const Colour& c : colours) {
      QWidget* widget = control<QWidget>(c.name);
      const QImage image = widget->grab().toImage();
      QCOMPARE(image.pixelColor(image.width() - 3, image.height() / 2), c.colour);
    }
    const QImage whole = window_->grab().toImage();
    QCOMPARE(whole.pixelColor(2, 2), QColor(0xC0, 0xC0, 0xC0));
    QVERIFY(!combine()->isDefault() && !combine()->autoDefault());
    // Nothing to show yet.
    QVERIFY(!control<QPushButton>("cmdPicture")->isEnabled());
    QCOMPARE(control<QPushButton>("cmdPicture")->text(), QStringLiteral("&Picture"));

    // Tab order: the list first, then Allies, Combine, Axis, where of the
    // option pair only the selected one is a Tab stop; the Folder and the
    // Picture buttons after them all.
    QCOMPARE(window_->focusWidget(), static_cast<QWidget*>(list()));
    QCOMPARE(nextTabStop(list()), control<QWidget>("cmdCombine"));
    QCOMPARE(nextTabStop(control<QWidget>("cmdCombine")), control<QWidget>("optAxis"));
    QCOMPARE(nextTabStop(control<QWidget>("optAxis")), control<QWidget>("cmdFolder"));
    QCOMPARE(nextTabStop(control<QWidget>("cmdFolder")), control<QWidget>("cmdPicture"));
    QCOMPARE(nextTabStop(control<QWidget>("cmdPicture")), static_cast<QWidget*>(list()));
    click("optAllies");
    QCOMPARE(nextTabStop(list()), control<QWidget>("optAllies"));
    QCOMPARE(nextTabStop(control<QWidget>("optAllies")), control<QWidget>("cmdCombine"));
    QCOMPARE(nextTabStop(control<QWidget>("cmdCombine")), control<QWidget>("cmdFolder"));
  }

  void folderButtonSitsAboveTheOptions() {
    open({});
    auto* folder = control<QPushButton>("cmdFolder");
    QCOMPARE(folder->text(), QStringLiteral("&Folder..."));
    QCOMPARE(folder->parentWidget()->objectName(), QStringLiteral("frmSetup1"));
    QCOMPARE(folder->geometry(), QRect(16, 16, 65, 25));
    QVERIFY(!folder->isDefault() && !folder->autoDefault());
    for (QWidget* other : control<QWidget>("frmSetup1")->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
      if (other != folder) QVERIFY2(!other->geometry().intersects(folder->geometry()), qPrintable(other->objectName()));
  }

  // Answers the folder chooser that the Folder button opens with `folder`
  // (or cancels it, for an empty one) once it shows.
  void answerFolderChooser(const QString& folder, bool* answered) {
    *answered = false;
    QTimer::singleShot(0, this, [this, folder, answered] {
      for (QWidget* top : QApplication::topLevelWidgets()) {
        auto* chooser = qobject_cast<QFileDialog*>(top);
        if (!chooser || !chooser->isVisible()) continue;
        *answered = true;
        if (folder.isEmpty()) {
          chooser->reject();
        } else {
          chooser->setDirectory(folder);
          QMetaObject::invokeMethod(chooser, "accept");
        }
        return;
      }
      answerFolderChooser(folder, answered);  // not shown yet: look again
    });
  }

  void folderButtonShowsAnotherFolder() {
    open({"a_axis.wpt", "a_allies.wpt"});
    QTemporaryDir other(QDir::tempPath() + QStringLiteral("/navmeld-test-XXXXXX"));
    QVERIFY(writeBytesTo(other.filePath(QStringLiteral("o_axis.wpt")).toStdString()));
    doubleClick("a_axis.wpt");
    click("optAllies");
    doubleClick("a_allies.wpt");
    QVERIFY(combine()->isEnabled());
    click("optAxis");

    bool answered = false;
    answerFolderChooser(other.path(), &answered);
    click("cmdFolder");
    QVERIFY(answered);
    QCOMPARE(listed(), (QStringList{"o_axis.wpt"}));
    QCOMPARE(QDir::currentPath(), QDir(other.path()).canonicalPath());
    const QStringList lines = status();
    QCOMPARE(lines[4], QStringLiteral("navmeld merges the .wpt files of ") + QDir(other.path()).canonicalPath());
    QCOMPARE(lines[5], QStringLiteral("Choices cleared: choose both files anew"));
    QVERIFY(!combine()->isEnabled());
    // The watcher follows: a file added to the new folder shows, one added
    // to the old one does not.
    QVERIFY(writeBytesTo(file("b_axis.wpt")));
    QVERIFY(writeBytesTo(other.filePath(QStringLiteral("p_axis.wpt")).toStdString()));
    QTRY_COMPARE(listed(), (QStringList{"o_axis.wpt", "p_axis.wpt"}));

    // Ctrl+O and Alt+F open the chooser too; cancelled, it changes nothing.
    window_->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window_.get()));
    answerFolderChooser(QString(), &answered);
    QTest::keyClick(window_.get(), Qt::Key_O, Qt::ControlModifier);
    QVERIFY(answered);
    window_->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window_.get()));
    answerFolderChooser(QString(), &answered);
    QTest::keyClick(window_.get(), Qt::Key_F, Qt::AltModifier);
    QTRY_VERIFY(answered);
    QCOMPARE(listed(), (QStringList{"o_axis.wpt", "p_axis.wpt"}));
    QCOMPARE(status()[5], QStringLiteral("Choices cleared: choose both files anew"));
    QDir::setCurrent(savedCurrent_);
  }

  void startedOnAFolderOrAFile() {
    open({"m_axis.wpt", "m_allies.wpt"});
    const QString folder = folder_;
    window_.reset();
    QVERIFY(QDir::setCurrent(savedCurrent_));
    window_ = std::make_unique<MainWindow>(folder.toStdString());
    QCOMPARE(listed(), (QStringList{"m_axis.wpt"}));
    QCOMPARE(status()[1], banner2());
    window_.reset();
    QVERIFY(QDir::setCurrent(savedCurrent_));
    window_ = std::make_unique<MainWindow>((folder + QStringLiteral("/m_allies.wpt")).toStdString());
    QVERIFY(control<QRadioButton>("optAllies")->isChecked());
    QCOMPARE(listed(), (QStringList{"m_allies.wpt"}));
    QCOMPARE(selected(), QStringLiteral("m_allies.wpt"));
    QCOMPARE(status()[4], QStringLiteral("ALLIES waypoint file = m_allies.wpt"));

    // A box of the start stands on the window, shown with it, and leaves
    // the keyboard on the list.
    window_.reset();
    QVERIFY(QDir::setCurrent(savedCurrent_));
    window_ = std::make_unique<MainWindow>((folder + QStringLiteral("/gone")).toStdString());
    window_->move(200, 150);
    window_->show();
    QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
    QMessageBox* box = nullptr;
    QTRY_VERIFY((box = window_->findChild<QMessageBox*>(QStringLiteral("combineError"))) && box->isVisible());
    // On its middle, not merely touching it.
    const QPoint offset = box->frameGeometry().center() - window_->frameGeometry().center();
    QVERIFY2(offset.manhattanLength() <= 4, qPrintable(QStringLiteral("%1,%2").arg(offset.x()).arg(offset.y())));
    box->close();
    QTRY_COMPARE(window_->focusWidget(), control<QWidget>("filFiles"));
  }

  void namesThatLookLikeMarkupShowAsThemselves() {
    // Names of files that come from anyone, shown in a message box and as
    // the tooltip of a shortened line.
    const std::string heading = "<h1>BIG<i>x_axis.wpt";
    const std::string picture = "<b>" + std::string(60, 'p') + "<img src=pic.png>_allies.wpt";
    open({heading, picture, "plain_allies.wpt"});
    doubleClick(QString::fromStdString(heading));
    click("optAllies");
    doubleClick(QString::fromStdString(picture));
    // Not chosen for its blank, and named whole in the line's tooltip.
    QCOMPARE(status()[5], QString::fromStdString("Not chosen, the name has a blank: \"" + picture + "\""));
    QVERIFY(!label(5)->toolTip().isEmpty());
    doubleClick("plain_allies.wpt");
    QCOMPARE(std::remove(file(heading).c_str()), 0);
    click("cmdCombine");
    auto* box = window_->findChild<QMessageBox*>(QStringLiteral("combineError"));
    QVERIFY(box);
    QCOMPARE(box->textFormat(), Qt::PlainText);
    QVERIFY2(box->text().contains(QString::fromStdString(heading)), qPrintable(box->text()));
    box->close();
  }

  // What a screen reader reads: the window a frame by its caption, each
  // control by its name and role, the buttons and options with their
  // underlined letters, the list by its side and its entries by their
  // names, and the status panel as its lines with text, each whole.
  void screenReadersReadEachControlByName() {
    const QString longName = QString(80, QLatin1Char('x')) + QStringLiteral("_axis.wpt");
    open({"a_axis.wpt", longName.toStdString(), "<b>a<i>_axis.wpt"});
    QAccessibleInterface* frame = QAccessible::queryAccessibleInterface(window_.get());
    QCOMPARE(frame->role(), QAccessible::Window);
    QCOMPARE(frame->text(QAccessible::Name), QStringLiteral("navmeld GUI v1.0"));
    struct Named {
      const char* control;
      QAccessible::Role role;
      const char* name;
      const char* keys;  // the underlined letter's keys
    };
    const Named controls[] = {
        {"frmSetup1", QAccessible::Grouping, "Setup", ""},
        {"filFiles", QAccessible::List, "Axis waypoint files", ""},
        {"optAxis", QAccessible::RadioButton, "Axis", "Alt+A"},
        {"optAllies", QAccessible::RadioButton, "Allies", "Alt+l"},
        {"cmdCombine", QAccessible::Button, "Combine", "Alt+C"},
        {"cmdFolder", QAccessible::Button, "Folder...", "Alt+F"},
        {"frmStatus", QAccessible::Grouping, "Status", ""},
    };
    for (const Named& c : controls) {
      QAccessibleInterface* control = QAccessible::queryAccessibleInterface(this->control<QWidget>(c.control));
      QCOMPARE(control->role(), c.role);
      QCOMPARE(control->text(QAccessible::Name), QString::fromLatin1(c.name));
      QCOMPARE(control->parent()->role(), c.control[0] == 'f' && c.control[1] == 'r' ? QAccessible::Window
                                                                                    : QAccessible::Grouping);
      if (*c.keys) QCOMPARE(control->text(QAccessible::Accelerator), QString::fromLatin1(c.keys));
    }
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(this->list());
    QStringList entries;
    for (int i = 0; i < list->childCount(); ++i)
      if (list->child(i)->role() == QAccessible::ListItem) entries << list->child(i)->text(QAccessible::Name);
    QCOMPARE(entries, (QStringList{"<b>a<i>_axis.wpt", "a_axis.wpt", longName}));

    // The panel holds the lines with text only, each named whole, with no
    // description; a shortened line too.
    QAccessibleInterface* panel = QAccessible::queryAccessibleInterface(control<QWidget>("frmStatus"));
    auto lines = [&] {
      QStringList names;
      for (int i = 0; i < panel->childCount(); ++i) {
        QAccessibleInterface* line = panel->child(i);
        if (line->role() != QAccessible::StaticText || !line->text(QAccessible::Description).isEmpty() ||
            line->parent()->object() != panel->object() || panel->indexOfChild(line) != i)
          names << QStringLiteral("(not a plain line)");
        names << line->text(QAccessible::Name);
      }
      return names;
    };
    QCOMPARE(lines(), (QStringList{kBanner1, banner2(), kAxisPattern}));
    doubleClick(longName);
    QVERIFY(label(3)->text().contains(QChar(0x2026)));
    QCOMPARE(lines(), (QStringList{kBanner1, banner2(), kAxisPattern, "AXIS waypoint file = " + longName}));
    click("optAllies");
    QCOMPARE(list->text(QAccessible::Name), QStringLiteral("Allies waypoint files"));
    for (const char* option : {"optAxis", "optAllies", "optAxis"}) click(option);
    QCOMPARE(lines().size(), 6);
    QCOMPARE(lines().last(), QString::fromLatin1(kAxisPattern));
  }

  void switchingSidesSelectsTheSidesChosenFile() {
    open({"a_axis.wpt", "b_axis.wpt", "a_allies.wpt"});
    doubleClick("b_axis.wpt");
    click("optAllies");
    QCOMPARE(selected(), QString());
    click("optAxis");
    QCOMPARE(selected(), QStringLiteral("b_axis.wpt"));
  }

  void framesAreClassicFrames() {
    open({"a_axis.wpt"});
    for (const char* name : {"frmSetup1", "frmStatus"}) {
      auto* frame = control<QGroupBox>(name);
      const QImage image = frame->grab().toImage();
      const int captionHeight = frame->fontMetrics().height();
      // The etched line's top: dark grey, white below it, found down the
      // frame's right part, away from the caption.
      int line = -1;
      for (int y = 0; y < image.height() && line < 0; ++y)
        if (image.pixelColor(image.width() - 20, y) == QColor(0x80, 0x80, 0x80)) line = y;
      QVERIFY2(line > 0 && line < captionHeight - 2, name);
      QCOMPARE(image.pixelColor(image.width() - 20, line + 1), QColor(Qt::white));
      // The line runs through the caption's middle, and the caption breaks it.
      QVERIFY(std::abs(line - captionHeight / 2) <= 1);
      bool broken = false;
      for (int x = 8; x < 8 + frame->fontMetrics().horizontalAdvance(frame->title()); ++x)
        broken = broken || image.pixelColor(x, line) != QColor(0x80, 0x80, 0x80);
      QVERIFY2(broken, name);
      // Grey inside, below every control.
      QCOMPARE(image.pixelColor(image.width() / 2, image.height() - 6), QColor(0xC0, 0xC0, 0xC0));
      QCOMPARE(image.pixelColor(6, image.height() / 2), QColor(0xC0, 0xC0, 0xC0));
      // Every control lies inside the line.
      for (QWidget* child : frame->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        QVERIFY2(child->geometry().top() > line + 1, qPrintable(child->objectName()));
        QVERIFY2(child->geometry().bottom() < image.height() - 2, qPrintable(child->objectName()));
      }
    }
  }

  void tabReachesTheSelectedOption() {
    open({"a_axis.wpt", "a_allies.wpt"});
    window_->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window_.get()));
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(list()));
    // With Axis selected: the list, Combine (disabled: skipped), Axis.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), control<QWidget>("optAxis"));
    // An arrow key selects Allies, as in any option group.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    QVERIFY(control<QRadioButton>("optAllies")->isChecked());
    QCOMPARE(QApplication::focusWidget(), control<QWidget>("optAllies"));
    QCOMPARE(listed(), (QStringList{"a_allies.wpt"}));
    QCOMPARE(status()[3], QString::fromLatin1(kAlliesPattern));
    // Tab from the list now reaches Allies, and Axis is no stop.
    list()->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), control<QWidget>("optAllies"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), control<QWidget>("cmdFolder"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(list()));
  }

  void enterOnAnEntryChoosesIt() {
    open({"a_axis.wpt", "b_axis.wpt"});
    window_->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window_.get()));
    // The keyboard is on the first entry from the start, not yet selected.
    QCOMPARE(selected(), QString());
    QTest::keyClick(list(), Qt::Key_Return);
    QCOMPARE(status()[3], QStringLiteral("AXIS waypoint file = a_axis.wpt"));
    QTest::keyClick(list(), Qt::Key_Down);
    QCOMPARE(selected(), QStringLiteral("b_axis.wpt"));
    QTest::keyClick(list(), Qt::Key_Return);
    QCOMPARE(status()[4], QStringLiteral("AXIS waypoint file = b_axis.wpt"));
    QTest::keyClick(list(), Qt::Key_Up);
    QTest::keyClick(list(), Qt::Key_Enter);  // the keypad's Enter
    QCOMPARE(status()[5], QStringLiteral("AXIS waypoint file = a_axis.wpt"));
    // Space only selects.
    QTest::keyClick(list(), Qt::Key_Down);
    QTest::keyClick(list(), Qt::Key_Space);
    QCOMPARE(status()[5], QStringLiteral("AXIS waypoint file = a_axis.wpt"));
  }

  void enterOnAnEmptyListChoosesNothing() {
    open({"a_allies.wpt"});
    window_->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window_.get()));
    QTest::keyClick(list(), Qt::Key_Return);
    QCOMPARE(status(), (QStringList{kBanner1, banner2(), kAxisPattern, "", "", "", ""}));
    QVERIFY(!combine()->isEnabled());
  }

  void nameWithABlankIsRefused() {
    open({"my map allies.wpt", "good_allies.wpt"});
    click("optAllies");
    doubleClick("good_allies.wpt");
    doubleClick("my map allies.wpt");
    QCOMPARE(status()[5],
             QStringLiteral("Not chosen, the name has a blank: \"my map allies.wpt\""));
    QCOMPARE(status()[4], QStringLiteral("ALLIES waypoint file = good_allies.wpt"));
  }

  void listFollowsTheFolder() {
    open({"b_axis.wpt", "c_axis.wpt"});
    doubleClickAt(list()->visualItemRect(list()->item(1)).center());
    QCOMPARE(selected(), QStringLiteral("c_axis.wpt"));
    QVERIFY(writeBytesTo(file("a_axis.wpt")));
    QVERIFY(writeBytesTo(file("a_allies.wpt")));
    QTRY_COMPARE(listed(), (QStringList{"a_axis.wpt", "b_axis.wpt", "c_axis.wpt"}));
    // The selected entry stays selected.
    QCOMPARE(selected(), QStringLiteral("c_axis.wpt"));
    QCOMPARE(std::rename(file("b_axis.wpt").c_str(), file("d_AXIS.wpt").c_str()), 0);
    QTRY_COMPARE(listed(), (QStringList{"a_axis.wpt", "c_axis.wpt", "d_AXIS.wpt"}));
    QCOMPARE(std::remove(file("c_axis.wpt").c_str()), 0);
    QTRY_COMPARE(listed(), (QStringList{"a_axis.wpt", "d_AXIS.wpt"}));
    QCOMPARE(selected(), QString());
    // The list changed; the status panel and the choice did not.
    QCOMPARE(status()[3], QStringLiteral("AXIS waypoint file = c_axis.wpt"));
    QCOMPARE(status()[4], QString());
  }

  // A folder whose name is no UTF-8, "d\xe9", beside its look-alike
  // "d\xef\xbf\xbd" (which holds U+FFFD): started in it, the window lists
  // and watches that folder, and names it as a file manager would.
  void folderWhoseNameIsNoUtf8IsTheFolderShown_data() {
    QTest::addColumn<bool>("lookAlike");
    QTest::newRow("with its look-alike beside it") << true;
    QTest::newRow("alone") << false;
  }
  void folderWhoseNameIsNoUtf8IsTheFolderShown() {
    QFETCH(bool, lookAlike);
    dir_ = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/navmeld-test-XXXXXX"));
    const std::string parent = dir_->path().toStdString(), own = parent + "/d\xe9", other = parent + "/d\xef\xbf\xbd";
    QCOMPARE(mkdir(own.c_str(), 0755), 0);
    QVERIFY(writeBytesTo(own + "/x_axis.wpt"));
    if (lookAlike) {
      QCOMPARE(mkdir(other.c_str(), 0755), 0);
      QVERIFY(writeBytesTo(other + "/y_axis.wpt"));
    }
    QCOMPARE(chdir(own.c_str()), 0);
    window_ = std::make_unique<MainWindow>();
    window_->show();
    QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
    QCOMPARE(listed(), (QStringList{"x_axis.wpt"}));
    QCOMPARE(status()[1], QStringLiteral("navmeld merges the .wpt files of ") + dir_->path() +
                              QStringLiteral("/d\uFFFD (invalid encoding)"));
    QVERIFY(writeBytesTo(own + "/z_axis.wpt"));
    QTRY_COMPARE(listed(), (QStringList{"x_axis.wpt", "z_axis.wpt"}));
    doubleClick("z_axis.wpt");
    QCOMPARE(status()[3], QStringLiteral("AXIS waypoint file = z_axis.wpt"));
  }

  void chosenFileThatIsGoneStopsCombine() {
    open({"a_axis.wpt", "a_allies.wpt"});
    doubleClick("a_axis.wpt");
    click("optAllies");
    doubleClick("a_allies.wpt");
    QVERIFY(combine()->isEnabled());
    QCOMPARE(std::remove(file("a_axis.wpt").c_str()), 0);
    click("cmdCombine");
    auto* box = window_->findChild<QMessageBox*>(QStringLiteral("combineError"));
    QVERIFY(box);
    QVERIFY(box->isVisible());
    QVERIFY2(box->text().contains(QStringLiteral("a_axis.wpt")) && box->text().contains(folder_),
             qPrintable(box->text()));
    box->close();
    QCOMPARE(status()[5], QStringLiteral("Combine failed: a_axis.wpt is gone"));
    QVERIFY(!fileExists(file("input.txt")));
    QVERIFY(!fileExists(file("runme.bat")));
    QVERIFY(!window_->findChild<QWidget*>(QStringLiteral("console")));
  }

  void longLinesAreShortenedWithTheirWholeTextAsTooltip() {
    // A folder name long enough that its banner cannot fit.
    const QString deep = QStringLiteral("a_folder_of_waypoint_files/holding_many_maps_of_many_kinds/final_maps");
    open({}, {}, deep);
    const QString banner = banner2();
    QLabel* folderLine = label(1);
    QVERIFY(folderLine->fontMetrics().horizontalAdvance(banner) > folderLine->width());
    QCOMPARE(toolTipText(folderLine->toolTip()), banner);
    // Shortened in the middle: both ends show, the folder's own name last.
    QVERIFY2(folderLine->text().startsWith(QStringLiteral("navmeld merges")), qPrintable(folderLine->text()));
    QVERIFY2(folderLine->text().endsWith(QStringLiteral("final_maps")), qPrintable(folderLine->text()));
    QVERIFY(folderLine->text().contains(QChar(0x2026)));
    QVERIFY(folderLine->fontMetrics().horizontalAdvance(folderLine->text()) <= folderLine->contentsRect().width());

    // A file's name too, its end showing.
    const QString longName = QString(80, QLatin1Char('x')) + QStringLiteral("_axis.wpt");
    QVERIFY(writeBytesTo(file(longName.toStdString())));
    list()->refresh();
    doubleClick(longName);
    const QString longLine = QStringLiteral("AXIS waypoint file = ") + longName;
    QVERIFY(label(3)->text().startsWith(QStringLiteral("AXIS waypoint file = x")));
    QVERIFY(label(3)->text().endsWith(QStringLiteral("x_axis.wpt")));
    QVERIFY(label(3)->text().contains(QChar(0x2026)));
    QCOMPARE(toolTipText(label(3)->toolTip()), longLine);
    // Shortening and tooltip move up with their line; a line that fits has
    // no tooltip, also on a label that had one.
    for (const char* option : {"optAllies", "optAxis", "optAllies"}) click(option);
    QCOMPARE(toolTipText(label(0)->toolTip()), banner);
    QVERIFY(label(0)->text().endsWith(QStringLiteral("final_maps")));
    QCOMPARE(toolTipText(label(2)->toolTip()), longLine);
    QCOMPARE(label(3)->text(), QString::fromLatin1(kAlliesPattern));
    QCOMPARE(label(3)->toolTip(), QString());
  }

  // Made larger, the list and the status panel take the room, the options
  // and the buttons stay where they are, and so does the Tab order; it is
  // never made smaller than it opens.
  void windowGrowsWithItsListAndPanel() {
    open({"a_axis.wpt"});
    const char* fixed[] = {"optAxis", "optAllies", "cmdCombine", "cmdFolder"};
    QList<QRect> fixedAt;
    for (const char* name : fixed) fixedAt << control<QWidget>(name)->geometry();
    resizeTo(QSize(740, 648));
    struct Expected {
      const char* name;
      QRect pixels;
    };
    const Expected expected[] = {
        {"frmSetup1", QRect(8, 8, 353 + 370, 145 + 162)},
        {"filFiles", QRect(88, 16, 249 + 370, 82 + 162)},
        // Picture follows the list's bottom down.
        {"cmdPicture", QRect(88, 104 + 162, 65, 25)},
        {"frmStatus", QRect(8, 160 + 162, 353 + 370, 153 + 162)},
        // The panel's half of the height shared among the seven labels.
        {"lblLabel1_0", QRect(16, 24, 321 + 370, 40)},
        {"lblLabel1_1", QRect(16, 63, 321 + 370, 40)},
        {"lblLabel1_6", QRect(16, 258, 321 + 370, 40)},
    };
    for (const Expected& e : expected) QCOMPARE(control<QWidget>(e.name)->geometry(), e.pixels);
    QVERIFY(control<QWidget>("frmStatus")->rect().contains(label(6)->geometry()));
    for (int k = 0; k < 4; ++k) QCOMPARE(control<QWidget>(fixed[k])->geometry(), fixedAt[k]);
    QCOMPARE(nextTabStop(list()), control<QWidget>("cmdCombine"));
    QCOMPARE(nextTabStop(control<QWidget>("cmdCombine")), control<QWidget>("optAxis"));
    QCOMPARE(nextTabStop(control<QWidget>("optAxis")), control<QWidget>("cmdFolder"));
    QCOMPARE(nextTabStop(control<QWidget>("cmdFolder")), control<QWidget>("cmdPicture"));
    QCOMPARE(nextTabStop(control<QWidget>("cmdPicture")), static_cast<QWidget*>(list()));
    // Back at its least, every control is where it opened.
    resizeTo(QSize(100, 100), QSize(370, 324));
    QCOMPARE(list()->geometry(), QRect(88, 16, 249, 82));
    QCOMPARE(control<QWidget>("cmdPicture")->geometry(), QRect(88, 104, 65, 25));
    QCOMPARE(label(6)->geometry(), QRect(16, 120, 321, 17));
  }

  // A line too long for its label keeps whole words and shortens only the
  // names in it, in their middle; in a taller window it wraps, in a wider
  // one it shows whole, and its tooltip goes.
  void noStatusLineCutsAWord() {
    open({}, {}, QStringLiteral("harbor_maps_2"));
    const QString banner = banner2();
    QLabel* line = label(1);
    const QFontMetrics metrics = line->fontMetrics();
    // The folder alone fits one line of the label; with the words before
    // it, it does not.
    QVERIFY(metrics.horizontalAdvance(banner) > line->contentsRect().width());
    QVERIFY(metrics.horizontalAdvance(folder_) < line->contentsRect().width());
    QVERIFY2(keepsItsWords(line->text(), banner), qPrintable(line->text()));
    QCOMPARE(toolTipText(line->toolTip()), banner);

    resizeTo(QSize(370, 700));
    QVERIFY(line->height() >= 2 * metrics.lineSpacing());
    QCOMPARE(line->text(), banner);
    QCOMPARE(line->toolTip(), QString());
    QCOMPARE(status()[0], QString::fromLatin1(kBanner1));

    resizeTo(QSize(1400, 324));
    QCOMPARE(line->height(), 17);
    QCOMPARE(line->text(), banner);
    QCOMPARE(line->toolTip(), QString());

    // A line written while the window is small is shortened anew when it
    // grows: a long file name, chosen.
    resizeTo(QSize(370, 324));
    const QString longName = QStringLiteral("dod_kalt_big_harbor_remake_final_version_1_axis.wpt");
    QVERIFY(writeBytesTo(file(longName.toStdString())));
    list()->refresh();
    doubleClick(longName);
    const QString chosen = QStringLiteral("AXIS waypoint file = ") + longName;
    for (const QSize size : {QSize(370, 324), QSize(500, 324), QSize(1400, 324)}) {
      resizeTo(size);
      for (int k = 0; k < 7; ++k)
        QVERIFY2(keepsItsWords(label(k)->text(), status()[k]), qPrintable(label(k)->text()));
      QVERIFY(metrics.horizontalAdvance(label(3)->text()) <= label(3)->contentsRect().width());
      QVERIFY2(label(3)->text().endsWith(QStringLiteral("version_1_axis.wpt")), qPrintable(label(3)->text()));
      QCOMPARE(status()[3], chosen);
    }
    QCOMPARE(label(3)->text(), chosen);
    QCOMPARE(label(1)->text(), banner);
  }

  // Two long names that differ near their end look different in the list:
  // both ends show around "…", the whole name as the entry's tooltip; a
  // name that fits shows whole, and so do all in a window wide enough.
  void longNamesKeepBothEndsInTheList() {
    const QString one = QStringLiteral("dod_kalt_big_harbor_remake_final_version_1_axis.wpt");
    const QString two = QStringLiteral("dod_kalt_big_harbor_remake_final_version_2_axis.wpt");
    open({one.toStdString(), two.toStdString(), "short_axis.wpt"});
    QCOMPARE(listed(), (QStringList{one, two, "short_axis.wpt"}));
    QVERIFY(list()->fontMetrics().horizontalAdvance(one) > list()->viewport()->width());
    const QString shownOne = list()->shownEntry(0), shownTwo = list()->shownEntry(1);
    QVERIFY2(shownOne != shownTwo, qPrintable(shownOne));
    for (const QString& shown : {shownOne, shownTwo}) {
      QVERIFY2(shown.startsWith(QStringLiteral("dod_kalt")) && shown.contains(QChar(0x2026)), qPrintable(shown));
      QVERIFY(list()->fontMetrics().horizontalAdvance(shown) < list()->viewport()->width());
    }
    QVERIFY2(shownOne.endsWith(QStringLiteral("version_1_axis.wpt")), qPrintable(shownOne));
    QVERIFY2(shownTwo.endsWith(QStringLiteral("version_2_axis.wpt")), qPrintable(shownTwo));
    QCOMPARE(list()->shownEntry(2), QStringLiteral("short_axis.wpt"));
    // What a screen reader reads, and what a double-click chooses, is whole.
    QCOMPARE(list()->item(0)->text(), one);

    auto hover = [&](int row) {
      const QPoint at = list()->visualItemRect(list()->item(row)).center();
      QHelpEvent help(QEvent::ToolTip, at, list()->viewport()->mapToGlobal(at));
      QApplication::sendEvent(list()->viewport(), &help);
    };
    hover(2);
    QVERIFY(!QToolTip::isVisible());
    hover(1);
    QVERIFY(QToolTip::isVisible());
    QCOMPARE(toolTipText(QToolTip::text()), two);
    QToolTip::hideText();

    resizeTo(QSize(1000, 324));
    QCOMPARE(list()->shownEntry(0), one);
    QCOMPARE(list()->shownEntry(1), two);
  }

  void startShowsTheAxisFilesOnly() {
    open({"dod_b_allies.wpt", "X_AXIS.WPT", "dod_a_axis.wpt", "dod_Axis.wpt", "other.wpt", "axis_notes.txt",
          "dod_c_axis.wpt.bak"},
         {"old_axis.wpt"});
    QCOMPARE(status(), (QStringList{kBanner1, banner2(), kAxisPattern, "", "", "", ""}));
    QVERIFY(control<QRadioButton>("optAxis")->isChecked());
    QVERIFY(!control<QRadioButton>("optAllies")->isChecked());
    QVERIFY(!combine()->isEnabled());
    QCOMPARE(listed(), (QStringList{"dod_a_axis.wpt", "dod_Axis.wpt", "X_AXIS.WPT"}));
  }

  void typicalChoiceEnablesCombine() {
    open({"dod_x_axis.wpt", "dod_x_allies.wpt", "DOD_Y_ALLIES.WPT"});
    doubleClick("dod_x_axis.wpt");
    QVERIFY(!combine()->isEnabled());
    click("optAllies");
    QCOMPARE(listed(), (QStringList{"dod_x_allies.wpt", "DOD_Y_ALLIES.WPT"}));
    doubleClick("DOD_Y_ALLIES.WPT");
    QCOMPARE(status(), (QStringList{kBanner1, banner2(), kAxisPattern, "AXIS waypoint file = dod_x_axis.wpt",
                                    kAlliesPattern, "ALLIES waypoint file = DOD_Y_ALLIES.WPT", ""}));
    QVERIFY(combine()->isEnabled());

    // Switching back keeps both names and moves the panel up by one line.
    click("optAxis");
    QCOMPARE(listed(), (QStringList{"dod_x_axis.wpt"}));
    QCOMPARE(status(), (QStringList{banner2(), kAxisPattern, "AXIS waypoint file = dod_x_axis.wpt", kAlliesPattern,
                                    "ALLIES waypoint file = DOD_Y_ALLIES.WPT", kAxisPattern, ""}));
    QVERIFY(combine()->isEnabled());
  }

  void singleClickOnlySelects() {
    open({"a_axis.wpt"});
    QRect rect = list()->visualItemRect(list()->item(0));
    QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, rect.center());
    QCOMPARE(selected(), QStringLiteral("a_axis.wpt"));
    QCOMPARE(status()[3], QString());
  }

  void choosingAgainReplacesTheName() {
    open({"a_axis.wpt", "b_axis.wpt"});
    doubleClick("a_axis.wpt");
    doubleClick("b_axis.wpt");
    QCOMPARE(status().mid(3, 2),
             (QStringList{"AXIS waypoint file = a_axis.wpt", "AXIS waypoint file = b_axis.wpt"}));
    QVERIFY(!combine()->isEnabled());
  }

  void emptyListAssignsNothing() {
    open({"dod_allies.wpt", "notes.txt"}, {"axis.wpt"});
    QCOMPARE(list()->count(), 0);
    doubleClickAt(QPoint(20, 20));
    QCOMPARE(status(), (QStringList{kBanner1, banner2(), kAxisPattern, "", "", "", ""}));
    QVERIFY(!combine()->isEnabled());
  }

  void patternListsAnewWhenSet() {
    open({"a_axis.wpt", "a_allies.wpt"});
    // Switching the option lists anew at once, whatever the folder's watcher does.
    QVERIFY(writeBytesTo(file("b_axis.wpt")));
    QCOMPARE(listed(), (QStringList{"a_axis.wpt"}));
    click("optAllies");
    click("optAxis");
    QCOMPARE(listed(), (QStringList{"a_axis.wpt", "b_axis.wpt"}));
  }

  // Each switch of the option writes a line: the panel fills, then moves
  // up one line for each new one.
  void statusPanel_data() {
    QTest::addColumn<int>("switches");
    QTest::addColumn<QStringList>("labels");
    // "BANNER2" stands for the folder banner of the test's own folder.
    QTest::newRow("none") << 0 << QStringList{kBanner1, "BANNER2", kAxisPattern, "", "", "", ""};
    QTest::newRow("fills the panel")
        << 3 << QStringList{kBanner1, "BANNER2", kAxisPattern, kAlliesPattern, kAxisPattern, kAlliesPattern, ""};
    QTest::newRow("seventh moves all up")
        << 4 << QStringList{"BANNER2", kAxisPattern, kAlliesPattern, kAxisPattern, kAlliesPattern, kAxisPattern, ""};
    QTest::newRow("banners gone") << 7 << QStringList{kAxisPattern, kAlliesPattern, kAxisPattern,
                                                      kAlliesPattern, kAxisPattern, kAlliesPattern, ""};
  }
  void statusPanel() {
    QFETCH(int, switches);
    QFETCH(QStringList, labels);
    open({});
    labels.replaceInStrings(QRegularExpression(QStringLiteral("^BANNER2$")), banner2());
    for (int k = 0; k < switches; ++k) click(k % 2 == 0 ? "optAllies" : "optAxis");
    QCOMPARE(status(), labels);
  }
};

QTEST_MAIN(MainWindowTest)
#include "main_window_test.moc"
