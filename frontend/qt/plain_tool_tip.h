// A tooltip of the Qt window that shows a text as it is: Qt renders a
// tooltip that looks like markup as markup, so a file name such as
// "<h1>x_axis.wpt" is escaped, and kept on one line.
#pragma once

#include <QString>

inline QString plainToolTip(const QString& text) {
  return QStringLiteral("<p style=\"white-space:pre\">%1</p>").arg(text.toHtmlEscaped());
}
