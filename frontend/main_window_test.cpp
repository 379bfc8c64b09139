// Tests of meldpanel's window: its controls and look, the file list, the
// handlers of the Axis/Allies choice and the status panel.
#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QGroupBox>
#include <QtTest>

#include <memory>
#include <string>
#include <vector>

#include "file_list_box.h"
#include "main_window.h"
#include "test_support.h"

namespace {

// The expected status lines are spelled out here, not read from the window. The two pattern lines
// also check the list's pattern, because the handlers build that text from filFiles->pattern().
const char kBanner1[] = "meldpanel: the waypoint file combiner";
const char kBanner2[] = "The merge itself is done by navmeld";
const char kAxisPattern[] = "File name must be *axis*.wpt";
const char kAlliesPattern[] = "File name must be *allies*.wpt";

}  // namespace

// Each test calls open(), which puts a fresh MainWindow over a fresh folder, then works the
// controls by object name and compares listed(), status() and the chosen names. The window reads
// the process's current directory, so that is the state the tests share: open() changes it and
// cleanup() puts it back.
class MainWindowTest : public QObject {
  Q_OBJECT

 private:
  // A window whose working directory is a fresh folder holding `files`
  // (empty files) and `folders`.
  void open(const std::vector<std::string>& files, const std::vector<std::string>& folders = {}) {
    dir_ = std::make_unique<TempDir>();
    for (const std::string& name : files) QVERIFY(writeBytesTo(dir_->file(name)));
    for (const std::string& name : folders) QVERIFY(QDir().mkdir(QString::fromStdString(dir_->file(name))));
    // The folder must be filled and current before the window is made: the constructor runs
    // formLoad(), which checks Axis and so already fills the list.
    QVERIFY(QDir::setCurrent(QString::fromStdString(dir_->path())));
    window_ = std::make_unique<MainWindow>();
    window_->show();
    QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
  }
  // Writes nothing, so the file is empty. If fopen fails, the && keeps fclose from being called on
  // null.
  static bool writeBytesTo(const std::string& path) {
    FILE* f = std::fopen(path.c_str(), "wb");
    return f && std::fclose(f) == 0;
  }

