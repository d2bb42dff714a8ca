/*
 * Turns the host text of a URL into its serialized form, or into nullopt when the host is not
 * valid. Text in brackets is read as an IPv6 address and written back in its shortest form, and an
 * opaque host is only checked and percent-encoded. Anything else is percent-decoded, converted to
 * an ASCII domain, checked for forbidden bytes, and then read as IPv4 if its last label looks like
 * a number. Those steps depend on their order, since decoding and mapping can produce bytes, dots
 * and digits that the later checks must see. The helpers share no state and report failure through
 * an empty optional.
 */
#include "web/url/url_host.h"

#include <array>
#include <cstdint>
#include <vector>

#include "web/infra/utf.h"
#include "web/url/idna.h"
#include "web/url/url.h"
#include "web/url/url_percent.h"

namespace web::url {
namespace {

// Opaque hosts are tested with this directly, domains through IsForbiddenDomainByte. Other control
// bytes, such as 0x01, pass here because an opaque host may carry them percent-encoded.
bool IsForbiddenHostByte(unsigned char c) {
  switch (c) {
    case 0x00:
    case '\t':
    case '\n':
    case '\r':
    case ' ':
    case '#':
    case '/':
    case ':':
    case '<':
    case '>':
    case '?':
    case '@':
    case '[':
    case '\\':
    case ']':
    case '^':
    case '|':
      return true;
    default:
      return false;
  }
}

// Runs on a domain that is already percent-decoded once, so a '%' still present is refused:
// "%2541" decodes to "%41" and fails here.
bool IsForbiddenDomainByte(unsigned char c) {
  return IsForbiddenHostByte(c) || c < 0x20 || c == '%' || c == 0x7F;
}

// Takes an int so that the -1 ParseIpv6 uses for the end of input can be passed in and comes back
// as "not a digit".
int HexDigit(int c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Returns one part more than there are separators, so the result has at least one element and
// back() is valid even for empty text. The parts are views into `text` and must not outlive it.
std::vector<std::string_view> Split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  while (true) {
    size_t at = text.find(separator);
    parts.push_back(text.substr(0, at));
    if (at == std::string_view::npos) return parts;
    text.remove_prefix(at + 1);
  }
}

// https://url.spec.whatwg.org/#ipv4-number-parser; values past 2^32 are kept as 2^32 + 1,
// which every caller rejects.
std::optional<uint64_t> ParseIpv4Number(std::string_view input) {
  if (input.empty()) return std::nullopt;
  int radix = 10;
  // A lone "0" is too short for either prefix and stays decimal; "010" is octal 8 and "0x10" is
  // 16.
  if (input.size() >= 2 && input[0] == '0' && (input[1] == 'x' || input[1] == 'X')) {
    radix = 16;
    input.remove_prefix(2);
  } else if (input.size() >= 2 && input[0] == '0') {
    radix = 8;
    input.remove_prefix(1);
  }
  // Only a bare "0x" gets here with nothing left, and it counts as zero.
  if (input.empty()) return 0;
  uint64_t value = 0;
  for (char c : input) {
    int digit = HexDigit(c);
    // The radix test also refuses '8' and '9' after a leading zero, so "08" is not a number.
    if (digit < 0 || digit >= radix) return std::nullopt;
    value = value * radix + digit;
    // Capping inside the loop keeps the next multiplication well within 64 bits however many
    // digits follow, and a capped value can't fall back into range.
    if (value > (uint64_t{1} << 32)) value = (uint64_t{1} << 32) + 1;
  }
  return value;
}

// https://url.spec.whatwg.org/#ends-in-a-number-checker
bool EndsInANumber(std::string_view input) {
  std::vector<std::string_view> parts = Split(input, '.');
  // One trailing dot is ignored, as in "1.2.3.4."; an input that is empty altogether is not a
  // number.
  if (parts.back().empty()) {
    if (parts.size() == 1) return false;
    parts.pop_back();
  }
  std::string_view last = parts.back();
  if (!last.empty() && last.find_first_not_of("0123456789") == std::string_view::npos) {
    return true;
  }
  return ParseIpv4Number(last).has_value();
}

// https://url.spec.whatwg.org/#concept-ipv4-parser
std::optional<std::string> ParseIpv4(std::string_view input) {
  std::vector<std::string_view> parts = Split(input, '.');
  if (parts.back().empty() && parts.size() > 1) parts.pop_back();
  if (parts.size() > 4) return std::nullopt;
  std::vector<uint64_t> numbers;
  for (std::string_view part : parts) {
    std::optional<uint64_t> n = ParseIpv4Number(part);
    if (!n) return std::nullopt;
    numbers.push_back(*n);
  }
  for (size_t i = 0; i + 1 < numbers.size(); ++i) {
    if (numbers[i] > 255) return std::nullopt;
  }
  // The last number fills all the bytes the earlier ones leave. With four parts it must be below
  // 256, with three below 65536, with one below 2^32. So "1.2.3" gives 1.2.0.3.
  if (numbers.back() >= (uint64_t{1} << (8 * (5 - numbers.size())))) return std::nullopt;
  uint64_t address = numbers.back();
  for (size_t i = 0; i + 1 < numbers.size(); ++i) address += numbers[i] << (8 * (3 - i));
  return std::to_string(address >> 24) + "." + std::to_string((address >> 16) & 255) + "." +
         std::to_string((address >> 8) & 255) + "." + std::to_string(address & 255);
}

// https://url.spec.whatwg.org/#concept-ipv6-parser
std::optional<std::array<uint16_t, 8>> ParseIpv6(std::string_view input) {
  std::array<uint16_t, 8> address{};
  int piece_index = 0;
  int compress = -1;
  size_t pointer = 0;
  auto at = [&](size_t i) -> int {
    return i < input.size() ? static_cast<unsigned char>(input[i]) : -1;
  };
  if (at(0) == ':') {
    if (at(1) != ':') return std::nullopt;
    pointer += 2;
    // The "::" itself takes up one piece, left at zero, so it stands for at least one zero piece.
    compress = ++piece_index;
  }
  while (at(pointer) != -1) {
    if (piece_index == 8) return std::nullopt;
    if (at(pointer) == ':') {
      // A second "::" would make the length of both gaps ambiguous.
      if (compress != -1) return std::nullopt;
      ++pointer;
      compress = ++piece_index;
      continue;
    }
    int value = 0, length = 0;
    while (length < 4 && HexDigit(at(pointer)) >= 0) {
      value = value * 16 + HexDigit(at(pointer));
      ++pointer;
      ++length;
    }
    if (at(pointer) == '.') {
      // An IPv4 address in the last two pieces.
      if (length == 0) return std::nullopt;
      // The digits were just read as hexadecimal, so step back and read them again as decimal.
      pointer -= length;
      if (piece_index > 6) return std::nullopt;
      int numbers_seen = 0;
      while (at(pointer) != -1) {
        int ipv4_piece = -1;
        if (numbers_seen > 0) {
          if (at(pointer) == '.' && numbers_seen < 4) {
            ++pointer;
          } else {
            return std::nullopt;
          }
        }
        if (at(pointer) < '0' || at(pointer) > '9') return std::nullopt;
        while (at(pointer) >= '0' && at(pointer) <= '9') {
          int number = at(pointer) - '0';
          if (ipv4_piece == -1) {
            ipv4_piece = number;
          } else if (ipv4_piece == 0) {
            return std::nullopt;
          } else {
            ipv4_piece = ipv4_piece * 10 + number;
          }
          if (ipv4_piece > 255) return std::nullopt;
          ++pointer;
        }
        // Two decimal numbers share one piece: 192 then 168 gives 192 * 256 + 168 = 0xC0A8. The
        // index moves on after the second and fourth number.
        address[piece_index] = static_cast<uint16_t>(address[piece_index] * 0x100 + ipv4_piece);
        ++numbers_seen;
        if (numbers_seen == 2 || numbers_seen == 4) ++piece_index;
      }
      if (numbers_seen != 4) return std::nullopt;
      // The pieces are already stored, so leave before the hexadecimal store at the end of the
      // outer loop.
      break;
    } else if (at(pointer) == ':') {
      ++pointer;
      // A single colon must be followed by something, so "1:" fails while "1::" is taken by the
      // branch at the top of the loop.
      if (at(pointer) == -1) return std::nullopt;
    } else if (at(pointer) != -1) {
      return std::nullopt;
    }
    address[piece_index++] = static_cast<uint16_t>(value);
  }
  // Moves the pieces after the gap to the end, last one first. For "1::2", compress is 2 and
  // piece_index 3, so one swap exchanges address[2] with address[7] and leaves zeros between 1 and
  // 2.
  if (compress != -1) {
    int swaps = piece_index - compress;
    piece_index = 7;
    while (piece_index != 0 && swaps > 0) {
      std::swap(address[piece_index], address[compress + swaps - 1]);
      --piece_index;
      --swaps;
    }
  } else if (piece_index != 8) {
    return std::nullopt;
  }
  return address;
}

// https://url.spec.whatwg.org/#concept-ipv6-serializer
std::string SerializeIpv6(const std::array<uint16_t, 8>& address) {
  // The first longest run of two or more zero pieces is compressed.
  int compress = -1, best = 1;
  for (int i = 0; i < 8;) {
    int j = i;
    while (j < 8 && address[j] == 0) ++j;
    // Starting `best` at 1 leaves a single zero piece uncompressed, and the strict comparison
    // keeps the first of two equal runs.
    if (j - i > best) {
      best = j - i;
      compress = i;
    }
    i = j == i ? i + 1 : j;
  }
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  bool ignore0 = false;
  for (int i = 0; i < 8; ++i) {
    if (ignore0 && address[i] == 0) continue;
    ignore0 = false;
    if (compress == i) {
      // After an earlier piece its own ':' is already written, so one more completes the "::"; at
      // the start both are needed.
      out += i == 0 ? "::" : ":";
      ignore0 = true;
      continue;
    }
    std::string piece;
    uint16_t v = address[i];
    // The body runs at least once so that a zero piece is written as "0".
    do {
      piece.insert(piece.begin(), kHex[v & 15]);
      v >>= 4;
    } while (v);
    out += piece;
    if (i != 7) out += ':';
  }
  return out;
}

// RFC 3492 punycode for one label of code points.
std::optional<std::string> Punycode(const std::u32string& input) {
  constexpr uint32_t kBase = 36, kTmin = 1, kTmax = 26, kSkew = 38, kDamp = 700;
  auto adapt = [](uint32_t delta, uint32_t points, bool first) {
    delta = first ? delta / kDamp : delta / 2;
    delta += delta / points;
    uint32_t k = 0;
    while (delta > ((kBase - kTmin) * kTmax) / 2) {
      delta /= kBase - kTmin;
      k += kBase;
    }
    return k + (kBase - kTmin + 1) * delta / (delta + kSkew);
  };
  auto digit = [](uint32_t d) { return static_cast<char>(d < 26 ? 'a' + d : '0' + d - 26); };
  std::string out;
  for (char32_t c : input) {
    if (c < 0x80) out += static_cast<char>(c);
  }
  uint32_t basic = static_cast<uint32_t>(out.size()), handled = basic;
  if (basic > 0) out += '-';
  uint32_t n = 128, delta = 0, bias = 72;
  while (handled < input.size()) {
    uint32_t m = 0x10FFFF + 1;
    for (char32_t c : input) {
      if (c >= n && c < m) m = c;
    }
    // Computed in 64 bits so that overflow is seen before `delta` is narrowed back to 32.
    uint64_t next = delta + uint64_t{m - n} * (handled + 1);
    if (next > UINT32_MAX) return std::nullopt;
    delta = static_cast<uint32_t>(next);
    n = m;
    for (char32_t c : input) {
      if (c < n && ++delta == 0) return std::nullopt;
      if (c == n) {
        uint32_t q = delta;
        for (uint32_t k = kBase;; k += kBase) {
          // A digit below the threshold `t` ends the number, so the digits need no separator. For
          // 745 with bias 72 the thresholds are 1, 1 and 26, and the digits 10, 21 and 0.
          uint32_t t = k <= bias ? kTmin : (k >= bias + kTmax ? kTmax : k - bias);
          if (q < t) break;
          out += digit(t + (q - t) % (kBase - t));
          q = (q - t) / (kBase - t);
        }
        out += digit(q);
        bias = adapt(delta, handled + 1, handled == basic);
        delta = 0;
        ++handled;
      }
    }
    ++delta;
    ++n;
  }
  return out;
}

// Lower case for the letters of the scripts most domains use: ASCII, Latin-1, Latin
// Extended-A, Greek and Cyrillic (the UTS #46 mapping of their capitals).
char32_t LowerLetter(char32_t c) {
  if (c >= 'A' && c <= 'Z') return c + 32;
  if (c < 0xC0) return c;
  if (c <= 0xDE) return c == 0xD7 ? c : c + 32;
  if ((c >= 0x100 && c <= 0x137) || (c >= 0x14A && c <= 0x177)) return c | 1;
  // In these two ranges the capitals have odd codes, so U+0139 becomes U+013A and an even code is
  // left alone.
  if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E)) return (c & 1) ? c + 1 : c;
  if (c == 0x178) return 0xFF;
  if (c >= 0x391 && c <= 0x3A9 && c != 0x3A2) return c + 32;
  if (c >= 0x410 && c <= 0x42F) return c + 32;
  if (c >= 0x400 && c <= 0x40F) return c + 80;
  return c;
}

