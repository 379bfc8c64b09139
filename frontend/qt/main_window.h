// meldpanel's window, a view of MeldpanelCore: the Axis/Allies choice, the
// list of matching waypoint files, the Combine button that hands the two
// files to navmeld, the Picture button that shows the result, the Folder
// button that shows another folder, and the six-line status panel. The handlers themselves are the core's; this class
// shows what the core says and passes the controls' events on.
#pragma once

#include <QString>
#include <QWidget>

#include <memory>
#include <string>

#include "main_window_core.h"

class FileListBox;
class QFileSystemWatcher;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;

class MainWindow : public QWidget, private MeldpanelView {
  Q_OBJECT

 public:
  // Opens on `startTarget`, the folder or .wpt file of the command line
  // (MeldpanelCore::start), as the system's bytes; empty for the working
  // folder.
  explicit MainWindow(const std::string& startTarget = std::string(), QWidget* parent = nullptr);
  ~MainWindow() override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  // The list and the status panel grow with the window.
  void resizeEvent(QResizeEvent* event) override;

 private slots:
  void optAxisClick();
  void optAlliesClick();
  void filFilesDblClick();
  void cmdCombineClick();
  void cmdPictureClick();
  void cmdFolderClick();
  void folderChanged();

 private:
  // MeldpanelView
  void setLabelCaption(int index, const StatusLine& line) override;
  void setCombineEnabled(bool enabled) override;
  void setPictureEnabled(bool enabled) override;
  void selectOption(Side side) override;
  void setListPattern(const std::string& pattern) override;
  std::string listPattern() override;
  void setListName(const std::string& name) override;
  void focusList(const std::string& name) override;
  void announce(const std::string& text) override;
  void refreshList() override;
  std::string chosenListEntry() override;
  void selectListEntry(const std::string& name) override;
  void watchFolder(const std::string& folder) override;
  void showError(const std::string& message) override;
  bool askYesNo(const std::string& question) override;
  void openConsole(std::unique_ptr<ConsoleCore> console) override;

  // The controls, made in the window's order; placed for its size by the
  // layout (window_layout.h); their events connected, and the Tab order.
  void createControls();
  void placeControls();
  void connectControls();
  // Shows label `index`'s line as it fits the label now.
  void fitCaption(int index);

  // Only the selected option of the pair is a Tab stop, as in option
  // groups everywhere; the arrow keys move between the two.
  void updateOptionTabStops();

  QGroupBox* frmSetup1 = nullptr;
  QRadioButton* optAxis;
  QRadioButton* optAllies;
  QPushButton* cmdCombine;
  QPushButton* cmdPicture;
  QPushButton* cmdFolder;
  FileListBox* filFiles;
  QGroupBox* frmStatus;
  QLabel* lblLabel1[MeldpanelCore::kLabelCount];
  StatusLine lines_[MeldpanelCore::kLabelCount];  // each label's whole line
  QFileSystemWatcher* folderWatcher;

  std::unique_ptr<Launcher> launcher_;
  std::unique_ptr<MeldpanelCore> core_;
  int consolesOpened_ = 0;
};
