// Helpers for table-driven tests: case names, byte literals with embedded NULs, escapes.
#pragma once

#include "core/text_codec.h"

#include <gtest/gtest.h>
#include <QByteArray>
#include <QString>

#include <cstddef>
#include <string>

namespace tavlo::test {

// Names parameterised tests after their case's name field.
struct CaseName {
  template <typename Case>
  std::string operator()(const ::testing::TestParamInfo<Case>& p) const {
    return p.param.name;
  }
};

// Bytes of a literal, embedded NULs included.
template <std::size_t N>
QByteArray Bytes(const char (&literal)[N]) {
  return QByteArray(literal, N - 1);
}

// The escape a byte that begins no character reads as.
inline QString Esc(unsigned char byte) {
  return QString(QChar(EscapeOfByte(byte)));
}

}  // namespace tavlo::test
