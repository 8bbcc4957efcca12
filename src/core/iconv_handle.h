// The system's converter, asked once for whole code tables that are then kept: converting text
// never calls it.
#pragma once

#include <iconv.h>
#include <cstddef>
#include <optional>

namespace tavlo {

// One iconv conversion descriptor, reset before each character so that no state carries over.
class IconvHandle {
 public:
  IconvHandle(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
  ~IconvHandle() {
    if (ok()) iconv_close(cd_);
  }
  IconvHandle(const IconvHandle&) = delete;
  IconvHandle& operator=(const IconvHandle&) = delete;
  bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

  // Converts all of in; returns the number of bytes written to out, or nullopt.
  std::optional<size_t> convert(const char* in, size_t inSize, char* out, size_t outSize) {
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    char* inPtr = const_cast<char*>(in);
    char* outPtr = out;
    size_t outLeft = outSize;
    if (iconv(cd_, &inPtr, &inSize, &outPtr, &outLeft) == static_cast<size_t>(-1) || inSize != 0)
      return std::nullopt;
    if (iconv(cd_, nullptr, nullptr, &outPtr, &outLeft) == static_cast<size_t>(-1))
      return std::nullopt;
    return outSize - outLeft;
  }

  // The character a code decodes to, when it is exactly one character of the Basic
  // Multilingual Plane other than a surrogate or U+FFFF; else U+FFFF.
  char16_t decodeOne(const char* bytes, size_t size) {
    unsigned char out[16];
    const auto written = convert(bytes, size, reinterpret_cast<char*>(out), sizeof out);
    if (!written || *written != 4) return 0xFFFF;
    const char32_t cp = out[0] | (out[1] << 8) | (out[2] << 16) | (char32_t{out[3]} << 24);
    if (cp > 0xFFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0xFFFF;
    return static_cast<char16_t>(cp);
  }

  // The bytes a character encodes to (at most four), from a UTF-32LE converter; 0 when none.
  size_t encodeOne(char16_t ch, unsigned char (&out)[4]) {
    const unsigned char in[4] = {static_cast<unsigned char>(ch & 0xFF),
                                 static_cast<unsigned char>(ch >> 8), 0, 0};
    const auto written = convert(reinterpret_cast<const char*>(in), sizeof in,
                                 reinterpret_cast<char*>(out), sizeof out);
    return written ? *written : 0;
  }

 private:
  iconv_t cd_;
};

}  // namespace tavlo
