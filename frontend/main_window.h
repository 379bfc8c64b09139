// meldpanel's window: the Axis/Allies choice, the list of matching waypoint
// files, the Combine button that hands the two files to navmeld, and the
// six-line status panel.
#pragma once

#include <QString>
#include <QWidget>

class FileListBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;

class MainWindow : public QWidget {
  Q_OBJECT

 public:
  explicit MainWindow(QWidget* parent = nullptr);

  // Writes one line into the status panel: labels 0 to 5 fill from the top;
  // once full, every caption moves up one label and the new line goes last.
  void appendStatus(const QString& text);

  const QString& chosenAxisFile() const { return axisFile; }
  const QString& chosenAlliesFile() const { return alliesFile; }

 private slots:
  void formLoad();
  void optAxisClick();
  void optAlliesClick();
  void filFilesDblClick();
  void cmdCombineClick();

 private:
  void combineFailed(const QString& statusLine, const QString& message);

  QGroupBox* frmSetup1;
  QRadioButton* optAxis;
  QRadioButton* optAllies;
  QPushButton* cmdCombine;
  FileListBox* filFiles;
  QGroupBox* frmStatus;
  QLabel* lblLabel1[7];

  qint16 axisMode = 0;
  qint16 alliesMode = 0;
  QString axisFile;
  QString alliesFile;
  qint16 nextLine = 0;
  qint16 lineCount = 0;
};
