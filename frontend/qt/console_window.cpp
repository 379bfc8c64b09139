#include "console_window.h"

#include "accessibility.h"
#include "console_placement.h"

#include <QFontDatabase>
#include <QMessageBox>
#include <QScreen>
#include <QSocketNotifier>
#include <QTextCursor>
#include <QTimer>
#include <QVBoxLayout>

ConsoleWindow::ConsoleWindow(std::unique_ptr<ConsoleCore> console, QWidget* parent)
    : QWidget(parent, Qt::Window), console_(std::move(console)) {
  installMeldpanelAccessibility();
  setWindowTitle(QString::fromLocal8Bit(console_->title()));
  setAttribute(Qt::WA_DeleteOnClose);
  // Closing meldpanel's window ends meldpanel, consoles still open or not.
  setAttribute(Qt::WA_QuitOnClose, false);
  // It opens minimized, and leaves the focus where the user is.
  setAttribute(Qt::WA_ShowWithoutActivating);

  output = new QPlainTextEdit(this);
  output->setObjectName(QStringLiteral("consoleOutput"));
  output->setReadOnly(true);
  output->setAccessibleName(QStringLiteral("navmeld's output"));
  output->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(output);
  placeOnScreen(0);

  console_->attach(this);
  // What was read before the window existed.
  appendText(console_->transcript());

  // The console is read whenever it has output, so the program never blocks
  // on a full terminal.
  notifier_ = new QSocketNotifier(qintptr(console_->waitHandle()), QSocketNotifier::Read, this);
  connect(notifier_, &QSocketNotifier::activated, this, &ConsoleWindow::consoleReadable);
  // The console can close a moment before the program's end can be
  // collected; then this timer looks again.
  endCheck_ = new QTimer(this);
  endCheck_->setInterval(20);
  connect(endCheck_, &QTimer::timeout, this, &ConsoleWindow::checkEnd);
}

ConsoleWindow::~ConsoleWindow() = default;

void ConsoleWindow::placeOnScreen(int stagger, const QList<QRect>& keepVisible) {
  const QScreen* where = screen();
  const QRect free = where ? where->availableGeometry() : QRect(0, 0, 640, 400);
  // Room for the frame and the title bar, which the window manager adds
  // around the window's own size.
  const QSize frame(16, 48);
  const ConsoleLayout layout = {640 + frame.width(), 400 + frame.height(), 160 + frame.width(),
                                100 + frame.height(), 24};
  const QWidget* main = parentWidget() ? parentWidget()->window() : nullptr;
  const QRect mainRect = main ? main->frameGeometry() : QRect();
  std::vector<ScreenRect> kept;
  for (const QRect& part : keepVisible) kept.push_back({part.x(), part.y(), part.width(), part.height()});
  const ScreenRect place = placeConsole({free.x(), free.y(), free.width(), free.height()},
                                        {mainRect.x(), mainRect.y(), mainRect.width(), mainRect.height()}, kept,
                                        layout, stagger);
  resize(QSize(place.width, place.height) - frame);
  move(place.left, place.top);
}

void ConsoleWindow::appendText(const std::string& text) {
  QTextCursor cursor = output->textCursor();
  cursor.movePosition(QTextCursor::End);
  cursor.insertText(QString::fromLocal8Bit(text));
  output->setTextCursor(cursor);
}

void ConsoleWindow::restoreAndRaise() {
  showNormal();
  raise();
  activateWindow();
  output->ensureCursorVisible();  // the cursor is at the end
}

void ConsoleWindow::restore() {
  showNormal();  // shown without activating (WA_ShowWithoutActivating)
  output->ensureCursorVisible();
}

void ConsoleWindow::showMessage(const std::string& message) {
  // A child of the console, so the window system keeps it above it; open(),
  // so that nothing waits for it.
  auto* box = new QMessageBox(QMessageBox::Critical, windowTitle(), QString::fromUtf8(message), QMessageBox::Ok, this);
  box->setObjectName(QStringLiteral("outcome"));
  box->setTextFormat(Qt::PlainText);
  box->setAttribute(Qt::WA_DeleteOnClose);
  box->open();
}

void ConsoleWindow::consoleReadable() { handle(console_->consoleReadable()); }

void ConsoleWindow::checkEnd() { handle(console_->checkEnd() ? ConsoleCore::State::Ended : ConsoleCore::State::Closed); }

void ConsoleWindow::handle(ConsoleCore::State state) {
  if (state == ConsoleCore::State::Running) return;
  notifier_->setEnabled(false);
  if (state == ConsoleCore::State::Closed) {
    if (!endCheck_->isActive()) endCheck_->start();
    return;
  }
  endCheck_->stop();
  if (finishedSignalled_) return;
  finishedSignalled_ = true;
  emit programFinished(console_->exitStatus());
}
