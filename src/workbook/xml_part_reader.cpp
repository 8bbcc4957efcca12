/*
 * Wraps QXmlStreamReader so that callers see only element starts, element ends and character data.
 * It keeps the attributes of the latest start element for lookup by local name. It fails on DTDs,
 * entity references, invalid XML and nesting deeper than kMaxXmlDepth.
 */
#include "workbook/xml_part_reader.h"

#include "workbook/import_limits.h"

namespace tavlo {

bool XmlPartReader::next() {
  // Once failed or ended, the reader stays that way.
  if (failed_ || ended_) return false;
  for (;;) {
    switch (xml_.readNext()) {
      case QXmlStreamReader::StartElement:
        if (++depth_ > kMaxXmlDepth) {
          failed_ = true;
          return false;
        }
        attributes_ = xml_.attributes();
        return true;
      case QXmlStreamReader::EndElement:
        --depth_;
        return true;
      case QXmlStreamReader::Characters:
        return true;
      case QXmlStreamReader::EndDocument:
        ended_ = true;
        return false;
      // DTDs and entity references are rejected rather than processed.
      case QXmlStreamReader::DTD:
      case QXmlStreamReader::EntityReference:
      case QXmlStreamReader::Invalid:
        failed_ = true;
        return false;
      default:
        break;  // comments, processing instructions, the declaration
    }
  }
}

// Matches by local name in any namespace. An attribute that is absent and one that is empty both
// give an empty view.
QStringView XmlPartReader::attribute(QStringView localName) const {
  for (const QXmlStreamAttribute& each : attributes_)
    if (each.name() == localName) return each.value();
  return {};
}

// The namespace is matched by the end of its URI.
QStringView XmlPartReader::namespacedAttribute(QStringView uriTail, QStringView localName) const {
  for (const QXmlStreamAttribute& each : attributes_)
    if (each.name() == localName && each.namespaceUri().endsWith(uriTail)) return each.value();
  return {};
}

}  // namespace tavlo
