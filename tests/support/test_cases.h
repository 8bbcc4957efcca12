// Helpers for table-driven tests: case names and byte literals with embedded NULs.
#pragma once

#include <gtest/gtest.h>
#include <QByteArray>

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

}  // namespace tavlo::test
