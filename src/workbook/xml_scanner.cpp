#include "workbook/xml_scanner.h"

#include "workbook/import_limits.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

namespace tavlo {

namespace {

// Bytes asked of the device at a time: big reads keep the inflater's calls few.
constexpr std::size_t kReadBytes = std::size_t{1} << 20;
constexpr std::size_t kMinReadBytes = 4096;
// Real names are a few letters, real tags carry a few attributes; these bounds keep what the
// open elements and one tag hold small whatever a part says.
constexpr std::size_t kMaxNameBytes = 4096;
constexpr std::size_t kMaxAttributes = 1024;

bool isSpace(char ch) {
  return ch == ' ' || ch == '\t' || ch == '\n' || ch == '\r';
}

// Anything up to a space, "=", "/", ">" or a quote belongs to a name; XML's finer rules on
// name characters change nothing the readers look at.
constexpr std::array<bool, 256> kNameBytes = [] {
  std::array<bool, 256> table{};
  for (int ch = 0; ch < 256; ++ch) table[static_cast<std::size_t>(ch)] = true;
  for (const char ch : std::string_view(" \t\n\r=/><\"'&"))
    table[static_cast<unsigned char>(ch)] = false;
  return table;
}();

// Where the name from `from` ends; local is where its part after any prefix starts.
std::size_t scanName(const char* data, std::size_t from, std::size_t end, std::size_t& local) {
  local = from;
  std::size_t i = from;
  for (; i < end && kNameBytes[static_cast<unsigned char>(data[i])]; ++i)
    if (data[i] == ':') local = i + 1;
  return i;
}

// Names are short: a loop beats a call to memcmp.
bool sameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (a[i] != b[i]) return false;
  return true;
}

bool isXmlChar(char32_t code) {
  return code == 0x9 || code == 0xA || code == 0xD || (code >= 0x20 && code <= 0xD7FF) ||
         (code >= 0xE000 && code <= 0xFFFD) || (code >= 0x10000 && code <= 0x10FFFF);
}

void appendUtf8(std::string& out, char32_t code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code >> 18));
    out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

// The character a reference names ("amp", "#38", "#x26"); 0 when it names none.
char32_t referencedChar(std::string_view name) {
  if (name == "lt") return U'<';
  if (name == "gt") return U'>';
  if (name == "amp") return U'&';
  if (name == "quot") return U'"';
  if (name == "apos") return U'\'';
  if (name.size() < 2 || name[0] != '#') return 0;
  const bool hex = name[1] == 'x';
  const std::string_view digits = name.substr(hex ? 2 : 1);
  if (digits.empty() || digits.size() > 8) return 0;
  char32_t code = 0;
  for (const char ch : digits) {
    int digit;
    if (ch >= '0' && ch <= '9') {
      digit = ch - '0';
    } else if (hex && ch >= 'a' && ch <= 'f') {
      digit = ch - 'a' + 10;
    } else if (hex && ch >= 'A' && ch <= 'F') {
      digit = ch - 'A' + 10;
    } else {
      return 0;
    }
    code = code * (hex ? 16 : 10) + static_cast<char32_t>(digit);
    if (code > 0x10FFFF) return 0;
  }
  return isXmlChar(code) ? code : 0;
}

// The character a UTF-8 sequence at p starts with, and its length in bytes: 0 when the
// sequence runs past end, -1 when it is malformed or no character XML allows.
int decodeUtf8(const unsigned char* p, const unsigned char* end, char32_t& code) {
  const unsigned char lead = *p;
  if (lead < 0x80) {
    code = lead;
    return lead >= 0x20 || lead == '\t' || lead == '\n' || lead == '\r' ? 1 : -1;
  }
  int more;
  if (lead >= 0xC2 && lead <= 0xDF) {
    more = 1;
    code = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    more = 2;
    code = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    more = 3;
    code = lead & 0x07;
  } else {
    return -1;
  }
  for (int k = 1; k <= more; ++k) {
    if (p + k == end) return 0;
    if ((p[k] & 0xC0) != 0x80) return -1;
    code = (code << 6) | (p[k] & 0x3F);
  }
  // Overlong forms, surrogates and values past Unicode are no characters.
  if ((more == 2 && code < 0x800) || (more == 3 && code < 0x10000) || !isXmlChar(code)) return -1;
  return more + 1;
}

}  // namespace

