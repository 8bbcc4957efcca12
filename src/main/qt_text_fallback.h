// Japanese for the few texts of Qt's own dialogs that Qt's Japanese translation lacks (the
// file dialog's "Folder" and the other kinds of entry), so that they read Japanese throughout.
#pragma once

#include <QTranslator>

namespace tavlo {

class QtTextFallback : public QTranslator {
 public:
  using QTranslator::QTranslator;
  QString translate(const char* context, const char* sourceText, const char* disambiguation,
                    int n) const override;
  bool isEmpty() const override { return false; }
};

}  // namespace tavlo
