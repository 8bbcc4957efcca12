#include "templatefile/template_format.h"

#include "core/numbers.h"
#include "core/sheet_limits.h"
#include "core/text_codec.h"

#include <algorithm>
#include <limits>
#include <optional>

namespace tavlo {

namespace {

constexpr QStringView kCrLf = u"\r\n";

// The lines of a text one by one: each ends at LF, a CR before the LF dropped. The text after
// the last line end is a last line when it is not empty.
class LineReader {
 public:
  explicit LineReader(QStringView text) : text_(text) {}

  bool atEnd() const { return pos_ >= text_.size(); }

  // The next line; empty at the end.
  QStringView next() {
    if (atEnd()) return {};
    const qsizetype end = text_.indexOf(u'\n', pos_);
    const qsizetype stop = end < 0 ? text_.size() : end;
    QStringView line = text_.mid(pos_, stop - pos_);
    pos_ = end < 0 ? text_.size() : end + 1;
    if (line.endsWith(u'\r')) line.chop(1);
    return line;
  }

  // Skips up to count lines; stops early at the end, so a huge count costs no more than the
  // text is long.
  void skip(std::int64_t count) {
    for (std::int64_t i = 0; i < count && !atEnd(); ++i) next();
  }

 private:
  QStringView text_;
  qsizetype pos_ = 0;
};

std::int64_t readCount(QStringView line) {
  const std::optional<double> value = LeadingNumber(line);
  if (!value || !(*value > 0)) return 0;
  // Beyond any sheet either way; saturated, so that the lists still read to the file's end.
  return RoundHalfEven(*value).value_or(std::numeric_limits<std::int64_t>::max());
}

int readFixed(QStringView line) {
  return readCount(line) > 1 ? 2 : 1;
}

int readSize(QStringView line) {
  const std::optional<double> value = LeadingNumber(line);
  if (!value) return -1;
  const std::optional<std::int64_t> rounded = RoundHalfEven(*value);
  if (!rounded || *rounded < 0 || *rounded > kMaxTemplateSizeTwips) return -1;
  return static_cast<int>(*rounded);
}

// Reads count lines as sizes, keeping at most keep of them.
std::vector<int> readSizes(LineReader& lines, std::int64_t count, std::int64_t keep) {
  std::vector<int> sizes;
  const std::int64_t kept = std::min(count, keep);
  for (std::int64_t i = 0; i < kept && !lines.atEnd(); ++i) sizes.push_back(readSize(lines.next()));
  lines.skip(count - kept);
  return sizes;
}

QStringList readTexts(LineReader& lines, std::int64_t count, std::int64_t keep) {
  QStringList texts;
  const std::int64_t kept = std::min(count, keep);
  for (std::int64_t i = 0; i < kept && !lines.atEnd(); ++i) texts << lines.next().toString();
  lines.skip(count - kept);
  return texts;
}

bool needsUtf8(const TemplateData& data) {
  for (const QString* text : {&data.name, &data.fontName, &data.fontSize})
    if (!IsCp932Encodable(*text)) return true;
  for (const QStringList* list : {&data.fixedRowTexts, &data.fixedColTexts})
    for (const QString& text : *list)
      if (!IsCp932Encodable(text)) return true;
  return false;
}

}  // namespace

QString TemplateVersionText(QStringView programVersion) {
  const auto parts = programVersion.split(u'.');
  auto part = [&](qsizetype i) {
    const int n = i < parts.size() ? parts[i].toInt() : 0;
    return QStringLiteral("%1").arg(std::clamp(n, 0, 99), 2, 10, QChar(u'0'));
  };
  return part(0) + part(1);
}

QString OneLineText(QStringView text) {
  QString line = text.toString();
  line.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
  line.replace(u'\r', u' ');
  line.replace(u'\n', u' ');
  return line;
}

QByteArray EncodeTemplate(const TemplateData& data) {
  QString text;
  auto add = [&text](QStringView line) {
    text += line;
    text += kCrLf;
  };
  add(OneLineText(data.name));
  add(data.version);
  add(u"[Option]");
  add(OneLineText(data.fontName));
  add(OneLineText(data.fontSize));
  add(QString::number(data.cols));
  add(QString::number(data.rows));
  add(QString::number(data.fixedCols));
  add(QString::number(data.fixedRows));
  add(u"[ColWidth]");
  for (int width : data.colWidths) add(QString::number(width));
  add(u"[RowHeight]");
  for (int height : data.rowHeights) add(QString::number(height));
  if (data.fixedRows > 1) {
    add(u"[FixedRowText]");
    for (const QString& cell : data.fixedRowTexts) add(OneLineText(cell));
  }
  if (data.fixedCols > 1) {
    add(u"[FixedColText]");
    for (const QString& cell : data.fixedColTexts) add(OneLineText(cell));
  }
  if (needsUtf8(data)) return kUtf8Bom.toByteArray() + EncodeUtf8(text);
  return EncodeCp932(text);
}

QString DecodeTemplateText(QByteArrayView bytes) {
  if (bytes.startsWith(kUtf8Bom)) return DecodeUtf8(bytes.sliced(kUtf8Bom.size()));
  Utf8Census census;
  census.feed(bytes);
  census.finish();
  return census.isUtf8() ? DecodeUtf8(bytes) : DecodeCp932(bytes);
}

TemplateData ParseTemplate(QByteArrayView bytes) {
  const QString text = DecodeTemplateText(bytes);
  LineReader lines(text);
  TemplateData data;
  data.name = lines.next().toString();
  data.version = lines.next().toString();
  lines.skip(1);  // [Option]
  data.fontName = lines.next().toString();
  data.fontSize = lines.next().toString();
  data.cols = readCount(lines.next());
  data.rows = readCount(lines.next());
  data.fixedCols = readFixed(lines.next());
  data.fixedRows = readFixed(lines.next());
  lines.skip(1);  // [ColWidth]
  data.colWidths = readSizes(lines, data.cols, kMaxGridCols);
  lines.skip(1);  // [RowHeight]
  data.rowHeights = readSizes(lines, data.rows, kMaxGridRows);
  if (data.fixedRows > 1) {
    lines.skip(1);  // [FixedRowText]
    data.fixedRowTexts =
        readTexts(lines, std::max<std::int64_t>(data.cols - 1, 0), kMaxGridCols - 1);
  }
  if (data.fixedCols > 1) {
    lines.skip(1);  // [FixedColText]
    data.fixedColTexts =
        readTexts(lines, std::max<std::int64_t>(data.rows - 1, 0), kMaxGridRows - 1);
  }
  return data;
}

bool IsWholeTemplate(QByteArrayView bytes) {
  const QString text = DecodeTemplateText(bytes);
  LineReader lines(text);
  // Every line must be there, the last one ended.
  auto next = [&](QStringView& line) {
    if (lines.atEnd()) return false;
    line = lines.next();
    return true;
  };
  // A section title is skipped unread, as ParseTemplate skips it: "[colwidth]" or any other
  // text there is the same template. Only its line must be there.
  auto title = [&] {
    QStringView line;
    return next(line);
  };
  auto count = [&](std::int64_t limit, std::int64_t& value) {
    QStringView line;
    if (!next(line)) return false;
    const std::optional<double> number = LeadingNumber(line);
    value = number ? RoundHalfEven(*number).value_or(-1) : -1;
    return value >= 1 && value <= limit;
  };
  auto sizes = [&](std::int64_t n) {
    for (std::int64_t i = 0; i < n; ++i) {
      QStringView line;
      if (!next(line)) return false;
      const std::optional<double> number = LeadingNumber(line);
      const std::int64_t size = number ? RoundHalfEven(*number).value_or(-2) : -2;
      if (size < -1 || size > kMaxTemplateSizeTwips) return false;
    }
    return true;
  };
  auto texts = [&](std::int64_t n) {
    QStringView line;
    for (std::int64_t i = 0; i < n; ++i)
      if (!next(line)) return false;
    return true;
  };
  QStringView line;
  std::int64_t cols = 0, rows = 0, fixedCols = 0, fixedRows = 0;
  if (!next(line) || !next(line) || !title() || !next(line) || !next(line)) return false;
  if (!count(kMaxGridCols, cols) || !count(kMaxGridRows, rows)) return false;
  if (!count(2, fixedCols) || !count(2, fixedRows)) return false;
  if (!title() || !sizes(cols) || !title() || !sizes(rows)) return false;
  if (fixedRows == 2 && (!title() || !texts(cols - 1))) return false;
  if (fixedCols == 2 && (!title() || !texts(rows - 1))) return false;
  return true;
}

QString ParseTemplateName(QByteArrayView bytes) {
  // Only line 1 is decoded, so a big file costs no more than its first line.
  qsizetype end = bytes.indexOf('\n');
  if (end < 0) end = bytes.size();
  QString name = DecodeTemplateText(bytes.first(end));
  if (name.endsWith(u'\r')) name.chop(1);
  return name;
}

}  // namespace tavlo