bool XmlScanner::AppendUtf8(std::string_view bytes, QString& out) {
  const qsizetype old = out.size();
  out.resize(old + static_cast<qsizetype>(bytes.size()));
  char16_t* const first = reinterpret_cast<char16_t*>(out.data()) + old;
  char16_t* to = first;
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const unsigned char* const end = p + bytes.size();
  while (p < end) {
    if (*p < 0x80 && *p >= 0x20) {
      *to++ = *p++;
      continue;
    }
    char32_t code;
    const int length = decodeUtf8(p, end, code);
    if (length <= 0) {
      out.resize(old);
      return false;
    }
    p += length;
    if (code >= 0x10000) {
      code -= 0x10000;
      *to++ = static_cast<char16_t>(0xD800 + (code >> 10));
      *to++ = static_cast<char16_t>(0xDC00 + (code & 0x3FF));
    } else {
      *to++ = static_cast<char16_t>(code);
    }
  }
  out.resize(old + (to - first));
  return true;
}

namespace {

// Plain printable ASCII with no reference and no carriage return: most values and texts, which
// need no decoding at all.
bool isPlain(std::string_view raw, bool attribute) {
  for (const char ch : raw) {
    const auto byte = static_cast<unsigned char>(ch);
    if (byte >= 0x80 || ch == '&' || ch == '\r') return false;
    if (byte < 0x20 && (attribute || (ch != '\n' && ch != '\t'))) return false;
  }
  return true;
}

std::optional<QStringConverter::Encoding> encodingOfBom(std::string_view head) {
  using E = QStringConverter::Encoding;
  if (head.starts_with(std::string_view("\xFF\xFE\0\0", 4))) return E::Utf32LE;
  if (head.starts_with(std::string_view("\0\0\xFE\xFF", 4))) return E::Utf32BE;
  if (head.starts_with("\xFE\xFF") || head.starts_with(std::string_view("\0<\0?", 4)))
    return E::Utf16BE;
  if (head.starts_with("\xFF\xFE") || head.starts_with(std::string_view("<\0?\0", 4)))
    return E::Utf16LE;
  return std::nullopt;
}

// The encoding named by an XML declaration at the start of head; empty when there is none.
std::string_view declaredEncoding(std::string_view head) {
  if (!head.starts_with("<?xml")) return {};
  const std::string_view declaration = head.substr(0, head.find("?>"));
  const std::size_t at = declaration.find("encoding");
  if (at == std::string_view::npos) return {};
  std::size_t i = at + 8;
  while (i < declaration.size() && (isSpace(declaration[i]) || declaration[i] == '=')) ++i;
  if (i >= declaration.size() || (declaration[i] != '"' && declaration[i] != '\'')) return {};
  const std::size_t close = declaration.find(declaration[i], i + 1);
  if (close == std::string_view::npos) return {};
  return declaration.substr(i + 1, close - i - 1);
}

bool isUtf8Name(std::string_view name) {
  std::string lower(name);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](char ch) { return ch >= 'A' && ch <= 'Z' ? static_cast<char>(ch + 32) : ch; });
  return lower == "utf-8" || lower == "utf8" || lower == "us-ascii" || lower == "ascii";
}

}  // namespace

// A small part needs no more than its own size.
XmlScanner::XmlScanner(QIODevice* device)
    : device_(device),
      buffer_(device->size() > 0 ? std::clamp(static_cast<std::size_t>(device->size()) + 1,
                                              kMinReadBytes, kReadBytes)
                                 : kReadBytes) {}

XmlScanner::Token XmlScanner::fail() {
  failed_ = true;
  return Token::Failed;
}

