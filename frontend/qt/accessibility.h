// What screen readers (through AT-SPI on Linux) read of meldpanel's windows
// where Qt's own interfaces say too little or too much: the main window and
// each console are frames named by their titles, also while minimized; the
// status panel holds only its lines that have text, each named by its whole
// text, however the label shortens it, with no description (its tooltip is
// markup); and a notice, which tells what just happened without taking the
// focus from where the user is.
#pragma once

#include <QGroupBox>
#include <QLabel>
#include <QString>

// The status panel and its lines: classes of their own, so that screen
// readers get the interfaces above for them.
class StatusPanel : public QGroupBox {
  Q_OBJECT

 public:
  using QGroupBox::QGroupBox;
};

class StatusLabel : public QLabel {
  Q_OBJECT

 public:
  using QLabel::QLabel;
};

// Installs the interfaces above, once, for the widgets that ask for them.
void installMeldpanelAccessibility();

// Marks `label` (a line of the status panel) as holding `wholeText`, the
// line as it is before any shortening. A line is in the panel that a
// screen reader reads from its first text on: the panel only ever fills.
void setStatusLineText(QWidget* label, const QString& wholeText);

// Tells `text` through a screen reader, wherever the focus is: a new
// notification in `window` that shows nothing, which screen readers speak
// as it shows. Qt 6.4 has no event that announces a text.
void announce(QWidget* window, const QString& text);
