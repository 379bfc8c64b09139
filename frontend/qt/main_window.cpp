#include "main_window.h"

#include <algorithm>

#include <QColor>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemWatcher>
#include <QGroupBox>
#include <QIcon>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QPalette>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QSignalBlocker>
#include <QTimer>

#include "accessibility.h"
#include "console_window.h"
#include "file_list_box.h"
#include "folder_files.h"
#include "plain_tool_tip.h"
#include "program_folder.h"
#include "window_layout.h"

namespace {

// The layout is given in twips; 15 twips make one pixel at 96 dots per inch,
// and Qt's pixels are device-independent, so high-density screens scale it.
constexpr int twips(int t) { return t / 15; }

void place(QWidget* widget, const TwipRect& place) {
  widget->setGeometry(twips(place.left), twips(place.top), twips(place.width), twips(place.height));
}

// Buttons fill with the Button role, frames and labels with the Window role.
void fillBackground(QWidget* widget, QColor colour) {
  QPalette palette = widget->palette();
  palette.setColor(widget->backgroundRole(), colour);
  widget->setPalette(palette);
  widget->setAutoFillBackground(true);
}

const QColor kGrey(0xC0, 0xC0, 0xC0);

// A frame as a classic one looks: grey inside, an etched line (dark grey,
// white below and right of it) whose top runs through the middle of the
// caption, and the caption on the grey, breaking that line.
void paintClassicFrame(QGroupBox* frame) {
  QPainter painter(frame);
  const QFontMetrics metrics = frame->fontMetrics();
  const int top = metrics.height() / 2;
  const int w = frame->width(), h = frame->height();
  painter.setPen(QColor(0x80, 0x80, 0x80));
  painter.drawRect(0, top, w - 2, h - top - 2);
  painter.setPen(Qt::white);
  painter.drawRect(1, top + 1, w - 2, h - top - 2);
  const QRect caption(6, 0, metrics.horizontalAdvance(frame->title()) + 4, metrics.height());
  painter.fillRect(caption, kGrey);
  painter.setPen(frame->palette().color(QPalette::WindowText));
  painter.drawText(caption, Qt::AlignCenter, frame->title());
}

// What the core shows is UTF-8 (names through shownText); the names it
// hands on stay the system's bytes and never pass through a QString.
QString fromCore(const std::string& text) { return QString::fromUtf8(text); }
std::string toCore(const QString& text) { return text.toUtf8().toStdString(); }

}  // namespace

MainWindow::MainWindow(const std::string& startTarget, QWidget* parent) : QWidget(parent) {
  installMeldpanelAccessibility();
  setWindowTitle(QStringLiteral("navmeld GUI v1.0"));
  // Each size rendered from meldpanel.svg, built in (qt/CMakeLists.txt).
  QIcon icon;
  for (const QFileInfo& png : QDir(QStringLiteral(":/icons")).entryInfoList(QDir::Files)) icon.addFile(png.filePath());
  setWindowIcon(icon);
  // A border that can be dragged, a maximize button and no minimize button.
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
  // It opens at its least size, and grows from there (resizeEvent).
  setMinimumSize(twips(kClientWidth), twips(kClientHeight));
  resize(minimumSize());
  fillBackground(this, kGrey);

  createControls();
  placeControls();
  connectControls();

  // The script's program is looked up beside meldpanel itself only. Folders
  // and names stay the system's bytes from here on: a QString would turn
  // bytes that are no UTF-8 into another name.
  launcher_ = makeScriptLauncher(executableFolder());
  core_ = std::make_unique<MeldpanelCore>(static_cast<MeldpanelView*>(this), launcher_.get(), workingFolder());
  core_->start(startTarget);
}

