// Renders meldpanel's window as it looks right after start into a PNG file,
// so its look can be checked without a display (run it on the offscreen
// platform, in a folder of waypoint files):
//   meldpanel_screenshot OUTPUT.png [WIDTHxHEIGHT]
// at the size it opens at, or made as large as WIDTH x HEIGHT pixels.
#include <QApplication>
#include <QPixmap>
#include <cstdio>

#include "main_window.h"

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  int width = 0, height = 0;
  if (argc < 2 || argc > 3 || (argc == 3 && std::sscanf(argv[2], "%dx%d", &width, &height) != 2)) {
    std::fprintf(stderr, "usage: meldpanel_screenshot OUTPUT.png [WIDTHxHEIGHT]\n");
    return 2;
  }
  MainWindow window;
  if (width > 0 && height > 0) window.resize(width, height);
  window.show();
  QApplication::processEvents();
  if (!window.grab().save(QString::fromLocal8Bit(argv[1]), "PNG")) {
    std::fprintf(stderr, "meldpanel_screenshot: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