// Domain to ASCII with the parts of UTS #46 that matter for real addresses: ASCII lower case,
// the ideographic full stops as label separators, and punycode for labels beyond ASCII.
// FIXME: beyond the letters of LowerLetter, the UTS #46 mapping and NFC are not applied.
std::optional<std::string> DomainToAscii(const std::string& domain) {
  std::u32string label;
  std::string out;
  bool label_ascii = true;
  // Ends the current label, writing it as it is or as punycode, and resets the state for the next
  // one. An empty label adds nothing, so consecutive dots are kept.
  auto flush = [&]() -> bool {
    if (label_ascii) {
      for (char32_t c : label) out += static_cast<char>(c);
    } else {
      std::optional<std::string> encoded = Punycode(label);
      if (!encoded) return false;
      out += "xn--" + *encoded;
    }
    label.clear();
    label_ascii = true;
    return true;
  };
  size_t at = 0;
  while (at < domain.size()) {
    char32_t c = infra::NextUtf8(domain, at);
    // An invalid byte decodes to U+FFFD, which UTS #46 disallows as it stands too.
    if (c == 0xFFFD) return std::nullopt;
    if (c == 0x3002 || c == 0xFF0E || c == 0xFF61) c = '.';
    if (c == '.') {
      if (!flush()) return std::nullopt;
      out += '.';
      continue;
    }
    c = LowerLetter(c);
    if (c >= 0x80) label_ascii = false;
    if (c == 0xAD) continue;  // the soft hyphen maps to nothing
    label += c;
  }
  // The last label has no dot after it to trigger this.
  if (!flush()) return std::nullopt;
  return out;
}

