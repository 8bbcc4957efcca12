/*
 * Builds the modal column/row count dialog and passes its two typed texts to ApplySheetCounts. The
 * constructor lays out two label and box pairs above the OK and キャンセル buttons, and the dialog
 * filters focus events on both boxes so that entering one selects its text. OK runs the apply
 * inside RunCommand and closes the dialog only on success, so a refused count leaves the dialog
 * open with the typed text.
 */
#include "commands/form2.h"

#include "app/command_entry.h"
#include "app/main_window.h"
#include "commands/sheet_counts.h"

#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

namespace tavlo {

Form2::Form2(MainWindow& window)
    : QDialog(&window, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                           Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      window_(window) {
  setObjectName(QStringLiteral("Form2"));
  setWindowTitle(QStringLiteral("列・行数設定"));
  setWindowIcon(window.windowIcon());
  setModal(true);

  auto* grid = new QGridLayout;
  const QString captions[2] = {QStringLiteral("列数（A,B,C...）"),
                               QStringLiteral("行数（1,2,3...）")};
  for (int i = 0; i < 2; ++i) {
    const auto at = static_cast<std::size_t>(i);
    label1_[at] = new QLabel(captions[i], this);
    label1_[at]->setObjectName(QStringLiteral("Label1(%1)").arg(i));
    text1_[at] = new QLineEdit(this);
    text1_[at]->setObjectName(QStringLiteral("Text1(%1)").arg(i));
    // Each box is at least as wide as ten zeros in the dialog's font.
    text1_[at]->setMinimumWidth(fontMetrics().horizontalAdvance(QStringLiteral("0000000000")));
    text1_[at]->installEventFilter(this);
    label1_[at]->setBuddy(text1_[at]);
    grid->addWidget(label1_[at], i, 0);
    grid->addWidget(text1_[at], i, 1);
  }

  command1_[0] = new QPushButton(QStringLiteral("OK"), this);
  command1_[0]->setObjectName(QStringLiteral("Command1(0)"));
  command1_[0]->setDefault(true);
  command1_[1] = new QPushButton(QStringLiteral("キャンセル"), this);
  command1_[1]->setObjectName(QStringLiteral("Command1(1)"));
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(command1_[0]);
  buttons->addWidget(command1_[1]);

  auto* layout = new QGridLayout(this);
  layout->addLayout(grid, 0, 0);
  layout->addLayout(buttons, 1, 0);
  // SetFixedSize holds the dialog at its layout's size hint, so it cannot be resized.
  layout->setSizeConstraint(QLayout::SetFixedSize);

  connect(command1_[0], &QPushButton::clicked, this, &Form2::okClick);
  // QDialog's Esc runs reject() as well.
  connect(command1_[1], &QPushButton::clicked, this, &QDialog::reject);
}

bool Form2::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::FocusIn) {
    // After the click that brought the focus has placed the caret.
    auto* box = static_cast<QLineEdit*>(watched);
    // The zero-delay timer runs after the focus event and the mouse click that caused it are
    // handled. Selecting at once would be undone when the click places the caret. The call is tied
    // to the box, so it is dropped if the box is gone.
    QTimer::singleShot(0, box, [box] { box->selectAll(); });
  }
  return QDialog::eventFilter(watched, event);
}

void Form2::okClick() {
  bool done = false;
  // done stays false unless the apply ran and succeeded, and only then does the dialog close.
  RunCommand(window_, [&] { done = ApplySheetCounts(window_, Text1(0).text(), Text1(1).text()); });
  if (done) accept();
}

}  // namespace tavlo
