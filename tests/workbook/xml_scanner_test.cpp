/*
 * Tests XmlScanner by turning each scan into a one-line token trace and comparing it with an
 * expected string. traceOf scans the same bytes twice, once from a QBuffer that holds them whole
 * and once from TrickleDevice, so every case also checks that reads split at any byte give the
 * same tokens. The cases cover well-formed input, references, line ends, encodings, inputs that
 * must fail, limits on depth, name length and attribute count, and tokens far larger than a single
 * read. The scanner is driven by calling next() until Done or Failed, reading name() and
 * attribute() after Start and calling appendText() after Text.
 */
#include "workbook/xml_scanner.h"

#include <QBuffer>
#include <QStringEncoder>

#include <gtest/gtest.h>

#include <memory>

namespace tavlo {
namespace {

// Hands its bytes out one at a time, so that every tag and text ends up split across reads.
class TrickleDevice : public QIODevice {
 public:
  explicit TrickleDevice(QByteArray bytes) : bytes_(std::move(bytes)) {
    // Unbuffered keeps QIODevice from holding bytes of its own between the scanner and readData,
    // so each read the scanner makes gets at most one byte.
    open(QIODevice::ReadOnly | QIODevice::Unbuffered);
  }
  // Sequential means the device can neither seek nor report a size, so the scanner must treat it
  // as a stream.
  bool isSequential() const override { return true; }

 protected:
  qint64 readData(char* data, qint64 maxSize) override {
    // Returning 0 signals that no more bytes are available, both at the end of the data and when
    // zero bytes are asked for.
    if (at_ >= bytes_.size() || maxSize == 0) return 0;
    *data = bytes_[at_++];
    return 1;
  }
  // The device is opened read only, so every write is refused with -1.
  qint64 writeData(const char*, qint64) override { return -1; }

