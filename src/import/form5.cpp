/*
 * Shows an import's outcome in a modal dialog of fixed size, laid out from twips turned into
 * pixels by the screen's logical DPI. showOutcome sets the text and lets the label grow for
 * wrapped lines, then moves the button and lengthens the window by the same amount. The
 * constructor runs showOutcome as well, so the first layout takes that same path.
 */
#include "import/form5.h"

#include "app/main_window.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>

namespace tavlo {

namespace {

// The designed layout, in twips.
constexpr int kWidth = 4455, kHeight = 1320;
constexpr int kLabelLeft = 120, kLabelTop = 240, kLabelWidth = 4215, kLabelHeight = 375;
constexpr int kButtonLeft = 1560, kButtonTop = 720, kButtonWidth = 1335, kButtonHeight = 375;

}  // namespace

Form5::Form5(MainWindow& owner)
    : QDialog(&owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint) {
  setObjectName(QStringLiteral("Form5"));
  setWindowTitle(QStringLiteral("インポート"));
  setWindowIcon(owner.windowIcon());
  setModal(true);
  label1_ = new QLabel(QStringLiteral("インポート完了しました"), this);
  label1_->setObjectName(QStringLiteral("Label1"));
  label1_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  label1_->setWordWrap(true);
  command1_ = new QPushButton(QStringLiteral("OK"), this);
  command1_->setObjectName(QStringLiteral("Command1"));
  command1_->setDefault(true);
  connect(command1_, &QPushButton::clicked, this, &QDialog::accept);
  showOutcome(label1_->text());
}

int Form5::toPx(int twips) const {
  // Integer twips to pixels at 1440 twips an inch, truncated: at 96 DPI the 4455-wide window is
  // 297 pixels.
  return twips * logicalDpiX() / 1440;
}

void Form5::showOutcome(const QString& text) {
  label1_->setText(text);
  const int width = toPx(kLabelWidth);
  // The wrapped label never gets shorter than designed. At 96 DPI a 25-pixel label that needs 40
  // gives extra 15, which moves the button and lengthens the window by 15 pixels.
  const int height = std::max(toPx(kLabelHeight), label1_->heightForWidth(width));
  const int extra = height - toPx(kLabelHeight);
  label1_->setGeometry(toPx(kLabelLeft), toPx(kLabelTop), width, height);
  command1_->setGeometry(toPx(kButtonLeft), toPx(kButtonTop) + extra, toPx(kButtonWidth),
                         toPx(kButtonHeight));
  setFixedSize(toPx(kWidth), toPx(kHeight) + extra);
  // Centred only after setFixedSize, so rect() has the final size; with no primary screen the
  // window stays where it is.
  if (const QScreen* screen = QGuiApplication::primaryScreen())
    move(screen->availableGeometry().center() - rect().center());
}

}  // namespace tavlo
