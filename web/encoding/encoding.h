// Character encodings of the web: labels, detection from the bytes and the transport, decoding
// to UTF-8 and encoding from it, through iconv with the process locale kept out of it.
// https://encoding.spec.whatwg.org/ and
// https://html.spec.whatwg.org/#determining-the-character-encoding
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace web::encoding {

// The canonical name of an encoding label ("shift_jis", "x-sjis" -> "Shift_JIS"; "latin1",
// "iso-8859-1", "ascii" -> "windows-1252"; "utf8" -> "UTF-8"); nullopt for an unknown label.
std::optional<std::string> CanonicalEncoding(std::string_view label);

// The encoding of a document: a byte order mark, then the transport's charset (from the
// Content-Type header, may be empty), then the <meta> prescan of the first 1024 bytes, then
// UTF-8 for bytes that are all valid UTF-8 and not all ASCII, then the legacy encoding the bytes
// show (encoding_guess.h), then windows-1252. `confident`
// tells whether it came from a BOM or the transport.
struct DetectedEncoding {
  std::string name;
  bool confident = false;
  size_t bom_length = 0;
};
DetectedEncoding DetectEncoding(std::string_view bytes, std::string_view transport_charset);

// Only the <meta> prescan (the encoding sniffing tests).
std::optional<std::string> PrescanMetaCharset(std::string_view bytes);

// The charset named by a <meta http-equiv=content-type content="..."> value (or a Content-Type
// header): the raw label, not yet made canonical; nullopt when there is none.
std::optional<std::string> ExtractCharsetFromContent(std::string_view content);

// The encoding a form submits in: UTF-16 and "replacement" submit as UTF-8.
// https://encoding.spec.whatwg.org/#get-an-output-encoding
std::string OutputEncoding(std::string_view encoding);

// Decodes bytes of `encoding` to UTF-8: invalid sequences become U+FFFD; windows-1252's five
// undefined bytes map to the C1 controls, as browsers do. Never fails for a known encoding.
std::string DecodeToUtf8(std::string_view bytes, std::string_view encoding);

// Encodes UTF-8 into `encoding`. Characters it lacks become "&#NNNN;" (the form-submission
// rule of the HTML standard) when `numeric_references`, else '?'.
std::string EncodeFromUtf8(std::string_view utf8, std::string_view encoding,
                           bool numeric_references);

}  // namespace web::encoding
