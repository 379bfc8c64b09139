// What a tooltip of meldpanel's Qt window shows, for its tests: its text
// as Qt renders it, markup and all.
#pragma once

#include <QString>
#include <QTextDocument>

inline QString toolTipText(const QString& toolTip) {
  QTextDocument shown;
  shown.setHtml(toolTip);
  return shown.toPlainText();
}
