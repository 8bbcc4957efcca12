#include "main/qt_text_fallback.h"

#include <array>
#include <cstring>
#include <utility>

namespace tavlo {

namespace {

// The kinds of entry Qt names in the file dialog's list.
constexpr std::array<std::pair<const char*, const char16_t*>, 7> kFileKinds = {{
    {"Folder", u"フォルダー"},
    {"Drive", u"ドライブ"},
    {"File", u"ファイル"},
    {"%1 File", u"%1 ファイル"},
    {"Shortcut", u"ショートカット"},
    {"Alias", u"エイリアス"},
    {"Unknown", u"不明"},
}};

}  // namespace

QString QtTextFallback::translate(const char* context, const char* sourceText,
                                  const char* /*disambiguation*/, int /*n*/) const {
  if (!context || !sourceText || std::strcmp(context, "QAbstractFileIconProvider") != 0) return {};
  for (const auto& [source, japanese] : kFileKinds)
    if (std::strcmp(source, sourceText) == 0) return QString::fromUtf16(japanese);
  return {};
}

}  // namespace tavlo
