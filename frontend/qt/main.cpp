// meldpanel: picks an Axis and an Allies waypoint file of a folder and hands
// them to navmeld.
#include <QApplication>

#include <cstdio>
#include <string>
#include <vector>

#include "command_line.h"
#include "main_window.h"
#include "program_text.h"

int main(int argc, char* argv[]) {
  // The command line is meldpanel's alone: read before Qt starts (so that
  // --help needs no display), and none of it handed to Qt as its options.
  const CommandLine line = parseCommandLine(std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc));
  const int answered = answerSharedAction(line, meldpanelTexts());
  if (answered >= 0) return answered;
  static char programName[] = "meldpanel";
  char* qtArgv[] = {programName, nullptr};
  int qtArgc = 1;
  QApplication app(qtArgc, qtArgv);
  QGuiApplication::setDesktopFileName(QStringLiteral("meldpanel"));  // ties the window to its desktop entry
  MainWindow window(line.target);
  window.show();
  return app.exec();
}
