// The console window of a started script: shows everything the program
// prints on its console, says when the program has ended, and stays until
// the user closes it. Closing it ends the session (and a program still on
// it).
#pragma once

#include <QPlainTextEdit>
#include <QString>
#include <QStringDecoder>
#include <QWidget>

// What tells the event loop that the console has output: the launcher's wait
// handle is a file descriptor on POSIX and an event on Windows.
#ifdef Q_OS_WIN
class QWinEventNotifier;
using ConsoleNotifier = QWinEventNotifier;
#else
class QSocketNotifier;
using ConsoleNotifier = QSocketNotifier;
#endif
class QTimer;
struct ScriptSession;

class ConsoleWindow : public QWidget {
  Q_OBJECT

 public:
  // Takes over `session`. A top-level window of its own, also when it has a
  // parent (which only ties its lifetime to the parent's).
  ConsoleWindow(ScriptSession* session, const QString& title, QWidget* parent = nullptr);
  ~ConsoleWindow() override;

  // Everything shown so far, line ends as "\n".
  QString text() const { return output->toPlainText(); }
  bool hasEnded() const { return ended_; }

  // Adds a line of meldpanel's own below the program's output.
  void addNote(const QString& note);

 signals:
  void programFinished(int exitStatus);

 private slots:
  void consoleReadable();
  void checkEnd();

 private:
  void appendText(const QString& text);

  QPlainTextEdit* output;
  ScriptSession* session_;
  ConsoleNotifier* notifier_;
  QTimer* endCheck_;
  QStringDecoder decoder_;
  bool ended_ = false;
};