// Looks at the part's first bytes for its encoding; anything but UTF-8 goes through a decoder
// from then on.
bool XmlScanner::start() {
  started_ = true;
  while (end_ < 256 && refill()) {
  }
  if (failed_) return false;
  const std::string_view head(buffer_.data(), end_);
  if (const auto encoding = encodingOfBom(head)) {
    decoder_.emplace(*encoding);
  } else if (head.starts_with("\xEF\xBB\xBF")) {
    begin_ = 3;
  } else {
    const std::string_view declared = declaredEncoding(head);
    if (!declared.empty() && !isUtf8Name(declared)) {
      decoder_.emplace(QString::fromLatin1(declared.data(), static_cast<qsizetype>(declared.size()))
                           .toUtf8()
                           .constData());
      if (!decoder_->isValid()) return false;
    }
  }
  if (decoder_) {
    // What was read so far goes through the decoder like everything after it.
    raw_.assign(buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(end_));
    begin_ = end_ = 0;
    const QString decoded = (*decoder_)(QByteArrayView(raw_.data(), std::ssize(raw_)));
    const QByteArray utf8 = decoded.toUtf8();
    if (decoder_->hasError()) return false;
    if (static_cast<std::size_t>(utf8.size()) > buffer_.size())
      buffer_.resize(static_cast<std::size_t>(utf8.size()));
    std::memcpy(buffer_.data(), utf8.constData(), static_cast<std::size_t>(utf8.size()));
    end_ = static_cast<std::size_t>(utf8.size());
  }
  checking_ = true;
  checked_ = begin_;
  return checkBytes() && (!eof_ || checked_ == end_);
}

// Keeps the unscanned bytes and reads more after them, checked; false at the end of the part or
// on a failure (then failed_ is set).
bool XmlScanner::refill() {
  if (begin_ > 0) {
    std::memmove(buffer_.data(), buffer_.data() + begin_, end_ - begin_);
    end_ -= begin_;
    checked_ = checked_ > begin_ ? checked_ - begin_ : 0;
    begin_ = 0;
  }
  if (eof_ || failed_) return false;
  const bool more = readMore();
  if (!checking_) return more;
  // A part cut inside a character fails too.
  if (!checkBytes() || (!more && checked_ != end_)) {
    failed_ = true;
    return false;
  }
  return more;
}

bool XmlScanner::readMore() {
  if (buffer_.size() - end_ < buffer_.size() / 2) {
    // One tag or text fills half the buffer: it may grow up to the bound on a single token.
    if (end_ >= kMaxXmlTokenBytes) {
      failed_ = true;
      return false;
    }
    buffer_.resize(std::min(buffer_.size() * 2, kMaxXmlTokenBytes + kReadBytes));
  }
  if (!decoder_) {
    const qint64 got =
        device_->read(buffer_.data() + end_, static_cast<qint64>(buffer_.size() - end_));
    if (got < 0) failed_ = true;
    if (got <= 0) {
      eof_ = true;
      return false;
    }
    end_ += static_cast<std::size_t>(got);
    return true;
  }
  raw_.resize(kReadBytes);
  const qint64 got = device_->read(raw_.data(), std::ssize(raw_));
  if (got < 0) failed_ = true;
  if (got <= 0) {
    eof_ = true;
    return false;
  }
  const QString decoded = (*decoder_)(QByteArrayView(raw_.data(), got));
  const QByteArray utf8 = decoded.toUtf8();
  if (decoder_->hasError()) {
    failed_ = true;
    return false;
  }
  const auto size = static_cast<std::size_t>(utf8.size());
  if (end_ + size > buffer_.size()) buffer_.resize(end_ + size);
  std::memcpy(buffer_.data() + end_, utf8.constData(), size);
  end_ += size;
  return true;
}

// Every byte of the part is checked as it arrives, the way an XML processor decodes the whole
// document: well-formed UTF-8 and only characters XML allows. A sequence cut by the end of
// what has been read waits for the next read.
bool XmlScanner::checkBytes() {
  const auto* const bytes = reinterpret_cast<const unsigned char*>(buffer_.data());
  const unsigned char* const end = bytes + end_;
  const unsigned char* p = bytes + checked_;
  constexpr std::uint64_t kHighBits = 0x8080808080808080ull;
  constexpr std::uint64_t kSpaces = 0x2020202020202020ull;
  while (p < end) {
    // Eight printable ASCII bytes at a time: no high bit, and none below a space.
    if (end - p >= 8) {
      std::uint64_t word;
      std::memcpy(&word, p, sizeof word);
      if ((word & kHighBits) == 0 && ((word - kSpaces) & ~word & kHighBits) == 0) {
        p += 8;
        continue;
      }
    }
    char32_t code;
    const int length = decodeUtf8(p, end, code);
    if (length < 0) return false;
    if (length == 0) break;
    p += length;
  }
  checked_ = static_cast<std::size_t>(p - bytes);
  return true;
}

