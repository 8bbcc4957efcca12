#include "search/search_form.h"

#include <QChar>
#include <QString>

namespace tavlo {

namespace {

constexpr char16_t kVoicedMark = 0xFF9E;      // ﾞ
constexpr char16_t kSemiVoicedMark = 0xFF9F;  // ﾟ

// Full-width forms of the half-width katakana block U+FF61..U+FF9F.
constexpr char16_t kWideKana[] = {
    0x3002, 0x300C, 0x300D, 0x3001, 0x30FB, 0x30F2, 0x30A1, 0x30A3,  // ｡｢｣､･ｦｧｨ
    0x30A5, 0x30A7, 0x30A9, 0x30E3, 0x30E5, 0x30E7, 0x30C3, 0x30FC,  // ｩｪｫｬｭｮｯｰ
    0x30A2, 0x30A4, 0x30A6, 0x30A8, 0x30AA, 0x30AB, 0x30AD, 0x30AF,  // ｱｲｳｴｵｶｷｸ
    0x30B1, 0x30B3, 0x30B5, 0x30B7, 0x30B9, 0x30BB, 0x30BD, 0x30BF,  // ｹｺｻｼｽｾｿﾀ
    0x30C1, 0x30C4, 0x30C6, 0x30C8, 0x30CA, 0x30CB, 0x30CC, 0x30CD,  // ﾁﾂﾃﾄﾅﾆﾇﾈ
    0x30CE, 0x30CF, 0x30D2, 0x30D5, 0x30D8, 0x30DB, 0x30DE, 0x30DF,  // ﾉﾊﾋﾌﾍﾎﾏﾐ
    0x30E0, 0x30E1, 0x30E2, 0x30E4, 0x30E6, 0x30E8, 0x30E9, 0x30EA,  // ﾑﾒﾓﾔﾕﾖﾗﾘ
    0x30EB, 0x30EC, 0x30ED, 0x30EF, 0x30F3, 0x309B, 0x309C,          // ﾙﾚﾛﾜﾝﾞﾟ
};
static_assert(std::size(kWideKana) == 0xFF9F - 0xFF61 + 1);

// Kana whose voiced form is the next code point: カ..ト and ハ..ホ (never the small ッ).
bool TakesVoicedMark(char16_t wide) {
  if (wide >= 0x30AB && wide <= 0x30C2) return (wide - 0x30AB) % 2 == 0;  // カ..チ
  if (wide >= 0x30C4 && wide <= 0x30C8) return (wide - 0x30C4) % 2 == 0;  // ツテト
  return wide >= 0x30CF && wide <= 0x30DB && (wide - 0x30CF) % 3 == 0;    // ハヒフヘホ
}

bool TakesSemiVoicedMark(char16_t wide) {
  return wide >= 0x30CF && wide <= 0x30DB && (wide - 0x30CF) % 3 == 0;
}

// Step 2 for a half-width kana that may join the sound mark after it.
char16_t WideKana(QStringView text, qsizetype& pos, char16_t c) {
  char16_t wide = kWideKana[c - 0xFF61];
  if (pos < text.size()) {
    const char16_t next = text[pos].unicode();
    if (next == kVoicedMark) {
      if (TakesVoicedMark(wide)) {
        ++pos;
        return static_cast<char16_t>(wide + 1);
      }
      if (wide == 0x30A6 || wide == 0x30EF || wide == 0x30F2) {  // ｳﾞ ﾜﾞ ｦﾞ
        ++pos;
        return wide == 0x30A6 ? char16_t{0x30F4}
                              : static_cast<char16_t>(wide == 0x30EF ? 0x30F7 : 0x30FA);
      }
    } else if (next == kSemiVoicedMark && TakesSemiVoicedMark(wide)) {
      ++pos;
      return static_cast<char16_t>(wide + 2);
    }
  }
  return wide;
}

// Step 3.
char32_t Hiragana(char32_t c) {
  if ((c >= 0x30A1 && c <= 0x30F6) || c == 0x30FD || c == 0x30FE) return c - 0x60;
  return c;
}

}  // namespace

char32_t FoldNextChar(QStringView text, qsizetype& pos) {
  const char16_t c = text[pos].unicode();
  ++pos;
  if (c < 0x80) {
    // Step 1 and 2 for ASCII: upper case, then the wide form.
    if (c >= u'a' && c <= u'z') return c - u'a' + 0xFF21;
    if (c > 0x20 && c < 0x7F) return c - 0x21 + 0xFF01;
    if (c == 0x20) return 0x3000;
    return c;
  }
  if (c >= 0xFF61 && c <= 0xFF9F) return Hiragana(WideKana(text, pos, c));
  char32_t code = c;
  if (QChar::isHighSurrogate(c) && pos < text.size() &&
      QChar::isLowSurrogate(text[pos].unicode())) {
    code = QChar::surrogateToUcs4(c, text[pos].unicode());
    ++pos;
  }
  if (code >= 0x30A1 && code <= 0x30FE) return Hiragana(code);
  if (code >= 0x3040 && code <= 0x309F) return code;  // hiragana: no case, already wide
  return QChar::toUpper(code);
}

void AppendSearchForm(QStringView text, std::vector<char32_t>& out) {
  for (qsizetype pos = 0; pos < text.size();) out.push_back(FoldNextChar(text, pos));
}

QString SearchFormText(QStringView text) {
  std::vector<char32_t> folded;
  AppendSearchForm(text, folded);
  return QString::fromUcs4(folded.data(), static_cast<qsizetype>(folded.size()));
}

}  // namespace tavlo