void MainWindow::createControls() {
  frmSetup1 = new QGroupBox(QStringLiteral("Setup"), this);
  frmSetup1->setObjectName(QStringLiteral("frmSetup1"));
  fillBackground(frmSetup1, kGrey);
  frmSetup1->installEventFilter(this);

  filFiles = new FileListBox(frmSetup1);
  filFiles->setObjectName(QStringLiteral("filFiles"));

  optAxis = new QRadioButton(QStringLiteral("&Axis"), frmSetup1);
  optAxis->setObjectName(QStringLiteral("optAxis"));
  fillBackground(optAxis, QColor(0xFF, 0x80, 0x80));

  optAllies = new QRadioButton(QStringLiteral("A&llies"), frmSetup1);
  optAllies->setObjectName(QStringLiteral("optAllies"));
  fillBackground(optAllies, QColor(0x80, 0xFF, 0x80));

  cmdCombine = new QPushButton(QStringLiteral("&Combine"), frmSetup1);
  cmdCombine->setObjectName(QStringLiteral("cmdCombine"));
  cmdCombine->setAutoDefault(false);  // Enter does not press it
  cmdCombine->setDefault(false);

  // Beside Combine, below the list: the picture of what Combine wrote.
  cmdPicture = new QPushButton(QStringLiteral("&Picture"), frmSetup1);
  cmdPicture->setObjectName(QStringLiteral("cmdPicture"));
  cmdPicture->setAutoDefault(false);
  cmdPicture->setToolTip(QStringLiteral("Show the picture of the result with wptview"));

  // Above the options, where the list's top begins: the window alone can
  // reach any folder, also when started from a menu in the home folder.
  cmdFolder = new QPushButton(QStringLiteral("&Folder..."), frmSetup1);
  cmdFolder->setObjectName(QStringLiteral("cmdFolder"));
  cmdFolder->setAutoDefault(false);
  cmdFolder->setToolTip(QStringLiteral("Show the waypoint files of another folder (Ctrl+O)"));

  frmStatus = new StatusPanel(QStringLiteral("Status"), this);
  frmStatus->setObjectName(QStringLiteral("frmStatus"));
  fillBackground(frmStatus, kGrey);
  frmStatus->installEventFilter(this);

  // Labels 0 to 5 hold the six lines of the panel. Label 6 never shows
  // text: its caption, always empty, is what moves up into label 5 just
  // before a new line replaces it (MeldpanelCore::appendStatus). A line
  // wraps where its label is tall enough (fitCaption).
  for (int k = 0; k < MeldpanelCore::kLabelCount; ++k) {
    lblLabel1[k] = new StatusLabel(frmStatus);
    lblLabel1[k]->setObjectName(QStringLiteral("lblLabel1_%1").arg(k));
    lblLabel1[k]->setTextFormat(Qt::PlainText);
    lblLabel1[k]->setWordWrap(true);
    lblLabel1[k]->setAlignment(Qt::AlignLeft | Qt::AlignTop);  // as a Win32 label draws it
    fillBackground(lblLabel1[k], Qt::white);
  }

  // The list follows the folder: files added, removed or renamed show at
  // once (watchFolder).
  folderWatcher = new QFileSystemWatcher(this);
}

void MainWindow::placeControls() {
  const WindowLayout layout = layoutWindow(width() * 15, height() * 15, MeldpanelCore::kLabelCount);
  place(frmSetup1, layout.setupFrame);
  place(filFiles, layout.files);
  place(optAxis, layout.axis);
  place(optAllies, layout.allies);
  place(cmdCombine, layout.combine);
  place(cmdPicture, layout.picture);
  place(cmdFolder, layout.folder);
  place(frmStatus, layout.statusFrame);
  for (int k = 0; k < MeldpanelCore::kLabelCount; ++k) {
    place(lblLabel1[k], layout.label(k));
    fitCaption(k);
  }
}