 private:
  QByteArray bytes_;
  qsizetype at_ = 0;
};

// The tokens as one line: S(name a=value) for a start tag and its attribute a, E(name), T(text)
// for the texts between tags joined, and FAIL where the scan failed.
QString trace(QIODevice& device) {
  XmlScanner xml(&device);
  QString out, text;
  std::string scratch;
  // Text tokens build up in text until the next tag or failure, so texts split by CDATA, comments,
  // processing instructions or reads show as a single T(...).
  const auto flush = [&] {
    if (!text.isEmpty()) out += QStringLiteral("T(") + text + u')';
    text.clear();
  };
  // Names and attribute values arrive as UTF-8 byte views and are turned into QString for the
  // trace.
  const auto utf16 = [](std::string_view bytes) {
    return QString::fromUtf8(bytes.data(), std::ssize(bytes));
  };
  for (;;) {
    const XmlScanner::Token token = xml.next();
    if (token == XmlScanner::Token::Done) break;
    if (token == XmlScanner::Token::Failed) {
      flush();
      return out + QStringLiteral("FAIL");
    }
    if (token == XmlScanner::Token::Text) {
      // If appendText fails, the text gathered so far is left out of the trace.
      if (!xml.appendText(text)) return out + QStringLiteral("FAIL");
      continue;
    }
    flush();
    if (token == XmlScanner::Token::End) {
      out += QStringLiteral("E(") + utf16(xml.name()) + u')';
      continue;
    }
    out += QStringLiteral("S(") + utf16(xml.name());
    // The same scratch string is reused by every attribute lookup during the scan.
    if (const auto value = xml.attribute("a", scratch))
      out += QStringLiteral(" a=") + utf16(*value);
    out += u')';
  }
  flush();
  return out;
}

std::string traceOf(const QByteArray& bytes) {
  QBuffer whole;
  whole.setData(bytes);
  whole.open(QIODevice::ReadOnly);
  const QString result = trace(whole);
  // Read byte by byte, the same tokens; a fault in the bytes may only show later.
  TrickleDevice trickle(bytes);
  const QString trickled = trace(trickle);
  // With a failing case, only the failure itself must match, because the prefix before FAIL may be
  // longer when bytes come one at a time.
  if (result.endsWith(u"FAIL"))
    EXPECT_TRUE(trickled.endsWith(u"FAIL")) << trickled.toStdString();
  else
    EXPECT_EQ(trickled, result) << bytes.toStdString();
  return result.toStdString();
}

struct Case {
  const char* xml;
  const char16_t* tokens;
};

TEST(XmlScannerTest, ReadsWhatAnXmlProcessorReads) {
  // Each case pairs raw input bytes with the trace expected from them, written as UTF-16 so that
  // non-ASCII output reads naturally.
  const Case cases[] = {
      {"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<r a=\"1\"><c/><c a='x'>t</c></r>\n",
       u"S(r a=1)S(c)E(c)S(c a=x)T(t)E(c)E(r)"},
      {"<x:r xmlns:x=\"u\"><x:c x:a=\"q\"/></x:r>", u"S(r)S(c a=q)E(c)E(r)"},
      {"<r a='1&amp;2&#x41;&#66;'>&lt;&gt;&amp;&quot;&apos;&#x6771;&#20140;</r>",
       u"S(r a=1&2AB)T(<>&\"'東京)E(r)"},
      // Line ends become line feeds; in attributes all white space becomes spaces.
      {"<r a=\"x\r\ny\tz\n\">a\r\nb\rc\n</r>", u"S(r a=x y z )T(a\nb\nc\n)E(r)"},
      {"<r a=\"&#x9;&#xD;\">&#xD;&#xA;</r>", u"S(r a=\t\r)T(\r\n)E(r)"},
      {"<r><![CDATA[a&amp;<b>]]>c<!-- x -->d<?pi x?></r>", u"S(r)T(a&amp;<b>cd)E(r)"},
      {"<r\n a\n=\n'>'\n/>", u"S(r a=>)E(r)"},
      {"<r>\xF0\x9F\x98\x80\xE6\x9D\xB1</r >", u"S(r)T(😀東)E(r)"},
      {"\xEF\xBB\xBF<r>b</r><!-- after -->\n", u"S(r)T(b)E(r)"},
      {"<?xml version=\"1.0\" encoding=\"Shift_JIS\"?><r a=\"\x93\x8C\">\x8B\x9E</r>",
       u"S(r a=東)T(京)E(r)"},
      // Whatever cannot be read fails: a document type, references it does not know, broken
      // characters, tags that do not pair, a cut.
      {"<!DOCTYPE r [<!ENTITY e \"x\">]><r>&e;</r>", u"FAIL"},
      {"<r>&e;</r>", u"S(r)FAIL"},
      {"<r>&amp</r>", u"S(r)FAIL"},
      {"<r>&#0;</r>", u"S(r)FAIL"},
      {"<r>&#xD800;</r>", u"S(r)FAIL"},
      {"<r>\x01</r>", u"FAIL"},
      {"<r>\xFF</r>", u"FAIL"},
      {"<r>\xC0\x80</r>", u"FAIL"},
      {"<r>\xED\xA0\x80</r>", u"FAIL"},
      {"<r a=\"\xFF\"/>", u"FAIL"},
      {"<r>\xE6\x9D</r>", u"FAIL"},
      {"<r/>\xE6\x9D", u"FAIL"},
      {"<r></s>", u"S(r)FAIL"},
      {"<r><c>", u"S(r)S(c)FAIL"},
      {"<r a=\"1", u"FAIL"},
      {"<r/><r/>", u"S(r)E(r)FAIL"},
      {"x<r/>", u"FAIL"},
      {"<r/>x", u"S(r)E(r)FAIL"},
      {"<r a=\"1\"b=\"2\"/>", u"FAIL"},
      {"<r a=\"<\"/>", u"FAIL"},
      {"< r/>", u"FAIL"},
      {"<r><!-- open</r>", u"S(r)FAIL"},
      {"", u"FAIL"},
      {"<?xml version=\"1.0\" encoding=\"no-such-encoding\"?><r/>", u"FAIL"},
  };
  for (const Case& each : cases)
    EXPECT_EQ(traceOf(QByteArray(each.xml)), QString::fromUtf16(each.tokens).toStdString())
        << each.xml;
}

TEST(XmlScannerTest, ReadsUtf16) {
  const QString xml =
      QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-16\"?><r a=\"東\">京</r>");
  for (const auto encoding : {QStringConverter::Utf16LE, QStringConverter::Utf16BE}) {
    QStringEncoder encoder(encoding, QStringConverter::Flag::WriteBom);
    // WriteBom puts a byte order mark first, so each byte order is read from the same declaration
    // text.
    EXPECT_EQ(traceOf(encoder(xml)), "S(r a=東)T(京)E(r)");
  }
}

TEST(XmlScannerTest, NestingNamesAndAttributesAreBounded) {
  const QByteArray deep = QByteArray("<a>").repeated(300) + QByteArray("</a>").repeated(300);
  // Nesting 300 levels fails while 200 passes, so the depth limit lies somewhere above 200 and at
  // or below 300.
  EXPECT_TRUE(traceOf(deep).ends_with("FAIL"));
  const QByteArray fine = QByteArray("<a>").repeated(200) + QByteArray("</a>").repeated(200);
  EXPECT_FALSE(traceOf(fine).ends_with("FAIL"));
  const QByteArray name(5000, 'n');
  // A single name of 5000 bytes must fail.
  EXPECT_EQ(traceOf("<" + name + "/>"), "FAIL");
  // 2000 attributes on a single tag must fail.
  EXPECT_EQ(traceOf("<r" + QByteArray(" a=''").repeated(2000) + "/>"), "FAIL");
}

// Tokens much longer than one read, and many reads' worth of tokens, come out whole.
TEST(XmlScannerTest, ReadsPartsBiggerThanItsBuffer) {
  // Each repeat of the two characters is 6 UTF-8 bytes, so the text is 6,000,000 bytes long.
  const QByteArray longText = QByteArray("東京").repeated(1'000'000);
  const QByteArray longValue = QByteArray("x").repeated(3'000'000);
  QByteArray xml = "<r><t a=\"" + longValue + "\">" + longText + "</t>";
  // 200,000 empty elements, each numbered in attribute a, make many reads' worth of small tokens.
  for (int i = 0; i < 200'000; ++i) xml += "<c a=\"" + QByteArray::number(i) + "\"/>";
  xml += "</r>";
  QBuffer device;
  device.setData(xml);
  device.open(QIODevice::ReadOnly);
  XmlScanner scanner(&device);
  std::string scratch;
  ASSERT_EQ(scanner.next(), XmlScanner::Token::Start);
  ASSERT_EQ(scanner.next(), XmlScanner::Token::Start);
  EXPECT_EQ(scanner.attribute("a", scratch), longValue.toStdString());
  ASSERT_EQ(scanner.next(), XmlScanner::Token::Text);
  QString text;
  ASSERT_TRUE(scanner.appendText(text));
  EXPECT_EQ(text, QString::fromUtf8(longText));
  ASSERT_EQ(scanner.next(), XmlScanner::Token::End);
  int cells = 0;
  XmlScanner::Token token;
  // The loop ends when next returns End for the closing r tag rather than another Start.
  while ((token = scanner.next()) == XmlScanner::Token::Start) {
    EXPECT_EQ(scanner.attribute("a", scratch), std::to_string(cells));
    ASSERT_EQ(scanner.next(), XmlScanner::Token::End);
    ++cells;
  }
  EXPECT_EQ(cells, 200'000);
  EXPECT_EQ(token, XmlScanner::Token::End);
  EXPECT_EQ(scanner.next(), XmlScanner::Token::Done);
}

TEST(XmlScannerTest, OneHugeTokenFails) {
  QByteArray xml = "<r>" + QByteArray(65 * 1024 * 1024, 'x') + "</r>";
  // QBuffer works on xml in place, so the 65 MiB array is not held twice.
  QBuffer device(&xml);
  device.open(QIODevice::ReadOnly);
  XmlScanner scanner(&device);
  EXPECT_EQ(scanner.next(), XmlScanner::Token::Start);
  // The text token is expected to fail, so the scanner's limit on a single token lies below 65
  // MiB.
  EXPECT_EQ(scanner.next(), XmlScanner::Token::Failed);
}

}  // namespace
}  // namespace tavlo
