#include "console_window.h"

#include <QFontDatabase>
#ifdef Q_OS_WIN
#include <QWinEventNotifier>
#include <windows.h>
#else
#include <QSocketNotifier>
#endif
#include <QTextCursor>
#include <QTimer>
#include <QVBoxLayout>

#include "script_launcher.h"

ConsoleWindow::ConsoleWindow(ScriptSession* session, const QString& title, QWidget* parent)
    : QWidget(parent, Qt::Window),
      session_(session),
      decoder_(QStringDecoder::System) {
  setWindowTitle(title);
  setAttribute(Qt::WA_DeleteOnClose);
  // Closing meldpanel's window ends meldpanel, consoles still open or not.
  setAttribute(Qt::WA_QuitOnClose, false);

  output = new QPlainTextEdit(this);
  output->setObjectName(QStringLiteral("consoleOutput"));
  output->setReadOnly(true);
  output->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(output);
  resize(640, 400);

  // The console is read whenever it has output, so the program never blocks
  // on a full terminal.
#ifdef Q_OS_WIN
  notifier_ = new QWinEventNotifier(reinterpret_cast<HANDLE>(consoleWaitHandle(session_)), this);
#else
  notifier_ = new QSocketNotifier(qintptr(consoleWaitHandle(session_)), QSocketNotifier::Read, this);
#endif
  connect(notifier_, &ConsoleNotifier::activated, this, &ConsoleWindow::consoleReadable);
  // The console can close a moment before the program's end can be
  // collected; then this timer looks again.
  endCheck_ = new QTimer(this);
  endCheck_->setInterval(20);
  connect(endCheck_, &QTimer::timeout, this, &ConsoleWindow::checkEnd);
}

ConsoleWindow::~ConsoleWindow() { endScriptSession(session_); }

void ConsoleWindow::addNote(const QString& note) { appendText(QStringLiteral("\n[") + note + QStringLiteral("]\n")); }

void ConsoleWindow::appendText(const QString& text) {
  QTextCursor cursor = output->textCursor();
  cursor.movePosition(QTextCursor::End);
  cursor.insertText(text);
  output->setTextCursor(cursor);
}

void ConsoleWindow::consoleReadable() {
  char buffer[4096];
  long n;
  while ((n = readConsoleOutput(session_, buffer, sizeof buffer)) > 0) {
    // The terminal ends lines with "\r\n"; the window shows "\n".
    QString text = decoder_.decode(QByteArrayView(buffer, qsizetype(n)));
    text.remove(QLatin1Char('\r'));
    appendText(text);
  }
  if (n < 0) {
    notifier_->setEnabled(false);
    checkEnd();
    if (!ended_) endCheck_->start();
  }
}

void ConsoleWindow::checkEnd() {
  int exitStatus;
  if (!programEnded(session_, &exitStatus)) return;
  endCheck_->stop();
  ended_ = true;
  addNote(exitStatus >= 0 ? QStringLiteral("The program has ended, exit status %1.").arg(exitStatus)
                          : QStringLiteral("The program has ended."));
  emit programFinished(exitStatus);
}
