// Feeds arbitrary bytes to the XML scanner the .xlsx reader uses for its big parts, reading
// every text and attribute the way the reader does. Any input must end in the part's end or a
// failure: no crash, no read outside the bytes, no hang, and nothing after a failure.
#include "workbook/xml_scanner.h"

#include <QBuffer>
#include <QByteArray>

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  QBuffer device(&bytes);
  device.open(QIODevice::ReadOnly);
  tavlo::XmlScanner xml(&device);
  QString text;
  std::string value, scratch;
  for (;;) {
    const tavlo::XmlScanner::Token token = xml.next();
    if (token == tavlo::XmlScanner::Token::Done) break;
    if (token == tavlo::XmlScanner::Token::Failed) {
      if (xml.next() != tavlo::XmlScanner::Token::Failed) __builtin_trap();
      break;
    }
    if (token == tavlo::XmlScanner::Token::Start) {
      for (const char* name : {"r", "t", "s"}) xml.attribute(name, scratch);
    } else if (token == tavlo::XmlScanner::Token::Text) {
      text.clear();
      value.clear();
      const bool read = xml.appendText(text);
      if (read != xml.appendTextBytes(value)) __builtin_trap();
      // The same text either way.
      QString again;
      if (read && (!tavlo::XmlScanner::AppendUtf8(value, again) || again != text)) __builtin_trap();
    }
  }
  return 0;
}
