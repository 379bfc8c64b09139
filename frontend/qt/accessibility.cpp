#include "accessibility.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QWidget>

namespace {

const char kNoticeName[] = "statusNotice";
// Set on a status line from its first text on: the panel only ever fills,
// and a line is empty only for the moment that the panel moves up.
const char kInPanel[] = "meldpanelInPanel";

// A top-level window, named by its title: Qt names a minimized one by its
// icon text, which these have none of.
class FrameAccessible : public QAccessibleWidget {
 public:
  explicit FrameAccessible(QWidget* widget) : QAccessibleWidget(widget, QAccessible::Window) {}
  QString text(QAccessible::Text t) const override {
    return t == QAccessible::Name ? widget()->windowTitle() : QAccessibleWidget::text(t);
  }
};

bool inPanel(const QObject* line) { return line->isWidgetType() && line->property(kInPanel).toBool(); }

// The status panel: its caption as its name, its lines with text as its
// children, in order.
class StatusPanelAccessible : public QAccessibleWidget {
 public:
  explicit StatusPanelAccessible(QWidget* widget) : QAccessibleWidget(widget, QAccessible::Grouping) {}
  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Name) return static_cast<QGroupBox*>(widget())->title();
    return QAccessibleWidget::text(t);
  }
  int childCount() const override { return int(lines().size()); }
  QAccessibleInterface* child(int index) const override {
    const QList<QObject*> shown = lines();
    return index >= 0 && index < shown.size() ? QAccessible::queryAccessibleInterface(shown[index]) : nullptr;
  }
  int indexOfChild(const QAccessibleInterface* child) const override {
    return child ? int(lines().indexOf(child->object())) : -1;
  }

 private:
  QList<QObject*> lines() const {
    QList<QObject*> shown;
    for (QObject* line : widget()->children())
      if (inPanel(line)) shown << line;
    return shown;
  }
};

// A line of the status panel: its whole text is its name; the tooltip that
// shows it to the eye is markup, and no description.
class StatusLineAccessible : public QAccessibleWidget {
 public:
  explicit StatusLineAccessible(QWidget* widget) : QAccessibleWidget(widget, QAccessible::StaticText) {}
  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Name) return widget()->accessibleName();
    return t == QAccessible::Description ? QString() : QAccessibleWidget::text(t);
  }
};

class NoticeAccessible : public QAccessibleWidget {
 public:
  explicit NoticeAccessible(QWidget* widget) : QAccessibleWidget(widget, QAccessible::Notification) {}
  QString text(QAccessible::Text t) const override {
    return t == QAccessible::Name ? widget()->accessibleName() : QString();
  }
};

QAccessibleInterface* meldpanelAccessible(const QString& className, QObject* object) {
  if (!object || !object->isWidgetType()) return nullptr;
  auto* widget = static_cast<QWidget*>(object);
  if (className == QLatin1String("MainWindow") || className == QLatin1String("ConsoleWindow"))
    return new FrameAccessible(widget);
  if (className == QLatin1String("StatusPanel")) return new StatusPanelAccessible(widget);
  if (className == QLatin1String("StatusLabel")) return new StatusLineAccessible(widget);
  if (object->objectName() == QLatin1String(kNoticeName)) return new NoticeAccessible(widget);
  return nullptr;
}

}  // namespace

void installMeldpanelAccessibility() {
  static const bool installed = (QAccessible::installFactory(meldpanelAccessible), true);
  (void)installed;
}

void setStatusLineText(QWidget* label, const QString& wholeText) {
  label->setAccessibleName(wholeText);
  if (wholeText.isEmpty() || inPanel(label)) return;
  label->setProperty(kInPanel, true);
  QAccessibleEvent added(label, QAccessible::ObjectCreated);
  QAccessible::updateAccessibility(&added);
}

void announce(QWidget* window, const QString& text) {
  // Each notice is an object of its own, so that a screen reader that
  // reads one once the next has come still reads its own text: the one
  // before stays, hidden, for that; older ones go.
  const QList<QWidget*> earlier =
      window->findChildren<QWidget*>(QLatin1String(kNoticeName), Qt::FindDirectChildrenOnly);
  for (qsizetype i = 0; i + 1 < earlier.size(); ++i) delete earlier[i];
  if (!earlier.isEmpty()) earlier.back()->hide();
  auto* notice = new QWidget(window);
  notice->setObjectName(QLatin1String(kNoticeName));
  notice->setAccessibleName(text);
  notice->setGeometry(0, 0, 0, 0);
  notice->show();
}
