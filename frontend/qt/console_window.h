// The console window of a started script, a view of its ConsoleCore: shows
// everything the program prints on its console and the end line, and stays
// until the user closes it. Closing it ends the session (and a program
// still on it).
#pragma once

#include <QPlainTextEdit>
#include <QList>
#include <QRect>
#include <QString>
#include <QWidget>

#include <memory>

#include "console_core.h"

class QSocketNotifier;
class QTimer;

class ConsoleWindow : public QWidget, private ConsoleView {
  Q_OBJECT

 public:
  // Takes over `console`, its title included. A top-level window of its
  // own, also when it has a parent (which only ties its lifetime to the
  // parent's).
  explicit ConsoleWindow(std::unique_ptr<ConsoleCore> console, QWidget* parent = nullptr);
  ~ConsoleWindow() override;

  // Everything shown so far, line ends as "\n".
  QString text() const { return output->toPlainText(); }
  bool hasEnded() const { return console_->hasEnded(); }

  // Sizes and places the window on the free area of its screen, beside the
  // main window where there is room, else never over `keepVisible` (its
  // parts that must stay in sight, in
  // screen pixels; placeConsole), `stagger` steps down and right, so that
  // consoles opened one after another do not hide each other.
  void placeOnScreen(int stagger, const QList<QRect>& keepVisible = {});

 signals:
  void programFinished(int exitStatus);

 private slots:
  void consoleReadable();
  void checkEnd();

 private:
  void appendText(const std::string& text) override;
  void restoreAndRaise() override;
  void restore() override;
  void showMessage(const std::string& message) override;
  void handle(ConsoleCore::State state);

  QPlainTextEdit* output;
  std::unique_ptr<ConsoleCore> console_;
  // Tells the event loop that the console has output: the launcher's wait
  // handle is a file descriptor here.
  QSocketNotifier* notifier_;
  QTimer* endCheck_;
  bool finishedSignalled_ = false;
};