// Whether UTS #46 has anything to do: a code point beyond ASCII, or a label that is already
// punycode (which it checks). Otherwise domain to ASCII is ASCII lower case.
bool NeedsUts46(std::string_view domain) {
  for (size_t at = 0; at < domain.size(); ++at) {
    unsigned char c = static_cast<unsigned char>(domain[at]);
    if (c >= 0x80) return true;
    bool label_start = at == 0 || domain[at - 1] == '.';
    // The length test comes first so that the three bytes after `at` can be read. Setting bit 0x20
    // folds case, so "XN--" matches too.
    if (label_start && domain.size() - at >= 4 && (c | 0x20) == 'x' &&
        (domain[at + 1] | 0x20) == 'n' && domain[at + 2] == '-' && domain[at + 3] == '-')
      return true;
  }
  return false;
}

// https://url.spec.whatwg.org/#concept-domain-to-ascii: UTS #46 by ICU when it is needed and
// loads; the approximation above when ICU is not there.
std::optional<std::string> DomainToAsciiFor(const std::string& domain) {
  if (!NeedsUts46(domain)) {
    std::string lower = domain;
    for (char& c : lower)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    return lower;
  }
  std::string ascii;
  switch (Uts46ToAscii(domain, &ascii)) {
    case IdnaOutcome::kOk:
      return ascii;
    // A refusal is final; only an unavailable ICU leads to the approximation, which is less
    // strict.
    case IdnaOutcome::kInvalid:
      return std::nullopt;
    case IdnaOutcome::kUnavailable:
      break;
  }
  return DomainToAscii(domain);
}

}  // namespace

