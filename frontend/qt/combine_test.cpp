// Tests of the Combine button: from the window through "input.txt" and
// "runme.bat" to navmeld run on its own console, the file it writes and the
// outcome line, by mouse and by keys alone; the failures that leave
// meldpanel open with Combine enabled; consoles placed on the screen.
#include <sys/stat.h>

#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QtTest>

#include <memory>
#include <string>

#include "console_window.h"
#include "main_window.h"
#include "test_support.h"
#include "tool_tip_text.h"
#include "wpt_builder.h"

namespace {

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

WptFile alliesWpt() {
  WptFile f;
  f.version = 5;
  f.mapname = "dod_e2e";
  f.waypoints.resize(2);
  f.waypoints[0].paths = {1};
  return f;
}

QString lastStatusOf(const QStringList& lines) {
  for (int k = int(lines.size()) - 1; k >= 0; --k)
    if (!lines[k].isEmpty()) return lines[k];
  return QString();
}

}  // namespace

class CombineTest : public QObject {
  Q_OBJECT

 private:
  void open() {
    QVERIFY(QDir::setCurrent(dir_->path()));
    window_ = std::make_unique<MainWindow>();
    window_->show();
    QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
  }
  void put(const std::string& name, const WptFile& file) { QVERIFY(writeBytes(pathIn(*dir_, name), encodeWpt(file))); }
  // An executable in the working directory that would leave a mark if run.
  void plant(const std::string& name) {
    QVERIFY(writeBytes(pathIn(*dir_, name), "#!/bin/sh\necho planted > planted.txt\n"));
    QCOMPARE(chmod(pathIn(*dir_, name).c_str(), 0755), 0);
  }

  template <typename T>
  T* control(const char* name) {
    T* widget = window_->findChild<T*>(QString::fromLatin1(name));
    if (!widget) qFatal("no control %s", name);
    return widget;
  }
  QPushButton* combine() { return control<QPushButton>("cmdCombine"); }
  // The whole text of each status line (a shortened one has it as tooltip).
  QStringList status() {
    QStringList lines;
    for (int k = 0; k < 7; ++k) {
      auto* label = control<QLabel>(qPrintable(QStringLiteral("lblLabel1_%1").arg(k)));
      lines << (label->toolTip().isEmpty() ? label->text() : toolTipText(label->toolTip()));
    }
    return lines;
  }
  void doubleClick(const QString& name) {
    auto* list = control<QListWidget>("filFiles");
    const QList<QListWidgetItem*> items = list->findItems(name, Qt::MatchExactly);
    QCOMPARE(items.size(), 1);
    QPoint at = list->viewport()->mapTo(window_.get(), list->visualItemRect(items.first()).center());
    QTest::mouseDClick(window_->windowHandle(), Qt::LeftButton, {}, at);
  }
  void choose(const QString& axis, const QString& allies) {
    doubleClick(axis);
    QTest::mouseClick(control<QWidget>("optAllies"), Qt::LeftButton);
    doubleClick(allies);
    QVERIFY(combine()->isEnabled());
  }

  static std::string pathIn(const QTemporaryDir& folder, const std::string& name) {
    return folder.filePath(QString::fromStdString(name)).toStdString();
  }

  std::unique_ptr<QTemporaryDir> dir_;
  std::unique_ptr<MainWindow> window_;
  QString savedCurrent_;

 private slots:
  void initTestCase() { savedCurrent_ = QDir::currentPath(); }
  void init() {
    dir_ = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/navmeld-test-XXXXXX"));
    QVERIFY(dir_->isValid());
  }
  void cleanup() {
    window_.reset();
    QDir::setCurrent(savedCurrent_);
    dir_.reset();
  }

