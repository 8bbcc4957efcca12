// The CSV encodings on any bytes and any UTF-16 text: decoders stay inside their buffers and
// agree with themselves fed in pieces, and encoding what was decoded gives it back (EUC-JP and
// UTF-16 byte for byte, as UTF-8).
//
// Input: one byte choosing where the UTF-8 stream is cut in two, then the bytes; the same
// bytes, two at a time, are also taken as UTF-16 text (lone surrogates included).
#include "core/euc_jp_codec.h"
#include "core/text_codec.h"
#include "core/utf16_codec.h"
#include "fuzz_support.h"

#include <QString>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

using namespace tavlo;
using namespace tavlo::fuzz;

namespace {

// Buffers of exactly the promised size, so that AddressSanitizer sees any write beyond it.
QString decodeCp932Exact(QByteArrayView bytes) {
  auto out = std::make_unique<char16_t[]>(static_cast<std::size_t>(bytes.size()) + 1);
  const qsizetype n = DecodeCp932(bytes, out.get());
  Check(n >= 0 && n <= bytes.size(), "CP932 writes at most one unit per byte");
  // Not QString::fromUtf16, which would take a leading U+FFFE or U+FEFF for a byte-order mark.
  return QStringView(out.get(), n).toString();
}

QString decodeUtf8Exact(QByteArrayView bytes) {
  auto out = std::make_unique<char16_t[]>(static_cast<std::size_t>(bytes.size()) + 1);
  const qsizetype n = DecodeUtf8(bytes, out.get());
  Check(n >= 0 && n <= bytes.size(), "UTF-8 writes at most one unit per byte");
  return QStringView(out.get(), n).toString();
}

QByteArray encodeUtf8Exact(QStringView text) {
  std::vector<char> out(static_cast<std::size_t>(text.size()) * 3 + 1);
  const char* end = EncodeUtf8To(text, out.data());
  Check(end >= out.data() && end <= out.data() + text.size() * 3, "UTF-8 stays in its buffer");
  return QByteArray(out.data(), end - out.data());
}

// Escapes stand for bytes that were no character; text holding them need not read back
// the same, because the bytes they write may join their neighbours.
bool holdsEscape(QStringView units) {
  for (const QChar unit : units)
    if (unit.unicode() >= 0xDC80 && unit.unicode() <= 0xDCFF) return true;
  return false;
}

void checkCp932(QByteArrayView bytes, QStringView units) {
  const QString text = decodeCp932Exact(bytes);
  Check(text == DecodeCp932(bytes), "both CP932 decoders agree");
  // Encoding what was decoded gives back every encodable character, "?" for the others.
  const QByteArray encoded = EncodeCp932(text, '?');
  const QString again = DecodeCp932(encoded);
  Check(again.size() == text.size(), "CP932 round trip keeps the length");
  for (qsizetype i = 0; i < text.size(); ++i) {
    const char16_t expected = IsCp932Encodable(text[i].unicode()) ? text[i].unicode() : u'?';
    if (again[i].unicode() != expected) Fail("CP932 round trip", text.mid(i, 1));
  }
  // Any UTF-16 text, lone surrogates included, fits the promised room.
  std::vector<char> out(static_cast<std::size_t>(units.size()) * 2 + 1);
  qsizetype replaced = 0;
  const char* end = EncodeCp932To(units, out.data(), '?', &replaced);
  Check(end >= out.data() && end <= out.data() + units.size() * 2, "CP932 stays in its buffer");
  Check(replaced >= 0 && replaced <= units.size(), "replacements are counted per character");
  Check((replaced == 0) == IsCp932Encodable(units), "a text with nothing replaced is encodable");
  if (replaced == 0 && !holdsEscape(units)) {
    Check(DecodeCp932(QByteArrayView(out.data(), end - out.data())) == units,
          "encodable text comes back");
  }
}

void checkUtf8(QByteArrayView bytes, std::size_t cut, QStringView units) {
  Utf8Census whole;
  whole.feed(bytes);
  whole.finish();
  Utf8Census pieces;
  const qsizetype at = static_cast<qsizetype>(cut % (static_cast<std::size_t>(bytes.size()) + 1));
  pieces.feed(bytes.first(at));
  pieces.feed(bytes.sliced(at));
  pieces.finish();
  Check(whole.valid() == pieces.valid() && whole.invalid() == pieces.invalid() &&
            whole.onlyKanaLike() == pieces.onlyKanaLike(),
        "the census does not care where the stream is cut");
  Utf8Census first;
  Utf8Census second;
  first.feed(bytes.first(at));
  second.feed(bytes.sliced(at));
  first.merge(second, bytes.sliced(at).first(std::min<qsizetype>(bytes.size() - at, 3)));
  first.finish();
  Check(whole.valid() == first.valid() && whole.invalid() == first.invalid() &&
            whole.onlyKanaLike() == first.onlyKanaLike(),
        "two parts counted apart and merged count as the whole");
  // Bytes that are no character are kept as escapes: whatever was read is written back.
  const QString text = decodeUtf8Exact(bytes);
  Check(encodeUtf8Exact(text) == bytes, "any bytes come back byte for byte");
  // Text without escapes encodes to UTF-8 that reads back the same, up to lone surrogates.
  if (!holdsEscape(units)) {
    const QByteArray fromUnits = encodeUtf8Exact(units);
    Utf8Census check;
    check.feed(fromUnits);
    check.finish();
    Check(check.invalid() == 0, "text without escapes encodes to valid UTF-8");
  }
}

void checkEucJp(QByteArrayView bytes, QStringView units) {
  auto out = std::make_unique<char16_t[]>(static_cast<std::size_t>(bytes.size()) + 1);
  const qsizetype n = DecodeEucJp(bytes, out.get());
  Check(n >= 0 && n <= bytes.size(), "EUC-JP writes at most one unit per byte");
  const QString text = QStringView(out.get(), n).toString();
  Check(EncodeEucJp(text) == bytes, "EUC-JP bytes come back byte for byte");
  std::vector<char> encoded(static_cast<std::size_t>(units.size()) * 3 + 1);
  qsizetype replaced = 0;
  const char* end = EncodeEucJpTo(units, encoded.data(), '?', &replaced);
  Check(end >= encoded.data() && end <= encoded.data() + units.size() * 3,
        "EUC-JP stays in its buffer");
  Check((replaced == 0) == IsEucJpEncodable(units), "a text with nothing replaced is encodable");
  if (replaced == 0 && !holdsEscape(units)) {
    Check(DecodeEucJp(QByteArrayView(encoded.data(), end - encoded.data())) == units,
          "encodable EUC-JP text comes back");
  }
  const EucJpEvidence whole = WeighEucJp(bytes, false);
  const EucJpEvidence start = WeighEucJp(bytes, true);
  Check(whole.eucInvalid >= 0 && start.cp932Invalid >= 0 && start.eucCharacters <= bytes.size(),
        "the evidence counts what is there");
}

void checkUtf16(QByteArrayView bytes, QStringView units) {
  for (const ByteOrder order : {ByteOrder::LittleEndian, ByteOrder::BigEndian}) {
    const qsizetype room = (bytes.size() + 1) / 2;
    auto out = std::make_unique<char16_t[]>(static_cast<std::size_t>(room) + 1);
    const qsizetype n = DecodeUtf16(bytes, order, out.get());
    Check(n == room, "UTF-16 reads a unit per two bytes, and the odd one");
    const QStringView text(out.get(), n);
    const QByteArray again = EncodeUtf16(text, order);
    if (bytes.size() % 2 == 0) Check(again == bytes, "UTF-16 bytes come back byte for byte");
    const QByteArrayView even = bytes.first(bytes.size() & ~qsizetype{1});
    std::vector<char> cesu(static_cast<std::size_t>(even.size()) * 3 / 2 + 1);
    const char* end = Utf16ToCesu8(even, order, cesu.data());
    Check(end >= cesu.data() && end <= cesu.data() + even.size() * 3 / 2,
          "CESU-8 stays in its buffer");
    Check(
        DecodeCesu8(QByteArrayView(cesu.data(), end - cesu.data())) == text.first(even.size() / 2),
        "every unit passes through CESU-8");
  }
  Check(DecodeUtf16(EncodeUtf16(units, ByteOrder::BigEndian), ByteOrder::BigEndian) == units,
        "any text comes back from UTF-16");
  // Any bytes, not only CESU-8: the decoder stays inside its buffer.
  auto out = std::make_unique<char16_t[]>(static_cast<std::size_t>(bytes.size()) + 1);
  qsizetype escapes = 0;
  const qsizetype n = DecodeCesu8(bytes, out.get(), &escapes);
  Check(n >= 0 && n <= bytes.size() && escapes <= n, "CESU-8 writes at most one unit per byte");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const std::size_t cut = data[0];
  const QByteArrayView bytes(reinterpret_cast<const char*>(data + 1),
                             static_cast<qsizetype>(size - 1));
  std::vector<char16_t> units((size - 1) / 2);
  for (std::size_t i = 0; i < units.size(); ++i)
    units[i] = static_cast<char16_t>(data[1 + 2 * i] | (data[2 + 2 * i] << 8));
  const QStringView text(units.data(), static_cast<qsizetype>(units.size()));
  checkCp932(bytes, text);
  checkUtf8(bytes, cut, text);
  checkEucJp(bytes, text);
  checkUtf16(bytes, text);
  return 0;
}
