/*
 * Converts between UTF-8 and the single-byte and CJK encodings, using tables filled from iconv on
 * first use and kept for later calls. The decoding entry points choose by exact encoding name and
 * append to the caller's string, most of the multi-byte decoders reading a lead and trail pair
 * through a shared table. EncodeWithTables works from the same tables turned round into maps from
 * code point to bytes. For a name they do not handle, the entry points return false with nothing
 * appended, so a caller can try them in turn. The four-byte forms of gb18030 are in no table and
 * go through iconv during the conversion.
 */
#include "web/encoding/encoding_tables.h"

#include <errno.h>
#include <iconv.h>

#include <algorithm>
#include <array>
#include <map>
#include <memory>
#include <optional>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "web/infra/utf.h"

namespace web::encoding {
namespace {

// ---- iconv as a table source --------------------------------------------------------------

class IconvTableSource {
 public:
  // The byte order is named so that iconv writes no byte order mark; Decode counts on one
  // character being exactly four bytes. A failed open is kept as iconv's -1 and makes Decode
  // return 0.
  explicit IconvTableSource(const char* from) : cd_(iconv_open("UTF-32LE", from)) {}
  ~IconvTableSource() {
    if (ok()) iconv_close(cd_);
  }
  // A copy would close the same descriptor a second time.
  IconvTableSource(const IconvTableSource&) = delete;
  IconvTableSource& operator=(const IconvTableSource&) = delete;
  bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

  // The one code point these bytes decode to, or 0 when they decode to none or to several.
  char32_t Decode(std::string_view bytes) {
    if (!ok()) return 0;
    // Returns the descriptor to its initial state, so a sequence that failed before does not
    // affect this one.
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    char* in = const_cast<char*>(bytes.data());
    size_t in_left = bytes.size();
    unsigned char out[16];
    char* dst = reinterpret_cast<char*>(out);
    size_t dst_left = sizeof out;
    // iconv reports -1 for invalid or incomplete bytes; leftover input also means that the
    // sequence was not read as a whole.
    if (iconv(cd_, &in, &in_left, &dst, &dst_left) == static_cast<size_t>(-1) || in_left) {
      return 0;
    }
    iconv(cd_, nullptr, nullptr, &dst, &dst_left);  // glibc may hold a character back
    if (sizeof out - dst_left != 4) return 0;
    return static_cast<char32_t>(out[0] | out[1] << 8 | out[2] << 16 | out[3] << 24);
  }

