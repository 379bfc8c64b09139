// Tests of the Combine button: from the window through "input.txt" and
// "runme.bat" to navmeld run on its own console and the file it writes, and
// the failures that leave meldpanel open with Combine enabled.
#include <sys/stat.h>

#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QtTest>

#include <memory>
#include <string>

#include "console_window.h"
#include "main_window.h"
#include "test_support.h"
#include "wpt_builder.h"

namespace {

// Three waypoints with paths 0 to 1, 1 to 0 and 1 to 2. Waypoint 2 leads back to 0 through `ways`
// instead of `paths`, and has kWptWayBit set along with it.
WptFile axisWpt() {
  WptFile f;
  f.mapname = "dod_e2e";
  f.description = "axis side";
  f.pairs = {{0, 2}};
  f.waypoints.resize(3);
  f.waypoints[0].paths = {1};
  f.waypoints[1].paths = {0, 2};
  f.waypoints[2].flags = kWptWayBit;
  f.waypoints[2].ways = {0};
  return f;
}

// Has the mapname of axisWpt, but sets version 5 and has a single path, 0 to 1, with none back.
WptFile alliesWpt() {
  WptFile f;
  f.version = 5;
  f.mapname = "dod_e2e";
  f.waypoints.resize(2);
  f.waypoints[0].paths = {1};
  return f;
}

// Searches from the bottom and skips empty labels: {"a", "b", ""} gives "b", and all empty gives
// an empty string.
QString lastStatusOf(const QStringList& lines) {
  for (int k = int(lines.size()) - 1; k >= 0; --k)
    if (!lines[k].isEmpty()) return lines[k];
  return QString();
}

}  // namespace

// Each test puts its files into a new folder, opens the window there, chooses a pair with the
// mouse and clicks Combine. It then compares the status labels, the files in the folder and the
// console.
class CombineTest : public QObject {
  Q_OBJECT

 private:
  void open() {
    // Set before the window is made, which is given no path: the files it lists and writes are
    // those of the current folder.
    QVERIFY(QDir::setCurrent(QString::fromStdString(dir_->path())));
    window_ = std::make_unique<MainWindow>();
    window_->show();
    QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
  }
  void put(const std::string& name, const WptFile& file) { QVERIFY(writeBytes(dir_->file(name), encodeWpt(file))); }
  // An executable in the working directory that would leave a mark if run.
  void plant(const std::string& name) {
    QVERIFY(writeBytes(dir_->file(name), "#!/bin/sh\necho planted > planted.txt\n"));
    // Without the execute permission the script could not run at all, and a missing planted.txt
    // would prove nothing.
    QCOMPARE(chmod(dir_->file(name).c_str(), 0755), 0);
  }

  template <typename T>
  T* control(const char* name) {
    T* widget = window_->findChild<T*>(QString::fromLatin1(name));
    // qFatal ends the test program, so callers use the result without a null check.
    if (!widget) qFatal("no control %s", name);
    return widget;
  }
  QPushButton* combine() { return control<QPushButton>("cmdCombine"); }
  QStringList status() {
    QStringList lines;
    // Reads lblLabel1_0 to lblLabel1_6, empty ones included, so an expected list needs seven
    // entries.
    for (int k = 0; k < 7; ++k) lines << control<QLabel>(qPrintable(QStringLiteral("lblLabel1_%1").arg(k)))->text();
    return lines;
  }
  void doubleClick(const QString& name) {
    auto* list = control<QListWidget>("filFiles");
    const QList<QListWidgetItem*> items = list->findItems(name, Qt::MatchExactly);
    QCOMPARE(items.size(), 1);
    // The item's rectangle is in viewport coordinates, but a click sent to the window's handle
    // takes the window's own.
    QPoint at = list->viewport()->mapTo(window_.get(), list->visualItemRect(items.first()).center());
    QTest::mouseDClick(window_->windowHandle(), Qt::LeftButton, {}, at);
  }
  // The first double click fills the axis side; optAllies makes the next one fill the allies side.
  // Allies stays selected afterwards, so a later double click chooses an allies file again.
  void choose(const QString& axis, const QString& allies) {
    doubleClick(axis);
    QTest::mouseClick(control<QWidget>("optAllies"), Qt::LeftButton);
    doubleClick(allies);
    QVERIFY(combine()->isEnabled());
  }

  std::unique_ptr<TempDir> dir_;
  std::unique_ptr<MainWindow> window_;
  QString savedCurrent_;

 private slots:
  void initTestCase() { savedCurrent_ = QDir::currentPath(); }
  void init() { dir_ = std::make_unique<TempDir>(); }
  void cleanup() {
    // The window goes before its folder does, and the current directory is moved out of the folder
    // before that is deleted.
    window_.reset();
    QDir::setCurrent(savedCurrent_);
    dir_.reset();
  }

