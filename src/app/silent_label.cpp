/*
 * Hides SilentLabel from assistive technology: constructing the first one registers a factory that
 * Qt asks for each object's accessible interface, and for a SilentLabel it returns one with no
 * text, no role, no children and an invisible state.
 */
#include "app/silent_label.h"

#include <QAccessibleWidget>

namespace tavlo {

namespace {

class SilentAccessible : public QAccessibleWidget {
 public:
  explicit SilentAccessible(QWidget* widget) : QAccessibleWidget(widget, QAccessible::NoRole) {}
  QString text(QAccessible::Text) const override { return {}; }
  QAccessible::State state() const override {
    QAccessible::State st;
    st.invisible = true;
    return st;
  }
  int childCount() const override { return 0; }
  QAccessibleInterface* child(int) const override { return nullptr; }
};

// Asked with the most derived class name first, before the interfaces Qt has for labels.
QAccessibleInterface* silentFactory(const QString& key, QObject* object) {
  // Any other class name gets null, so Qt goes on to its own interfaces.
  if (key != QLatin1String(SilentLabel::staticMetaObject.className())) return nullptr;
  auto* label = qobject_cast<SilentLabel*>(object);
  return label ? new SilentAccessible(label) : nullptr;
}

}  // namespace

SilentLabel::SilentLabel(const QString& text, QWidget* parent) : QLabel(text, parent) {
  // The static initialiser runs once, so the factory is installed only once.
  static const bool installed = [] {
    QAccessible::installFactory(silentFactory);
    return true;
  }();
  (void)installed;
}

}  // namespace tavlo