 private:
  iconv_t cd_;
};

// ---- single-byte encodings ----------------------------------------------------------------

using SingleByteTable = std::array<char32_t, 128>;  // bytes 0x80..0xFF

// Translates the standard's names into iconv's. A null result is also how GetSingleByteTable
// learns that an encoding is not single-byte.
const char* SingleByteIconvName(std::string_view name) {
  static const std::pair<std::string_view, const char*> kNames[] = {
      {"IBM866", "CP866"},
      {"ISO-8859-2", "ISO-8859-2"},
      {"ISO-8859-3", "ISO-8859-3"},
      {"ISO-8859-4", "ISO-8859-4"},
      {"ISO-8859-5", "ISO-8859-5"},
      {"ISO-8859-6", "ISO-8859-6"},
      {"ISO-8859-7", "ISO-8859-7"},
      {"ISO-8859-8", "ISO-8859-8"},
      {"ISO-8859-8-I", "ISO-8859-8"},
      {"ISO-8859-10", "ISO-8859-10"},
      {"ISO-8859-13", "ISO-8859-13"},
      {"ISO-8859-14", "ISO-8859-14"},
      {"ISO-8859-15", "ISO-8859-15"},
      {"ISO-8859-16", "ISO-8859-16"},
      {"KOI8-R", "KOI8-R"},
      {"KOI8-U", "KOI8-U"},
      {"macintosh", "MACINTOSH"},
      {"x-mac-cyrillic", "MAC-CYRILLIC"},
      {"windows-874", "CP874"},
      {"windows-1250", "CP1250"},
      {"windows-1251", "CP1251"},
      {"windows-1252", "CP1252"},
      {"windows-1253", "CP1253"},
      {"windows-1254", "CP1254"},
      {"windows-1255", "CP1255"},
      {"windows-1256", "CP1256"},
      {"windows-1257", "CP1257"},
      {"windows-1258", "CP1258"},
  };
  for (const auto& [encoding, iconv_name] : kNames) {
    if (encoding == name) return iconv_name;
  }
  return nullptr;
}

// Where glibc's tables and the standard's indexes disagree.
struct Override {
  std::string_view encoding;
  unsigned char byte;
  char32_t code_point;
};
// Written over the finished table, so these win over what iconv gave.
constexpr Override kSingleByteOverrides[] = {
    {"KOI8-U", 0xAE, 0x045E},    {"KOI8-U", 0xBE, 0x040E},         {"macintosh", 0xC6, 0x2206},
    {"macintosh", 0xF0, 0xF8FF}, {"x-mac-cyrillic", 0xFF, 0x20AC}, {"windows-1255", 0xCA, 0x05BA},
};

// Asks iconv about one byte at a time. `name` is the standard's name, which decides the handling
// of undefined bytes and the overrides; `iconv_name` just opens the source.
std::unique_ptr<SingleByteTable> BuildSingleByteTable(std::string_view name,
                                                      const char* iconv_name) {
  auto table = std::make_unique<SingleByteTable>();
  IconvTableSource source(iconv_name);
  // In a windows encoding an undefined 0x81 becomes U+0081, but an undefined 0xD2 becomes U+FFFD,
  // the same as in the other encodings.
  const bool windows = name.substr(0, 8) == "windows-";
  for (int b = 0x80; b <= 0xFF; ++b) {
    char byte = static_cast<char>(b);
    char32_t cp = source.Decode(std::string_view(&byte, 1));
    // The windows encodings' undefined bytes of 0x80..0x9F are their C1 controls.
    if (cp == 0) cp = windows && b < 0xA0 ? static_cast<char32_t>(b) : 0xFFFD;
    (*table)[b - 0x80] = cp;
  }
  for (const Override& o : kSingleByteOverrides) {
    if (o.encoding == name) (*table)[o.byte - 0x80] = o.code_point;
  }
  return table;
}

// ---- multi-byte encodings -----------------------------------------------------------------

// Code points of two-byte sequences, by lead 0x80..0xFF and trail 0x00..0xFF; 0 = none.
using PairTable = std::vector<char32_t>;

// The lead must be 0x80 or more, or the difference goes negative. 81 40 is entry 1 * 256 + 64 =
// 320.
size_t PairIndex(unsigned char lead, unsigned char trail) {
  return static_cast<size_t>(lead - 0x80) * 256 + trail;
}

// Tries every allowed pair in the given range of leads against the sources in order and keeps the
// first character found, so later sources fill the gaps of earlier ones. `prefix` is put before
// the pair for iconv but is not part of the index.
template <typename TrailOk>
std::unique_ptr<PairTable> BuildPairTable(std::initializer_list<const char*> sources,
                                          unsigned char lead_min, unsigned char lead_max,
                                          TrailOk trail_ok, std::string_view prefix = "") {
  // 128 leads by 256 trails, all starting at 0, which the decoders and InvertPairTable read as no
  // character.
  auto table = std::make_unique<PairTable>(128 * 256, 0);
  std::vector<std::unique_ptr<IconvTableSource>> decoders;
  for (const char* source : sources) decoders.push_back(std::make_unique<IconvTableSource>(source));
  for (int lead = lead_min; lead <= lead_max; ++lead) {
    for (int trail = 0; trail < 256; ++trail) {
      if (!trail_ok(trail)) continue;
      std::string bytes(prefix);
      bytes += static_cast<char>(lead);
      bytes += static_cast<char>(trail);
      for (auto& decoder : decoders) {
        char32_t cp = decoder->Decode(bytes);
        if (cp != 0) {
          (*table)[PairIndex(lead, trail)] = cp;
          break;
        }
      }
    }
  }
  return table;
}

bool InRange(int b, int low, int high) { return b >= low && b <= high; }
bool IsAscii(int b) { return b < 0x80; }

// Leads below 0x80 have no row in the table and answer 0, the same as an unmapped pair.
char32_t Lookup(const PairTable& table, int lead, int trail) {
  return lead >= 0x80
             ? table[PairIndex(static_cast<unsigned char>(lead), static_cast<unsigned char>(trail))]
             : 0;
}

enum class TableId { kShiftJis, kEucJp0208, kEucJp0212, kEucKr, kBig5, kGb18030 };

// Builds a table at the first request for it and returns the kept one afterwards.
const PairTable& Table(TableId id) {
  static std::map<TableId, std::unique_ptr<PairTable>> tables;
  // This reference stays valid while the EUC-JP case below calls Table again, because inserting
  // into a std::map does not move its other entries.
  std::unique_ptr<PairTable>& table = tables[id];
  if (table) return *table;
  switch (id) {
    case TableId::kShiftJis:
      table = BuildPairTable({"CP932"}, 0x81, 0xFC, [](int t) {
        return InRange(t, 0x40, 0x7E) || InRange(t, 0x80, 0xFC);
      });
      break;
    case TableId::kEucJp0208: {
      // EUC-JP and Shift_JIS share the standard's JIS X 0208 index: each EUC-JP pair is read
      // through the Shift_JIS pair of the same pointer.
      const PairTable& shift_jis = Table(TableId::kShiftJis);
      table = std::make_unique<PairTable>(128 * 256, 0);
      for (int lead = 0xA1; lead <= 0xFE; ++lead) {
        for (int trail = 0xA1; trail <= 0xFE; ++trail) {
          // EUC-JP B0 A1 is pointer 15 * 94 = 1410, which is row 7, cell 94, and so Shift_JIS 88
          // 9F.
          int pointer = (lead - 0xA1) * 94 + trail - 0xA1;
          int row = pointer / 188, cell = pointer % 188;
          // Row 0x1F would land on 0xA0; the larger offset takes it to 0xE0, past the single-byte
          // katakana. The trail offset below steps over 0x7F in the same way.
          int sjis_lead = row + (row < 0x1F ? 0x81 : 0xC1);
          int sjis_trail = cell + (cell < 0x3F ? 0x40 : 0x41);
          (*table)[PairIndex(lead, trail)] = Lookup(shift_jis, sjis_lead, sjis_trail);
        }
      }
      break;
    }
    case TableId::kEucJp0212:
      // The 0x8F prefix makes iconv read three-byte sequences, while the table is indexed by the
      // last two bytes.
      table = BuildPairTable(
          {"EUC-JP-MS", "EUC-JP"}, 0xA1, 0xFE, [](int t) { return InRange(t, 0xA1, 0xFE); },
          "\x8F");
      break;
    case TableId::kEucKr:
      table = BuildPairTable({"CP949"}, 0x81, 0xFE, [](int t) { return InRange(t, 0x41, 0xFE); });
      break;
    case TableId::kBig5: {
      // The standard's Big5 index is Big5-HKSCS for the HKSCS rows and for C6A1..C8FE, and
      // the Windows code page 950 for the rest of the common rows; it holds no private-use
      // code points.
      auto trail_ok = [](int t) { return InRange(t, 0x40, 0x7E) || InRange(t, 0xA1, 0xFE); };
      // This pass takes HKSCS first, with code page 950 for what it lacks. The loop below then
      // reverses that preference for the leads A1..F9 other than C6..C8.
      table = BuildPairTable({"BIG5-HKSCS", "CP950"}, 0x81, 0xFE, trail_ok);
      std::unique_ptr<PairTable> cp950 = BuildPairTable({"CP950"}, 0xA1, 0xF9, trail_ok);
      for (int lead = 0xA1; lead <= 0xF9; ++lead) {
        if (InRange(lead, 0xC6, 0xC8)) continue;
        for (int trail = 0; trail < 256; ++trail) {
          // Pairs that code page 950 lacks keep their HKSCS character.
          char32_t cp = (*cp950)[PairIndex(lead, trail)];
          if (cp) (*table)[PairIndex(lead, trail)] = cp;
        }
      }
      // Runs after both fills so that it clears private-use characters from either source; those
      // pairs then decode as errors.
      for (char32_t& cp : *table) {
        if (InRange(static_cast<int>(cp), 0xE000, 0xF8FF)) cp = 0;
      }
      (*table)[PairIndex(0xF9, 0xFE)] = 0xFFED;
      break;
    }
    case TableId::kGb18030:
      // Holds the two-byte forms alone. Trails 0x30..0x39 are left out because they mark a
      // four-byte sequence.
      table = BuildPairTable({"GB18030"}, 0x81, 0xFE, [](int t) {
        return InRange(t, 0x40, 0x7E) || InRange(t, 0x80, 0xFE);
      });
      // The standard's index keeps these six in the private-use area, where glibc follows
      // GB 18030-2005's supplementary-plane code points; and it gives A3A0 a character.
      for (const auto& [lead, trail, cp] : {std::tuple{0xFE, 0x51, 0xE816},
                                            {0xFE, 0x52, 0xE817},
                                            {0xFE, 0x53, 0xE818},
                                            {0xFE, 0x6C, 0xE831},
                                            {0xFE, 0x76, 0xE83B},
                                            {0xFE, 0x91, 0xE855},
                                            {0xA3, 0xA0, 0x3000}}) {
        (*table)[PairIndex(lead, trail)] = cp;
      }
      break;
  }
  return *table;
}

// The decoders walk the bytes with the standard's state; `Emit` appends a code point and
// `Error` a U+FFFD. An ASCII byte that could not complete a sequence is read again.
class Output {
 public:
  // Keeps a reference, so the string must outlive this object.
  explicit Output(std::string& out) : out_(out) {}
  void Emit(char32_t cp) {
    if (cp < 0x80) {
      out_ += static_cast<char>(cp);  // the common case, kept inline
    } else {
      infra::AppendUtf8(cp, out_);
    }
  }
  void Error() { infra::AppendUtf8(0xFFFD, out_); }