  void combineRunsNavmeldOnItsConsole() {
    put("dod_e2e_axis.wpt", axisWpt());
    put("dod_e2e_allies.wpt", alliesWpt());
    // runme.bat names navmeld.exe, so both spellings are planted: neither may be taken from the
    // working folder.
    plant("navmeld");
    plant("navmeld.exe");
    open();
    choose("dod_e2e_axis.wpt", "dod_e2e_allies.wpt");
    QTest::mouseClick(combine(), Qt::LeftButton);

    QVERIFY(!combine()->isEnabled());
    // Compared before the wait for the program's end, so the last two messages do not depend on
    // its outcome.
    const QStringList after = {"File name must be *axis*.wpt", "AXIS waypoint file = dod_e2e_axis.wpt",
                               "File name must be *allies*.wpt", "ALLIES waypoint file = dod_e2e_allies.wpt",
                               "Running...", "I hope this worked!", ""};
    QCOMPARE(status(), after);
    QCOMPARE(readFileBytes(dir_->file("input.txt")), std::string("dod_e2e_axis.wpt\r\ndod_e2e_allies.wpt\r\n \r\n"));
    QCOMPARE(readFileBytes(dir_->file("runme.bat")), std::string("navmeld.exe < input.txt\r\n"));

    auto* console = window_->findChild<ConsoleWindow*>();
    QVERIFY(console);
    QVERIFY(console->isWindow());
    QVERIFY(console->isMinimized());
    // Keeps the event loop running for up to 60 seconds; the combined file is read only after the
    // program has ended.
    QTRY_VERIFY_WITH_TIMEOUT(console->hasEnded(), 60000);

    // What navmeld itself does with the same pair, run directly.
    TempDir reference;
    QVERIFY(writeBytes(reference.file("dod_e2e_axis.wpt"), encodeWpt(axisWpt())));
    QVERIFY(writeBytes(reference.file("dod_e2e_allies.wpt"), encodeWpt(alliesWpt())));
    // The input is the same text as input.txt, in a folder of its own, so both runs should give
    // equal files and output.
    ProgramRun run = runDetached(NAVMELD_PATH, reference.path(), "dod_e2e_axis.wpt\r\ndod_e2e_allies.wpt\r\n \r\n");
    QCOMPARE(run.exitStatus, 0);
    const std::string expected = readFileBytes(reference.file("dod_e2ecombined.wpt"));
    // Two empty results would compare equal and show nothing.
    QVERIFY(!expected.empty());
    QCOMPARE(readFileBytes(dir_->file("dod_e2ecombined.wpt")), expected);
    QVERIFY(run.output.find("Press any key to exit\n") != std::string::npos);
    QCOMPARE(console->text(),
             QString::fromStdString(run.output) + QStringLiteral("\n[The program has ended, exit status 0.]\n"));

    QVERIFY(!fileExists(dir_->file("planted.txt")));
    QVERIFY(console->isVisible());
    // meldpanel reports nothing of the outcome; Combine waits for a choice.
    QCOMPARE(status(), after);
    QVERIFY(!combine()->isEnabled());
    // One double click is enough to enable Combine again; the axis file is not chosen anew.
    doubleClick("dod_e2e_allies.wpt");
    QVERIFY(combine()->isEnabled());
  }

  // The blank stays unquoted in input.txt, where the whole line is the name, and only navmeld's
  // reading splits it.
  void nameWithABlankReachesInputUnchanged() {
    put("my axis.wpt", axisWpt());
    put("b_allies.wpt", alliesWpt());
    open();
    choose("my axis.wpt", "b_allies.wpt");
    QTest::mouseClick(combine(), Qt::LeftButton);
    QCOMPARE(readFileBytes(dir_->file("input.txt")), std::string("my axis.wpt\r\nb_allies.wpt\r\n \r\n"));
    auto* console = window_->findChild<ConsoleWindow*>();
    QVERIFY(console);
    QTRY_VERIFY_WITH_TIMEOUT(console->hasEnded(), 60000);
    // navmeld reads words: "my" is its first name.
    QVERIFY2(console->text().contains(QStringLiteral("loading waypoint file: my\n")), qPrintable(console->text()));
  }

  // input.txt is written before runme.bat: when the first is blocked neither is written, and when
  // the second is blocked input.txt is already in place.
  void fileThatCannotBeWritten_data() {
    QTest::addColumn<QString>("blocked");
    QTest::addColumn<bool>("inputWritten");
    QTest::newRow("input.txt") << QStringLiteral("input.txt") << false;
    QTest::newRow("runme.bat") << QStringLiteral("runme.bat") << true;
  }
  void fileThatCannotBeWritten() {
    QFETCH(QString, blocked);
    QFETCH(bool, inputWritten);
    put("a_axis.wpt", axisWpt());
    put("a_allies.wpt", alliesWpt());
    // A folder at the file's name: permissions would stop nothing for root.
    QVERIFY(QDir(QString::fromStdString(dir_->path())).mkdir(blocked));
    open();
    choose("a_axis.wpt", "a_allies.wpt");
    QTest::mouseClick(combine(), Qt::LeftButton);

    auto* box = window_->findChild<QMessageBox*>(QStringLiteral("combineError"));
    QVERIFY(box);
    QVERIFY(box->isVisible());
    // The box must name the blocked file and give the system's reason, here the text of EISDIR.
    QVERIFY2(box->text().contains(blocked) && box->text().contains(QStringLiteral("Is a directory")),
             qPrintable(box->text()));
    box->close();
    QCOMPARE(lastStatusOf(status()), QStringLiteral("Combine failed: cannot write ") + blocked);
    QVERIFY(!status().contains(QStringLiteral("Running...")));
    QVERIFY(window_->isVisible());
    QVERIFY(combine()->isEnabled());
    // The blocking folder may itself count as existing, so a folder at input.txt is ruled out. The
    // relative name works because open() made the test's folder current.
    QCOMPARE(fileExists(dir_->file("input.txt")) && !QFileInfo(QStringLiteral("input.txt")).isDir(), inputWritten);
    QVERIFY(!window_->findChild<ConsoleWindow*>());
    // Both choices outlast the failure, so Combine can be clicked again without choosing anew.
    QCOMPARE(window_->chosenAxisFile(), QStringLiteral("a_axis.wpt"));
    QCOMPARE(window_->chosenAlliesFile(), QStringLiteral("a_allies.wpt"));
  }
};

// Supplies main() with the application object. initTestCase runs once, while init and cleanup run
// around each test and each of its data rows.
QTEST_MAIN(CombineTest)
#include "combine_test.moc"
