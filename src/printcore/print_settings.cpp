#include "printcore/print_settings.h"

#include "core/numbers.h"
#include "core/text_codec.h"
#include "printcore/print_margins.h"

#include <QFileInfo>
#include <QStringList>

namespace tavlo {

namespace {

QString DecodeSettings(QByteArrayView bytes) {
  if (bytes.startsWith(kUtf8Bom)) {
    bytes = bytes.sliced(kUtf8Bom.size());
    QString text(bytes.size(), Qt::Uninitialized);
    const qsizetype length = DecodeUtf8(bytes, reinterpret_cast<char16_t*>(text.data()));
    text.truncate(length);
    return text;
  }
  return DecodeCp932(bytes);
}

// Lines end with CR LF; a lone CR or LF ends one too, so a file edited elsewhere still reads.
QList<QStringView> SplitLines(QStringView text) {
  QList<QStringView> lines;
  qsizetype start = 0;
  for (qsizetype i = 0; i < text.size() && lines.size() < kPrintSettingsLineCount; ++i) {
    const QChar ch = text[i];
    if (ch != u'\r' && ch != u'\n') continue;
    lines.append(text.sliced(start, i - start));
    if (ch == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
    start = i + 1;
  }
  if (start < text.size() && lines.size() < kPrintSettingsLineCount)
    lines.append(text.sliced(start));
  return lines;
}

// An index read from a line, when it names an entry of a list of count entries.
std::optional<int> ReadIndex(QStringView line, int count) {
  const std::optional<double> value = LeadingNumber(line);
  if (!value) return std::nullopt;
  const std::optional<std::int32_t> index = RoundHalfEvenToInt32(*value);
  if (!index || *index < 0 || *index >= count) return std::nullopt;
  return *index;
}

QString OneLine(QString text) {
  text.replace(u'\r', u' ');
  text.replace(u'\n', u' ');
  return text;
}

}  // namespace

QString PrintSettingsPath(const QString& dataFolder, const QString& executablePath) {
  return dataFolder + QStringLiteral("/mvprt") + QFileInfo(executablePath).completeBaseName();
}

void ReadPrintSettings(QByteArrayView bytes, PrintSettings& settings) {
  const QString text = DecodeSettings(bytes.first(std::min(bytes.size(), kMaxPrintSettingsBytes)));
  const QList<QStringView> lines = SplitLines(text);
  const auto line = [&](int number) -> std::optional<QStringView> {
    if (number > lines.size()) return std::nullopt;
    return lines[number - 1];
  };
  if (const auto name = line(1)) settings.printerName = name->toString();
  if (const auto paper = line(3))
    settings.paperIndex = ReadIndex(*paper, kPaperEntryCount).value_or(settings.paperIndex);
  if (const auto orientation = line(4)) {
    settings.orientationIndex =
        ReadIndex(*orientation, kOrientationEntryCount).value_or(settings.orientationIndex);
  }
  const auto readCheck = [&](int number, bool& check) {
    if (const auto found = line(number)) {
      if (const auto value = ReadIndex(*found, 2)) check = *value == 1;
    }
  };
  readCheck(6, settings.gridLines);
  readCheck(20, settings.pageNumbers);
  readCheck(21, settings.fileName);
  readCheck(22, settings.titles);
  for (int i = 0; i < 4; ++i) {
    if (const auto margin = line(10 + i)) {
      auto& box = settings.margins[static_cast<std::size_t>(i)];
      box = MarginBoxText(*margin, box);
    }
  }
}

QByteArray WritePrintSettings(const PrintSettings& settings) {
  QStringList lines(kPrintSettingsLineCount);
  lines[0] = OneLine(settings.printerName);
  lines[2] = QString::number(settings.paperIndex);
  lines[3] = QString::number(settings.orientationIndex);
  lines[5] = settings.gridLines ? QStringLiteral("1") : QStringLiteral("0");
  for (int i = 0; i < 4; ++i)
    lines[9 + i] = MarginFileText(settings.margins[static_cast<std::size_t>(i)]);
  lines[19] = settings.pageNumbers ? QStringLiteral("1") : QStringLiteral("0");
  lines[20] = settings.fileName ? QStringLiteral("1") : QStringLiteral("0");
  lines[21] = settings.titles ? QStringLiteral("1") : QStringLiteral("0");
  const QString text = lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
  // A printer name that CP932 cannot hold, or bytes kept from a file read as UTF-8 that mean
  // other characters in CP932, would come back as another name: such a file is written as
  // UTF-8 with its mark, which the reader recognises.
  if (IsCp932Encodable(text)) {
    QByteArray cp932 = EncodeCp932(text);
    if (DecodeCp932(cp932) == text) return cp932;
  }
  const QByteArray utf8 = EncodeUtf8(text);
  if (DecodeUtf8(utf8) == text) return kUtf8Bom.toByteArray() + utf8;
  // Kept bytes that join their neighbours into other characters in either encoding: the name
  // keeps a placeholder for each, rather than turning into another name.
  return kUtf8Bom.toByteArray() + EncodeUtf8(ShowEscapes(text));
}

std::optional<PrintSettings> LoadPrintSettings(const QString& path, PrintSettings defaults) {
  const OwnFileRead read = ReadOwnFile(path, kMaxPrintSettingsBytes);
  if (!read.result.ok()) return std::nullopt;
  ReadPrintSettings(read.bytes, defaults);
  return defaults;
}

OwnFileResult SavePrintSettings(const QString& path, const PrintSettings& settings) {
  return WriteOwnFile(path, WritePrintSettings(settings));
}

}  // namespace tavlo