XmlScanner::Token XmlScanner::next() {
  if (failed_) return Token::Failed;
  if (done_) return Token::Done;
  if (!started_ && !start()) return fail();
  if (pendingEnd_) {
    pendingEnd_ = false;
    return Token::End;
  }
  textIsLiteral_ = false;
  for (;;) {
    if (begin_ == end_ && !refill()) {
      if (failed_ || !rootSeen_ || !openLengths_.empty()) return fail();
      done_ = true;
      return Token::Done;
    }
    const char* const at = buffer_.data() + begin_;
    const std::size_t available = end_ - begin_;
    if (*at == '<') {
      Token token = Token::Done;  // Done here: markup with nothing to report
      const Parse parse = parseMarkup(token);
      if (parse == Parse::Bad) return fail();
      if (parse == Parse::NeedMore) {
        if (!refill()) return fail();
        continue;
      }
      if (token != Token::Done) return token;
      continue;
    }
    const void* const lt = std::memchr(at, '<', available);
    if (!lt && refill()) continue;
    if (failed_) return Token::Failed;
    const std::size_t length =
        lt ? static_cast<std::size_t>(static_cast<const char*>(lt) - at) : end_ - begin_;
    text_ = std::string_view(buffer_.data() + begin_, length);
    begin_ += length;
    if (!openLengths_.empty()) return Token::Text;
    // Outside the root only white space may stand.
    if (!std::all_of(text_.begin(), text_.end(), isSpace)) return fail();
  }
}

XmlScanner::Parse XmlScanner::parseMarkup(Token& token) {
  const std::string_view rest(buffer_.data() + begin_, end_ - begin_);
  if (rest.size() < 2) return Parse::NeedMore;
  if (rest[1] == '/') return parseEndTag(token);
  if (rest[1] == '?') return skipPast("?>", 2, false, token);
  if (rest[1] != '!') return parseStartTag(token);
  constexpr std::string_view kComment = "<!--";
  constexpr std::string_view kCData = "<![CDATA[";
  if (rest.starts_with(kComment)) return skipPast("-->", kComment.size(), false, token);
  if (rest.starts_with(kCData) && !openLengths_.empty())
    return skipPast("]]>", kCData.size(), true, token);
  if ((rest.size() < kComment.size() && kComment.starts_with(rest)) ||
      (rest.size() < kCData.size() && kCData.starts_with(rest)))
    return Parse::NeedMore;
  // A document type declaration, or markup XML does not know.
  return Parse::Bad;
}

XmlScanner::Parse XmlScanner::skipPast(std::string_view terminator, std::size_t from, bool isText,
                                       Token& token) {
  const std::string_view rest(buffer_.data() + begin_, end_ - begin_);
  const std::size_t found = rest.find(terminator, from);
  if (found == std::string_view::npos) return Parse::NeedMore;
  if (isText) {
    text_ = rest.substr(from, found - from);
    textIsLiteral_ = true;
    token = Token::Text;
  }
  begin_ += found + terminator.size();
  return Parse::Done;
}

XmlScanner::Parse XmlScanner::parseStartTag(Token& token) {
  const char* const data = buffer_.data();
  std::size_t local;
  std::size_t i = scanName(data, begin_ + 1, end_, local);
  if (i == end_) return Parse::NeedMore;
  const std::string_view qualified(data + begin_ + 1, i - begin_ - 1);
  if (qualified.empty() || qualified.size() > kMaxNameBytes) return Parse::Bad;
  const std::string_view localName(data + local, i - local);
  attributes_.clear();
  bool empty = false;
  for (;;) {
    const std::size_t beforeSpace = i;
    while (i < end_ && isSpace(data[i])) ++i;
    if (i == end_) return Parse::NeedMore;
    if (data[i] == '>') {
      ++i;
      break;
    }
    if (data[i] == '/') {
      if (i + 1 == end_) return Parse::NeedMore;
      if (data[i + 1] != '>') return Parse::Bad;
      i += 2;
      empty = true;
      break;
    }
    if (i == beforeSpace) return Parse::Bad;  // attributes stand apart
    const std::size_t nameStart = i;
    std::size_t attributeLocal;
    i = scanName(data, i, end_, attributeLocal);
    if (i == end_) return Parse::NeedMore;
    if (i == nameStart) return Parse::Bad;
    const std::string_view attributeName(data + attributeLocal, i - attributeLocal);
    while (i < end_ && isSpace(data[i])) ++i;
    if (i == end_) return Parse::NeedMore;
    if (data[i++] != '=') return Parse::Bad;
    while (i < end_ && isSpace(data[i])) ++i;
    if (i == end_) return Parse::NeedMore;
    const char quote = data[i];
    if (quote != '"' && quote != '\'') return Parse::Bad;
    const void* const close = std::memchr(data + i + 1, quote, end_ - i - 1);
    if (!close) return Parse::NeedMore;
    const std::string_view value(
        data + i + 1, static_cast<std::size_t>(static_cast<const char*>(close) - data) - i - 1);
    if (value.find('<') != std::string_view::npos) return Parse::Bad;
    if (attributes_.size() == kMaxAttributes) return Parse::Bad;
    attributes_.push_back({attributeName, value});
    i += value.size() + 2;
  }
  // One root, nested no deeper than the bound.
  if (rootSeen_ && openLengths_.empty()) return Parse::Bad;
  if (openLengths_.size() >= static_cast<std::size_t>(kMaxXmlDepth)) return Parse::Bad;
  rootSeen_ = true;
  name_ = localName;
  if (empty) {
    pendingEnd_ = true;
  } else {
    openNames_ += qualified;
    openLengths_.push_back(qualified.size());
  }
  begin_ = i;
  token = Token::Start;
  return Parse::Done;
}

