/*
 * Opens and saves the main window's sheet as CSV and answers the prompts around both. ReadCsv
 * empties the grid, takes the cells from a background read (one already started for the same path,
 * or its own), and either adopts them as the document or reports the failure and falls back to a
 * new, empty sheet. writeCsv checks that every cell can be written in the chosen encoding, writes
 * through WriteCsvFile, and records the saved file's identity, link target and style in
 * DocumentState. uwagakiSave, SaveAsDialog and aFlagCheck chain into one another, and the
 * DocumentState they share (current path, file identity, before-save copy, unsaved flag) decides
 * which checks and dialogs run.
 */
#include "csv/csv_commands.h"

#include "app/cell_line_edit.h"
#include "app/long_operation.h"
#include "app/main_window.h"
#include "app/progress_window.h"
#include "app/sheet_model.h"
#include "core/failure.h"
#include "core/file_format_names.h"
#include "core/file_identity.h"
#include "core/outside_file.h"
#include "csvformat/background_csv_read.h"
#include "csvformat/csv_reader.h"
#include "csvformat/csv_writer.h"
#include "csvformat/openable_file.h"
#include "grid/grid_control.h"

#include <QAction>
#include <QApplication>
#include <QFileInfo>

#include <algorithm>
#include <cstring>
#include <future>
#include <memory>
#include <new>
#include <optional>
#include <system_error>
#include <utility>
#include <vector>

namespace tavlo {

namespace {

// Lets the CSV writer read the grid's cells. It holds only a reference, so it must not outlive the
// CellStore it was given.
class GridCellSource : public CsvCellSource {
 public:
  explicit GridCellSource(const CellStore& cells) : cells_(cells) {}
  QStringView cell(int row, int col) const override { return cells_.view(row, col); }
  // Clamps a row to lastCol: with lastCol 5, a row holding 8 cells reports 5. Rows past the
  // store's end report 0.
  int rowLength(int row, int lastCol) const override {
    return row < cells_.rows() ? std::min(lastCol, cells_.rowLength(row)) : 0;
  }

