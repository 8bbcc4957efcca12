// Scans one XML part of a package element by element straight over its UTF-8 bytes, for the
// big parts (a sheet's cells, the shared strings) where a general XML reader's cost per token
// outweighs everything else the import does: on the 41 MB sheet part of bench/import_bench,
// Expat alone, its callbacks doing nothing, takes 0.6-0.8 s where this scanner takes 0.17-0.19 s
// with its attributes and texts read: the whole import would take more than twice as long. The same
// limits as XmlPartReader: no document type declaration (so no entity expansion), bounded nesting,
// bounded size of one tag or text, and a failure once the part's device fails. Tags must pair up
// and nest, every character and the references in texts that are read must be sound; finer rules
// that change no text (declared namespace prefixes, unique attribute names, no "--" inside
// comments) are not checked, and prefixes are dropped from names. Parts in another encoding
// (UTF-16, a declared legacy encoding) are converted to UTF-8 as they are read.
#pragma once

#include <QIODevice>
#include <QString>
#include <QStringDecoder>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavlo {

class XmlScanner {
 public:
  enum class Token { Start, End, Text, Done, Failed };

  explicit XmlScanner(QIODevice* device);

  // The next start tag, end tag or text; Done at the end of a well-formed part, Failed on any
  // fault (and from then on). An empty element (<c/>) gives a start and an end.
  Token next();
  bool failed() const { return failed_; }

  // The local name of the current start or end tag.
  std::string_view name() const { return name_; }
  // A start tag's attribute by its local name, entity references decoded (into scratch when
  // there are any); nullopt when the tag has none by that name. Empty when the value is
  // malformed, which is then a failure.
  std::optional<std::string_view> attribute(std::string_view localName, std::string& scratch);
  // The current text, entity references decoded, appended to out as UTF-16. False (and the
  // scan failed) on a malformed reference.
  bool appendText(QString& out);
  // The current text, entity references decoded, appended to out as UTF-8. False (and the scan
  // failed) on a malformed reference.
  bool appendTextBytes(std::string& out);

  // Appends UTF-8 bytes to out as UTF-16; false on a malformed sequence or a character XML
  // does not allow (out then holds part of the text).
  static bool AppendUtf8(std::string_view utf8, QString& out);

 private:
  enum class Parse { Done, NeedMore, Bad };
  struct Attribute {
    std::string_view localName;
    std::string_view raw;
  };

  bool start();
  bool refill();
  bool readMore();
  bool checkBytes();
  Token fail();
  Parse parseMarkup(Token& token);
  Parse parseStartTag(Token& token);
  Parse parseEndTag(Token& token);
  Parse skipPast(std::string_view terminator, std::size_t from, bool isText, Token& token);
  bool decodeInto(std::string_view raw, bool attribute, std::string& out);

  QIODevice* device_;
  // Bytes of the part (as UTF-8) from begin_ to end_ not yet scanned.
  std::vector<char> buffer_;
  std::size_t begin_ = 0;
  std::size_t end_ = 0;
  // Bytes before this one are known to be sound UTF-8 (once checking_, after the encoding is
  // known).
  std::size_t checked_ = 0;
  bool checking_ = false;
  bool eof_ = false;
  bool started_ = false;
  bool failed_ = false;
  bool done_ = false;
  // A part in another encoding passes through this on its way to UTF-8.
  std::optional<QStringDecoder> decoder_;
  std::vector<char> raw_;

  // The current token.
  std::string_view name_;
  std::string_view text_;
  bool textIsLiteral_ = false;  // a CDATA section: no references in it
  std::vector<Attribute> attributes_;
  bool pendingEnd_ = false;

  // Qualified names of the open elements, one after another.
  std::string openNames_;
  std::vector<std::size_t> openLengths_;
  bool rootSeen_ = false;
  std::string scratch_;
};

}  // namespace tavlo
