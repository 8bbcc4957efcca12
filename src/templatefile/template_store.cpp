#include "templatefile/template_store.h"

#include "core/numbers.h"
#include "templatefile/template_format.h"

namespace tavlo {

namespace {

enum class Overlong { Cut, Refuse };

// At most limit bytes of a regular file; nullopt when none can be read there, or when it is
// longer than limit and a cut text would be no use.
std::optional<QByteArray> readBounded(const QString& path, qint64 limit, QString* error,
                                      Overlong overlong = Overlong::Cut) {
  // One byte past the limit tells a file that is too long from one that fits exactly.
  OwnFileRead read = ReadOwnFile(path, overlong == Overlong::Refuse ? limit + 1 : limit);
  if (!read.result.ok()) {
    if (error) *error = read.result.reason();
    return std::nullopt;
  }
  if (overlong == Overlong::Refuse && read.bytes.size() > limit) {
    if (error)
      *error =
          QStringLiteral("テンプレートとして大きすぎます（%1 MB まで）").arg(limit / (1024 * 1024));
    return std::nullopt;
  }
  return std::move(read.bytes);
}

}  // namespace

QString TemplateFilePath(const QString& dataFolder, int slot) {
  return dataFolder + QStringLiteral("/stemp") + QStringLiteral("%1").arg(slot, 3, 10, QChar(u'0'));
}

QString StartupTemplateSettingPath(const QString& dataFolder) {
  return dataFolder + QStringLiteral("/stemp_Op");
}

bool SlotHasFile(const QString& dataFolder, int slot) {
  return slot >= 1 && slot <= 999 && IsOwnFile(TemplateFilePath(dataFolder, slot));
}

TemplateReadResult ReadTemplateFile(const QString& path) {
  TemplateReadResult result;
  // Half a template would lay half a sheet's shape: a file past the limit is refused whole.
  if (std::optional<QByteArray> bytes =
          readBounded(path, kMaxTemplateFileBytes, &result.error, Overlong::Refuse))
    result.data = ParseTemplate(*bytes);
  return result;
}

QString ReadTemplateName(const QString& path) {
  const std::optional<QByteArray> bytes = readBounded(path, kMaxTemplateNameBytes, nullptr);
  return bytes ? ParseTemplateName(*bytes) : QString();
}

OwnFileResult WriteTemplateFile(const QString& path, const TemplateData& data) {
  return WriteOwnFile(path, EncodeTemplate(data));
}

QStringList TemplateListEntries(const QString& dataFolder) {
  QStringList entries{QStringLiteral("00) デフォルト")};
  for (int slot = 1; slot <= kTemplateSlots; ++slot) {
    QString entry = QStringLiteral("%1) ").arg(slot, 2, 10, QChar(u'0'));
    entry += SlotHasFile(dataFolder, slot) ? ReadTemplateName(TemplateFilePath(dataFolder, slot))
                                           : QStringLiteral("-----");
    entries << entry;
  }
  return entries;
}

OwnFileResult WriteStartupSetting(const QString& dataFolder, int slot) {
  const QByteArray bytes = QByteArray::number(slot) + QByteArrayLiteral("\r\n\r\n\r\n\r\n");
  return WriteOwnFile(StartupTemplateSettingPath(dataFolder), bytes);
}

int ReadStartupSetting(const QString& dataFolder) {
  const std::optional<QByteArray> bytes =
      readBounded(StartupTemplateSettingPath(dataFolder), 4096, nullptr);
  if (!bytes) return 0;
  const QString firstLine = DecodeTemplateText(bytes->left(bytes->indexOf('\n')));
  return RoundHalfEvenToInt32(LeadingNumber(firstLine).value_or(0)).value_or(0);
}

}  // namespace tavlo