 private:
  const CellStore& cells_;
};

// Turns a read failure code into the reason shown to the user. The open and read failures add the
// system's own error text through SystemReason, and any code not listed gets the generic reason.
QString readFailureReason(Failure code, int systemError) {
  switch (code) {
    case kReadCannotOpen:
      return SystemReason(systemError, QStringLiteral("開けません"));
    case kReadFailed:
      return SystemReason(systemError, QStringLiteral("読み込めません"));
    case kReadTooManyLines:
      return QStringLiteral("行数が多すぎます");
    case kReadTooManyFields:
      return QStringLiteral("列数が多すぎます");
    case kReadLineTooLong:
      return QStringLiteral("1行が長すぎます");
    case kReadNotRegular:
      return QStringLiteral("通常のファイルではありません（FIFO やデバイスは開けません）");
    case kReadSheetCannotGrow:
      return QStringLiteral("シートを大きくできません");
    case kReadOutOfMemory:
      return QStringLiteral("メモリが足りません");
    default:
      return QStringLiteral("予期しないエラーです");
  }
}

void reportReadFailure(MainWindow& window, const QString& path, Failure code, int systemError) {
  window.showMessage(FailureMessage(code, path, readFailureReason(code, systemError)),
                     PromptIcon::Critical);
}

// Where a symbolic link at path leads (its first step), or empty when path is no link.
QString LinkTargetOf(const QString& path) {
  const QFileInfo info(path);
  // Stored with the document at open and save, so that uwagakiSave can tell when a different link
  // has taken the file's place.
  return info.isSymLink() ? info.symLinkTarget() : QString();
}

// A file whose start holds NUL bytes is most likely no text at all.
constexpr qint64 kBinaryProbeBytes = 64 * 1024;

// UTF-16 is full of them, and says so with its byte-order mark.
bool looksBinary(const QString& path) {
  // Anything but a readable regular file is refused by the read, with a message.
  const OutsideFile opened = OpenOutsideFile(path);
  if (!opened.ok()) return false;
  // Only the first 64 KiB are probed, so a NUL byte further into the file does not trigger the
  // warning.
  const QByteArray start = opened.file->read(kBinaryProbeBytes);
  // A byte-order mark marks UTF-16, whose NUL bytes are expected, so such a file is not treated as
  // binary.
  if (start.startsWith(kUtf16LeBom) || start.startsWith(kUtf16BeBom)) return false;
  return start.contains('\0');
}

QString describeExamples(const CsvUnencodable& found) {
  QStringList shown;
  // Each example code point becomes its own string, and the examples are joined by a full-width
  // space.
  for (char32_t ch : found.examples) shown << QString::fromUcs4(&ch, 1);
  return shown.join(QStringLiteral("　"));
}

}  // namespace

QString CsvDialogFilter() {
  return QStringLiteral("CSVファイル (*.csv)");
}

QString OpenDialogFilter() {
  return QStringLiteral(
      "CSVファイル (*.csv);;テキストファイル (*.tsv *.tab *.txt);;すべてのファイル (*)");
}

// Loads path into the grid and makes it the open document. Returns GivenUp when the user declines
// to open an apparent binary file, Done on success, and Failed otherwise. A failed read leaves a
// new, empty sheet in place.
Status ReadCsv(MainWindow& window, QString& path, BackgroundCsvRead* started,
               std::optional<TextEncoding> encoding, const QString& caption) {
  // A double quote is a character like any other in a file name: nothing is removed.
  if (!(encoding && IsUtf16(*encoding)) && looksBinary(path)) {
    const PromptAnswer answer = window.showMessage(
        path + QStringLiteral("\r\nこのファイルはテキストではないようです（NUL 文字を含みます）。"
                              "\r\n開きますか？"),
        PromptIcon::Warning, PromptButtons::YesNo, PromptAnswer::No);
    if (answer != PromptAnswer::Yes) return Status::GivenUp;
  }
  GridControl& grid = window.MSFlexGrid1();
  DocumentState& state = window.state();
  // Kept so that a failed read can restore the unsaved mark that was there before the open.
  const int aFlagBefore = state.aFlag();
  DocumentFile file;
  file.path = path;
  // Taken before the read: a change made while it runs then shows at the next save.
  file.identity = IdentityOf(path);
  Failure failure = kNoFailure;
  int systemError = 0;
  QString tooBigText;
  qsizetype escapes = 0;
  {
    DelayedWaitCursor wait;
    try {
      // The grid stays hidden while it is rebuilt, and both the success and the failure path show
      // it again.
      grid.setVisible(false);
      // Emptied first, so that the old sheet's memory is free for the new one.
      grid.Clear();
      // The default size is set before the read so that the cells read can be grown to at least
      // this size below.
      grid.setCols(state.defaultCols);
      grid.setRows(state.defaultRows);
      std::optional<BackgroundCsvRead> own;
      CsvReadOptions options;
      options.encoding = encoding;
      BackgroundCsvRead& read =
          started && started->path() == path && !encoding ? *started : own.emplace(path, options);
      ProgressWindow progress(window, QStringLiteral("読み込み中..."));
      // take waits for the read to finish, reporting progress through the callback as it goes.
      BackgroundCsvRead::Outcome outcome = read.take([&](qint64 done, qint64 total) {
        wait.update();
        progress.update(done, total);
      });
      if (outcome.result.ok()) {
        CellStore& cells = outcome.cells;
        // The sheet gets at least the default size in each direction. For example, a file of 3
        // rows by 2 columns on defaults of 100 by 26 becomes 100 by 26.
        cells.resize(std::max(cells.rows(), grid.Rows()), std::max(cells.cols(), grid.Cols()));
        grid.adoptCells(std::move(cells));
        file.encoding = outcome.result.encoding;
        file.delimiter = outcome.result.delimiter;
        file.style = outcome.style;
        escapes = outcome.result.escapeCount;
      } else if (outcome.tooBig) {
        failure = kReadSheetTooBig;
        tooBigText = outcome.cost.refusalText();
      } else {
        failure = outcome.result.failureCode;
        systemError = outcome.result.systemError;
      }
    } catch (const GridError&) {
      failure = kReadSheetCannotGrow;
    } catch (const std::bad_alloc&) {
      failure = kReadOutOfMemory;
    } catch (const std::future_error&) {
      // The read's thread could not hand its outcome over (a read taken twice).
      failure = kReadUnexpected;
    } catch (const std::system_error&) {
      // No thread could be started for the read.
      failure = kReadUnexpected;
    }
  }
  if (failure == kNoFailure) {
    file.linkTarget = LinkTargetOf(path);
    // The caption is the one given, or the full path when none is given.
    AdoptSheet(window, Document::Opened(file, caption.isEmpty() ? path : caption));
    emit window.documentFileChanged(path);
    grid.setVisible(true);
    // The message comes after AdoptSheet, so state.encoding() already names the encoding the file
    // was read in.
    if (escapes > 0) {
      window.showMessage(
          QStringLiteral("このファイルには文字として読めないバイトが %1 個あります"
                         "（文字コード：%2 として読み込みました）。\r\n"
                         "それらは「%3」で表示され、保存すると元のバイトのまま書き戻されます。")
              .arg(escapes)
              .arg(EncodingName(state.encoding()))
              .arg(QChar(kEscapePlaceholder)),
          PromptIcon::Information);
    }
    return Status::Done;
  }
  if (failure == kReadSheetTooBig) {
    // The figure is the reason: "シートが大きすぎます" with what the cells would need.
    window.showMessage(tooBigText + QStringLiteral("\r\n") + path, PromptIcon::Critical);
  } else {
    // Every other failure code is reported with its reason and, where it has one, the system's
    // error text.
    reportReadFailure(window, path, failure, systemError);
  }
  // Replaces whatever the grid holds after the failure with a new sheet.
  NewSheet(window);
  // The emptied cells count as no change: the sheet is as unsaved as it was before the open.
  state.keepUnsavedMark(aFlagBefore);
  grid.setVisible(true);
  return Status::Failed;
}

void OpenCsvPath(MainWindow& window, QString& path, BackgroundCsvRead* started) {
  // The status is not needed here; the grid is made visible whatever happened.
  ReadCsv(window, path, started);
  window.MSFlexGrid1().setVisible(true);
}

void OpenCsvDialog(MainWindow& window) {
  FileDialogRequest request;
  request.mode = FileDialogRequest::Mode::Open;
  request.filter = OpenDialogFilter();
  request.startPath = window.state().dialogFileName();
  const std::optional<QString> chosen = window.prompter().chooseFile(request);
  // A cancelled dialog leaves the current document as it is.
  if (!chosen) {
    window.MSFlexGrid1().setVisible(true);
    return;
  }
  QString path = *chosen;
  // An empty path, or one that is no regular file, returns without a message.
  if (path.isEmpty() || !QFileInfo(path).isFile()) return;
  // No earlier read and no forced encoding are passed, and the caption is the file's name alone.
  ReadCsv(window, path, nullptr, {}, QFileInfo(path).fileName());
  window.MSFlexGrid1().setVisible(true);
}

void OpenCsvFile(MainWindow& window, const QString& path) {
  QString read = path;
  ReadCsv(window, read, nullptr, {}, QFileInfo(read).fileName());
  window.MSFlexGrid1().setVisible(true);
}

void ReloadCsv(MainWindow& window) {
  QString path = window.state().currentFilePath();
  if (path.isEmpty()) return;
  // The reload keeps the document's current caption and reads the file again without a forced
  // encoding.
  ReadCsv(window, path, nullptr, {}, window.state().caption());
  window.MSFlexGrid1().setVisible(true);
}

void DropFiles(MainWindow& window, const QStringList& files) {
  if (files.isEmpty()) return;
  // Only the first dropped file is opened.
  QString path = files.first();
  // The same names the command line opens: what the Open dialog lists.
  if (!IsOpenableFileName(path)) {
    window.showMessage(QStringLiteral("CSVファイルをドラッグ＆ドロップして下さい"),
                       PromptIcon::Warning);
    return;
  }
  // Unsaved changes are dealt with before anything replaces the document; Cancel keeps it.
  if (aFlagCheck(window) == PromptAnswer::Cancel) return;
  OpenCsvPath(window, path);
}

// Saves in the document's own encoding and delimiter.
Status WriteCsv(MainWindow& window, const QString& path, bool* saveAsWanted, bool standardForm) {
  return WriteCsv(window, path, window.state().encoding(), window.state().delimiter(), saveAsWanted,
                  standardForm);
}

namespace {

// Saved, the file is the document, named caption: unless given, the caption it had when the
// file is the current one, else the file's name.
Status writeCsv(MainWindow& window, const QString& path, TextEncoding encoding, char16_t delimiter,
                bool* saveAsWanted, bool standardForm, bool replaceLink,
                const QString& caption = {}) {
  DocumentState& state = window.state();
  const CellStore& cells = std::as_const(window.MSFlexGrid1()).cells();
  int lastCol = cells.lastUsedCol();
  int lastRow = cells.lastUsedRow();
  // An index of -1 means the sheet has no used cell, so a single cell is written instead.
  if (lastCol == -1 || lastRow == -1) lastCol = lastRow = 1;
  const GridCellSource source(cells);
  const CsvStyledSheet styled{cells, state.fileStyle()};
  // A sheet read from a file is written back row by row as it was read, unless the standard form
  // is asked for.
  const bool asRead = state.fileStyle().fromFile && !standardForm;
  if (asRead) {
    lastRow = styled.lastRow();
    // Reads lastUsedCol again because lastCol may have been set to 1 above; the result is never
    // below 1.
    lastCol = std::max(cells.lastUsedCol(), 1);
  }

  {
    // All cells are checked before anything is written, so the choice is made while the file is
    // still untouched.
    const CsvUnencodable found = FindUnencodable(source, lastRow, lastCol, encoding);
    if (found.any()) {
      const QString question =
          QStringLiteral(
              "このファイルの文字コード（%3）では保存できない文字が %1 個あります：\r\n"
              "%2\r\n\r\n"
              "はい：UTF-8 で保存します（以後この文書は UTF-8 になります）\r\n"
              "いいえ：それらの文字を「?」に置き換えて保存します\r\n"
              "キャンセル：保存しません")
              .arg(found.count)
              .arg(describeExamples(found))
              .arg(EncodingName(encoding));
      const PromptAnswer answer = window.showMessage(question, PromptIcon::Warning,
                                                     PromptButtons::YesNoCancel, PromptAnswer::Yes);
      // Closing the dialog without an answer counts as Cancel. No keeps the encoding.
      if (answer == PromptAnswer::Cancel || answer == PromptAnswer::None) return Status::Failed;
      if (answer == PromptAnswer::Yes) encoding = TextEncoding::Utf8Bom;
    }
  }

  SafeWriteResult result;
  {
    // The wait cursor and the progress window end with this block, before any message is shown.
    DelayedWaitCursor wait;
    ProgressWindow progress(window, QStringLiteral("保存中..."));
    CsvWriteOptions options;
    options.delimiter = delimiter;
    options.progress = [&](int done, int total) {
      wait.update();
      progress.update(done, total);
    };
    // A file in a folder we cannot write to is saved in place, its old content kept here.
    options.backupFolder = state.dataFolder + QStringLiteral("/before-save");
    // Identities are checked only when overwriting the current file. After a failed save that left
    // a before-save copy, the file is expected to be what that save left behind; otherwise it is
    // expected to be as last opened or saved.
    if (path == state.currentFilePath()) {
      const bool leftInPart = !state.beforeSaveCopy().isEmpty();
      options.expected = leftInPart ? state.leftByFailedSave() : state.fileIdentity();
      options.keptCopy = state.beforeSaveCopy();
    }
    options.replaceLink = replaceLink;
    if (asRead) options.styled = &styled;
    try {
      result = WriteCsvFile(path, source, lastRow, lastCol, encoding, options);
    } catch (const std::bad_alloc&) {
      // Running out of memory while writing is reported as an ordinary write failure.
      result.failureCode = kWriteFailed;
    }
  }
  // Failure: the message says what became of the file on disk and, when the caller allows it,
  // offers another name.
  if (!result.ok()) {
    QString reason;
    if (result.failureCode == kWriteNotRegular)
      reason = QStringLiteral("通常のファイルではないため書き込めません");
    else if (result.failureCode == kWriteChangedInPlace)
      reason = QStringLiteral(
          "最後に開いたか保存した後に変わったファイルは、一時ファイルを作れないフォルダーでは"
          "上書きしません（保存前の写しを作れないため）");
    else
      reason = SystemReason(result.systemError, QStringLiteral("書き込めません"));
    QString text = FailureMessage(result.failureCode, path, reason);
    if (result.restored) {
      text += QStringLiteral("\r\nファイルは保存前の内容に戻しました。");
      // The old content, with its old times: the file as last opened or saved again.
      state.savePutBack(path, IdentityOf(path));
    } else if (!result.backupPath.isEmpty()) {
      text +=
          QStringLiteral(
              "\r\nファイルは途中まで書き込まれています。保存前の内容は次の写しに残っています：") +
          result.backupPath;
      // Records the copy and the identity of the half-written file, so that FileChangedOnDisk does
      // not mistake it for another program's change.
      state.saveFailed(path, result.backupPath, IdentityOf(path));
    } else if (path == state.currentFilePath() && !state.beforeSaveCopy().isEmpty()) {
      // An earlier failed save's copy is still the one that holds the old content.
      text += QStringLiteral("\r\n保存前の内容は次の写しに残っています：") + state.beforeSaveCopy();
    } else {
      text += QStringLiteral("\r\nファイルは保存前のまま残っています。");
    }
    // Without a saveAsWanted pointer the failure is only reported. With one, the answer to the
    // question is stored in it, and both ways return Failed.
    if (!saveAsWanted) {
      window.showMessage(text, PromptIcon::Critical);
      return Status::Failed;
    }
    text += QStringLiteral("\r\n\r\n別の名前で保存しますか?");
    *saveAsWanted = window.showMessage(text, PromptIcon::Critical, PromptButtons::YesNo,
                                       PromptAnswer::Yes) == PromptAnswer::Yes;
    return Status::Failed;
  }
  DocumentFile file;
  file.path = path;
  file.encoding = encoding;
  file.delimiter = delimiter;
  file.style = state.fileStyle();
  // UTF-8 with and without a BOM count as one encoding here: their rows are written with the same
  // bytes.
  const auto bytesOf = [](TextEncoding e) {
    return e == TextEncoding::Utf8Bom ? TextEncoding::Utf8 : e;
  };
  if (asRead &&
      (bytesOf(encoding) != bytesOf(file.style.encoding) || delimiter != file.style.delimiter)) {
    // Every row was written anew, quoted as it was and where the delimiter needs it: later
    // saves write them so again.
    RowStyles& styles = window.MSFlexGrid1().cells().styles();
    for (int row = 1; row < styles.rows(); ++row) styles.touch(row);
    file.style.encoding = encoding;
    file.style.delimiter = delimiter;
  }
  if (standardForm && file.style.fromFile) {
    // The file is in the standard form now, and later saves keep it so.
    file.style = FileStyle();
    window.MSFlexGrid1().cells().styles().reset();
  }
  // The identity is taken after the write, so that the next check compares against the file as
  // this save left it.
  file.identity = IdentityOf(path);
  file.linkTarget = LinkTargetOf(path);
  // Saved under another name, the caption shows the new file's name.
  state.saved(file, !caption.isEmpty()                ? caption
                    : path == state.currentFilePath() ? state.caption()
                                                      : QFileInfo(path).fileName());
  // The caption and the shown file format are refreshed once the state holds the new file.
  window.refreshCaption();
  window.showFileFormat();
  return Status::Done;
}

}  // namespace

Status WriteCsv(MainWindow& window, const QString& path, TextEncoding encoding, char16_t delimiter,
                bool* saveAsWanted, bool standardForm) {
  // The public form never replaces a link; only uwagakiSave asks for that.
  return writeCsv(window, path, encoding, delimiter, saveAsWanted, standardForm, false);
}

// For example, "data" becomes "data.csv", "data.txt" is left as it is, and ".profile" becomes
// ".profile.csv". A path with no file name is returned unchanged.
QString WithCsvExtension(const QString& path) {
  const QString name = QFileInfo(path).fileName();
  // A leading dot names a hidden file, not an extension.
  if (name.isEmpty() || name.lastIndexOf(u'.') > 0) return path;
  return path + QStringLiteral(".csv");
}

// Compares the file's identity now against the one recorded at the last open or save. An unsaved
// sheet has no file and never reports a change.
bool FileChangedOnDisk(const DocumentState& state) {
  if (state.currentFilePath().isEmpty()) return false;
  const FileIdentity now = IdentityOf(state.currentFilePath());
  // A save of our own that failed midway is no other program's change.
  if (!state.beforeSaveCopy().isEmpty() && now == state.leftByFailedSave()) return false;
  return now != state.fileIdentity();
}

namespace {

// The list of encodings with the document's own selected; one the list lacks is added to it.
DropDownRequest::List encodingList(std::vector<TextEncoding>& encodings,
                                   const std::vector<EncodingChoice>& offered, TextEncoding own) {
  DropDownRequest::List list;
  list.label = QStringLiteral("文字コード");
  // The indices in encodings match the items of the list, so a chosen index picks its encoding
  // directly. The vector is appended to, so callers pass an empty one.
  for (const EncodingChoice& choice : offered) {
    encodings.push_back(choice.encoding);
    list.items << choice.name;
  }
  auto at = std::find(encodings.begin(), encodings.end(), own);
  if (at == encodings.end()) {
    encodings.push_back(own);
    list.items << EncodingName(own);
    at = encodings.end() - 1;
  }
  list.current = static_cast<int>(at - encodings.begin());
  return list;
}

// The encodings and delimiters Save As offers as lists in its dialog, starting from the given
// ones.
struct SaveFormatLists {
  std::vector<TextEncoding> encodings;
  // Comma, tab and semicolon are always offered; a document that uses another delimiter gets it
  // added at the end.
  std::vector<char16_t> delimiters = {u',', u'\t', u';'};
  std::vector<DropDownRequest::List> lists;

