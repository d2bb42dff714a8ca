#include "web/html/input_stream.h"

#include <cstdint>

namespace web::html {
namespace {

// The length of the UTF-8 sequence at `i` and its code point, or 0 when the bytes there are not
// UTF-8 (in which case the decoder gives U+FFFD for one byte, as the Encoding standard's decoder
// does for the first byte of a bad sequence: a close enough approximation for input that did
// not come through the decoder).
size_t DecodeAt(std::string_view text, size_t i, Surrogates surrogates, uint32_t& code) {
  auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
  unsigned char c = byte(i);
  size_t length = (c >= 0xC2 && c <= 0xDF)   ? 2
                  : (c >= 0xE0 && c <= 0xEF) ? 3
                  : (c >= 0xF0 && c <= 0xF4) ? 4
                                             : 0;
  if (length == 0 || i + length > text.size()) return 0;
  for (size_t k = 1; k < length; ++k) {
    if ((byte(i + k) & 0xC0) != 0x80) return 0;
  }
  unsigned char second = byte(i + 1);
  if (c == 0xE0 && second < 0xA0) return 0;
  if (c == 0xED && second > 0x9F && surrogates == Surrogates::kReplace) return 0;
  if (c == 0xF0 && second < 0x90) return 0;
  if (c == 0xF4 && second > 0x8F) return 0;
  code = c & (0x7F >> length);
  for (size_t k = 1; k < length; ++k) code = (code << 6) | (byte(i + k) & 0x3F);
  return length;
}

void CheckCodePoint(uint32_t code, ParseErrors& errors) {
  if (code >= 0xD800 && code <= 0xDFFF) {
    errors.push_back("surrogate-in-input-stream");
  } else if ((code >= 0xFDD0 && code <= 0xFDEF) || (code & 0xFFFE) == 0xFFFE) {
    errors.push_back("noncharacter-in-input-stream");
  } else if ((code >= 0x01 && code <= 0x1F && code != '\t' && code != '\n' && code != '\f' &&
              code != '\r') ||
             (code >= 0x7F && code <= 0x9F)) {
    errors.push_back("control-character-in-input-stream");
  }
}

}  // namespace

std::string_view PreprocessInput(std::string_view input, std::string& storage, ParseErrors* errors,
                                 Surrogates surrogates) {
  // OPTIMIZATION: most pages are valid UTF-8 with LF line ends; they are read in place.
  size_t i = 0;
  if (errors == nullptr) {
    while (i < input.size()) {
      unsigned char c = static_cast<unsigned char>(input[i]);
      if (c == '\r') break;
      if (c < 0x80) {
        ++i;
        continue;
      }
      uint32_t code;
      size_t length = DecodeAt(input, i, surrogates, code);
      if (length == 0) break;
      i += length;
    }
    if (i == input.size()) return input;
  }
  // Otherwise the copy: everything before `i` was fine.
  storage.assign(input.substr(0, i));
  storage.reserve(input.size() + 16);
  while (i < input.size()) {
    unsigned char c = static_cast<unsigned char>(input[i]);
    if (c == '\r') {
      // A CR LF pair becomes one LF, and a lone CR an LF.
      storage.push_back('\n');
      i += (i + 1 < input.size() && input[i + 1] == '\n') ? 2 : 1;
      continue;
    }
    if (c < 0x80) {
      if (errors != nullptr) CheckCodePoint(c, *errors);
      storage.push_back(static_cast<char>(c));
      ++i;
      continue;
    }
    uint32_t code = 0xFFFD;
    size_t length = DecodeAt(input, i, surrogates, code);
    if (length == 0) {
      storage.append("\xEF\xBF\xBD");
      ++i;
      continue;
    }
    if (errors != nullptr) CheckCodePoint(code, *errors);
    storage.append(input.substr(i, length));
    i += length;
  }
  return storage;
}

}  // namespace web::html
