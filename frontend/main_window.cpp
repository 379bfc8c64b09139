#include "main_window.h"

#include <QColor>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QIcon>
#include <QLabel>
#include <QMessageBox>
#include <QPalette>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>

#include "combine_files.h"
#include "console_window.h"
#include "file_list_box.h"
#include "script_launcher.h"
#include "meldpanel.xpm"

namespace {

// The layout is given in twips; 15 twips make one pixel at 96 dots per inch,
// and Qt's pixels are device-independent, so high-density screens scale it.
constexpr int twips(int t) { return t / 15; }

void place(QWidget* widget, int left, int top, int width, int height) {
  widget->setGeometry(twips(left), twips(top), twips(width), twips(height));
}

// Buttons fill with the Button role, frames and labels with the Window role.
void fillBackground(QWidget* widget, QColor colour) {
  QPalette palette = widget->palette();
  palette.setColor(widget->backgroundRole(), colour);
  widget->setPalette(palette);
  widget->setAutoFillBackground(true);
}

const QColor kGrey(0xC0, 0xC0, 0xC0);

}  // namespace

MainWindow::MainWindow(QWidget* parent) : QWidget(parent) {
  setWindowTitle(QStringLiteral("navmeld GUI v1.0"));
  setWindowIcon(QIcon(QPixmap(meldpanel_xpm)));
  // A fixed border, a maximize button and no minimize button.
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
  setFixedSize(twips(5550), twips(4860));
  fillBackground(this, kGrey);

  frmSetup1 = new QGroupBox(QStringLiteral("Setup"), this);
  frmSetup1->setObjectName(QStringLiteral("frmSetup1"));
  place(frmSetup1, 120, 120, 5295, 2175);

  filFiles = new FileListBox(frmSetup1);
  filFiles->setObjectName(QStringLiteral("filFiles"));
  place(filFiles, 1320, 240, 3735, 1650);

  optAxis = new QRadioButton(QStringLiteral("Axis"), frmSetup1);
  optAxis->setObjectName(QStringLiteral("optAxis"));
  place(optAxis, 240, 720, 975, 255);
  fillBackground(optAxis, QColor(0xFF, 0x80, 0x80));

  optAllies = new QRadioButton(QStringLiteral("Allies"), frmSetup1);
  optAllies->setObjectName(QStringLiteral("optAllies"));
  place(optAllies, 240, 1080, 975, 255);
  fillBackground(optAllies, QColor(0x80, 0xFF, 0x80));

  cmdCombine = new QPushButton(QStringLiteral("Combine"), frmSetup1);
  cmdCombine->setObjectName(QStringLiteral("cmdCombine"));
  place(cmdCombine, 240, 1560, 975, 375);
  cmdCombine->setAutoDefault(false);  // Enter does not press it
  cmdCombine->setDefault(false);

  frmStatus = new QGroupBox(QStringLiteral("Status"), this);
  frmStatus->setObjectName(QStringLiteral("frmStatus"));
  place(frmStatus, 120, 2400, 5295, 2295);

  for (int k = 0; k < 7; ++k) {
    lblLabel1[k] = new QLabel(frmStatus);
    lblLabel1[k]->setObjectName(QStringLiteral("lblLabel1_%1").arg(k));
    lblLabel1[k]->setTextFormat(Qt::PlainText);
    place(lblLabel1[k], 240, 360 + 240 * k, 4815, 255);
    fillBackground(lblLabel1[k], Qt::white);
  }

  // The two option buttons share one parent and so form one exclusive group.
  // toggled() runs for a click and for a selection made in code alike, and
  // only once per change.
  connect(optAxis, &QRadioButton::toggled, this, [this](bool checked) {
    if (checked) optAxisClick();
  });
  connect(optAllies, &QRadioButton::toggled, this, [this](bool checked) {
    if (checked) optAlliesClick();
  });
  // Only a double-click on an entry assigns it; a single click selects.
  connect(filFiles, &QListWidget::itemDoubleClicked, this, &MainWindow::filFilesDblClick);
  connect(cmdCombine, &QPushButton::clicked, this, &MainWindow::cmdCombineClick);

  setTabOrder(filFiles, optAllies);
  setTabOrder(optAllies, cmdCombine);
  setTabOrder(cmdCombine, optAxis);
  filFiles->setFocus();

  formLoad();
}

