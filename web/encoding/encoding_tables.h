// The decoders and encoders of https://encoding.spec.whatwg.org/ for the single-byte encodings and
// the CJK multi-byte ones. The byte structure (which bytes lead, which may follow, how much an
// error consumes) follows the standard's algorithms; the code point of each well-formed sequence
// comes from iconv's table, looked up once per process and kept, with the few entries where
// glibc's tables differ from the standard's indexes corrected.
#pragma once

#include <string>
#include <string_view>

namespace web::encoding {

// Appends the UTF-8 decoding of `bytes`. False when `encoding` (a canonical name) is not one of
// these decoders' encodings.
bool DecodeSingleByte(std::string_view bytes, std::string_view encoding, std::string& out);
bool DecodeMultiByte(std::string_view bytes, std::string_view encoding, std::string& out);

// Appends `utf8` encoded by the standard's encoder of a single-byte or CJK encoding (the
// inverse of the decoders' tables, with the standard's choice among duplicate entries);
// characters it lacks become "&#N;" or '?'. False for other encodings.
bool EncodeWithTables(std::string_view utf8, std::string_view encoding, bool numeric_references,
                      std::string& out);

}  // namespace web::encoding
