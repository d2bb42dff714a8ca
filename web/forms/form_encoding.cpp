// https://html.spec.whatwg.org/#form-submission-algorithm: the three byte forms of an entry
// list. Names and values are encoded into the form's output encoding first; characters it
// lacks become numeric character references, as browsers send them.
#include "web/forms/form_encoding.h"

#include <random>

#include "web/encoding/encoding.h"
#include "web/url/url_percent.h"

namespace web::forms {
namespace {

// CR not followed by LF and LF not preceded by CR become CRLF.
std::string NormalizeNewlines(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '\r') {
      out += "\r\n";
      // The LF of a CR LF pair is skipped here because the CR has already written both bytes, so
      // "x\r\ny" keeps one line break, while "\n\n" still becomes two.
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else if (c == '\n') {
      out += "\r\n";
    } else {
      out += c;
    }
  }
  return out;
}

// Characters the encoding lacks come out as ASCII text such as "&#26085;". Callers escape after
// this step, so in the urlencoded form that text is itself escaped, to "%26%2326085%3B".
std::string Encode(std::string_view utf8, const std::string& encoding) {
  return encoding::EncodeFromUtf8(utf8, encoding, /*numeric_references=*/true);
}

// https://url.spec.whatwg.org/#concept-urlencoded-byte-serializer
void AppendUrlencodedBytes(std::string_view bytes, std::string& out) {
  for (char c : bytes) {
    if (c == ' ') {
      out += '+';
    } else {
      // The cast matters where char is signed: a byte such as 0xE6 would otherwise be passed on as
      // a negative number.
      url::PercentEncodeByte(static_cast<unsigned char>(c), url::EncodeSet::kFormUrlencoded, out);
    }
  }
}

// The value a pair carries: a file entry gives its file name.
std::string_view PairValue(const FormEntry& entry) {
  // The view points into the entry, so it must not outlive it.
  return entry.is_file ? std::string_view(entry.file_name) : std::string_view(entry.value);
}

// Names and file names in a multipart header: LF, CR and '"' percent-encoded.
std::string EscapeMultipartName(std::string_view bytes) {
  // Without the escapes a quote would close the quoted parameter early and a line break would end
  // the header line. Field names come here with newlines normalized, so a lone LF gives "%0D%0A";
  // file names are not normalized, and there it gives "%0A".
  std::string out;
  for (char c : bytes) {
    if (c == '\n') {
      out += "%0A";
    } else if (c == '\r') {
      out += "%0D";
    } else if (c == '"') {
      out += "%22";
    } else {
      out += c;
    }
  }
  return out;
}

std::string RandomBoundary() {
  static constexpr char kAlphabet[] =
      "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
  std::random_device device;
  std::mt19937 random(device());
  // Both bounds are inclusive: 0 to 61 covers the 62 letters and digits and leaves out the
  // terminating NUL at index 62.
  std::uniform_int_distribution<int> pick(0, 61);
  std::string boundary = "----LarkspurFormBoundary";
  for (int i = 0; i < 16; ++i) boundary += kAlphabet[pick(random)];
  return boundary;
}

}  // namespace

std::string UrlEncodeEntries(const std::vector<FormEntry>& entries, const std::string& encoding) {
  // The encoding that is written can differ from the one passed in: a UTF-16LE page gives UTF-8
  // here.
  const std::string output = encoding::OutputEncoding(encoding);
  std::string out;
  for (const FormEntry& entry : entries) {
    // Each entry writes at least its '=', so the output is empty only before the first one. An
    // entry with empty name and value still counts and gives "&=" after another.
    if (!out.empty()) out += '&';
    AppendUrlencodedBytes(Encode(NormalizeNewlines(entry.name), output), out);
    out += '=';
    AppendUrlencodedBytes(Encode(NormalizeNewlines(PairValue(entry)), output), out);
  }
  return out;
}

// https://html.spec.whatwg.org/#multipart/form-data-encoding-algorithm
MultipartBody MultipartEncodeEntries(const std::vector<FormEntry>& entries,
                                     const std::string& encoding) {
  const std::string output = encoding::OutputEncoding(encoding);
  // The parts first, so that the boundary can be checked against them.
  struct Part {
    std::string header;
    std::string content;
  };
  std::vector<Part> parts;
  for (const FormEntry& entry : entries) {
    Part part;
    part.header = "Content-Disposition: form-data; name=\"" +
                  EscapeMultipartName(Encode(NormalizeNewlines(entry.name), output)) + "\"";
    if (entry.is_file) {
      // The file name is encoded but its newlines stay as they are, unlike those of the field
      // name.
      part.header += "; filename=\"" + EscapeMultipartName(Encode(entry.file_name, output)) + "\"";
      part.header +=
          "\r\nContent-Type: " +
          (entry.file_type.empty() ? std::string("application/octet-stream") : entry.file_type);
      // File contents are raw bytes, so neither newline normalization nor encoding may touch them.
      part.content = entry.value;
    } else {
      part.content = Encode(NormalizeNewlines(entry.value), output);
    }
    parts.push_back(std::move(part));
  }
  std::string boundary;
  bool clash = true;
  // Draws again until no part's content holds the boundary, since a match inside the content would
  // read as the end of that part. Without entries the first draw stands.
  while (clash) {
    boundary = RandomBoundary();
    clash = false;
    for (const Part& part : parts)
      clash = clash || part.content.find(boundary) != std::string::npos;
  }
  MultipartBody result;
  result.content_type = "multipart/form-data; boundary=" + boundary;
  for (const Part& part : parts) {
    // The header is stored without its line end, so the first CRLF here ends it and the second
    // makes the empty line before the content.
    result.body += "--" + boundary + "\r\n" + part.header + "\r\n\r\n";
    result.body += part.content;
    // This CRLF belongs to the delimiter that follows, not to the content, so a file that itself
    // ends in CRLF is followed by a second one.
    result.body += "\r\n";
  }
  result.body += "--" + boundary + "--\r\n";
  return result;
}

// https://html.spec.whatwg.org/#text/plain-encoding-algorithm
std::string TextPlainEncodeEntries(const std::vector<FormEntry>& entries,
                                   const std::string& encoding) {
  const std::string output = encoding::OutputEncoding(encoding);
  std::string out;
  for (const FormEntry& entry : entries) {
    out += Encode(NormalizeNewlines(entry.name), output);
    out += '=';
    // Nothing is escaped in this form: a line break inside a value is written as the same CRLF
    // that ends the entry.
    out += Encode(NormalizeNewlines(PairValue(entry)), output);
    out += "\r\n";
  }
  return out;
}

}  // namespace web::forms