void MainWindow::appendStatus(const QString& text) {
  if (nextLine == lineCount) {
    for (int j = 0; j < lineCount; ++j) lblLabel1[j]->setText(lblLabel1[j + 1]->text());
    nextLine = qint16(lineCount - 1);
  }
  lblLabel1[nextLine]->setText(text);
  ++nextLine;
}

void MainWindow::formLoad() {
  nextLine = 0;
  lineCount = 6;
  axisFile = QStringLiteral("none");
  alliesFile = QStringLiteral("none");
  appendStatus(QStringLiteral("meldpanel: the waypoint file combiner"));
  appendStatus(QStringLiteral("The merge itself is done by navmeld"));
  optAxis->setChecked(true);
  cmdCombine->setEnabled(false);
}

void MainWindow::optAxisClick() {
  alliesMode = 0;
  axisMode = 1;
  filFiles->setPattern(QStringLiteral("*axis*.wpt"));
  appendStatus(QStringLiteral("File name must be ") + filFiles->pattern());
}

void MainWindow::optAlliesClick() {
  alliesMode = 1;
  axisMode = 0;
  filFiles->setPattern(QStringLiteral("*allies*.wpt"));
  appendStatus(QStringLiteral("File name must be ") + filFiles->pattern());
}

void MainWindow::filFilesDblClick() {
  if (alliesMode == 1) {
    alliesFile = filFiles->fileName();
    appendStatus(QStringLiteral("ALLIES waypoint file = ") + alliesFile);
  }
  if (axisMode == 1) {
    axisFile = filFiles->fileName();
    appendStatus(QStringLiteral("AXIS waypoint file = ") + axisFile);
  }
  cmdCombine->setEnabled(axisFile != QStringLiteral("none") && alliesFile != QStringLiteral("none"));
}

void MainWindow::cmdCombineClick() {
  cmdCombine->setEnabled(false);
  // The names as the bytes of the file names on disk, which navmeld opens.
  const std::string input =
      inputFileText(QFile::encodeName(axisFile).toStdString(), QFile::encodeName(alliesFile).toStdString());
  std::string error;
  for (const auto& [name, bytes] : {std::pair{kInputFileName, input}, std::pair{kScriptFileName, scriptFileText()}}) {
    if (!writeFileBytes(name, bytes, &error)) {
      combineFailed(QStringLiteral("Combine failed: cannot write %1").arg(QString::fromLatin1(name)),
                    QStringLiteral("Cannot write %1 in %2: %3.")
                        .arg(QString::fromLatin1(name), QDir::currentPath(), QString::fromLocal8Bit(error.c_str())));
      return;
    }
  }
  appendStatus(QStringLiteral("Running..."));
  // The script's program is looked up beside meldpanel itself only.
  const std::string programFolder = QFile::encodeName(QCoreApplication::applicationDirPath()).toStdString();
  ScriptSession* session = startScript(kScriptFileName, programFolder, &error);
  if (!session) {
    // The reason names the script or its program, e.g. "runme.bat is refused: ...".
    const QString why = QString::fromLocal8Bit(error.c_str());
    combineFailed(QStringLiteral("Combine failed: ") + why, why + QLatin1Char('.'));
    return;
  }
  auto* console = new ConsoleWindow(session, QString::fromLatin1(kScriptFileName), this);
  console->setObjectName(QStringLiteral("console"));
  console->showMinimized();
  appendStatus(QStringLiteral("I hope this worked!"));
  // Three Enter keys into the program's own console, one after the other;
  // navmeld's key wait takes one, the rest go with the console.
  if (!typeIntoConsole(session, "\r\r\r", &error)) console->addNote(QString::fromLocal8Bit(error.c_str()));
}

void MainWindow::combineFailed(const QString& statusLine, const QString& message) {
  appendStatus(statusLine);
  cmdCombine->setEnabled(true);
  // open(), not exec(): window-modal, with no event loop of its own, so the
  // handler ends here as every other does.
  auto* box = new QMessageBox(QMessageBox::Critical, windowTitle(), message, QMessageBox::Ok, this);
  box->setObjectName(QStringLiteral("combineError"));
  box->setAttribute(Qt::WA_DeleteOnClose);
  box->open();
}
