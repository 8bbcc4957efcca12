// The template dialog: its layout per mode, the action table, the name input and the menu.
#include "templates/form6.h"
#include "app/main_window.h"
#include "grid/grid_control.h"
#include "main/app_controller.h"
#include "main/template_menu.h"
#include "templatefile/template_store.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "templates/template_support.h"

namespace tavlo::testing {
namespace {

// Each test builds Form6 dialogs over the shared window; answer() and type() queue replies that
// the fake prompter hands out in order, answers to message boxes and names to input boxes.
class Form6Test : public TemplateTest {
 protected:
  // A dialog in a mode, with entry N selected, not shown: closing it only sets its result.
  std::unique_ptr<Form6> dialog(int mode, int entry = -1) {
    auto form = std::make_unique<Form6>(window());
    // The mode travels as decimal text in the hidden Text1 field, which a fresh dialog holds as
    // "-1"; LayoutPerMode shows that setting it relabels the action button, the title and the
    // label.
    form->Text1().setText(QString::number(mode));
    // The default of -1 leaves no row selected, which NothingSelectedDoesNothing relies on.
    if (entry >= 0) form->List1().setCurrentRow(entry);
    return form;
  }
  // The dialog is never shown, so accepting it only sets the result; a rejected or untouched
  // dialog reads as not closed.
  static bool closed(const Form6& form) { return form.result() == QDialog::Accepted; }
  // Twips to pixels at 1440 twips per inch: at 96 dpi, 4680 twips give 4680 * 96 / 1440 = 312 px.
  int px(int twips) { return qRound(twips * window().logicalDpiX() / 1440.0); }
  // Each queued answer is used by exactly one later message box; a test that queues too few or too
  // many would see the wrong reply.
  void answer(PromptAnswer a) { f.prompter->answers.push_back(a); }
  // std::nullopt stands for a cancelled input box; an empty QString stands for OK pressed on an
  // empty field.
  void type(std::optional<QString> name) { f.prompter->inputAnswers.push_back(std::move(name)); }
};

// The designed layout, grown where the fonts installed need more room: the whole list without
// scrolling, every button's text, the caption beside the window manager's buttons.
int px(const QWidget& widget, int twips) {
  // The same conversion as the fixture's, but using the DPI of the given widget, since
  // expectFitsItsText has no fixture.
  return qRound(twips * widget.logicalDpiX() / 1440.0);
}

void expectFitsItsText(Form6& form) {
  const QListWidget& list = form.List1();
  const QPushButton& action = form.Command1();
  const QPushButton& cancel = form.Command2();
  // The designed minimum is 4680 x 3090 twips, which is 312 x 206 px at 96 dpi; the dialog may
  // only grow from there.
  EXPECT_GE(form.width(), px(form, 4680));
  EXPECT_GE(form.height(), px(form, 3090));
  // Tall enough for every row without a scroll bar: row height times row count, plus the frame at
  // the top and bottom. For example, ten 18 px rows with a 1 px frame need 182 px.
  EXPECT_GE(list.height(), list.sizeHintForRow(0) * list.count() + 2 * list.frameWidth());
  EXPECT_GE(list.width(), list.sizeHintForColumn(0) + 2 * list.frameWidth());
  // The list is centred horizontally in the dialog.
  EXPECT_EQ(list.geometry().center().x(), form.rect().center().x());
  EXPECT_LT(list.geometry().bottom(), cancel.y());
  for (const QPushButton* button : {&action, &cancel}) {
    EXPECT_GE(button->width(), button->sizeHint().width()) << button->text().toStdString();
    EXPECT_GE(button->height(), px(form, 495));
    // Both buttons share one bottom edge, 195 twips (13 px at 96 dpi) above the dialog's bottom.
    EXPECT_EQ(button->y() + button->height() + px(form, 195), form.height());
  }
  // Cancel sits at the left margin and the action button at the right margin, 225 twips from the
  // edge, and the two never overlap.
  EXPECT_EQ(cancel.x(), px(form, 120));
  EXPECT_EQ(action.x() + action.width() + px(form, 225), form.width());
  EXPECT_LT(cancel.geometry().right(), action.x());
  // The caption must fit, or the window manager would cut it off beside its buttons.
  EXPECT_GT(form.width(), form.fontMetrics().horizontalAdvance(form.windowTitle()));
  const QLabel& label = form.Label1();
  // The instruction label must not be clipped at the right edge.
  EXPECT_LE(label.x() + label.sizeHint().width(), form.width());
}

TEST_F(Form6Test, LayoutPerMode) {
  // With no mode set, the dialog shows the plain title and its designed layout.
  Form6 fresh(window());
  EXPECT_EQ(fresh.windowTitle(), QStringLiteral("テンプレート"));
  EXPECT_EQ(fresh.Text1().text(), QStringLiteral("-1"));
  EXPECT_TRUE(fresh.Text1().isHidden());
  // There are ten slot entries; entry 0 is the default entry, which later tests show can be loaded
  // but not registered over or deleted.
  EXPECT_EQ(fresh.List1().count(), 10);
  EXPECT_EQ(fresh.Command2().text(), QStringLiteral("キャンセル"));
  EXPECT_EQ(fresh.List1().y(), px(360));
  EXPECT_TRUE(fresh.Command1().isDefault());
  expectFitsItsText(fresh);

  struct Case {
    int mode;
    const char16_t* button;
    int width;
  };
  // Each case gives a mode, its action button text and the button's minimum width in twips; mode
  // 3's longer text needs 2775 twips (185 px at 96 dpi).
  for (const Case& c : {Case{0, u"読込", 1215}, Case{1, u"登録", 1215}, Case{2, u"削除", 1215},
                        Case{3, u"選択したテンプレートで起動する", 2775}}) {
    const auto form = dialog(c.mode);
    const QString button = QString::fromUtf16(c.button);
    EXPECT_EQ(form->Command1().text(), button);
    EXPECT_GE(form->Command1().width(), px(c.width));
    // The title is the base title with the action button's text in brackets.
    EXPECT_EQ(form->windowTitle(), QStringLiteral("テンプレート [") + button + u']');
    // Only mode 3 replaces the instructions with the current start-up template, read from the
    // state.
    EXPECT_EQ(form->Label1().text(),
              c.mode == 3 ? QStringLiteral("現在設定：00) デフォルト")
                          : QStringLiteral("リストから選択してボタンをクリックして下さい"));
    expectFitsItsText(*form);
  }
  // The label is filled when the mode is set, so the state must change before dialog(3) is built.
  put(4, shape(3, 3, 1, 1));
  state().startTemplateNo = 4;
  EXPECT_EQ(dialog(3)->Label1().text(), QStringLiteral("現在設定：04) 様式"));
}

// Without a selected row the action button does nothing in any mode: the dialog stays open and no
// message appears.
TEST_F(Form6Test, NothingSelectedDoesNothing) {
  for (int mode = 0; mode <= 3; ++mode) {
    const auto form = dialog(mode);
    form->Command1Click();
    EXPECT_FALSE(closed(*form));
  }
  EXPECT_TRUE(messages().isEmpty());
}

TEST_F(Form6Test, DefaultEntryAsksTheSaveQuestionFirst) {
  sheet(10, 10);
  // Selecting another font size first makes the reset to size 11 observable.
  window().ComboFontSize().setCurrentIndex(8);
  ComboFontSizeClick(window());
  fill(2, 2, {u"unsaved"});
  // Marking the sheet changed is what makes the load ask the save question.
  state().changed();
  {  // Cancel: the dialog stays, the sheet too
    const auto form = dialog(0, 0);
    answer(PromptAnswer::Cancel);
    form->Command1Click();
    EXPECT_FALSE(closed(*form));
    EXPECT_EQ(grid().TextMatrix(2, 2), QStringLiteral("unsaved"));
    // Cancel leaves the unsaved mark as it was, so aFlag stays 1.
    EXPECT_EQ(state().aFlag(), 1);
  }
  {  // No: a new sheet in the default font
    const auto form = dialog(0, 0);
    answer(PromptAnswer::No);
    form->Command1Click();
    EXPECT_TRUE(closed(*form));
    EXPECT_EQ(grid().TextMatrix(2, 2), QString());
    // Answering No discards the changes: the sheet is replaced and the unsaved mark drops to 0.
    EXPECT_EQ(state().aFlag(), 0);
    EXPECT_EQ(window().ComboFontName().currentIndex(), 0);
    EXPECT_EQ(window().ComboFontSize().currentText(), QStringLiteral("11"));
    EXPECT_FLOAT_EQ(grid().FontSize(), 11.0f);
  }
  // One save question per pass, two in all.
  EXPECT_EQ(f.prompter->messages.size(), 2u);
  // An unchanged sheet is replaced without a question.
  const auto form = dialog(0, 0);
  form->Command1Click();
  EXPECT_TRUE(closed(*form));
  EXPECT_EQ(f.prompter->messages.size(), 2u);
}

TEST_F(Form6Test, LoadsARegisteredSlotAndRefusesAnEmptyOne) {
  sheet(5, 5);
  {
    // Slot 7 holds no file yet, so loading it only shows a message with no icon under the load
    // title.
    const auto form = dialog(0, 7);
    form->Command1Click();
    EXPECT_FALSE(closed(*form));
    ASSERT_EQ(f.prompter->messages.size(), 1u);
    EXPECT_EQ(f.prompter->messages[0].text, QStringLiteral("未登録です"));
    EXPECT_EQ(f.prompter->messages[0].title, QStringLiteral("テンプレート [読込]"));
    EXPECT_EQ(f.prompter->messages[0].icon, PromptIcon::None);
  }
  // shape(8, 9, 1, 2) has 8 columns, 9 rows, one frozen column and a frozen row carrying the texts
  // T1, T2 and so on.
  put(7, shape(8, 9, 1, 2));
  const auto form = dialog(0, 7);
  form->Command1Click();
  EXPECT_TRUE(closed(*form));
  // The template's 8 columns replace the sheet's 5, and the frozen row text lands in row 1.
  EXPECT_EQ(grid().Cols(), 8);
  EXPECT_EQ(grid().TextMatrix(1, 7), QStringLiteral("T7"));
}

TEST_F(Form6Test, RegisterAsksTheNameAndBeforeOverwriting) {
  sheet(4, 4);
  {
    const auto form = dialog(1, 0);
    form->Command1Click();
    EXPECT_FALSE(closed(*form));
    // Entry 0 refuses registration before asking for a name.
    EXPECT_EQ(messages(), QStringList{QStringLiteral("00) デフォルト には登録できません")});
  }
  // Empty, cancelled and "-----" answers give up.
  for (const std::optional<QString>& name :
       {std::optional<QString>(QString()), std::optional<QString>(),
        std::optional<QString>(QStringLiteral("-----"))}) {
    f.prompter->messages.clear();
    const auto form = dialog(1, 3);
    type(name);
    form->Command1Click();
    EXPECT_FALSE(closed(*form));
    EXPECT_EQ(messages(), QStringList{QStringLiteral("登録をキャンセルします")});
    // None of the three writes a file.
    EXPECT_FALSE(SlotHasFile(folder(), 3));
  }
  const InputRequest& asked = f.prompter->inputs.back();
  EXPECT_EQ(asked.prompt, QStringLiteral("No3 のテンプレート名称を入力して下さい "));
  EXPECT_EQ(asked.title, QStringLiteral("テンプレート [登録]"));
  // An empty slot proposes "-----" as its name.
  EXPECT_EQ(asked.defaultText, QStringLiteral("-----"));

  f.prompter->messages.clear();
  {
    const auto form = dialog(1, 3);
    type(QStringLiteral("請求書"));
    form->Command1Click();
    EXPECT_TRUE(closed(*form));
    EXPECT_TRUE(messages().isEmpty());
    // A new name for an empty slot is saved without an overwrite question, and the list entry is
    // relabelled at once.
    EXPECT_EQ(form->List1().item(3)->text(), QStringLiteral("03) 請求書"));
  }
  // The same name again still asks; No keeps the file.
  grid().setColWidth(1, 4321);
  {
    const auto form = dialog(1, 3);
    type(QStringLiteral("請求書"));
    answer(PromptAnswer::No);
    form->Command1Click();
    EXPECT_FALSE(closed(*form));
    // An occupied slot proposes its registered name.
    EXPECT_EQ(f.prompter->inputs.back().defaultText, QStringLiteral("請求書"));
    const MessageRequest& question = f.prompter->messages.back();
    EXPECT_EQ(question.text, QStringLiteral("すでに登録されています。上書き保存しますか?"));
    EXPECT_EQ(question.buttons, PromptButtons::YesNo);
    EXPECT_EQ(question.defaultButton, PromptAnswer::No);
    // Column 2 is untouched, so its width equals the width column 1 had when first saved;
    // answering No kept that file.
    EXPECT_EQ(ReadTemplateFile(TemplateFilePath(folder(), 3)).data->colWidths[1],
              grid().ColWidth(2));
  }
  {
    const auto form = dialog(1, 3);
    type(QStringLiteral("新請求書"));
    answer(PromptAnswer::Yes);
    form->Command1Click();
    EXPECT_TRUE(closed(*form));
    // Yes rewrites the file with the current width (4321) and the new name.
    EXPECT_EQ(ReadTemplateFile(TemplateFilePath(folder(), 3)).data->colWidths[1], 4321);
    EXPECT_EQ(ReadTemplateName(TemplateFilePath(folder(), 3)), QStringLiteral("新請求書"));
  }
}

TEST_F(Form6Test, DeleteAsksWithNoAsDefault) {
  put(2, shape(3, 3, 1, 1));
  struct Case {
    int entry;
    std::optional<PromptAnswer> answer;
    const char16_t* message;
    bool closes;
  };
  // Entry 0 and the empty slot 5 are refused before any question, so they queue no answer; slot 2
  // asks, and only Yes deletes it.
  const Case cases[] = {
      {0, std::nullopt, u"00) デフォルト は削除できません", false},
      {5, std::nullopt, u"未登録です", false},
      {2, PromptAnswer::No, u"02) 様式 を削除しますか?", false},
      {2, PromptAnswer::Yes, u"02) 様式 を削除しますか?", true},
  };
  for (const Case& c : cases) {
    f.prompter->messages.clear();
    const auto form = dialog(2, c.entry);
    if (c.answer) answer(*c.answer);
    form->Command1Click();
    EXPECT_EQ(closed(*form), c.closes) << c.entry;
    ASSERT_EQ(f.prompter->messages.size(), 1u);
    EXPECT_EQ(f.prompter->messages[0].text, QString::fromUtf16(c.message));
    EXPECT_EQ(f.prompter->messages[0].title, QStringLiteral("テンプレート [削除]"));
    if (c.answer) {
      EXPECT_EQ(f.prompter->messages[0].defaultButton, PromptAnswer::No);
    }
    // The file survives every case except a confirmed deletion.
    EXPECT_EQ(SlotHasFile(folder(), 2), !c.closes);
  }
}

TEST_F(Form6Test, StartupSettingIsWrittenOrRemoved) {
  put(1, shape(3, 3, 1, 1));
  const QString setting = StartupTemplateSettingPath(folder());
  {
    const auto form = dialog(3, 1);
    form->Command1Click();
    EXPECT_TRUE(closed(*form));
    EXPECT_EQ(messages(),
              QStringList{QStringLiteral("次回起動時(または新規作成)から、01) 様式で起動します")});
    // Choosing an occupied slot writes its number to the start-up setting file and to the state.
    EXPECT_EQ(ReadStartupSetting(folder()), 1);
    EXPECT_EQ(state().startTemplateNo, 1);
  }
  {  // An empty slot is accepted; the next start forgets it.
    // Slot 6 is empty but still accepted; running File menu item 0 afterwards finds no template
    // there and removes the setting file.
    const auto form = dialog(3, 6);
    form->Command1Click();
    EXPECT_TRUE(closed(*form));
    EXPECT_EQ(ReadStartupSetting(folder()), 6);
    f.controller->FileMenuClick(0);
    EXPECT_FALSE(QFile::exists(setting));
  }
  // Choosing entry 0 removes an existing setting and sets startTemplateNo back to 0.
  ASSERT_TRUE(WriteStartupSetting(folder(), 1).ok());
  const auto form = dialog(3, 0);
  form->Command1Click();
  EXPECT_TRUE(closed(*form));
  EXPECT_FALSE(QFile::exists(setting));
  EXPECT_EQ(state().startTemplateNo, 0);
}

// The menu items open the dialog modally; run `act` on it once it is up.
class TemplateMenuTest : public Form6Test {
 protected:
  // The menu item runs the dialog modally, so trigger() blocks; the zero-delay timer must be
  // queued first so that it fires inside the modal loop, finds the dialog and runs act on it.
  // Rejecting a still-visible dialog lets trigger() return, and seen proves the dialog opened.
  void withDialog(int item, const std::function<void(Form6&)>& act) {
    bool seen = false;
    QTimer::singleShot(0, [&] {
      auto* form = qobject_cast<Form6*>(QApplication::activeModalWidget());
      ASSERT_NE(form, nullptr);
      seen = true;
      act(*form);
      if (form->isVisible()) form->reject();
    });
    window().mWindow(item)->trigger();
    EXPECT_TRUE(seen);
  }
};

TEST_F(TemplateMenuTest, LoadItemMovesTheCursorFirstAndEscLeavesIt) {
  sheet(10, 10);
  // With the first row frozen, the first editable cell is (2, 1).
  ToggleFixedRowCol(window(), kFreezeRowItem);
  select(5, 4, 8, 7);
  // Item 15 opens the load dialog and moves the cursor to (2, 1) before showing it; Esc rejects
  // it, leaving the cursor there with the selection collapsed.
  withDialog(15, [&](Form6& form) {
    EXPECT_EQ(form.windowTitle(), QStringLiteral("テンプレート [読込]"));
    EXPECT_EQ(grid().Row(), 2);
    EXPECT_EQ(grid().Col(), 1);
    QTest::keyClick(&form, Qt::Key_Escape);
    EXPECT_FALSE(form.isVisible());
  });
  EXPECT_EQ(grid().Row(), 2);
  EXPECT_EQ(grid().Col(), 1);
  EXPECT_EQ(grid().RowSel(), 2);
  EXPECT_EQ(grid().ColSel(), 1);
  // The other items leave the cursor.
  select(5, 4, 8, 7);
  // Items 16 to 18 are cancelled, and the selection from rows 5 to 8 survives them.
  for (int item : {16, 17, 18}) withDialog(item, [](Form6& form) { form.Command2().click(); });
  EXPECT_EQ(grid().Row(), 5);
  EXPECT_EQ(grid().RowSel(), 8);
}

TEST_F(TemplateMenuTest, DoubleClickIsTheActionButton) {
  // Slot 4 holds a 12-column template with column width 777, so a load is visible in both the
  // column count and a width.
  put(4, shape(12, 6, 1, 1, 777));
  sheet(5, 5);
  withDialog(15, [&](Form6& form) {
    QListWidget& list = form.List1();
    list.setCurrentRow(4);
    const QRect rect = list.visualItemRect(list.item(4));
    // A double click is a press and release, then the second press.
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, rect.center());
    QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, rect.center());
    EXPECT_FALSE(form.isVisible());
  });
  EXPECT_EQ(grid().Cols(), 12);
  EXPECT_EQ(grid().ColWidth(3), 777);
}

}  // namespace
}  // namespace tavlo::testing
