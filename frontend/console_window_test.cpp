// Tests of the console window: it keeps reading, so a program that prints
// much never blocks; it collects the program's end and says so; closing it
// ends a program still running.
#include <signal.h>
#include <sys/stat.h>

#include <QPointer>
#include <QSignalSpy>
#include <QtTest>

#include <cerrno>
#include <string>

#include "console_window.h"
#include "script_launcher.h"
#include "test_support.h"

class ConsoleWindowTest : public QObject {
  Q_OBJECT

 private:
  // Starts `body` as the program "navmeld" of a scratch program folder.
  ScriptSession* start(const std::string& body) {
    std::string path = programs_->file("navmeld");
    if (!writeBytes(path, "#!/bin/sh\n" + body + "\n") || chmod(path.c_str(), 0755) != 0) return nullptr;
    if (!writeBytes(work_->file("runme.bat"), "navmeld.exe < input.txt\r\n")) return nullptr;
    if (!writeBytes(work_->file("input.txt"), "")) return nullptr;
    std::string error;
    ScriptSession* session = startScript(work_->file("runme.bat"), programs_->path(), &error);
    if (!session) qWarning("%s", error.c_str());
    return session;
  }
  static bool writeBytes(const std::string& path, const std::string& bytes) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && ok;
  }

  std::unique_ptr<TempDir> programs_, work_;
  QString savedCurrent_;

 private slots:
  void init() {
    programs_ = std::make_unique<TempDir>();
    work_ = std::make_unique<TempDir>();
    savedCurrent_ = QDir::currentPath();
    QVERIFY(QDir::setCurrent(QString::fromStdString(work_->path())));
  }
  void cleanup() {
    QDir::setCurrent(savedCurrent_);
    work_.reset();
    programs_.reset();
  }

  void showsEverythingOfALongOutputAndTheEnd() {
    // Far more than a terminal buffers: the program finishes only if the
    // window keeps reading.
    ScriptSession* session = start("i=0; while [ $i -lt 4000 ]; do echo \"line $i of the output\"; i=$((i+1)); done; exit 7");
    QVERIFY(session);
    ConsoleWindow window(session, QStringLiteral("runme.bat"));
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

  void textSplitAcrossReadsIsDecodedWhole() {
    // "ü" in UTF-8, its two bytes printed a moment apart.
    ScriptSession* session = start("printf 'gr\\303'; sleep 0.2; printf '\\274n\\n'");
    QVERIFY(session);
    ConsoleWindow window(session, QStringLiteral("runme.bat"));
    window.setAttribute(Qt::WA_DeleteOnClose, false);
    QTRY_VERIFY_WITH_TIMEOUT(window.hasEnded(), 60000);
    QCOMPARE(window.text(), QString::fromUtf8("gr\xC3\xBCn\n\n[The program has ended, exit status 0.]\n"));
  }

  void closingEndsARunningProgram() {
    ScriptSession* session = start("echo $$; exec sleep 60");
    QVERIFY(session);
    QPointer<ConsoleWindow> window = new ConsoleWindow(session, QStringLiteral("runme.bat"));
    window->show();
    QTRY_VERIFY_WITH_TIMEOUT(window->text().contains(QLatin1Char('\n')), 60000);
    const pid_t pid = window->text().trimmed().toInt();
    QVERIFY(pid > 0);
    QCOMPARE(kill(pid, 0), 0);
    QVERIFY(!window->hasEnded());
    window->close();
    QTRY_VERIFY_WITH_TIMEOUT(window.isNull(), 60000);
    // Ended and collected: not even a zombie is left to take a signal.
    QCOMPARE(kill(pid, 0), -1);
    QCOMPARE(errno, ESRCH);
  }
};

QTEST_MAIN(ConsoleWindowTest)
#include "console_window_test.moc"