  SaveFormatLists(TextEncoding encoding, char16_t delimiter) {
    lists.push_back(encodingList(encodings, SaveEncodingChoices(), encoding));
    if (std::find(delimiters.begin(), delimiters.end(), delimiter) == delimiters.end())
      delimiters.push_back(delimiter);
    DropDownRequest::List delimiterList;
    delimiterList.label = QStringLiteral("区切り文字");
    for (const char16_t offered : delimiters) {
      delimiterList.items << DelimiterName(offered);
      if (offered == delimiter)
        delimiterList.current = static_cast<int>(delimiterList.items.size() - 1);
    }
    lists.push_back(delimiterList);
  }

  std::optional<std::pair<TextEncoding, char16_t>> picked(const std::vector<int>& chosen) const {
    // Expects two choices, the encoding first and the delimiter second, in the order the lists
    // were pushed. Any missing or out-of-range index gives nullopt.
    if (chosen.size() != 2 || chosen[0] < 0 || chosen[1] < 0) return std::nullopt;
    const auto encoding = static_cast<std::size_t>(chosen[0]);
    const auto delimiter = static_cast<std::size_t>(chosen[1]);
    if (encoding >= encodings.size() || delimiter >= delimiters.size()) return std::nullopt;
    return std::pair(encodings[encoding], delimiters[delimiter]);
  }
};

}  // namespace

Status ReopenWithEncoding(MainWindow& window) {
  DocumentState& state = window.state();
  // An unsaved sheet has no file to read again.
  if (state.currentFilePath().isEmpty()) {
    window.showMessage(
        QStringLiteral("開き直すファイルがありません（まだ保存されていないシートです）。"),
        PromptIcon::Information);
    return Status::GivenUp;
  }
  // Reading again discards the sheet's edits, so the user is asked to save them first.
  if (aFlagCheck(window) == PromptAnswer::Cancel) return Status::GivenUp;
  DropDownRequest request;
  request.title = QStringLiteral("文字コードを指定して開き直す");
  request.prompt = QFileInfo(state.currentFilePath()).fileName() +
                   QStringLiteral(" を、選んだ文字コードで読み込み直します。");
  std::vector<TextEncoding> encodings;
  // The document's UTF-8 with BOM is preselected as plain UTF-8.
  const TextEncoding own =
      state.encoding() == TextEncoding::Utf8Bom ? TextEncoding::Utf8 : state.encoding();
  request.lists.push_back(encodingList(encodings, ReopenEncodingChoices(), own));
  const std::optional<std::vector<int>> chosen = window.prompter().choose(request);
  // A closed dialog or any index outside the list gives up without reading.
  if (!chosen || chosen->size() != 1 || (*chosen)[0] < 0 ||
      static_cast<std::size_t>((*chosen)[0]) >= encodings.size())
    return Status::GivenUp;
  QString path = state.currentFilePath();
  // A forced encoding makes ReadCsv start its own read and, for UTF-16, skip the binary probe.
  const Status read = ReadCsv(window, path, nullptr,
                              encodings[static_cast<std::size_t>((*chosen)[0])], state.caption());
  window.MSFlexGrid1().setVisible(true);
  return read;
}

// Overwrite-save. A sheet with no file, or one that must be saved elsewhere, goes to Save As.
// Otherwise a link that has replaced the file and a change made by another program are each
// confirmed before writing.
Status uwagakiSave(MainWindow& window) {
  const QString path = window.state().currentFilePath();
  if (path.isEmpty()) return SaveAsDialog(window);
  if (window.state().mustAskWhereToSave()) {
    window.showMessage(window.state().saveAsReason(), PromptIcon::Warning);
    return SaveAsDialog(window);
  }
  // Writing through a link another program put in the file's place would overwrite the file
  // it leads to, which the user never opened.
  if (const QString target = LinkTargetOf(path);
      !target.isEmpty() && target != window.state().fileLinkTarget()) {
    const PromptAnswer answer = window.showMessage(
        path + QStringLiteral("\r\n") +
            QStringLiteral("このファイルは別のファイルへのリンクに置き換えられています: ") +
            target +
            QStringLiteral("\r\n\r\n"
                           "はい：リンクをこのシートの通常のファイルに置き換えます"
                           "（リンク先のファイルは変えません）\r\n"
                           "いいえ：別の名前で保存します\r\n"
                           "キャンセル：保存しません"),
        PromptIcon::Warning, PromptButtons::YesNoCancel, PromptAnswer::No);
    // No goes to Save As; Cancel, or a closed dialog, gives up without saving.
    if (answer == PromptAnswer::No) return SaveAsDialog(window);
    if (answer != PromptAnswer::Yes) return Status::GivenUp;
    bool saveAsWanted = false;
    // Yes writes with replaceLink set, so the link itself is replaced and the file it leads to
    // stays as it is.
    const Status status = writeCsv(window, path, window.state().encoding(),
                                   window.state().delimiter(), &saveAsWanted, false, true);
    if (status == Status::Failed && saveAsWanted) return SaveAsDialog(window);
    return status;
  }
  if (FileChangedOnDisk(window.state())) {
    const PromptAnswer answer = window.showMessage(
        path + QStringLiteral("\r\n") +
            QStringLiteral("このファイルは他のプログラムによって変更されています。上書きしますか?"),
        PromptIcon::Warning, PromptButtons::YesNo, PromptAnswer::No);
    // Only an explicit Yes overwrites the other program's change.
    if (answer != PromptAnswer::Yes) return Status::GivenUp;
  }
  bool saveAsWanted = false;
  const Status status = WriteCsv(window, path, &saveAsWanted);
  // A failed write whose message the user answered with Yes moves on to Save As.
  if (status == Status::Failed && saveAsWanted) return SaveAsDialog(window);
  return status;
}

Status SaveAsDialog(MainWindow& window, bool standardForm) {
  DocumentState& state = window.state();
  QString fullName;
  QString fileTitle;
  std::pair<TextEncoding, char16_t> format(state.encoding(), state.delimiter());
  // A write that failed offers another name, as often as the user wants one.
  for (bool saveAsWanted = true; saveAsWanted;) {
    FileDialogRequest request;
    request.mode = FileDialogRequest::Mode::Save;
    request.filter = CsvDialogFilter();
    // After a failed write, the dialog starts from the name that was just tried.
    request.startPath = fullName.isEmpty() ? state.dialogFileName() : fullName;
    // The standard form keeps the encoding and the delimiter; otherwise the dialog offers them,
    // starting from the file's own.
    const SaveFormatLists offered(format.first, format.second);
    if (!standardForm) request.lists = offered.lists;
    const std::optional<FileChoice> chosen = window.prompter().chooseFileAndLists(request);
    // A cancelled file dialog returns Failed, and a list choice that cannot be read returns
    // GivenUp.
    if (!chosen) return Status::Failed;
    if (!standardForm) {
      const std::optional<std::pair<TextEncoding, char16_t>> picked =
          offered.picked(chosen->chosen);
      if (!picked) return Status::GivenUp;
      format = *picked;
    }
    fullName = WithCsvExtension(chosen->path);
    fileTitle = QFileInfo(fullName).fileName();
    if (fullName.isEmpty() || fileTitle.isEmpty()) return Status::GivenUp;
    // The existence check runs after the extension is added, so it checks the file that will
    // actually be written.
    if (QFileInfo::exists(fullName)) {
      const PromptAnswer answer = window.showMessage(
          fullName + QStringLiteral(" は既に存在します。") + QStringLiteral("\r\n") +
              QStringLiteral("上書きしますか?"),
          PromptIcon::Warning, PromptButtons::YesNo, PromptAnswer::No, QStringLiteral("保　　存"));
      if (answer != PromptAnswer::Yes) return Status::GivenUp;
    }
    saveAsWanted = false;
    if (writeCsv(window, fullName, format.first, format.second, &saveAsWanted, standardForm, false,
                 fileTitle) == Status::Done)
      break;
    // The loop repeats only when the failed write's message was answered with Yes.
    if (!saveAsWanted) return Status::Failed;
  }
  // The signal is sent only after a successful write, with the name that was saved.
  emit window.documentFileChanged(fullName);
  return Status::Done;
}

PromptAnswer aFlagCheck(MainWindow& window) {
  // An aFlag of 1 marks unsaved changes; otherwise there is nothing to ask, and None is returned.
  if (window.state().aFlag() != 1) return PromptAnswer::None;
  const PromptAnswer answer =
      window.showMessage(QStringLiteral("現在のファイルを保存しますか？"), PromptIcon::Warning,
                         PromptButtons::YesNoCancel, PromptAnswer::None, window.windowTitle());
  switch (answer) {
    case PromptAnswer::No:
      return PromptAnswer::No;
    case PromptAnswer::Yes:
      // A save that does not finish becomes Cancel, so the caller keeps the document instead of
      // discarding it.
      return uwagakiSave(window) == Status::Done ? PromptAnswer::Yes : PromptAnswer::Cancel;
    default:
      return PromptAnswer::Cancel;
  }
}

}  // namespace tavlo
