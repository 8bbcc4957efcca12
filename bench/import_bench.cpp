// Measures the workbook import on a generated .xlsx of 100,000 rows x 10 columns (numbers under
// number formats - zero padding, grouping, dates, percent, General - and Japanese text, the
// texts as shared strings the way spreadsheet programs store them): the
// reader alone, and the whole command into the sheet window on the offscreen platform. When
// LibreOffice is installed, its headless conversion of the same file to CSV is timed as well.
//
// Usage: import_bench [folder]   (a workbook already in folder is used again)
#include "app/main_window.h"
#include "app/sheet_model.h"
#include "bench_support.h"
#include "grid/grid_control.h"
#include "import/form5.h"
#include "import/import_workbook.h"
#include "workbook/workbook_reader.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLabel>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <zip.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>

namespace {

using namespace tavlo::bench;

constexpr int kRows = 100000;

// Processor time of this process: on a busy machine it shows the work apart from the waiting.
double cpuSeconds() {
  // CLOCK_PROCESS_CPUTIME_ID sums the processor time of every thread in the process. Seconds and
  // nanoseconds are joined into one double, so 2 s and 500,000,000 ns give 2.5.
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return now.tv_sec + now.tv_nsec / 1e9;
}
// Cell references are built from the single letter 'A' + c, so this count must stay at 26 or
// below. With 10 the columns run from A to J.
constexpr int kCols = 10;

// There must be exactly ten entries, because sharedStrings() picks one with i % 10.
const char16_t* const kWords[] = {u"東京都",           u"大阪府",  u"りんご",   u"みかん",
                                  u"株式会社山田商事", u"鈴木",    u"佐藤花子", u"営業部",
                                  u"品番A-100",        u"備考なし"};

// Entry i is word i % 10 followed by the number i. Entry 23, for example, is the fourth word
// followed by "23". The sheet refers to the entries only by their index, from 0 to 999.
QByteArray sharedStrings() {
  QByteArray xml =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
      "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">";
  // 1,000 distinct texts: a word and a number.
  for (int i = 0; i < 1000; ++i)
    xml += "<si><t>" + (QString::fromUtf16(kWords[i % 10]) + QString::number(i)).toUtf8() +
           "</t></si>";
  return xml + "</sst>";
}

// The s attribute of a cell indexes cellXfs in order: 0 is General, 1 is custom format 164, 2 is
// built-in format 4, 3 is the date format 165 and 4 is the percent format 166.
QByteArray styles() {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
         "<styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
         "<numFmts count=\"3\"><numFmt numFmtId=\"164\" formatCode=\"00000\"/>"
         "<numFmt numFmtId=\"165\" formatCode=\"yyyy/mm/dd\"/>"
         "<numFmt numFmtId=\"166\" formatCode=\"0.0%\"/></numFmts>"
         "<cellXfs count=\"5\"><xf numFmtId=\"0\"/><xf numFmtId=\"164\"/><xf numFmtId=\"4\"/>"
         "<xf numFmtId=\"165\"/><xf numFmtId=\"166\"/></cellXfs></styleSheet>";
}

QByteArray sheet() {
  QByteArray xml =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
      "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>";
  // One buffer receives 1,000,000 cells. Reserving room up front keeps it from being copied again
  // and again as it grows.
  xml.reserve(60 * 1024 * 1024);
  for (int r = 1; r <= kRows; ++r) {
    xml += "<row r=\"" + QByteArray::number(r) + "\">";
    for (int c = 0; c < kCols; ++c) {
      // The reference is the column letter followed by the row, so c = 3 on row 12 gives "D12".
      const QByteArray ref = QByteArray(1, static_cast<char>('A' + c)) + QByteArray::number(r);
      if (c % 2 == 0) {
        xml += "<c r=\"" + ref + "\" t=\"s\"><v>" + QByteArray::number((r * 7 + c) % 1000) +
               "</v></c>";
      } else {
        // Column B holds the row number itself. The other odd columns hold (r * 37 % 100003) /
        // 100, so row 1 gives 0.37. The style index (c / 2 + 1) % 5 gives 1, 2, 3 and 4 for B, D,
        // F and H, and 0 for J. Seventeen significant digits let each double be read back exactly.
        const double value = c == 1 ? r : (r * 37 % 100003) / 100.0;
        // Columns B, D, F, H under 00000, #,##0.00, yyyy/mm/dd, 0.0%; J General.
        xml += "<c r=\"" + ref + "\" s=\"" + QByteArray::number((c / 2 + 1) % 5) + "\"><v>" +
               QByteArray::number(value, 'g', 17) + "</v></c>";
      }
    }
    xml += "</row>";
  }
  return xml + "</sheetData></worksheet>";
}

// The package has a root relationship to the workbook, and the workbook lists one sheet as rId1.
// The workbook's relationships tie rId1 to the sheet, rId2 to the shared strings and rId3 to the
// styles. The result is false if the archive cannot be opened, a part cannot be added, or closing
// fails.
bool writeWorkbook(const QString& path) {
  const QByteArray rels =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships "
      "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"><Relationship "
      "Id=\"rId1\" "
      "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
      "Target=\"xl/workbook.xml\"/></Relationships>";
  const QByteArray types =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Types "
      "xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"><Default "
      "Extension=\"rels\" "
      "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/><Default "
      "Extension=\"xml\" ContentType=\"application/xml\"/><Override PartName=\"/xl/workbook.xml\" "
      "ContentType=\"application/"
      "vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/><Override "
      "PartName=\"/xl/worksheets/sheet1.xml\" "
      "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>"
      "<Override PartName=\"/xl/sharedStrings.xml\" "
      "ContentType=\"application/"
      "vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml\"/></Types>";
  const QByteArray workbook =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?><workbook "
      "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
      "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><sheets>"
      "<sheet name=\"Sheet1\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>";
  const QByteArray workbookRels =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships "
      "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
      "<Relationship Id=\"rId1\" "
      "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" "
      "Target=\"worksheets/sheet1.xml\"/><Relationship Id=\"rId2\" "
      "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings\" "
      "Target=\"sharedStrings.xml\"/><Relationship Id=\"rId3\" "
      "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles\" "
      "Target=\"styles.xml\"/></Relationships>";
  // Each pair is an entry name and its contents. The sheet part alone runs to tens of megabytes
  // and is held in memory.
  const QByteArray parts[][2] = {{"[Content_Types].xml", types},
                                 {"_rels/.rels", rels},
                                 {"xl/workbook.xml", workbook},
                                 {"xl/_rels/workbook.xml.rels", workbookRels},
                                 {"xl/sharedStrings.xml", sharedStrings()},
                                 {"xl/styles.xml", styles()},
                                 {"xl/worksheets/sheet1.xml", sheet()}};
  int error = 0;
  zip_t* archive = zip_open(path.toLocal8Bit().constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  if (!archive) return false;
  for (const auto& part : parts) {
    // With freep set to 0, libzip neither takes nor copies the buffer and reads it only when
    // zip_close writes the archive. For that reason, parts must outlive zip_close.
    zip_source_t* source = zip_source_buffer(archive, part[1].constData(), part[1].size(), 0);
    // On any failure, zip_discard drops the archive without writing a file.
    if (!source || zip_file_add(archive, part[0].constData(), source, ZIP_FL_OVERWRITE) < 0) {
      zip_discard(archive);
      return false;
    }
  }
  // Compression and writing happen here, so the time printed for writing includes them.
  return zip_close(archive) == 0;
}

// Answers the import's one question, the file dialog.
class FixedPrompter : public tavlo::Prompter {
 public:
  explicit FixedPrompter(QString path) : path_(std::move(path)) {}
  tavlo::PromptAnswer message(const tavlo::MessageRequest&) override {
    return tavlo::PromptAnswer::Ok;
  }
  std::optional<QString> input(const tavlo::InputRequest&) override { return std::nullopt; }
  std::optional<QString> chooseFile(const tavlo::FileDialogRequest&) override { return path_; }
  // Any choice among items takes the first one.
  std::optional<int> chooseItem(const tavlo::ChoiceRequest&) override { return 0; }

 private:
  QString path_;
};

}  // namespace

int main(int argc, char** argv) {
  // This must be set before QApplication is constructed, or the platform is already chosen.
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication app(argc, argv);
  QTemporaryDir temporary;
  // Without an argument, the workbook goes to a temporary folder that is removed at exit.
  const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : temporary.path();
  const QString path = folder + QStringLiteral("/import_bench.xlsx");
  auto start = std::chrono::steady_clock::now();
  // A workbook left in the given folder by an earlier run is used again.
  if (!(argc > 1 && QFileInfo::exists(path)) && !writeWorkbook(path)) {
    std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
    return 1;
  }
  // When a workbook is reused, this time covers only the existence check.
  std::printf("workbook: %d rows x %d columns, %.1f MB, written in %.2f s\n", kRows, kCols,
              QFileInfo(path).size() / 1e6, Seconds(start));

  start = std::chrono::steady_clock::now();
  double cpu = cpuSeconds();
  {
    // The block frees the reader's table before the window is built for the second measurement.
    const tavlo::WorkbookReadResult read = tavlo::ReadWorkbookFile(path);
    std::printf("reader alone:            %.3f s, processor %.3f s (%d x %d cells, %s)\n",
                Seconds(start), cpuSeconds() - cpu, read.table.rows(), read.table.cols(),
                read.ok() ? "ok" : "FAILED");
  }

  tavlo::MainWindow window;
  window.state().applicationTitle = QStringLiteral("TavloEditor");
  window.MSFlexGrid1().setFontSize(11);
  // The import starts from a fresh default sheet.
  tavlo::NewSheet(window);
  window.setPrompter(std::make_unique<FixedPrompter>(path));
  // Events pending from setup are handled before the clock starts, so their work is not counted.
  QApplication::processEvents();
  const double rssBefore = CurrentRssMb();
  start = std::chrono::steady_clock::now();
  cpu = cpuSeconds();
  tavlo::Form5 form(window);
  tavlo::ImportWorkbook(window, form);
  // Events posted by the import are handled inside the measured time.
  QApplication::processEvents();
  const double whole = Seconds(start);
  // Only the first line of the form's label, up to '\r', is printed.
  std::printf(
      "import into the sheet:   %.3f s, processor %.3f s (%s; grid %d x %d; memory %.0f -> %.0f "
      "MB, peak %.0f MB)\n",
      whole, cpuSeconds() - cpu, qPrintable(form.Label1().text().split(u'\r').first()),
      window.MSFlexGrid1().Rows(), window.MSFlexGrid1().Cols(), rssBefore, CurrentRssMb(),
      PeakRssMb());

  // The program is searched for on PATH, and an empty result means it was not found.
  const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
  if (soffice.isEmpty()) {
    std::printf("LibreOffice: not installed, no reference figure\n");
    return 0;
  }
  // A profile of its own in a temporary folder keeps the conversion away from any user profile.
  // The measured time therefore includes setting up that fresh profile.
  QTemporaryDir profile;
  QProcess process;
  QElapsedTimer timer;
  timer.start();
  // The CSV is written to the same folder, named after the workbook.
  process.start(soffice, {QStringLiteral("-env:UserInstallation=file://") + profile.path(),
                          QStringLiteral("--headless"), QStringLiteral("--convert-to"),
                          QStringLiteral("csv"), QStringLiteral("--outdir"), folder, path});
  // The wait is capped at 600 s, and the printed time is whatever had elapsed by then.
  process.waitForFinished(600000);
  std::printf("LibreOffice --headless --convert-to csv: %.3f s (start-up included, exit %d)\n",
              timer.elapsed() / 1000.0, process.exitCode());
  return 0;
}