void MainWindow::connectControls() {
  // The two option buttons share one parent and so form one exclusive group.
  // toggled() runs for a click, a Space or an arrow key alike, and only once
  // per change; a selection the core makes does not run it.
  connect(optAxis, &QRadioButton::toggled, this, [this](bool checked) {
    if (checked) optAxisClick();
  });
  connect(optAllies, &QRadioButton::toggled, this, [this](bool checked) {
    if (checked) optAlliesClick();
  });
  // A double-click on an entry or Enter on it; a single click only selects.
  connect(filFiles, &FileListBox::entryChosen, this, &MainWindow::filFilesDblClick);
  connect(cmdCombine, &QPushButton::clicked, this, &MainWindow::cmdCombineClick);
  connect(cmdPicture, &QPushButton::clicked, this, &MainWindow::cmdPictureClick);
  connect(cmdFolder, &QPushButton::clicked, this, &MainWindow::cmdFolderClick);
  auto* openFolder = new QShortcut(QKeySequence(QStringLiteral("Ctrl+O")), this);
  connect(openFolder, &QShortcut::activated, this, &MainWindow::cmdFolderClick);
  connect(folderWatcher, &QFileSystemWatcher::directoryChanged, this, &MainWindow::folderChanged);

  // The Folder and Picture buttons come after the others, whose order stays.
  setTabOrder(filFiles, optAllies);
  setTabOrder(optAllies, cmdCombine);
  setTabOrder(cmdCombine, optAxis);
  setTabOrder(optAxis, cmdFolder);
  setTabOrder(cmdFolder, cmdPicture);
  filFiles->setFocus();
}