 private:
  std::string& out_;
};

// https://encoding.spec.whatwg.org/#shift_jis-decoder
void DecodeShiftJis(std::string_view bytes, Output& out) {
  const PairTable& table = Table(TableId::kShiftJis);
  int lead = 0;
  for (size_t i = 0; i < bytes.size(); ++i) {
    int b = static_cast<unsigned char>(bytes[i]);
    if (lead) {
      int l = lead;
      // Cleared before the pair is judged, so that each way out below starts the next byte with no
      // lead pending.
      lead = 0;
      if (InRange(b, 0x40, 0x7E) || InRange(b, 0x80, 0xFC)) {
        // F0 40 gives (0xF0 - 0xC1) * 188 + 0 = 8836, the first user-defined pointer, which
        // becomes U+E000. F9 FC gives 10715, the last.
        int pointer = (l - (l < 0xA0 ? 0x81 : 0xC1)) * 188 + b - (b < 0x7F ? 0x40 : 0x41);
        if (InRange(pointer, 8836, 10715)) {
          out.Emit(0xE000 - 8836 + pointer);  // the user-defined area
          continue;
        }
        // A pair in the valid range may still have no character; it then falls through to the
        // error.
        if (char32_t cp = Lookup(table, l, b)) {
          out.Emit(cp);
          continue;
        }
      }
      out.Error();
      // 81 22 gives U+FFFD and then the quote itself. Without the step back, a stray lead would
      // swallow a quote or '<' that markup depends on.
      if (IsAscii(b)) --i;
      continue;
    }
    if (IsAscii(b) || b == 0x80) {
      // 0x80 is not an error in Shift_JIS; it passes through as U+0080.
      out.Emit(b);
    } else if (InRange(b, 0xA1, 0xDF)) {
      // Single-byte half-width katakana: 0xA1 gives U+FF61 and 0xDF gives U+FF9F.
      out.Emit(0xFF61 - 0xA1 + b);
    } else if (InRange(b, 0x81, 0x9F) || InRange(b, 0xE0, 0xFC)) {
      lead = b;
    } else {
      out.Error();
    }
  }
  // The input ended between a lead and its trail.
  if (lead) out.Error();
}

// https://encoding.spec.whatwg.org/#euc-jp-decoder
void DecodeEucJp(std::string_view bytes, Output& out) {
  const PairTable& jis0208 = Table(TableId::kEucJp0208);
  int lead = 0;
  bool jis0212 = false;
  for (size_t i = 0; i < bytes.size(); ++i) {
    int b = static_cast<unsigned char>(bytes[i]);
    // After 0x8E one byte completes a half-width katakana, so this must be tested before the
    // general pair handling.
    if (lead == 0x8E && InRange(b, 0xA1, 0xDF)) {
      lead = 0;
      out.Emit(0xFF61 - 0xA1 + b);
      continue;
    }
    if (lead == 0x8F && InRange(b, 0xA1, 0xFE)) {
      // 0x8F opens a three-byte sequence. This second byte becomes the lead of the pair, and the
      // flag tells the next round which table to use.
      jis0212 = true;
      lead = b;
      continue;
    }
    if (lead) {
      int l = lead;
      lead = 0;
      char32_t cp = 0;
      // A lead of 0x8E or 0x8F that reaches this point had an unsuitable byte after it; it fails
      // the range test and ends as an error.
      if (InRange(l, 0xA1, 0xFE) && InRange(b, 0xA1, 0xFE)) {
        // Table is called in the chosen arm, so the JIS X 0212 table is not built until a text
        // needs it.
        cp = Lookup(jis0212 ? Table(TableId::kEucJp0212) : jis0208, l, b);
      }
      // Reset on success and failure alike, or the next two-byte pair would be looked up in the
      // wrong table.
      jis0212 = false;
      if (cp) {
        out.Emit(cp);
        continue;
      }
      out.Error();
      if (IsAscii(b)) --i;
      continue;
    }
    if (IsAscii(b)) {
      out.Emit(b);
    } else if (b == 0x8E || b == 0x8F || InRange(b, 0xA1, 0xFE)) {
      lead = b;
    } else {
      out.Error();
    }
  }
  if (lead) out.Error();
}

// https://encoding.spec.whatwg.org/#euc-kr-decoder and #big5-decoder: one lead, one trail.
void DecodeEucKr(std::string_view bytes, Output& out) {
  const PairTable& table = Table(TableId::kEucKr);
  int lead = 0;
  for (size_t i = 0; i < bytes.size(); ++i) {
    int b = static_cast<unsigned char>(bytes[i]);
    if (lead) {
      int l = lead;
      lead = 0;
      // Letters are valid trails here: 81 41 is one Korean syllable, not an error followed by 'A'.
      // An ASCII byte is read again just when the pair has no character.
      if (char32_t cp = InRange(b, 0x41, 0xFE) ? Lookup(table, l, b) : 0) {
        out.Emit(cp);
        continue;
      }
      out.Error();
      if (IsAscii(b)) --i;
      continue;
    }
    if (IsAscii(b)) {
      out.Emit(b);
    } else if (InRange(b, 0x81, 0xFE)) {
      lead = b;
    } else {
      out.Error();
    }
  }
  if (lead) out.Error();
}

void DecodeBig5(std::string_view bytes, Output& out) {
  const PairTable& table = Table(TableId::kBig5);
  int lead = 0;
  for (size_t i = 0; i < bytes.size(); ++i) {
    int b = static_cast<unsigned char>(bytes[i]);
    if (lead) {
      int l = lead;
      lead = 0;
      if (InRange(b, 0x40, 0x7E) || InRange(b, 0xA1, 0xFE)) {
        // 88 62 gives 7 * 157 + 0x62 - 0x40 = 1133, the first of the special pointers.
        int pointer = (l - 0x81) * 157 + b - (b < 0x7F ? 0x40 : 0x62);
        // Four pointers decode to a letter and a combining mark.
        switch (pointer) {
          case 1133:
            out.Emit(0x00CA);
            out.Emit(0x0304);
            // Inside the switch this continues the byte loop, skipping the lookup and the error
            // below.
            continue;
          case 1135:
            out.Emit(0x00CA);
            out.Emit(0x030C);
            continue;
          case 1164:
            out.Emit(0x00EA);
            out.Emit(0x0304);
            continue;
          case 1166:
            out.Emit(0x00EA);
            out.Emit(0x030C);
            continue;
          default:
            break;
        }
        if (char32_t cp = Lookup(table, l, b)) {
          out.Emit(cp);
          continue;
        }
      }
      out.Error();
      if (IsAscii(b)) --i;
      continue;
    }
    if (IsAscii(b)) {
      out.Emit(b);
    } else if (InRange(b, 0x81, 0xFE)) {
      lead = b;
    } else {
      out.Error();
    }
  }
  if (lead) out.Error();
}

// https://encoding.spec.whatwg.org/#iso-2022-jp-decoder
void DecodeIso2022Jp(std::string_view bytes, Output& out) {
  enum class State { kAscii, kRoman, kKatakana, kLeadByte, kTrailByte, kEscapeStart, kEscape };
  const PairTable& jis0208 = Table(TableId::kEucJp0208);  // EUC-JP bytes are JIS bytes + 0x80
  // `state` is where the decoder is now. `output_state` is the character set the last complete
  // escape chose, to which a broken escape returns.
  State state = State::kAscii, output_state = State::kAscii;
  int lead = 0;
  // True from a complete escape until something is decoded, so that an escape directly after
  // another can be reported.
  bool output = false;
  // One step past the end, where `b` is -1.
  for (size_t i = 0; i <= bytes.size(); ++i) {
    const int b = i < bytes.size() ? static_cast<unsigned char>(bytes[i]) : -1;
    const bool end = b < 0;
    switch (state) {
      case State::kAscii:
      case State::kRoman:
        if (b == 0x1B) {
          state = State::kEscapeStart;
        } else if (end) {
          return;
        } else if (b <= 0x7F && b != 0x0E && b != 0x0F) {
          output = false;
          // The Roman set differs from ASCII in two places: 0x5C is the yen sign and 0x7E the
          // overline.
          if (state == State::kRoman && b == 0x5C) {
            out.Emit(0xA5);
          } else if (state == State::kRoman && b == 0x7E) {
            out.Emit(0x203E);
          } else {
            out.Emit(b);
          }
        } else {
          output = false;
          out.Error();
        }
        break;
      case State::kKatakana:
        if (b == 0x1B) {
          state = State::kEscapeStart;
        } else if (end) {
          return;
        } else {
          output = false;
          if (InRange(b, 0x21, 0x5F)) {
            // 0x21 gives U+FF61 and 0x5F gives U+FF9F.
            out.Emit(0xFF61 - 0x21 + b);
          } else {
            out.Error();
          }
        }
        break;
      case State::kLeadByte:
        if (b == 0x1B) {
          state = State::kEscapeStart;
        } else if (end) {
          return;
        } else {
          output = false;
          if (InRange(b, 0x21, 0x7E)) {
            lead = b;
            state = State::kTrailByte;
          } else {
            out.Error();
          }
        }
        break;
      case State::kTrailByte:
        if (b == 0x1B) {
          state = State::kEscapeStart;
          // The lead waiting for its trail is lost and costs one U+FFFD, but the escape itself
          // still takes effect.
          out.Error();
        } else if (InRange(b, 0x21, 0x7E)) {
          state = State::kLeadByte;
          // JIS 30 21 is looked up as B0 A1.
          if (char32_t cp = Lookup(jis0208, lead + 0x80, b + 0x80)) {
            out.Emit(cp);
          } else {
            out.Error();
          }
        } else {
          state = State::kLeadByte;
          out.Error();
          if (end) --i;  // the end is read again, in the lead byte state
        }
        break;
      case State::kEscapeStart:
        if (b == 0x24 || b == 0x28) {
          // `lead` is borrowed here to hold the middle byte of the escape.
          lead = b;
          state = State::kEscape;
        } else {
          // The 0x1B alone is dropped as an error. At the end there is nothing to read again, so
          // the loop finishes.
          if (!end) --i;  // this byte is read again
          output = false;
          state = output_state;
          out.Error();
        }
        break;
      case State::kEscape: {
        const int l = lead;
        lead = 0;
        std::optional<State> next;
        if (l == 0x28 && b == 0x42) next = State::kAscii;
        if (l == 0x28 && b == 0x4A) next = State::kRoman;
        if (l == 0x28 && b == 0x49) next = State::kKatakana;
        // Both final bytes select the same JIS X 0208 table.
        if (l == 0x24 && (b == 0x40 || b == 0x42)) next = State::kLeadByte;
        if (next) {
          state = output_state = *next;
          const bool previous = output;
          output = true;
          if (previous) out.Error();  // two escapes in a row
        } else {
          // ESC ( X becomes U+FFFD followed by "(X" in the previous character set. Two bytes of
          // the escape precede this position, so i is at least 2 and cannot wrap.
          i -= 2;  // the lead and this byte are read again
          output = false;
          state = output_state;
          out.Error();
        }
        break;
      }
    }
  }
}

// https://encoding.spec.whatwg.org/#gb18030-decoder (GBK decodes the same way).
void DecodeGb18030(std::string_view bytes, Output& out) {
  const PairTable& table = Table(TableId::kGb18030);
  std::unique_ptr<IconvTableSource> four_byte;  // opened on the first four-byte sequence
  // The bytes of an unfinished sequence. They are filled in order, and the last one that is not
  // zero tells how far the sequence has come.
  int first = 0, second = 0, third = 0;
  for (size_t i = 0; i < bytes.size(); ++i) {
    int b = static_cast<unsigned char>(bytes[i]);
    if (third) {
      if (!InRange(b, 0x30, 0x39)) {
        // The second and third bytes (and this one) are read again.
        out.Error();
        // With the loop's step this resumes at the second byte. 81 30 81 41 gives U+FFFD, then
        // '0', then the pair 81 41.
        i -= 3;
        first = second = third = 0;
        continue;
      }
      if (!four_byte) four_byte = std::make_unique<IconvTableSource>("GB18030");
      const char sequence[4] = {static_cast<char>(first), static_cast<char>(second),
                                static_cast<char>(third), static_cast<char>(b)};
      // Four well-formed bytes without a character cost one U+FFFD together, and none of them is
      // read again.
      char32_t cp = four_byte->Decode(std::string_view(sequence, 4));
      first = second = third = 0;
      if (cp) {
        out.Emit(cp);
      } else {
        out.Error();
      }
      continue;
    }
    if (second) {
      if (InRange(b, 0x81, 0xFE)) {
        third = b;
        continue;
      }
      out.Error();
      i -= 2;  // the second byte and this one are read again
      // Dropping the first byte alone lets the second, a digit, come out as itself.
      first = second = 0;
      continue;
    }
    if (first) {
      if (InRange(b, 0x30, 0x39)) {
        second = b;
        continue;
      }
      // A first byte followed by anything but a digit is an ordinary pair and goes through the
      // table.
      int lead = first;
      first = 0;
      if (char32_t cp =
              (InRange(b, 0x40, 0x7E) || InRange(b, 0x80, 0xFE)) ? Lookup(table, lead, b) : 0) {
        out.Emit(cp);
        continue;
      }
      out.Error();
      if (IsAscii(b)) --i;
      continue;
    }
    if (IsAscii(b)) {
      out.Emit(b);
    } else if (b == 0x80) {
      // A lone 0x80 is the euro sign, matching the byte that EncodeWithTables writes for it in
      // GBK.
      out.Emit(0x20AC);
    } else if (InRange(b, 0x81, 0xFE)) {
      first = b;
    } else {
      out.Error();
    }
  }
  // An unfinished sequence gives one U+FFFD, whether one, two or three bytes of it arrived.
  if (first || second || third) out.Error();
}

// Returns null for an encoding that is not single-byte, which callers use as the test for that.
// The result stays valid because entries are not removed from the map.
const SingleByteTable* GetSingleByteTable(std::string_view encoding) {
  const char* iconv_name = SingleByteIconvName(encoding);
  if (!iconv_name) return nullptr;
  // std::less<> lets find take the string_view without building a string for each lookup.
  static std::map<std::string, std::unique_ptr<SingleByteTable>, std::less<>> tables;
  auto it = tables.find(encoding);
  if (it == tables.end()) {
    it = tables.emplace(std::string(encoding), BuildSingleByteTable(encoding, iconv_name)).first;
  }
  return it->second.get();
}

// ---- encoders -----------------------------------------------------------------------------

// Code point -> the bytes of its pointer, made from a decoder's table: the first pointer of a
// code point unless `prefer_last` says otherwise; leads below `lead_min` left out.
using EncodeMap = std::unordered_map<char32_t, uint16_t>;

// Walks the pairs in ascending order, so the first one stored for a character is the lowest.
std::unique_ptr<EncodeMap> InvertPairTable(const PairTable& table, int lead_min,
                                           bool (*prefer_last)(char32_t)) {
  auto map = std::make_unique<EncodeMap>();
  // The lower bound of 0x80 keeps PairIndex within its range.
  for (int lead = std::max(lead_min, 0x80); lead <= 0xFF; ++lead) {
    for (int trail = 0; trail < 256; ++trail) {
      char32_t cp = table[PairIndex(lead, trail)];
      if (!cp) continue;
      uint16_t bytes = static_cast<uint16_t>(lead << 8 | trail);
      // emplace leaves an existing entry alone. In gb18030 both A1A1 and A3A0 decode to U+3000,
      // and A1A1 is the one kept for encoding.
      auto [it, inserted] = map->emplace(cp, bytes);
      if (!inserted && prefer_last && prefer_last(cp)) it->second = bytes;
    }
  }
  return map;
}

bool NoPreference(char32_t) { return false; }
// https://encoding.spec.whatwg.org/#index-big5-pointer
bool Big5PrefersLast(char32_t cp) {
  // For these characters a later pair replaces the earlier one, so the highest pair is used.
  return cp == 0x2550 || cp == 0x255E || cp == 0x2561 || cp == 0x256A || cp == 0x5341 ||
         cp == 0x5345;
}

// Turns a decoding table round at the first request and keeps the map under the same id.
const EncodeMap& GetEncodeMap(TableId id) {
  static std::map<TableId, std::unique_ptr<EncodeMap>> maps;
  std::unique_ptr<EncodeMap>& map = maps[id];
  if (!map) {
    switch (id) {
      case TableId::kShiftJis: {
        // https://encoding.spec.whatwg.org/#index-shift_jis-pointer: pointers 8272..8835
        // (leads ED and EE) are left out, so the IBM extensions encode as FA..FC.
        PairTable table = Table(TableId::kShiftJis);
        // The rows are cleared in a copy, since decoding must still be able to read them.
        for (int lead = 0xED; lead <= 0xEE; ++lead) {
          for (int trail = 0; trail < 256; ++trail) table[PairIndex(lead, trail)] = 0;
        }
        map = InvertPairTable(table, 0x81, NoPreference);
        break;
      }
      case TableId::kBig5:
        // Pairs with leads below 0xA1 can be decoded but are not produced when encoding.
        map = InvertPairTable(Table(id), 0xA1, Big5PrefersLast);
        break;
      default:
        map = InvertPairTable(Table(id), 0x81, NoPreference);
        break;
    }
  }
  return *map;
}

// Code point -> byte of a single-byte encoding (the lowest byte of duplicates), kept.
const EncodeMap& GetSingleByteEncodeMap(std::string_view encoding, const SingleByteTable& table) {
  static std::map<std::string, std::unique_ptr<EncodeMap>, std::less<>> maps;
  auto it = maps.find(encoding);
  if (it == maps.end()) {
    auto map = std::make_unique<EncodeMap>();
    // Counting down makes the lowest byte the last one written, so it wins among duplicates.
    for (int b = 0xFF; b >= 0x80; --b) {
      // U+FFFD marks an undefined byte, which must not become the encoding of U+FFFD itself.
      if (table[b - 0x80] != 0xFFFD) (*map)[table[b - 0x80]] = static_cast<uint16_t>(b);
    }
    it = maps.emplace(std::string(encoding), std::move(map)).first;
  }
  return *it->second;
}

class Encoder {
 public:
  Encoder(bool numeric_references, std::string& out)
      : numeric_references_(numeric_references), out_(out) {}
  void Byte(int b) { out_ += static_cast<char>(b); }
  // Writes the high byte first, which is the lead as InvertPairTable packed it.
  void Pair(uint16_t bytes) {
    Byte(bytes >> 8);
    Byte(bytes & 0xFF);
  }
  // With numeric references U+1F600 is written as "&#128512;", in ASCII digits that the encodings
  // here share.
  void Error(char32_t cp) {
    if (numeric_references_) {
      out_ += "&#" + std::to_string(static_cast<uint32_t>(cp)) + ";";
    } else {
      out_ += '?';
    }
  }
  // Writes nothing when the character is not in the map, leaving the caller to choose what to do.
  bool Mapped(const EncodeMap& map, char32_t cp) {
    auto it = map.find(cp);
    if (it == map.end()) return false;
    Pair(it->second);
    return true;
  }