std::optional<std::string> ParseHost(std::string_view input, bool is_opaque) {
  if (!input.empty() && input.front() == '[') {
    // An empty "[]" passes this test but fails in ParseIpv6, which finds no pieces.
    if (input.back() != ']' || input.size() < 2) return std::nullopt;
    std::optional<std::array<uint16_t, 8>> address = ParseIpv6(input.substr(1, input.size() - 2));
    if (!address) return std::nullopt;
    return "[" + SerializeIpv6(*address) + "]";
  }
  if (is_opaque) {
    // https://url.spec.whatwg.org/#concept-opaque-host-parser
    std::string out;
    for (char c : input) {
      if (c != '%' && IsForbiddenHostByte(static_cast<unsigned char>(c))) return std::nullopt;
      PercentEncodeByte(static_cast<unsigned char>(c), EncodeSet::kC0Control, out);
    }
    // An empty opaque host succeeds with an empty string, whereas an empty domain fails below.
    return out;
  }
  std::optional<std::string> ascii = DomainToAsciiFor(PercentDecode(input));
  if (!ascii || ascii->empty()) return std::nullopt;
  // Checked after decoding, so "a%2Fb", which has become "a/b", is refused.
  for (char c : *ascii) {
    if (IsForbiddenDomainByte(static_cast<unsigned char>(c))) return std::nullopt;
  }
  if (EndsInANumber(*ascii)) return ParseIpv4(*ascii);
  return ascii;
}

}  // namespace web::url