  void combineRunsNavmeldOnItsConsole() {
    put("dod_e2e_axis.wpt", axisWpt());
    put("dod_e2e_allies.wpt", alliesWpt());
    plant("navmeld");
    plant("navmeld.exe");
    open();
    choose("dod_e2e_axis.wpt", "dod_e2e_allies.wpt");
    QTest::mouseClick(combine(), Qt::LeftButton);

    QVERIFY(!combine()->isEnabled());
    const QStringList after = {"File name must be *axis*.wpt", "AXIS waypoint file = dod_e2e_axis.wpt",
                               "File name must be *allies*.wpt", "ALLIES waypoint file = dod_e2e_allies.wpt",
                               "Running...", "I hope this worked!", ""};
    QCOMPARE(status(), after);
    QCOMPARE(readFileBytes(pathIn(*dir_, "input.txt")), std::string("dod_e2e_axis.wpt\r\ndod_e2e_allies.wpt\r\n \r\n"));
    QCOMPARE(readFileBytes(pathIn(*dir_, "runme.bat")), std::string("navmeld.exe < input.txt\r\n"));

    auto* console = window_->findChild<ConsoleWindow*>();
    QVERIFY(console);
    QVERIFY(console->isWindow());
    QVERIFY(console->isMinimized());
    QTRY_VERIFY_WITH_TIMEOUT(console->hasEnded(), 60000);

    // What navmeld itself does with the same pair, run directly.
    QTemporaryDir reference(QDir::tempPath() + QStringLiteral("/navmeld-test-XXXXXX"));
    QVERIFY(reference.isValid());
    QVERIFY(writeBytes(pathIn(reference, "dod_e2e_axis.wpt"), encodeWpt(axisWpt())));
    QVERIFY(writeBytes(pathIn(reference, "dod_e2e_allies.wpt"), encodeWpt(alliesWpt())));
    ProgramRun run = runDetached(NAVMELD_PATH, reference.path().toStdString(), "dod_e2e_axis.wpt\r\ndod_e2e_allies.wpt\r\n \r\n");
    QCOMPARE(run.exitStatus, 0);
    const std::string expected = readFileBytes(pathIn(reference, "dod_e2ecombined.wpt"));
    QVERIFY(!expected.empty());
    QCOMPARE(readFileBytes(pathIn(*dir_, "dod_e2ecombined.wpt")), expected);
    QVERIFY(run.output.find("Press any key to exit\n") != std::string::npos);
    QCOMPARE(console->text(),
             QString::fromStdString(run.output) + QStringLiteral("\n[The program has ended, exit status 0.]\n"));

    QVERIFY(!fileExists(pathIn(*dir_, "planted.txt")));
    QVERIFY(console->isVisible());
    QCOMPARE(console->windowTitle(), QStringLiteral("navmeld: dod_e2e_axis.wpt + dod_e2e_allies.wpt"));
    // The outcome, as navmeld named its result; the console stays minimized.
    QCOMPARE(status(), (after.mid(1, 5) + QStringList{"Done: dod_e2ecombined.wpt written", ""}));
    QVERIFY(console->isMinimized());
    // Combine waits for a choice.
    QVERIFY(!combine()->isEnabled());
    doubleClick("dod_e2e_allies.wpt");
    QVERIFY(combine()->isEnabled());
  }

  void failedMergeSaysSoAndRaisesItsConsole() {
    put("bad_axis.wpt", axisWpt());
    QVERIFY(writeBytes(pathIn(*dir_, "bad_allies.wpt"), "not a waypoint file"));
    open();
    choose("bad_axis.wpt", "bad_allies.wpt");
    QTest::mouseClick(combine(), Qt::LeftButton);
    auto* console = window_->findChild<ConsoleWindow*>();
    QVERIFY(console);
    QVERIFY(console->isMinimized());
    QTRY_VERIFY_WITH_TIMEOUT(console->hasEnded(), 60000);
    // The choice was noted as no waypoint file; navmeld wrote the Axis side
    // alone and ended with status 1, and the outcome line says so.
    QVERIFY(status().contains(QStringLiteral("Note: bad_allies.wpt is not a waypoint file")));
    QCOMPARE(lastStatusOf(status()), QStringLiteral("navmeld failed (exit status 1): dod_e2ecombined.wpt was written "
                                                    "with the Axis file alone; see its console"));
    QVERIFY(fileExists(pathIn(*dir_, "dod_e2ecombined.wpt")));
    QVERIFY(console->text().endsWith(QStringLiteral("\n[The program has ended, exit status 1.]\n")));
    QVERIFY(!console->isMinimized());
    QVERIFY(console->isVisible());
  }