  template <typename T>
  T* control(const char* name) {
    // The search goes through all levels below the window, so controls inside the frames are found
    // too. A wrong name or type ends the program at once, and callers need no null check.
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
  QStringList status() {
    QStringList lines;
    // All seven labels are read although the panel uses six. The last one must stay empty, since
    // moving the lines up copies its caption into label 5 before the new line goes there.
    for (int k = 0; k < 7; ++k) lines << control<QLabel>(qPrintable(QStringLiteral("lblLabel1_%1").arg(k)))->text();
    return lines;
  }
  void doubleClick(const QString& name) {
    // Exactly one entry must carry the name, so a missing or doubled entry fails here rather than
    // at a later comparison.
    const QList<QListWidgetItem*> items = list()->findItems(name, Qt::MatchExactly);
    QCOMPARE(items.size(), 1);
    doubleClickAt(list()->visualItemRect(items.first()).center());
  }
  // Through the window, so that Qt itself makes the double-click out of two
  // presses, as it does for a user.
  void doubleClickAt(QPoint inViewport) {
    QTest::mouseDClick(window_->windowHandle(), Qt::LeftButton, {},
                       list()->viewport()->mapTo(window_.get(), inViewport));
  }
  // The next control that the Tab key goes to.
  static QWidget* nextTabStop(QWidget* widget) {
    // Labels and frames also stand in the focus chain but take no Tab, so they are skipped. The
    // chain is a ring, so the search ends at the latest at the widget it began with, if that takes
    // Tab.
    QWidget* next = widget->nextInFocusChain();
    while (!(next->focusPolicy() & Qt::TabFocus)) next = next->nextInFocusChain();
    return next;
  }
  void click(const char* name) { QTest::mouseClick(control<QWidget>(name), Qt::LeftButton); }

  std::unique_ptr<TempDir> dir_;
  std::unique_ptr<MainWindow> window_;
  QString savedCurrent_;

 private slots:
  void initTestCase() { savedCurrent_ = QDir::currentPath(); }
  // Runs after every test and data row, failed ones included. The window goes first, while its
  // folder is still there, and the process leaves the folder before dir_ gives it up.
  void cleanup() {
    window_.reset();
    QDir::setCurrent(savedCurrent_);
    dir_.reset();
  }

  void windowAndControlsAreLaidOutInTwips() {
    open({});
    QCOMPARE(window_->windowTitle(), QStringLiteral("navmeld GUI v1.0"));
    // 5550 / 15 = 370 and 4860 / 15 = 324.
    QCOMPARE(window_->size(), QSize(370, 324));
    QCOMPARE(window_->minimumSize(), window_->maximumSize());
    QVERIFY(!window_->windowIcon().isNull());
    const Qt::WindowFlags flags = window_->windowFlags();
    QVERIFY(flags & Qt::WindowMaximizeButtonHint);
    QVERIFY(!(flags & Qt::WindowMinimizeButtonHint));

    struct Expected {
      const char* name;
      const char* parent;
      QRect pixels;
    };
    // Places are relative to the parent, in pixels: the list's 1320, 240, 3735, 1650 twips become
    // 88, 16, 249, 110. An empty parent name stands for the window itself, which has no object
    // name.
    const Expected expected[] = {
        {"frmSetup1", "", QRect(8, 8, 353, 145)},    {"optAxis", "frmSetup1", QRect(16, 48, 65, 17)},
        {"optAllies", "frmSetup1", QRect(16, 72, 65, 17)}, {"cmdCombine", "frmSetup1", QRect(16, 104, 65, 25)},
        {"filFiles", "frmSetup1", QRect(88, 16, 249, 110)}, {"frmStatus", "", QRect(8, 160, 353, 153)},
        {"lblLabel1_0", "frmStatus", QRect(16, 24, 321, 17)}, {"lblLabel1_6", "frmStatus", QRect(16, 120, 321, 17)},
    };
    for (const Expected& e : expected) {
      QWidget* widget = control<QWidget>(e.name);
      QCOMPARE(widget->geometry(), e.pixels);
      QCOMPARE(widget->parentWidget()->objectName(), QString::fromLatin1(e.parent));
    }
    for (int k = 0; k < 7; ++k) {
      auto* label = control<QLabel>(qPrintable(QStringLiteral("lblLabel1_%1").arg(k)));
      // 360 + 240 * k twips are 24 + 16 * k pixels. At 17 pixels high, each label overlaps the
      // next by one.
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
    // Both frames start 8 pixels in, so this pixel shows the window's own fill.
    QCOMPARE(whole.pixelColor(2, 2), QColor(0xC0, 0xC0, 0xC0));
    QVERIFY(!combine()->isDefault() && !combine()->autoDefault());

    // Tab order: the list first, then Allies, Combine, Axis.
    QCOMPARE(window_->focusWidget(), static_cast<QWidget*>(list()));
    QCOMPARE(nextTabStop(list()), control<QWidget>("optAllies"));
    QCOMPARE(nextTabStop(control<QWidget>("optAllies")), control<QWidget>("cmdCombine"));
    QCOMPARE(nextTabStop(control<QWidget>("cmdCombine")), control<QWidget>("optAxis"));
  }

  void startShowsTheAxisFilesOnly() {
    open({"dod_b_allies.wpt", "X_AXIS.WPT", "dod_a_axis.wpt", "dod_Axis.wpt", "other.wpt", "axis_notes.txt",
          "dod_c_axis.wpt.bak"},
         {"old_axis.wpt"});
    // The third line comes from the Axis handler, which formLoad() sets off by checking the
    // option. Its standing there once shows that the handler ran once.
    QCOMPARE(status(), (QStringList{kBanner1, kBanner2, kAxisPattern, "", "", "", ""}));
    QVERIFY(control<QRadioButton>("optAxis")->isChecked());
    QVERIFY(!control<QRadioButton>("optAllies")->isChecked());
    QVERIFY(!combine()->isEnabled());
    // Case counts neither for matching nor for order: by plain byte values X_AXIS.WPT would come
    // first. The folder old_axis.wpt fits the pattern but is no file.
    QCOMPARE(listed(), (QStringList{"dod_a_axis.wpt", "dod_Axis.wpt", "X_AXIS.WPT"}));
    QCOMPARE(window_->chosenAxisFile(), QStringLiteral("none"));
    QCOMPARE(window_->chosenAlliesFile(), QStringLiteral("none"));
  }

  void typicalChoiceEnablesCombine() {
    open({"dod_x_axis.wpt", "dod_x_allies.wpt", "DOD_Y_ALLIES.WPT"});
    doubleClick("dod_x_axis.wpt");
    QVERIFY(!combine()->isEnabled());
    click("optAllies");
    QCOMPARE(listed(), (QStringList{"dod_x_allies.wpt", "DOD_Y_ALLIES.WPT"}));
    doubleClick("DOD_Y_ALLIES.WPT");
    // Three lines from the start, two choices and one switch make six, so the panel is exactly
    // full and the next line pushes out the first banner.
    QCOMPARE(status(), (QStringList{kBanner1, kBanner2, kAxisPattern, "AXIS waypoint file = dod_x_axis.wpt",
                                    kAlliesPattern, "ALLIES waypoint file = DOD_Y_ALLIES.WPT", ""}));
    QVERIFY(combine()->isEnabled());

    // Switching back keeps both names and moves the panel up by one line.
    click("optAxis");
    QCOMPARE(listed(), (QStringList{"dod_x_axis.wpt"}));
    QCOMPARE(status(), (QStringList{kBanner2, kAxisPattern, "AXIS waypoint file = dod_x_axis.wpt", kAlliesPattern,
                                    "ALLIES waypoint file = DOD_Y_ALLIES.WPT", kAxisPattern, ""}));
    QCOMPARE(window_->chosenAxisFile(), QStringLiteral("dod_x_axis.wpt"));
    QCOMPARE(window_->chosenAlliesFile(), QStringLiteral("DOD_Y_ALLIES.WPT"));
    QVERIFY(combine()->isEnabled());
  }

  void singleClickOnlySelects() {
    open({"a_axis.wpt"});
    QRect rect = list()->visualItemRect(list()->item(0));
    QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, rect.center());
    QCOMPARE(list()->fileName(), QStringLiteral("a_axis.wpt"));
    // Label 3 is the first one free after the three starting lines, so any assignment would show
    // there.
    QCOMPARE(status()[3], QString());
    QCOMPARE(window_->chosenAxisFile(), QStringLiteral("none"));
  }

  void choosingAgainReplacesTheName() {
    open({"a_axis.wpt", "b_axis.wpt"});
    doubleClick("a_axis.wpt");
    doubleClick("b_axis.wpt");
    // The panel keeps both choices as a log, while the stored name is only the latest.
    QCOMPARE(status().mid(3, 2),
             (QStringList{"AXIS waypoint file = a_axis.wpt", "AXIS waypoint file = b_axis.wpt"}));
    QCOMPARE(window_->chosenAxisFile(), QStringLiteral("b_axis.wpt"));
    QVERIFY(!combine()->isEnabled());
  }

  void emptyListAssignsNothing() {
    open({"dod_allies.wpt", "notes.txt"}, {"axis.wpt"});
    QCOMPARE(list()->count(), 0);
    // A double-click on the blank part of the list belongs to no item, so the handler does not
    // run.
    doubleClickAt(QPoint(20, 20));
    QCOMPARE(status(), (QStringList{kBanner1, kBanner2, kAxisPattern, "", "", "", ""}));
    QCOMPARE(window_->chosenAxisFile(), QStringLiteral("none"));
    QVERIFY(!combine()->isEnabled());
  }

  void patternListsAnewWhenSet() {
    open({"a_axis.wpt", "a_allies.wpt"});
    // Made after the list was filled, so it stays unlisted until the pattern is set again.
    QVERIFY(writeBytesTo(dir_->file("b_axis.wpt")));
    QCOMPARE(listed(), (QStringList{"a_axis.wpt"}));
    // Axis is already checked and clicking it would change nothing; going through Allies makes it
    // toggle.
    click("optAllies");
    click("optAxis");
    QCOMPARE(listed(), (QStringList{"a_axis.wpt", "b_axis.wpt"}));
  }

  // Every row starts from the three lines of the start, so three more fill the panel and the
  // fourth moves it. An empty line takes a label like any other. In the last row 3 + 7 = 10 lines
  // leave the final six, "b" to "g".
  void statusPanel_data() {
    QTest::addColumn<QStringList>("appended");
    QTest::addColumn<QStringList>("labels");
    QTest::newRow("none") << QStringList{} << QStringList{kBanner1, kBanner2, kAxisPattern, "", "", "", ""};
    QTest::newRow("fills the panel")
        << QStringList{"a", "b", "c"} << QStringList{kBanner1, kBanner2, kAxisPattern, "a", "b", "c", ""};
    QTest::newRow("seventh moves all up")
        << QStringList{"a", "b", "c", "d"} << QStringList{kBanner2, kAxisPattern, "a", "b", "c", "d", ""};
    QTest::newRow("empty line") << QStringList{"a", "", "c", "d"}
                                << QStringList{kBanner2, kAxisPattern, "a", "", "c", "d", ""};
    QTest::newRow("banners gone") << QStringList{"a", "b", "c", "d", "e", "f", "g"}
                                  << QStringList{"b", "c", "d", "e", "f", "g", ""};
  }
  void statusPanel() {
    QFETCH(QStringList, appended);
    QFETCH(QStringList, labels);
    open({});
    for (const QString& line : appended) window_->appendStatus(line);
    QCOMPARE(status(), labels);
  }
};

// Supplies the main() with the QApplication that widgets need, and runs the private slots as
// tests. The .moc is included because the Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(MainWindowTest)
#include "main_window_test.moc"
