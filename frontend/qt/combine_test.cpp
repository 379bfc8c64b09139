// Tests of the Combine button: from the window through "input.txt" and
// "runme.bat" to navmeld run on its own console, the file it writes and the
// outcome line, by mouse and by keys alone; the failures that leave
// meldpanel open with Combine enabled; consoles placed on the screen.
#include <fcntl.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QAccessible>
#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTimer>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QtTest>

#include <memory>
#include <string>
#include <thread>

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

// The notices told to a screen reader while it lives, in order: the names
// of the notifications as they show (which makes a screen reader speak
// them; the offscreen platform has no accessibility to send it through).
class NoticeRecorder : public QObject {
 public:
  NoticeRecorder() { qApp->installEventFilter(this); }
  QStringList notices;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Show && watched->isWidgetType()) {
      QAccessibleInterface* shown = QAccessible::queryAccessibleInterface(watched);
      if (shown && shown->role() == QAccessible::Notification) notices << shown->text(QAccessible::Name);
    }
    return false;
  }
};

// What the window says of the warnings navmeld prints for the pair above.
const QString kDoneWithWarnings = QStringLiteral("Done: dod_e2ecombined.wpt written, 3 warnings");
const QString kNoPathsLine = QStringLiteral("Waypoints 2 and 4 have no paths");
const QString kNotReachedLine = QStringLiteral("No path leads to waypoint 3");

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
    // Near the start of the entry: a long name reaches past the list.
    const QRect entry = list->visualItemRect(items.first());
    QPoint at = list->viewport()->mapTo(window_.get(), QPoint(entry.left() + 10, entry.center().y()));
    QTest::mouseDClick(window_->windowHandle(), Qt::LeftButton, {}, at);
  }
  void choose(const QString& axis, const QString& allies) {
    doubleClick(axis);
    QTest::mouseClick(control<QWidget>("optAllies"), Qt::LeftButton);
    doubleClick(allies);
    QVERIFY(combine()->isEnabled());
  }

  // Answers the question that Combine asks, once it shows, with `key` (or
  // a click on Yes); the question's text and its default button in *asked.
  struct Asked {
    QString text;
    bool defaultIsNo = false;
    bool answered = false;
  };
  void answerQuestion(int key, Asked* asked) {
    QTimer::singleShot(0, this, [this, key, asked] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (!box || box->objectName() != QStringLiteral("combineQuestion")) {
        answerQuestion(key, asked);  // not shown yet: look again
        return;
      }
      asked->text = box->text();
      asked->defaultIsNo = box->defaultButton() == box->button(QMessageBox::No);
      asked->answered = true;
      if (key == Qt::Key_Y)
        QTest::mouseClick(box->button(QMessageBox::Yes), Qt::LeftButton);
      else
        QTest::keyClick(box, Qt::Key(key));
    });
  }
  // Waits for the newest console's end.
  ConsoleWindow* waitForConsole(int count) {
    const QList<ConsoleWindow*> consoles = window_->findChildren<ConsoleWindow*>();
    if (consoles.size() != count) return nullptr;
    ConsoleWindow* console = consoles.last();
    for (int i = 0; i < 6000 && !console->hasEnded(); ++i) QTest::qWait(10);
    return console->hasEnded() ? console : nullptr;
  }

  // The name's bytes as they are, also where they are no UTF-8.
  static std::string pathIn(const QTemporaryDir& folder, const std::string& name) {
    return folder.path().toStdString() + "/" + name;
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
    const QStringList after = {"AXIS waypoint file = dod_e2e_axis.wpt", "File name must be *allies*.wpt",
                               "ALLIES waypoint file = dod_e2e_allies.wpt", "Running...", "I hope this worked!",
                               "To combine again, double-click a file", ""};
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
    // The outcome, as navmeld named its result, with the warnings navmeld
    // printed; the console is restored, so that they are all in sight.
    QCOMPARE(status(), (after.mid(3, 3) + QStringList{kDoneWithWarnings, kNoPathsLine, kNotReachedLine, ""}));
    QVERIFY(console->text().contains(QStringLiteral("WARNING: Waypoint 2 has got no paths!")));
    QVERIFY(!console->isMinimized());
    // Combine waits for a choice.
    QVERIFY(!combine()->isEnabled());
    doubleClick("dod_e2e_allies.wpt");
    QVERIFY(combine()->isEnabled());
  }

  // After a merge, Alt+P has wptview draw the result and hand the picture
  // to the system's viewer (here a stand-in for xdg-open that notes what
  // it was given); the status panel says so.
  void pictureOfTheResultIsOneKeyAway() {
    put("dod_e2e_axis.wpt", axisWpt());
    put("dod_e2e_allies.wpt", alliesWpt());
    QTemporaryDir tools(QDir::tempPath() + QStringLiteral("/navmeld-test-XXXXXX"));
    QVERIFY(tools.isValid());
    const std::string shown = pathIn(tools, "shown");
    QVERIFY(writeBytes(pathIn(tools, "xdg-open"), "#!/bin/sh\nprintf '%s' \"$1\" > '" + shown + ".tmp' && mv '" +
                                                     shown + ".tmp' '" + shown + "'\n"));
    QCOMPARE(chmod(pathIn(tools, "xdg-open").c_str(), 0755), 0);
    const QByteArray savedPath = qgetenv("PATH"), savedCache = qgetenv("XDG_CACHE_HOME");
    qputenv("PATH", tools.path().toLocal8Bit() + ":" + savedPath);
    qputenv("XDG_CACHE_HOME", tools.path().toLocal8Bit() + "/cache");
    open();
    window_->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window_.get()));
    auto* picture = control<QPushButton>("cmdPicture");
    QVERIFY(!picture->isEnabled());
    choose("dod_e2e_axis.wpt", "dod_e2e_allies.wpt");
    QTest::mouseClick(combine(), Qt::LeftButton);
    QVERIFY(waitForConsole(1));
    QVERIFY(picture->isEnabled());
    window_->activateWindow();
    QTRY_COMPARE(QApplication::activeWindow(), static_cast<QWidget*>(window_.get()));
    QTest::keyClick(window_.get(), Qt::Key_P, Qt::AltModifier);
    QTRY_COMPARE(lastStatusOf(status()), QStringLiteral("Picture: wptview shows dod_e2ecombined.wpt"));
    for (int i = 0; i < 6000 && !fileExists(shown); ++i) QTest::qWait(10);
    const std::string svg = readFileBytes(shown);
    qputenv("PATH", savedPath);
    if (savedCache.isNull()) qunsetenv("XDG_CACHE_HOME"); else qputenv("XDG_CACHE_HOME", savedCache);
    QVERIFY2(svg.rfind(tools.path().toStdString() + "/cache/wptview/show-", 0) == 0, svg.c_str());
    QVERIFY2(svg.size() > 4 && svg.compare(svg.size() - 4, 4, ".svg") == 0, svg.c_str());
    QVERIFY(readFileBytes(svg).find("<svg") != std::string::npos);
  }

  // A file that changes between the check and navmeld's read: the Allies
  // file is cut short right after Combine read it, so navmeld refuses it
  // and writes the Axis file alone. The outcome line says so first, and a
  // message above the raised console names what was written and what not.
  void fileCutAfterTheCheckIsReportedAboveTheConsole() {
    put("bad_axis.wpt", axisWpt());
    put("bad_allies.wpt", alliesWpt());
    open();
    choose("bad_axis.wpt", "bad_allies.wpt");
    const std::string allies = pathIn(*dir_, "bad_allies.wpt");
    const int watch = inotify_init1(IN_CLOEXEC);
    QVERIFY(watch >= 0 && inotify_add_watch(watch, allies.c_str(), IN_CLOSE_NOWRITE) >= 0);
    std::thread cutter([&] {
      inotify_event event;
      if (read(watch, &event, sizeof event) > 0 && truncate(allies.c_str(), 300) != 0) qWarning("cannot cut the Allies file");
    });
    QTest::mouseClick(combine(), Qt::LeftButton);
    cutter.join();
    close(watch);
    auto* console = window_->findChild<ConsoleWindow*>();
    QVERIFY(console);
    QTRY_VERIFY_WITH_TIMEOUT(console->hasEnded(), 60000);
    QCOMPARE(status().mid(4, 2), (QStringList{"Failed: dod_e2ecombined.wpt written with the Axis file alone, 1 warning",
                                              "Waypoint 2 has no paths"}));
    QVERIFY(fileExists(pathIn(*dir_, "dod_e2ecombined.wpt")));
    QVERIFY(console->text().endsWith(QStringLiteral("\n[The program has ended, exit status 3.]\n")));
    QVERIFY(!console->isMinimized());
    QVERIFY(console->isVisible());
    auto* box = console->findChild<QMessageBox*>(QStringLiteral("outcome"));
    QVERIFY(box);
    QVERIFY(box->isVisible());
    QCOMPARE(box->parentWidget(), static_cast<QWidget*>(console));
    // The cause as navmeld printed it, and the console's last lines, which
    // the box may cover.
    QVERIFY2(box->text().startsWith(QStringLiteral(
                 "navmeld could not merge bad_axis.wpt + bad_allies.wpt (exit status 3).\n\n"
                 "Written: dod_e2ecombined.wpt, with the Axis file bad_axis.wpt alone.\n"
                 "Not merged: the Allies file bad_allies.wpt (navmeld: could not load bad_allies.wpt (Waypoint file "
                 "corrupted)).\n\nWaypoint 2 has no paths\n\nnavmeld's last lines:\n")),
             qPrintable(box->text()));
    QVERIFY2(box->text().endsWith(QStringLiteral("\nDone!\nPress any key to exit")), qPrintable(box->text()));
  }

  // A program of the user's that renames a file of another map over the
  // Allies file as soon as input.txt appears: navmeld merges that file, and
  // the window must not call it done. It names the Allies file, puts the
  // earlier result back byte for byte, or, without one, removes the new one.
  void fileSwappedAfterTheCheckNeverEndsInDone() {
    WptFile other = twoWaypointMap("dod_elsewhere");
    for (int k = 0; k < 5; ++k) other.waypoints.push_back(waypointAt(float(k), 1, {0}));
    for (bool earlier : {false, true}) {
      cleanup();
      init();
      put("dod_e2e_axis.wpt", axisWpt());
      put("dod_e2e_allies.wpt", alliesWpt());
      put("elsewhere.wpt", other);
      const std::string result = pathIn(*dir_, "dod_e2ecombined.wpt");
      if (earlier) QVERIFY(writeBytes(result, "the earlier result"));
      open();
      choose("dod_e2e_axis.wpt", "dod_e2e_allies.wpt");
      const int watch = inotify_init1(IN_CLOEXEC);
      QVERIFY(watch >= 0 && inotify_add_watch(watch, dir_->path().toUtf8().constData(), IN_CREATE | IN_MOVED_TO) >= 0);
      const std::string from = pathIn(*dir_, "elsewhere.wpt"), to = pathIn(*dir_, "dod_e2e_allies.wpt");
      bool swapped = false;
      std::thread swapper([&] {
        alignas(inotify_event) char events[4096];
        pollfd p = {watch, POLLIN, 0};
        while (!swapped && poll(&p, 1, 60000) > 0) {
          const ssize_t n = read(watch, events, sizeof events);
          for (ssize_t at = 0; at < n;) {
            const auto* event = reinterpret_cast<const inotify_event*>(events + at);
            if (event->len > 0 && std::string(event->name) == "input.txt")
              swapped = rename(from.c_str(), to.c_str()) == 0;
            at += ssize_t(sizeof(inotify_event) + event->len);
          }
        }
      });
      QTest::mouseClick(combine(), Qt::LeftButton);
      swapper.join();
      close(watch);
      QVERIFY(swapped);
      ConsoleWindow* console = waitForConsole(1);
      QVERIFY(console);
      // navmeld did merge the other map's file, of 7 waypoints after the 3
      // of the Axis file, and said it wrote its result.
      QVERIFY2(console->text().contains(QStringLiteral("\nSaving dod_e2ecombined.wpt\n")) &&
                   console->text().contains(QStringLiteral("No paths leading to waypoint 9 !\nDone!\n")),
               qPrintable(console->text()));
      QVERIFY(console->text().endsWith(QStringLiteral("\n[The program has ended, exit status 0.]\n")));
      QCOMPARE(lastStatusOf(status()), QStringLiteral("Failed: dod_e2e_allies.wpt changed after the check"));
      QVERIFY(!status().join('\n').contains(QStringLiteral("Done:")));
      auto* box = console->findChild<QMessageBox*>(QStringLiteral("outcome"));
      QVERIFY(box);
      QVERIFY(box->isVisible());
      QVERIFY2(box->text().contains(QStringLiteral("The Allies file dod_e2e_allies.wpt no longer holds what Combine "
                                                   "checked")),
               qPrintable(box->text()));
      if (earlier) {
        QVERIFY2(box->text().contains(QStringLiteral("The earlier dod_e2ecombined.wpt is put back.")),
                 qPrintable(box->text()));
        QCOMPARE(readFileBytes(result), std::string("the earlier result"));
      } else {
        QVERIFY2(box->text().contains(QStringLiteral("dod_e2ecombined.wpt is removed.")), qPrintable(box->text()));
        QVERIFY(!fileExists(result));
      }
      QCOMPARE(QDir(dir_->path()).entryList(QDir::Files | QDir::Hidden, QDir::Name),
               QStringList({"dod_e2e_allies.wpt", "dod_e2e_axis.wpt"}) +
                   (earlier ? QStringList{"dod_e2ecombined.wpt"} : QStringList()) +
                   QStringList({"input.txt", "runme.bat"}));
    }
  }

  // A good merge, then an Allies file cut short: the choice is noted with
  // navmeld's reason, Combine is refused with a message, and the good
  // result stays as it was.
  void fileNavmeldWouldRefuseNeverReplacesAGoodResult() {
    put("dod_harbor_axis.wpt", axisWpt());
    put("dod_harbor_allies.wpt", alliesWpt());
    QVERIFY(writeBytes(pathIn(*dir_, "dod_broken_allies.wpt"), encodeWpt(alliesWpt()).substr(0, 300)));
    open();
    choose("dod_harbor_axis.wpt", "dod_harbor_allies.wpt");
    QTest::mouseClick(combine(), Qt::LeftButton);
    auto* console = window_->findChild<ConsoleWindow*>();
    QVERIFY(console);
    QTRY_VERIFY_WITH_TIMEOUT(console->hasEnded(), 60000);
    const std::string good = readFileBytes(pathIn(*dir_, "dod_e2ecombined.wpt"));
    QVERIFY(!good.empty());

    doubleClick("dod_broken_allies.wpt");
    QCOMPARE(lastStatusOf(status()), QStringLiteral("Note: navmeld refuses dod_broken_allies.wpt: cut short"));
    QVERIFY(combine()->isEnabled());
    QTest::mouseClick(combine(), Qt::LeftButton);
    auto* box = window_->findChild<QMessageBox*>(QStringLiteral("combineError"));
    QVERIFY(box);
    QVERIFY(box->isVisible());
    QCOMPARE(box->text(), QStringLiteral("The Allies file dod_broken_allies.wpt is cut short: it ends before its last "
                                         "section does. navmeld would refuse it and write the Axis file alone as "
                                         "dod_e2ecombined.wpt, in place of the earlier one. Nothing was written or "
                                         "started; choose another Allies file."));
    box->close();
    QCOMPARE(lastStatusOf(status()), QStringLiteral("Combine refused: dod_broken_allies.wpt: cut short"));
    QCOMPARE(readFileBytes(pathIn(*dir_, "dod_e2ecombined.wpt")), good);
    QCOMPARE(window_->findChildren<ConsoleWindow*>().size(), 1);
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
    QCOMPARE(lastStatusOf(status()), kNotReachedLine);
    QVERIFY(fileExists(pathIn(*dir_, "dod_e2ecombined.wpt")));
  }

  // By the options' and Combine's underlined letters, with a screen reader:
  // each step is told as it is done, the outcome once navmeld has ended,
  // and after Combine the keyboard is back on the list.
  void mergeByMnemonicsIsToldAndEndsOnTheList() {
    put("k_axis.wpt", axisWpt());
    put("k_allies.wpt", alliesWpt());
    open();
    window_->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window_.get()));
    NoticeRecorder told;
    auto* list = control<QWidget>("filFiles");
    QTest::keyClick(list, Qt::Key_Return);
    QTest::keyClick(window_.get(), Qt::Key_L, Qt::AltModifier);
    QTRY_VERIFY(control<QRadioButton>("optAllies")->isChecked());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    QCOMPARE(QApplication::focusWidget(), list);
    QTest::keyClick(list, Qt::Key_Return);
    QTest::keyClick(window_.get(), Qt::Key_C, Qt::AltModifier);
    QTRY_VERIFY(!combine()->isEnabled());
    // The main window's focus; the console, minimized, does not take it
    // but on the offscreen platform, which activates every window shown.
    QCOMPARE(window_->focusWidget(), list);
    ConsoleWindow* console = waitForConsole(1);
    QVERIFY(console);
    QCOMPARE(told.notices, (QStringList{"AXIS waypoint file = k_axis.wpt", "File name must be *allies*.wpt",
                                        "ALLIES waypoint file = k_allies.wpt",
                                        "Running...\nI hope this worked!\nTo combine again, double-click a file",
                                        kDoneWithWarnings + "\n" + kNoPathsLine + "\n" + kNotReachedLine}));
    QCOMPARE(window_->focusWidget(), list);
    // Alt+A goes back to Axis.
    console->close();
    window_->activateWindow();
    QTRY_COMPARE(QApplication::activeWindow(), static_cast<QWidget*>(window_.get()));
    QTest::keyClick(window_.get(), Qt::Key_A, Qt::AltModifier);
    QTRY_VERIFY(control<QRadioButton>("optAxis")->isChecked());
    QCOMPARE(told.notices.last(), QStringLiteral("File name must be *axis*.wpt"));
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

  // The main window in the middle of the screen, as a window manager puts
  // it: a console never covers its status panel, and both fit the screen.
  // Run once more at twice the scale on a 1280 x 800 screen (CMakeLists.txt),
  // where no side of the main window has room for a console.
  void consoleLeavesTheListAndTheStatusPanelInSight() {
    put("c_axis.wpt", axisWpt());
    put("c_allies.wpt", alliesWpt());
    open();
    const QRect free = window_->screen()->availableGeometry();
    window_->move(free.center() - window_->rect().center());
    choose("c_axis.wpt", "c_allies.wpt");
    QTest::mouseClick(combine(), Qt::LeftButton);
    ConsoleWindow* console = waitForConsole(1);
    QVERIFY(console);
    for (const char* name : {"frmStatus", "filFiles"}) {
      auto* part = control<QWidget>(name);
      const QRect kept(part->mapToGlobal(QPoint(0, 0)), part->size());
      QVERIFY2(!console->frameGeometry().intersects(kept),
               qPrintable(QStringLiteral("%1,%2 %3x%4 over %11 %5,%6 %7x%8 on %9x%10")
                              .arg(console->x()).arg(console->y()).arg(console->width()).arg(console->height())
                              .arg(kept.x()).arg(kept.y()).arg(kept.width()).arg(kept.height())
                              .arg(free.width()).arg(free.height()).arg(QLatin1String(name))));
    }
    QVERIFY(free.contains(console->geometry()));
    QVERIFY(console->width() >= 160 && console->height() >= 100);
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

  // Files of two maps, or one file on both sides, are combined only on a
  // Yes; No, Escape and Enter (No is the default) write and start nothing.
  void combineAsksBeforeTwoMapsOrOneFileTwice() {
    WptFile avalanche = alliesWpt();
    avalanche.mapname = "dod_avalanche";
    put("dod_harbor_axis.wpt", axisWpt());
    put("dod_avalanche_allies.wpt", avalanche);
    put("axis_and_allies.wpt", axisWpt());
    open();
    choose("dod_harbor_axis.wpt", "dod_avalanche_allies.wpt");
    QCOMPARE(lastStatusOf(status()), QStringLiteral("Note: different maps: dod_e2e and dod_avalanche"));
    for (int key : {int(Qt::Key_Escape), int(Qt::Key_N), int(Qt::Key_Return)}) {
      Asked asked;
      answerQuestion(key, &asked);
      QTest::mouseClick(combine(), Qt::LeftButton);
      QVERIFY(asked.answered);
      QVERIFY(asked.defaultIsNo);
      QCOMPARE(asked.text, QStringLiteral("The two files name different maps. The Axis file dod_harbor_axis.wpt "
                                          "names the map dod_e2e; the Allies file dod_avalanche_allies.wpt names "
                                          "dod_avalanche. navmeld names the result after the Axis file's map and "
                                          "would write it into dod_e2ecombined.wpt.\n\nCombine the files of two "
                                          "maps?"));
      QCOMPARE(lastStatusOf(status()), QStringLiteral("Combine cancelled: nothing was written"));
      QVERIFY(!fileExists(pathIn(*dir_, "input.txt")));
      QVERIFY(!window_->findChild<ConsoleWindow*>());
      QVERIFY(combine()->isEnabled());
    }
    Asked asked;
    answerQuestion(Qt::Key_Y, &asked);
    QTest::mouseClick(combine(), Qt::LeftButton);
    QVERIFY(asked.answered);
    QVERIFY(waitForConsole(1));
    QCOMPARE(lastStatusOf(status()), kNotReachedLine);

    // One file chosen for both sides; the earlier result is named.
    doubleClick("axis_and_allies.wpt");
    QTest::mouseClick(control<QWidget>("optAxis"), Qt::LeftButton);
    doubleClick("axis_and_allies.wpt");
    QCOMPARE(lastStatusOf(status()), QStringLiteral("Note: both sides are the same file"));
    const std::string before = readFileBytes(pathIn(*dir_, "dod_e2ecombined.wpt"));
    answerQuestion(Qt::Key_Escape, &asked);
    QTest::mouseClick(combine(), Qt::LeftButton);
    QCOMPARE(asked.text, QStringLiteral("Both sides are the same file, axis_and_allies.wpt: navmeld would merge it "
                                        "with itself into dod_e2ecombined.wpt, which replaces the earlier one.\n\n"
                                        "Combine the file with itself?"));
    QCOMPARE(readFileBytes(pathIn(*dir_, "dod_e2ecombined.wpt")), before);
    QCOMPARE(window_->findChildren<ConsoleWindow*>().size(), 1);
  }

  // Another program rewrites input.txt in place as soon as meldpanel has
  // read it to check it (it waits for that read): navmeld still merges the
  // pair the window chose.
  void inputRewrittenInPlaceAfterTheCheckChangesNothing() {
    WptFile evil = axisWpt();
    evil.mapname = "evil";
    put("dod_e2e_axis.wpt", axisWpt());
    put("dod_e2e_allies.wpt", alliesWpt());
    put("evil_axis.wpt", evil);
    put("evil_allies.wpt", evil);
    open();
    choose("dod_e2e_axis.wpt", "dod_e2e_allies.wpt");
    const int watch = inotify_init1(IN_CLOEXEC);
    QVERIFY(watch >= 0 && inotify_add_watch(watch, dir_->path().toUtf8().constData(), IN_ACCESS) >= 0);
    const std::string input = pathIn(*dir_, "input.txt");
    std::thread rewriter([&] {
      alignas(inotify_event) char events[4096];
      for (ssize_t n; (n = read(watch, events, sizeof events)) > 0;) {
        for (char* at = events; at < events + n;) {
          auto* event = reinterpret_cast<inotify_event*>(at);
          at += sizeof(inotify_event) + event->len;
          if (event->len == 0 || std::string(event->name) != "input.txt") continue;
          const std::string other = "evil_axis.wpt\r\nevil_allies.wpt\r\n \r\n";
          const int fd = ::open(input.c_str(), O_WRONLY);
          if (fd < 0) return;
          if (pwrite(fd, other.data(), other.size(), 0) != ssize_t(other.size()) || ftruncate(fd, off_t(other.size())) != 0)
            qWarning("cannot rewrite input.txt");
          ::close(fd);
          return;
        }
      }
    });
    QTest::mouseClick(combine(), Qt::LeftButton);
    rewriter.join();
    close(watch);
    QCOMPARE(readFileBytes(input), std::string("evil_axis.wpt\r\nevil_allies.wpt\r\n \r\n"));
    ConsoleWindow* console = waitForConsole(1);
    QVERIFY(console);
    QCOMPARE(lastStatusOf(status()), kNotReachedLine);
    QVERIFY(!fileExists(pathIn(*dir_, "evilcombined.wpt")));
    QVERIFY(console->text().contains(QStringLiteral("loading waypoint file: dod_e2e_allies.wpt")));
  }

  // Every status line that says how a choice or a merge went shows its
  // verdict and the words around the names whole, in the label's font,
  // with map names of 23 and of 60 letters.
  void verdictsFitTheirLabels_data() {
    QTest::addColumn<int>("letters");
    QTest::newRow("23 letters") << 23;
    QTest::newRow("60 letters") << 60;
  }
  void verdictsFitTheirLabels() {
    QFETCH(int, letters);
    std::string map = "dod_";
    for (int k = 0; int(map.size()) < letters; ++k) map += char('a' + k % 26);
    WptFile axis = axisWpt(), allies = alliesWpt();
    axis.mapname = allies.mapname = map;  // cut to 31 in the file
    const std::string result = map.substr(0, 31) + "combined.wpt";
    const QString axisName = QString::fromStdString(map + "_axis.wpt"), alliesName = QString::fromStdString(map + "_allies.wpt");
    put(axisName.toStdString(), axis);
    put(alliesName.toStdString(), allies);
    QVERIFY(writeBytes(pathIn(*dir_, map + "_cut_allies.wpt"), encodeWpt(allies).substr(0, 300)));
    open();
    QStringList seen;
    auto check = [&](const QString& verdict, const QString& words) {
      for (int k = 6; k >= 0; --k) {  // the newest such line
        auto* label = control<QLabel>(qPrintable(QStringLiteral("lblLabel1_%1").arg(k)));
        if (!label->text().startsWith(verdict)) continue;
        seen << label->text();
        QVERIFY2(label->text().contains(words), qPrintable(label->text()));
        QVERIFY2(label->fontMetrics().horizontalAdvance(label->text()) <= label->contentsRect().width(),
                 qPrintable(label->text()));
        return;
      }
      QFAIL(qPrintable(QStringLiteral("no line begins with ") + verdict));
    };
    choose(axisName, alliesName);
    check(QStringLiteral("ALLIES waypoint file = "), QStringLiteral("_allies.wpt"));
    QTest::mouseClick(combine(), Qt::LeftButton);
    QVERIFY(waitForConsole(1));
    check(QStringLiteral("Done: "), QStringLiteral(" written, 3 warnings"));
    doubleClick(alliesName);
    QTest::mouseClick(combine(), Qt::LeftButton);
    QVERIFY(waitForConsole(2));
    check(QStringLiteral("Done: "), QStringLiteral(" replaced the earlier one, 3 warnings"));
    doubleClick(QString::fromStdString(map + "_cut_allies.wpt"));
    check(QStringLiteral("Note: navmeld refuses "), QStringLiteral(": cut short"));
    QTest::mouseClick(combine(), Qt::LeftButton);
    auto* box = window_->findChild<QMessageBox*>(QStringLiteral("combineError"));
    QVERIFY(box);
    box->close();
    check(QStringLiteral("Combine refused: "), QStringLiteral(": cut short"));
    QVERIFY(seen.size() == 5);
    QVERIFY(fileExists(pathIn(*dir_, result)));
  }

  // A name that is no UTF-8, "c\xe9_axis.wpt", beside its look-alike
  // "c\xef\xbf\xbd_axis.wpt": started on it, the window chooses that file,
  // shows it as a file manager does, and navmeld merges it, not the other.
  void nameWhoseBytesAreNoUtf8IsTheFileMerged() {
    WptFile lookAlike = axisWpt();
    lookAlike.mapname = "dod_lookalike";
    put("c\xe9_axis.wpt", axisWpt());
    put("c\xef\xbf\xbd_axis.wpt", lookAlike);
    put("c_allies.wpt", alliesWpt());
    QVERIFY(QDir::setCurrent(savedCurrent_));
    window_ = std::make_unique<MainWindow>(pathIn(*dir_, "c\xe9_axis.wpt"));
    window_->show();
    QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
    const QString shown = QStringLiteral("c\uFFFD_axis.wpt (invalid encoding)");
    QCOMPARE(status()[3], QStringLiteral("AXIS waypoint file = ") + shown);
    auto* list = control<QListWidget>("filFiles");
    QCOMPARE(list->count(), 2);
    QCOMPARE(list->selectedItems().size(), 1);
    QCOMPARE(list->selectedItems().first()->text(), shown);
    QTest::mouseClick(control<QWidget>("optAllies"), Qt::LeftButton);
    doubleClick("c_allies.wpt");
    QTest::mouseClick(combine(), Qt::LeftButton);
    QVERIFY(waitForConsole(1));
    QCOMPARE(readFileBytes(pathIn(*dir_, "input.txt")), std::string("c\xe9_axis.wpt\r\nc_allies.wpt\r\n \r\n"));
    QCOMPARE(lastStatusOf(status()), kNotReachedLine);
    QVERIFY(!fileExists(pathIn(*dir_, "dod_lookalikecombined.wpt")));
  }

  // The same pair chosen in the list, by a double-click and by Enter: the
  // entry hands on its name's bytes, not the text it shows, so navmeld
  // merges "c\xe9_axis.wpt" and the look-alike is never read.
  void nameWhoseBytesAreNoUtf8IsChosenInTheList() {
    WptFile lookAlike = axisWpt();
    lookAlike.mapname = "dod_lookalike";
    put("c\xe9_axis.wpt", axisWpt());
    put("c\xef\xbf\xbd_axis.wpt", lookAlike);
    put("c_allies.wpt", alliesWpt());
    open();
    const QString shown = QStringLiteral("c\uFFFD_axis.wpt (invalid encoding)");
    auto* list = control<QListWidget>("filFiles");
    for (bool byEnter : {false, true}) {
      if (byEnter) {
        const QList<QListWidgetItem*> items = list->findItems(shown, Qt::MatchExactly);
        QCOMPARE(items.size(), 1);
        list->setCurrentItem(items.first(), QItemSelectionModel::NoUpdate);
        list->setFocus();
        QTest::keyClick(list, Qt::Key_Return);
      } else {
        doubleClick(shown);
      }
      // Loaded as navmeld loads it: its map, no note that it cannot be read.
      QCOMPARE(lastStatusOf(status()), QStringLiteral("AXIS waypoint file = ") + shown);
    }
    QTest::mouseClick(control<QWidget>("optAllies"), Qt::LeftButton);
    doubleClick("c_allies.wpt");
    QTest::mouseClick(combine(), Qt::LeftButton);
    QVERIFY(waitForConsole(1));
    QCOMPARE(readFileBytes(pathIn(*dir_, "input.txt")), std::string("c\xe9_axis.wpt\r\nc_allies.wpt\r\n \r\n"));
    QCOMPARE(lastStatusOf(status()), kNotReachedLine);
    QVERIFY(status().contains(kDoneWithWarnings));
    QVERIFY(fileExists(pathIn(*dir_, "dod_e2ecombined.wpt")));
    QVERIFY(!fileExists(pathIn(*dir_, "dod_lookalikecombined.wpt")));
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
        {"-h", 0, "Usage: meldpanel [FOLDER | FILE.wpt]\n", ""},
        {"--bogus", 2, "",
         "meldpanel: unknown option '--bogus'\nUsage: meldpanel [FOLDER | FILE.wpt]\n"
         "Try 'meldpanel --help' for more information.\n"},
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