  // Everything by keys, as a user without a mouse: Down and Enter choose an
  // entry, Tab reaches the selected option, an arrow key changes it, Tab
  // reaches Combine and Space presses it.
  void mergeByKeysAlone() {
    put("k_axis.wpt", axisWpt());
    put("k_allies.wpt", alliesWpt());
    open();
    window_->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window_.get()));
    auto key = [](Qt::Key k) { QTest::keyClick(QApplication::focusWidget(), k); };
    key(Qt::Key_Down);
    key(Qt::Key_Return);
    QCOMPARE(lastStatusOf(status()), QStringLiteral("AXIS waypoint file = k_axis.wpt"));
    key(Qt::Key_Tab);  // Combine is disabled: to Axis
    QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("optAxis"));
    key(Qt::Key_Down);  // Allies
    key(Qt::Key_Tab);   // the Folder button, last
    QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("cmdFolder"));
    key(Qt::Key_Tab);  // round to the list
    QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("filFiles"));
    key(Qt::Key_Down);
    key(Qt::Key_Return);
    QCOMPARE(lastStatusOf(status()), QStringLiteral("ALLIES waypoint file = k_allies.wpt"));
    key(Qt::Key_Tab);  // Allies
    key(Qt::Key_Tab);  // Combine
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(combine()));
    key(Qt::Key_Return);  // not a default button: Enter does not press it
    QVERIFY(combine()->isEnabled());
    QVERIFY(!fileExists(pathIn(*dir_, "input.txt")));
    key(Qt::Key_Space);
    QVERIFY(!combine()->isEnabled());
    QCOMPARE(readFileBytes(pathIn(*dir_, "input.txt")), std::string("k_axis.wpt\r\nk_allies.wpt\r\n \r\n"));
    auto* console = window_->findChild<ConsoleWindow*>();
    QVERIFY(console);
    QTRY_VERIFY_WITH_TIMEOUT(console->hasEnded(), 60000);
    QCOMPARE(lastStatusOf(status()), QStringLiteral("Done: dod_e2ecombined.wpt written"));
    QVERIFY(fileExists(pathIn(*dir_, "dod_e2ecombined.wpt")));
  }

  void consolesFitTheScreenAndDoNotCoverEachOther() {
    put("c_axis.wpt", axisWpt());
    put("c_allies.wpt", alliesWpt());
    open();
    choose("c_axis.wpt", "c_allies.wpt");
    QTest::mouseClick(combine(), Qt::LeftButton);
    doubleClick("c_allies.wpt");
    QTest::mouseClick(combine(), Qt::LeftButton);
    const QList<ConsoleWindow*> consoles = window_->findChildren<ConsoleWindow*>();
    QCOMPARE(consoles.size(), 2);
    const QRect free = consoles[0]->screen()->availableGeometry();
    for (ConsoleWindow* console : consoles) {
      QVERIFY2(free.contains(console->geometry()), qPrintable(QStringLiteral("%1,%2 %3x%4")
                                                                 .arg(console->x()).arg(console->y())
                                                                 .arg(console->width()).arg(console->height())));
      QTRY_VERIFY_WITH_TIMEOUT(console->hasEnded(), 60000);
    }
    QVERIFY(consoles[0]->pos() != consoles[1]->pos());
    // The second console of the pair says so; neither covers the main
    // window while the screen has room beside it.
    QCOMPARE(consoles[1]->windowTitle(), QStringLiteral("navmeld: c_axis.wpt + c_allies.wpt (2)"));
    for (ConsoleWindow* console : consoles)
      QVERIFY2(!console->frameGeometry().intersects(window_->frameGeometry()),
               qPrintable(QStringLiteral("%1,%2 %3x%4 over %5,%6 %7x%8")
                              .arg(console->x()).arg(console->y()).arg(console->width()).arg(console->height())
                              .arg(window_->x()).arg(window_->y()).arg(window_->width()).arg(window_->height())));
  }

  void nameWithABlankNeverReachesNavmeld() {
    put("my axis.wpt", axisWpt());
    put("b_allies.wpt", alliesWpt());
    open();
    doubleClick("my axis.wpt");
    QCOMPARE(lastStatusOf(status()),
             QStringLiteral("Not chosen, the name has a blank: \"my axis.wpt\""));
    QTest::mouseClick(control<QWidget>("optAllies"), Qt::LeftButton);
    doubleClick("b_allies.wpt");
    QVERIFY(!combine()->isEnabled());
    QTest::mouseClick(combine(), Qt::LeftButton);
    QVERIFY(!fileExists(pathIn(*dir_, "input.txt")));
    QVERIFY(!window_->findChild<ConsoleWindow*>());
  }

  void commandLineNeedsNoDisplayForHelpAndVersion() {
    // As a user types it in a terminal without a display, or a script runs it.
    QByteArray platform = qgetenv("QT_QPA_PLATFORM"), display = qgetenv("DISPLAY");
    qunsetenv("QT_QPA_PLATFORM");
    qunsetenv("DISPLAY");
    const struct {
      const char* argument;
      int exitStatus;
      std::string output, errors;
    } cases[] = {
        {"--help", 0, "Usage: meldpanel [FOLDER | FILE.wpt]\n", ""},
        {"--version", 0, "meldpanel " CMAKE_PROJECT_VERSION "\n", ""},
        {"--bogus", 2, "", "meldpanel: unknown option '--bogus'\nTry 'meldpanel --help' for more information.\n"},
    };
    for (const auto& c : cases) {
      ProgramRun run = runDetachedApart({MELDPANEL_PATH, c.argument}, dir_->path().toStdString(), "");
      QCOMPARE(run.exitStatus, c.exitStatus);
      QCOMPARE(run.output.substr(0, c.output.size()), c.output);
      QCOMPARE(run.errors, c.errors);
    }
    // Written to a full disk, the help is an error.
    ProgramRun full = runDetachedApart({"/bin/sh", "-c", std::string(MELDPANEL_PATH) + " --help >/dev/full"},
                                       dir_->path().toStdString(), "");
    QCOMPARE(full.exitStatus, 1);
    QCOMPARE(full.errors, std::string("meldpanel: cannot write to standard output\n"));
    qputenv("QT_QPA_PLATFORM", platform);
    if (!display.isEmpty()) qputenv("DISPLAY", display);
  }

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
    QVERIFY(QDir(dir_->path()).mkdir(blocked));
    open();
    choose("a_axis.wpt", "a_allies.wpt");
    QTest::mouseClick(combine(), Qt::LeftButton);

    auto* box = window_->findChild<QMessageBox*>(QStringLiteral("combineError"));
    QVERIFY(box);
    QVERIFY(box->isVisible());
    QVERIFY2(box->text().contains(blocked) && box->text().contains(QStringLiteral("Is a directory")),
             qPrintable(box->text()));
    box->close();
    QCOMPARE(lastStatusOf(status()), QStringLiteral("Combine failed: cannot write ") + blocked);
    QVERIFY(!status().contains(QStringLiteral("Running...")));
    QVERIFY(window_->isVisible());
    QVERIFY(combine()->isEnabled());
    QCOMPARE(fileExists(pathIn(*dir_, "input.txt")) && !QFileInfo(QStringLiteral("input.txt")).isDir(), inputWritten);
    QVERIFY(!window_->findChild<ConsoleWindow*>());
    // The names stay chosen: once the blocking folder is gone, Combine again
    // hands them on.
    QVERIFY(QDir(dir_->path()).rmdir(blocked));
    QTest::mouseClick(combine(), Qt::LeftButton);
    QCOMPARE(readFileBytes(pathIn(*dir_, "input.txt")), std::string("a_axis.wpt\r\na_allies.wpt\r\n \r\n"));
    auto* console = window_->findChild<ConsoleWindow*>();
    QVERIFY(console);
    QTRY_VERIFY_WITH_TIMEOUT(console->hasEnded(), 60000);
  }
};

QTEST_MAIN(CombineTest)
#include "combine_test.moc"