 private:
  bool numeric_references_;
  std::string& out_;
};

// Encodes one character at a time through iconv (gb18030's four-byte forms).
class IconvCharEncoder {
 public:
  explicit IconvCharEncoder(const char* to) : cd_(iconv_open(to, "UTF-8")) {}
  ~IconvCharEncoder() {
    if (cd_ != reinterpret_cast<iconv_t>(-1)) iconv_close(cd_);
  }
  IconvCharEncoder(const IconvCharEncoder&) = delete;
  IconvCharEncoder& operator=(const IconvCharEncoder&) = delete;

  // The bytes of the character, or "" when iconv cannot encode it.
  std::string Encode(const std::string& utf8) {
    if (cd_ == reinterpret_cast<iconv_t>(-1)) return "";
    // Clears any state left by the previous character, including one that failed.
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    char* in = const_cast<char*>(utf8.data());
    size_t in_left = utf8.size();
    char buffer[16];
    char* dst = buffer;
    size_t dst_left = sizeof buffer;
    // Both a refusal by iconv and input left over count as failure.
    if (iconv(cd_, &in, &in_left, &dst, &dst_left) == static_cast<size_t>(-1) || in_left) {
      return "";
    }
    return std::string(buffer, dst - buffer);
  }

 private:
  iconv_t cd_;
};

// https://encoding.spec.whatwg.org/#index-iso-2022-jp-katakana: half-width katakana as the
// full-width ones that JIS X 0208 holds.
constexpr char16_t kIso2022JpKatakana[63] = {
    0x3002, 0x300C, 0x300D, 0x3001, 0x30FB, 0x30F2, 0x30A1, 0x30A3, 0x30A5, 0x30A7, 0x30A9,
    0x30E3, 0x30E5, 0x30E7, 0x30C3, 0x30FC, 0x30A2, 0x30A4, 0x30A6, 0x30A8, 0x30AA, 0x30AB,
    0x30AD, 0x30AF, 0x30B1, 0x30B3, 0x30B5, 0x30B7, 0x30B9, 0x30BB, 0x30BD, 0x30BF, 0x30C1,
    0x30C4, 0x30C6, 0x30C8, 0x30CA, 0x30CB, 0x30CC, 0x30CD, 0x30CE, 0x30CF, 0x30D2, 0x30D5,
    0x30D8, 0x30DB, 0x30DE, 0x30DF, 0x30E0, 0x30E1, 0x30E2, 0x30E4, 0x30E6, 0x30E8, 0x30E9,
    0x30EA, 0x30EB, 0x30EC, 0x30ED, 0x30EF, 0x30F3, 0x309B, 0x309C};

// https://encoding.spec.whatwg.org/#iso-2022-jp-encoder
void EncodeIso2022Jp(std::string_view utf8, Encoder& out) {
  enum class State { kAscii, kRoman, kJis0208 };
  const EncodeMap& jis0208 = GetEncodeMap(TableId::kEucJp0208);
  State state = State::kAscii;
  auto escape = [&](State next) {
    // The order must match State, whose value is the index.
    static constexpr const char* kEscapes[] = {"\x1B(B", "\x1B(J", "\x1B$B"};
    for (const char* c = kEscapes[static_cast<int>(next)]; *c; ++c) out.Byte(*c);
    state = next;
  };
  for (size_t at = 0; at < utf8.size();) {
    char32_t cp = infra::NextUtf8(utf8, at);
    const bool ascii = cp < 0x80;
    if (state != State::kJis0208 && (cp == 0x0E || cp == 0x0F || cp == 0x1B)) {
      out.Error(0xFFFD);
      continue;
    }
    if (ascii && (state == State::kAscii || (state == State::kRoman && cp != 0x5C && cp != 0x7E))) {
      out.Byte(static_cast<int>(cp));
      continue;
    }
    // The yen sign and overline are at hand in the Roman set, so no new escape is needed.
    if (state == State::kRoman && (cp == 0xA5 || cp == 0x203E)) {
      out.Byte(cp == 0xA5 ? 0x5C : 0x7E);
      continue;
    }
    if (ascii) {
      escape(State::kAscii);
      out.Byte(static_cast<int>(cp));
      continue;
    }
    if (cp == 0xA5 || cp == 0x203E) {
      // From ASCII or JIS X 0208 the yen sign is written as ESC ( J and then 0x5C.
      escape(State::kRoman);
      out.Byte(cp == 0xA5 ? 0x5C : 0x7E);
      continue;
    }
    // The table has the full-width hyphen-minus where this text has a minus sign, so that is what
    // is looked up.
    char32_t lookup = cp == 0x2212 ? 0xFF0D : cp;
    // The range has 63 characters, matching the array: U+FF61 is entry 0 and U+FF9F entry 62.
    if (lookup >= 0xFF61 && lookup <= 0xFF9F) lookup = kIso2022JpKatakana[lookup - 0xFF61];
    auto it = jis0208.find(lookup);
    if (it == jis0208.end()) {
      // The reference goes out in ASCII.
      if (state == State::kJis0208) escape(State::kAscii);
      // Names the original character, not the substitute used for the lookup.
      out.Error(cp);
      continue;
    }
    if (state != State::kJis0208) escape(State::kJis0208);
    // The map holds EUC-JP bytes; B0 A1 goes out as 30 21.
    out.Byte((it->second >> 8) - 0x80);
    out.Byte((it->second & 0xFF) - 0x80);
  }
  // Ends the text in ASCII, so that whatever is appended after it is read correctly.
  if (state != State::kAscii) escape(State::kAscii);
}

// https://encoding.spec.whatwg.org/#shift_jis-encoder and #euc-jp-encoder
void EncodeJapanese(char32_t cp, bool euc, Encoder& out) {
  if (cp < 0x80 || (!euc && cp == 0x80)) return out.Byte(static_cast<int>(cp));
  // This and the next line lose information: the bytes decode back as a backslash and a tilde.
  if (cp == 0xA5) return out.Byte(0x5C);
  if (cp == 0x203E) return out.Byte(0x7E);
  if (cp >= 0xFF61 && cp <= 0xFF9F) {
    // EUC-JP marks half-width katakana with 0x8E; in Shift_JIS the one byte is enough.
    if (euc) out.Byte(0x8E);
    return out.Byte(static_cast<int>(cp - 0xFF61 + 0xA1));
  }
  // The tables hold U+FF0D for this character, so the minus sign is changed before the lookup.
  if (cp == 0x2212) cp = 0xFF0D;
  if (!out.Mapped(GetEncodeMap(euc ? TableId::kEucJp0208 : TableId::kShiftJis), cp)) {
    out.Error(cp == 0xFF0D ? 0x2212 : cp);
  }
}

}  // namespace

// Tests the name before touching `out`, so a false return leaves it as it was.
bool DecodeSingleByte(std::string_view bytes, std::string_view encoding, std::string& out) {
  const SingleByteTable* table = GetSingleByteTable(encoding);
  if (!table) return false;
  out.reserve(out.size() + bytes.size() + bytes.size() / 2);
  for (unsigned char b : bytes) {
    if (b < 0x80) {
      out += static_cast<char>(b);
    } else {
      infra::AppendUtf8((*table)[b - 0x80], out);
    }
  }
  return true;
}

// `out` may get more capacity for an unknown name, but its content does not change.
bool DecodeMultiByte(std::string_view bytes, std::string_view encoding, std::string& out) {
  Output output(out);
  out.reserve(out.size() + bytes.size() * 3 / 2);
  if (encoding == "Shift_JIS") {
    DecodeShiftJis(bytes, output);
  } else if (encoding == "EUC-JP") {
    DecodeEucJp(bytes, output);
  } else if (encoding == "EUC-KR") {
    DecodeEucKr(bytes, output);
  } else if (encoding == "Big5") {
    DecodeBig5(bytes, output);
  } else if (encoding == "GBK" || encoding == "gb18030") {
    DecodeGb18030(bytes, output);
  } else if (encoding == "ISO-2022-JP") {
    DecodeIso2022Jp(bytes, output);
  } else {
    return false;
  }
  return true;
}

bool EncodeWithTables(std::string_view utf8, std::string_view encoding, bool numeric_references,
                      std::string& out) {
  const SingleByteTable* single = GetSingleByteTable(encoding);
  const bool japanese = encoding == "Shift_JIS" || encoding == "EUC-JP";
  const bool gb = encoding == "GBK" || encoding == "gb18030";
  // This encoding carries a character set from one character to the next, so it has a loop of its
  // own instead of the one below.
  if (encoding == "ISO-2022-JP") {
    Encoder encoder(numeric_references, out);
    EncodeIso2022Jp(utf8, encoder);
    return true;
  }
  if (!single && !japanese && !gb && encoding != "EUC-KR" && encoding != "Big5") return false;

  // Fetched once before the loop, so that the map is not searched for by name at each character.
  const EncodeMap* single_map = single ? &GetSingleByteEncodeMap(encoding, *single) : nullptr;
  std::unique_ptr<IconvCharEncoder> four_byte;  // opened on the first four-byte character
  Encoder encoder(numeric_references, out);
  out.reserve(out.size() + utf8.size());
  for (size_t at = 0; at < utf8.size();) {
    char32_t cp = infra::NextUtf8(utf8, at);
    if (cp < 0x80) {
      encoder.Byte(static_cast<int>(cp));
    } else if (single) {
      auto it = single_map->find(cp);
      if (it != single_map->end()) {
        encoder.Byte(it->second);
      } else {
        encoder.Error(cp);
      }
    } else if (japanese) {
      EncodeJapanese(cp, encoding == "EUC-JP", encoder);
    } else if (encoding == "EUC-KR") {
      if (!encoder.Mapped(GetEncodeMap(TableId::kEucKr), cp)) encoder.Error(cp);
    } else if (encoding == "Big5") {
      if (!encoder.Mapped(GetEncodeMap(TableId::kBig5), cp)) encoder.Error(cp);
    } else {
      // https://encoding.spec.whatwg.org/#gb18030-encoder
      if (cp == 0xE5E5) {
        // Refused before the pair map or iconv can offer bytes for it.
        encoder.Error(cp);
      } else if (encoding == "GBK" && cp == 0x20AC) {
        // GBK writes the euro sign as one byte; gb18030 goes on to the pair map for it.
        encoder.Byte(0x80);
      } else if (!encoder.Mapped(GetEncodeMap(TableId::kGb18030), cp)) {
        if (encoding == "GBK") {
          // GBK stops at two bytes, so a character without a pair is an error instead of a
          // four-byte form.
          encoder.Error(cp);
          continue;
        }
        // Four bytes, from iconv.
        std::string one;
        infra::AppendUtf8(cp, one);
        if (!four_byte) four_byte = std::make_unique<IconvCharEncoder>("GB18030");
        std::string bytes = four_byte->Encode(one);
        // Anything but four bytes counts as a failure: an empty result means that iconv refused,
        // and a shorter form would contradict the map, which found no pair.
        if (bytes.size() == 4) {
          // This is the string the encoder also writes to, so the order of the output is kept.
          out += bytes;
        } else {
          encoder.Error(cp);
        }
      }
    }
  }
  return true;
}

}  // namespace web::encoding
