// meldpanel: picks an Axis and an Allies waypoint file of the working
// directory and hands them to navmeld.
#include <QApplication>

#include "main_window.h"

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  QGuiApplication::setDesktopFileName(QStringLiteral("meldpanel"));  // ties the window to its desktop entry
  MainWindow window;
  window.show();
  return app.exec();
}
