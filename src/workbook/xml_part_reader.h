// Streams one XML part of a package token by token, with the limits every part shares: no
// document type declaration (so no entity expansion), bounded nesting, and a failure once the
// part's device fails (corrupt or too big).
#pragma once

#include <QIODevice>
#include <QStringView>
#include <QXmlStreamReader>

namespace tavlo {

class XmlPartReader {
 public:
  explicit XmlPartReader(QIODevice* device) : xml_(device) {}

  // The next start or end element or text; false at the end of the part or on any failure
  // (see failed()).
  bool next();
  bool failed() const { return failed_; }
  bool isStart() const { return xml_.isStartElement(); }
  bool isEnd() const { return xml_.isEndElement(); }
  bool isText() const { return xml_.isCharacters(); }
  // The local name: namespace prefixes differ between writers.
  QStringView name() const { return xml_.name(); }
  QStringView namespaceUri() const { return xml_.namespaceUri(); }
  QStringView text() const { return xml_.text(); }
  // An attribute by its local name, whatever its namespace.
  QStringView attribute(QStringView localName) const;
  // An attribute in a namespace whose URI ends with uriTail, by its local name.
  QStringView namespacedAttribute(QStringView uriTail, QStringView localName) const;
  int depth() const { return depth_; }
  qint64 offset() const { return xml_.characterOffset(); }

 private:
  QXmlStreamReader xml_;
  // Taken once per start element: every lookup would otherwise build the list anew.
  QXmlStreamAttributes attributes_;
  int depth_ = 0;
  bool failed_ = false;
  bool ended_ = false;
};

}  // namespace tavlo
