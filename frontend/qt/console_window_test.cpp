// Tests of the console window: it keeps reading, so a program that prints
// much never blocks; it collects the program's end and says so; closing it
// ends a program still running.
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QAccessible>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <string>

#include "console_window.h"
#include "console_core.h"
#include "launcher.h"

// A session whose console has closed (a pipe without a writer: readable,
// and at its end) before its program's end can be collected, which it can
// only at the fourth look.
class LateEndSession : public ConsoleSession {
 public:
  LateEndSession() {
    if (pipe(fds_) == 0) close(fds_[1]);
  }
  ~LateEndSession() override { close(fds_[0]); }
  bool typeKeys(const std::string&, std::string*) override { return true; }
  intptr_t waitHandle() const override { return fds_[0]; }
  long readOutput(char*, size_t) override { return -1; }
  bool ended(int* exitStatus) override {
    if (++looks_ < 4) return false;
    *exitStatus = 5;
    return true;
  }

 private:
  int fds_[2] = {-1, -1};
  int looks_ = 0;
};

class ConsoleWindowTest : public QObject {
  Q_OBJECT

 private:
  // Starts `body` as the program "navmeld" of a scratch program folder.
  std::unique_ptr<ConsoleCore> start(const std::string& body) {
    std::string path = inFolder(*programs_, "navmeld");
    if (!writeBytes(path, "#!/bin/sh\n" + body + "\n") || chmod(path.c_str(), 0755) != 0) return nullptr;
    if (!writeBytes(inFolder(*work_, "runme.bat"), "navmeld.exe < input.txt\r\n")) return nullptr;
    if (!writeBytes(inFolder(*work_, "input.txt"), "")) return nullptr;
    std::string error;
    std::unique_ptr<ConsoleSession> session = makeScriptLauncher(programs_->path().toStdString())->startScript("runme.bat", "", &error);
    if (!session) {
      qWarning("%s", error.c_str());
      return nullptr;
    }
    return std::make_unique<ConsoleCore>(std::move(session), "runme.bat", nullptr);
  }
  static bool writeBytes(const std::string& path, const std::string& bytes) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && ok;
  }

  static std::string inFolder(const QTemporaryDir& folder, const char* name) {
    return folder.filePath(QString::fromUtf8(name)).toStdString();
  }

  std::unique_ptr<QTemporaryDir> programs_, work_;
  QString savedCurrent_;

 private slots:
  void init() {
    programs_ = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/navmeld-test-XXXXXX"));
    work_ = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/navmeld-test-XXXXXX"));
    QVERIFY(programs_->isValid() && work_->isValid());
    savedCurrent_ = QDir::currentPath();
    QVERIFY(QDir::setCurrent(work_->path()));
  }
  void cleanup() {
    QDir::setCurrent(savedCurrent_);
    work_.reset();
    programs_.reset();
  }

  void showsEverythingOfALongOutputAndTheEnd() {
    // Far more than a terminal buffers: the program finishes only if the
    // window keeps reading.
    std::unique_ptr<ConsoleCore> console = start("i=0; while [ $i -lt 4000 ]; do echo \"line $i of the output\"; i=$((i+1)); done; exit 7");
    QVERIFY(console);
    ConsoleWindow window(std::move(console));
    window.setAttribute(Qt::WA_DeleteOnClose, false);
    QSignalSpy finished(&window, &ConsoleWindow::programFinished);
    window.showMinimized();
    QTRY_VERIFY_WITH_TIMEOUT(window.hasEnded(), 60000);
    QCOMPARE(finished.size(), 1);
    QCOMPARE(finished.first().first().toInt(), 7);

    QString expected;
    for (int i = 0; i < 4000; ++i) expected += QStringLiteral("line %1 of the output\n").arg(i);
    expected += QStringLiteral("\n[The program has ended, exit status 7.]\n");
    QCOMPARE(window.text(), expected);
    QVERIFY(window.isVisible());
  }

  // A screen reader reads the console as a frame named by its title, also
  // while it is minimized, holding the transcript as a read-only text.
  void screenReadersReadAFrameByItsTitleAndItsText() {
    std::unique_ptr<ConsoleCore> console = start("echo from navmeld");
    QVERIFY(console);
    ConsoleWindow window(std::move(console));
    window.setAttribute(Qt::WA_DeleteOnClose, false);
    window.showMinimized();
    QTRY_VERIFY_WITH_TIMEOUT(window.hasEnded(), 60000);
    QAccessibleInterface* frame = QAccessible::queryAccessibleInterface(&window);
    QCOMPARE(frame->role(), QAccessible::Window);
    QCOMPARE(frame->text(QAccessible::Name), QStringLiteral("runme.bat"));
    QCOMPARE(frame->childCount(), 1);
    QAccessibleInterface* text = frame->child(0);
    QCOMPARE(text->role(), QAccessible::EditableText);
    QCOMPARE(text->text(QAccessible::Name), QStringLiteral("navmeld's output"));
    QVERIFY(text->state().readOnly);
    QVERIFY(text->textInterface());
    QCOMPARE(text->textInterface()->text(0, text->textInterface()->characterCount()), window.text());
    QVERIFY(window.text().startsWith(QStringLiteral("from navmeld\n")));
  }

  void endCollectedAfterTheConsoleClosedIsShown() {
    // The window looks again for the end once its console has closed.
    ConsoleWindow window(std::make_unique<ConsoleCore>(std::make_unique<LateEndSession>(), "late", nullptr));
    window.setAttribute(Qt::WA_DeleteOnClose, false);
    QSignalSpy finished(&window, &ConsoleWindow::programFinished);
    QTRY_VERIFY_WITH_TIMEOUT(window.hasEnded(), 10000);
    QCOMPARE(window.text(), QStringLiteral("\n[The program has ended, exit status 5.]\n"));
    QCOMPARE(finished.size(), 1);
  }

  void textSplitAcrossReadsIsDecodedWhole() {
    // "ü" in UTF-8, its two bytes printed a moment apart.
    std::unique_ptr<ConsoleCore> console = start("printf 'gr\\303'; sleep 0.2; printf '\\274n\\n'");
    QVERIFY(console);
    ConsoleWindow window(std::move(console));
    window.setAttribute(Qt::WA_DeleteOnClose, false);
    QTRY_VERIFY_WITH_TIMEOUT(window.hasEnded(), 60000);
    QCOMPARE(window.text(), QString::fromUtf8("gr\xC3\xBCn\n\n[The program has ended, exit status 0.]\n"));
  }

  // Run once more with QT_SCALE_FACTOR=2 (see CMakeLists.txt), where the
  // screen is half as large in the window's pixels.
  void fitsTheScreensFreeArea() {
    std::unique_ptr<ConsoleCore> console = start("exit 0");
    QVERIFY(console);
    ConsoleWindow window(std::move(console));
    window.setAttribute(Qt::WA_DeleteOnClose, false);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QRect free = window.screen()->availableGeometry();
    QVERIFY2(free.contains(window.frameGeometry()),
             qPrintable(QStringLiteral("%1x%2 on %3x%4").arg(window.width()).arg(window.height())
                            .arg(free.width()).arg(free.height())));
    for (int stagger : {1, 5, 50, 500}) {
      window.placeOnScreen(stagger);
      QVERIFY2(free.contains(window.geometry()), qPrintable(QString::number(stagger)));
    }
    window.placeOnScreen(0);
    const QPoint first = window.pos();
    window.placeOnScreen(1);
    QVERIFY(window.pos() != first);
    QTRY_VERIFY_WITH_TIMEOUT(window.hasEnded(), 60000);
  }

  void closingEndsARunningProgram() {
    std::unique_ptr<ConsoleCore> console = start("echo $$; exec sleep 60");
    QVERIFY(console);
    QPointer<ConsoleWindow> window = new ConsoleWindow(std::move(console));
    window->show();
    QTRY_VERIFY_WITH_TIMEOUT(window->text().contains(QLatin1Char('\n')), 60000);
    const pid_t pid = window->text().trimmed().toInt();
    QVERIFY(pid > 0);
    QCOMPARE(kill(pid, 0), 0);
    QVERIFY(!window->hasEnded());
    window->close();
    QTRY_VERIFY_WITH_TIMEOUT(window.isNull(), 60000);
    // Ended and collected, soon after: not even a zombie is left to take a
    // signal.
    QTRY_VERIFY_WITH_TIMEOUT(kill(pid, 0) == -1 && errno == ESRCH, 10000);
  }
};

QTEST_MAIN(ConsoleWindowTest)
#include "console_window_test.moc"
