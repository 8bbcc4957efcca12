#include "printing/limited_line_edit.h"

#include <QTimer>
#include <QValidator>

namespace tavlo {

namespace {

// QLineEdit validates what is typed or pasted, never what setText puts in.
class LengthValidator : public QValidator {
 public:
  LengthValidator(int maxLength, QLineEdit* box)
      : QValidator(box), box_(box), maxLength_(maxLength) {}
  State validate(QString& input, int&) const override {
    // A longer text the program put in can still be shortened.
    return input.size() <= maxLength_ || input.size() < box_->text().size() ? Acceptable : Invalid;
  }

 private:
  QLineEdit* box_;
  int maxLength_;
};

}  // namespace

LimitedLineEdit::LimitedLineEdit(int maxTyped, QWidget* parent) : QLineEdit(parent) {
  setValidator(new LengthValidator(maxTyped, this));
}

void LimitedLineEdit::focusInEvent(QFocusEvent* event) {
  QLineEdit::focusInEvent(event);
  // After the click that gave the focus has placed the cursor.
  QTimer::singleShot(0, this, [this] {
    if (hasFocus()) selectAll();
  });
}

}  // namespace tavlo
