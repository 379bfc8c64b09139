// Renders meldpanel's window as it looks right after start into a PNG file,
// so its look can be checked without a display (run it on the offscreen
// platform, in a folder of waypoint files).
#include <QApplication>
#include <QPixmap>
#include <cstdio>

#include "main_window.h"

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: meldpanel_screenshot OUTPUT.png\n");
    return 2;
  }
  MainWindow window;
  window.show();
  QApplication::processEvents();
  if (!window.grab().save(QString::fromLocal8Bit(argv[1]), "PNG")) {
    std::fprintf(stderr, "meldpanel_screenshot: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