XmlScanner::Parse XmlScanner::parseEndTag(Token& token) {
  const char* const data = buffer_.data();
  std::size_t local;
  const std::size_t nameEnd = scanName(data, begin_ + 2, end_, local);
  std::size_t i = nameEnd;
  while (i < end_ && isSpace(data[i])) ++i;
  if (i == end_) return Parse::NeedMore;
  if (data[i] != '>' || openLengths_.empty()) return Parse::Bad;
  const std::string_view qualified(data + begin_ + 2, nameEnd - begin_ - 2);
  const std::size_t length = openLengths_.back();
  if (!sameName(std::string_view(openNames_).substr(openNames_.size() - length), qualified))
    return Parse::Bad;
  openNames_.resize(openNames_.size() - length);
  openLengths_.pop_back();
  name_ = std::string_view(data + local, nameEnd - local);
  begin_ = i + 1;
  token = Token::End;
  return Parse::Done;
}

// References decoded and line ends normalised, as an XML processor must; in an attribute,
// white space characters also become spaces.
bool XmlScanner::decodeInto(std::string_view raw, bool attribute, std::string& out) {
  out.reserve(out.size() + raw.size());
  for (std::size_t i = 0; i < raw.size(); ++i) {
    const char ch = raw[i];
    if (ch == '&' && !textIsLiteral_) {
      const std::size_t semicolon = raw.find(';', i + 1);
      const char32_t code = semicolon == std::string_view::npos || semicolon - i > 12
                                ? 0
                                : referencedChar(raw.substr(i + 1, semicolon - i - 1));
      if (code == 0) {
        failed_ = true;
        return false;
      }
      appendUtf8(out, code);
      i = semicolon;
    } else if (ch == '\r') {
      if (i + 1 < raw.size() && raw[i + 1] == '\n') ++i;
      out += attribute ? ' ' : '\n';
    } else if (attribute && (ch == '\n' || ch == '\t')) {
      out += ' ';
    } else {
      out += ch;
    }
  }
  return true;
}

std::optional<std::string_view> XmlScanner::attribute(std::string_view localName,
                                                      std::string& scratch) {
  for (const Attribute& each : attributes_) {
    if (!sameName(each.localName, localName)) continue;
    if (isPlain(each.raw, true)) return each.raw;
    scratch.clear();
    if (!decodeInto(each.raw, true, scratch)) return std::string_view();
    return std::string_view(scratch);
  }
  return std::nullopt;
}

bool XmlScanner::appendText(QString& out) {
  if (isPlain(text_, false) && !textIsLiteral_) {
    const qsizetype old = out.size();
    out.resize(old + std::ssize(text_));
    char16_t* to = reinterpret_cast<char16_t*>(out.data()) + old;
    for (const char ch : text_) *to++ = static_cast<unsigned char>(ch);
    return true;
  }
  scratch_.clear();
  if (!decodeInto(text_, false, scratch_)) return false;
  if (!AppendUtf8(scratch_, out)) {
    failed_ = true;
    return false;
  }
  return true;
}

bool XmlScanner::appendTextBytes(std::string& out) {
  if (isPlain(text_, false) && !textIsLiteral_) {
    out += text_;
    return true;
  }
  return decodeInto(text_, false, out);
}

}  // namespace tavlo
