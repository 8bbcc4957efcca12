// A label the program keeps for its own use, such as the hidden one that carries messages
// between instances: no part of what a screen reader should read out, whatever text it holds.
#pragma once

#include <QLabel>

namespace tavlo {

class SilentLabel : public QLabel {
  Q_OBJECT

 public:
  // Assistive technology sees a nameless, invisible object of no role.
  explicit SilentLabel(const QString& text, QWidget* parent = nullptr);
};

}  // namespace tavlo
