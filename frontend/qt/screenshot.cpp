// Renders meldpanel's window into a PNG file, so its look can be checked
// without a display (run it on the offscreen platform, in a folder of
// waypoint files):
//   meldpanel_screenshot [--merged] OUTPUT.png [WIDTHxHEIGHT]
// as it looks right after start, or with --merged after the first Axis and
// the first Allies file of the folder were chosen and merged by navmeld
// (found beside it), once navmeld has ended; at the size it opens at, or
// made as large as WIDTH x HEIGHT pixels.
#include <QApplication>
#include <QElapsedTimer>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QThread>
#include <cstdio>

#include "console_window.h"
#include "file_list_box.h"
#include "main_window.h"
#include "screenshot_arguments.h"

namespace {

// Chooses the list's first entry, as Enter on it does.
void chooseFirstEntry(MainWindow* window) {
  auto* list = window->findChild<FileListBox*>(QStringLiteral("filFiles"));
  list->setCurrentRow(0);
  emit list->entryChosen();
}

bool merge(MainWindow* window) {
  chooseFirstEntry(window);
  window->findChild<QRadioButton*>(QStringLiteral("optAllies"))->click();
  chooseFirstEntry(window);
  window->findChild<QPushButton*>(QStringLiteral("cmdCombine"))->click();
  QElapsedTimer waited;
  waited.start();
  for (;;) {
    const QList<ConsoleWindow*> consoles = window->findChildren<ConsoleWindow*>();
    if (!consoles.isEmpty() && consoles.last()->hasEnded()) break;
    if (waited.elapsed() > 60000) return false;
    QApplication::processEvents();
    QThread::msleep(10);
  }
  QApplication::processEvents();
  return true;
}

}  // namespace

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  ScreenshotArguments arguments;
  if (!parseScreenshotArguments(argc, argv, &arguments)) return 2;
  const bool merged = arguments.merged;
  const int width = arguments.width, height = arguments.height;
  const char* output = arguments.output;
  MainWindow window;
  if (width > 0 && height > 0) window.resize(width, height);
  window.show();
  QApplication::processEvents();
  if (merged && !merge(&window)) {
    std::fprintf(stderr, "meldpanel_screenshot: navmeld did not end\n");
    return 1;
  }
  if (!window.grab().save(QString::fromLocal8Bit(output), "PNG")) {
    std::fprintf(stderr, "meldpanel_screenshot: cannot write %s\n", output);
    return 1;
  }
  return 0;
}