MainWindow::~MainWindow() {
  // Consoles end their sessions before the core that they report to goes.
  qDeleteAll(findChildren<ConsoleWindow*>(Qt::FindDirectChildrenOnly));
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
  // The frames draw themselves as classic frames, whatever the style draws.
  if (event->type() == QEvent::Paint && (watched == frmSetup1 || watched == frmStatus)) {
    paintClassicFrame(static_cast<QGroupBox*>(watched));
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

void MainWindow::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (frmSetup1) placeControls();
}

void MainWindow::optAxisClick() {
  updateOptionTabStops();
  core_->optAxisClick();
}

void MainWindow::optAlliesClick() {
  updateOptionTabStops();
  core_->optAlliesClick();
}

void MainWindow::filFilesDblClick() { core_->filFilesDblClick(); }
void MainWindow::cmdCombineClick() { core_->cmdCombineClick(); }
void MainWindow::cmdPictureClick() { core_->cmdPictureClick(); }
void MainWindow::folderChanged() { core_->folderChanged(); }

void MainWindow::cmdFolderClick() {
  const QString folder = QFileDialog::getExistingDirectory(this, QStringLiteral("Folder of the waypoint files"),
                                                           QDir::currentPath());
  if (folder.isEmpty()) {
    core_->folderChosen(std::string());  // cancelled: the keyboard back on the list
    return;
  }
  // The chooser names folders as text: a name whose bytes are no UTF-8
  // comes back with U+FFFD in their place, which would name another folder.
  if (folder.contains(QChar(0xFFFD))) {
    showError("meldpanel cannot open the folder " + toCore(folder) +
              " from the folder chooser: its name is not UTF-8. Start meldpanel on it instead (meldpanel FOLDER).");
    return;
  }
  core_->folderChosen(QFile::encodeName(QDir::toNativeSeparators(folder)).toStdString());
}

void MainWindow::updateOptionTabStops() {
  optAxis->setFocusPolicy(optAxis->isChecked() ? Qt::StrongFocus : Qt::ClickFocus);
  optAllies->setFocusPolicy(optAllies->isChecked() ? Qt::StrongFocus : Qt::ClickFocus);
}

void MainWindow::setLabelCaption(int index, const StatusLine& line) {
  lines_[index] = line;
  fitCaption(index);
}

void MainWindow::fitCaption(int index) {
  QLabel* label = lblLabel1[index];
  const StatusLine& line = lines_[index];
  const QFontMetrics metrics = label->fontMetrics();
  const QRect room = label->contentsRect();
  // As many lines as the label is tall, and always one.
  const int height = std::max(room.height(), metrics.height());
  const std::string shown = fitStatusLine(line, [&](const std::string& text) {
    const QRect needed = metrics.boundingRect(QRect(0, 0, room.width(), height), Qt::TextWordWrap, fromCore(text));
    return needed.width() <= room.width() && needed.height() <= height;
  });
  const std::string whole = line.whole();
  label->setText(fromCore(shown));
  label->setToolTip(shown == whole ? QString() : plainToolTip(fromCore(whole)));
  setStatusLineText(label, fromCore(whole));
}

void MainWindow::setCombineEnabled(bool enabled) { cmdCombine->setEnabled(enabled); }
void MainWindow::setPictureEnabled(bool enabled) { cmdPicture->setEnabled(enabled); }

void MainWindow::selectOption(Side side) {
  const QSignalBlocker blockAxis(optAxis), blockAllies(optAllies);
  (side == Side::Axis ? optAxis : optAllies)->setChecked(true);
  updateOptionTabStops();
}

void MainWindow::setListPattern(const std::string& pattern) { filFiles->setPattern(fromCore(pattern)); }
std::string MainWindow::listPattern() { return toCore(filFiles->pattern()); }
void MainWindow::setListName(const std::string& name) { filFiles->setAccessibleName(fromCore(name)); }
void MainWindow::focusList(const std::string& name) {
  if (!name.empty()) filFiles->selectName(name);
  // An entry under the keyboard, selected or not, is what a screen reader
  // names when the list has the focus.
  if (!filFiles->currentItem() && filFiles->count() > 0) filFiles->setCurrentRow(0, QItemSelectionModel::NoUpdate);
  // Also while a box is open: the list has the keyboard once it closes.
  filFiles->setFocus();
}
void MainWindow::announce(const std::string& text) { ::announce(this, fromCore(text)); }
void MainWindow::refreshList() { filFiles->refresh(); }
std::string MainWindow::chosenListEntry() { return filFiles->fileNameBytes(); }
void MainWindow::selectListEntry(const std::string& name) { filFiles->selectName(name); }

void MainWindow::watchFolder(const std::string&) {
  // The folder is the working folder, watched by the name "." rather than
  // by its path as a QString, which need not name the same folder.
  if (!folderWatcher->directories().isEmpty()) folderWatcher->removePaths(folderWatcher->directories());
  folderWatcher->addPath(QStringLiteral("."));
}

void MainWindow::showError(const std::string& message) {
  // open(), not exec(): window-modal, with no event loop of its own, so the
  // handler ends here as every other does.
  auto* box = new QMessageBox(QMessageBox::Critical, windowTitle(), fromCore(message), QMessageBox::Ok, this);
  box->setObjectName(QStringLiteral("combineError"));
  box->setTextFormat(Qt::PlainText);  // names as they are, never as markup
  box->setAttribute(Qt::WA_DeleteOnClose);
  // A box of the start waits for the window to show, so that it stands on
  // it rather than where the screen begins.
  if (isVisible())
    box->open();
  else
    QTimer::singleShot(0, box, [box] { box->open(); });
}

bool MainWindow::askYesNo(const std::string& question) {
  QMessageBox box(QMessageBox::Question, windowTitle(), fromCore(question), QMessageBox::Yes | QMessageBox::No, this);
  box.setObjectName(QStringLiteral("combineQuestion"));
  box.setTextFormat(Qt::PlainText);
  box.setDefaultButton(QMessageBox::No);
  box.setEscapeButton(QMessageBox::No);
  return box.exec() == QMessageBox::Yes;
}

void MainWindow::openConsole(std::unique_ptr<ConsoleCore> console) {
  auto* window = new ConsoleWindow(std::move(console), this);
  window->setObjectName(QStringLiteral("console"));
  // Beside the main window, or else never over its list and its status
  // panel.
  window->placeOnScreen(consolesOpened_++, {QRect(filFiles->mapToGlobal(QPoint(0, 0)), filFiles->size()),
                                            QRect(frmStatus->mapToGlobal(QPoint(0, 0)), frmStatus->size())});
  window->showMinimized();
}
