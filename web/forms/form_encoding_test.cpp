/*
 * Checks the exact bytes that the three form encoders produce for hand-built entry lists. Two
 * small helpers build text and file entries, and the tests pass them straight to the encoders,
 * with no document or form involved. The cases cover newline normalization, escaping, legacy
 * encodings and characters an encoding lacks. The multipart boundary is random, so that test reads
 * it from the returned content type before it builds the expected body.
 */
#include "web/forms/form_encoding.h"

#include <gtest/gtest.h>

namespace web::forms {
namespace {

// Two characters of three UTF-8 bytes each, U+65E5 and U+672C. In decimal these are 26085 and
// 26412, the numbers in the character references expected below.
const std::string kJapanese = "\xE6\x97\xA5\xE6\x9C\xAC";  // 日本

FormEntry Text(std::string name, std::string value) {
  FormEntry entry;
  entry.name = std::move(name);
  entry.value = std::move(value);
  return entry;
}

// An empty type makes the multipart encoder fall back to application/octet-stream, which the
// "empty" entry below relies on.
FormEntry File(std::string name, std::string file_name, std::string contents,
               std::string type = "") {
  FormEntry entry = Text(std::move(name), std::move(contents));
  entry.is_file = true;
  entry.file_name = std::move(file_name);
  entry.file_type = std::move(type);
  return entry;
}

TEST(FormEncoding, UrlencodedBytes) {
  const struct {
    std::vector<FormEntry> entries;
    const char* encoding;
    std::string expected;
  } cases[] = {
      {{}, "UTF-8", ""},
      {{Text("a b", "c&d=e+f"), Text("", "")}, "UTF-8", "a+b=c%26d%3De%2Bf&="},
      {{Text("keep", "*-._09AZaz"), Text("escape", "~!'()%/?#")},
       "UTF-8",
       "keep=*-._09AZaz&escape=%7E%21%27%28%29%25%2F%3F%23"},
      {{Text("t", "x\ny\rz\r\nw")}, "UTF-8", "t=x%0D%0Ay%0D%0Az%0D%0Aw"},
      {{Text(kJapanese, kJapanese)}, "UTF-8", "%E6%97%A5%E6%9C%AC=%E6%97%A5%E6%9C%AC"},
      {{Text("q", kJapanese)}, "Shift_JIS", "q=%93%FA%96%7B"},
      {{Text("q", kJapanese)}, "EUC-JP", "q=%C6%FC%CB%DC"},
      // What the encoding lacks goes as a numeric character reference.
      {{Text("q", "\xC3\xA9" + kJapanese)}, "windows-1252", "q=%E9%26%2326085%3B%26%2326412%3B"},
      // UTF-16 pages submit in UTF-8.
      {{Text("q", "\xC3\xA9")}, "UTF-16LE", "q=%C3%A9"},
      {{File("f", "my file.txt", "contents")}, "UTF-8", "f=my+file.txt"},
  };
  // The encoding is printed on failure, since the loop's assertion alone does not tell which case
  // it was.
  for (const auto& c : cases) {
    EXPECT_EQ(UrlEncodeEntries(c.entries, c.encoding), c.expected) << c.encoding;
  }
}

TEST(FormEncoding, MultipartBytes) {
  // The length passed with the binary contents is needed because they start with a NUL byte, at
  // which a plain C string would end. Their CRLF must come through unchanged, while the LF in
  // "line1\nline2" must become CRLF.
  std::vector<FormEntry> entries = {
      Text("user", "line1\nline2"),
      Text("a\"b\nc", kJapanese),
      File("upload", "x\"y.bin", std::string("\x00\x01\r\n", 4), "application/x-test"),
      File("empty", "", ""),
  };
  MultipartBody sjis = MultipartEncodeEntries(entries, "Shift_JIS");
  const std::string prefix = "multipart/form-data; boundary=";
  // Fatal on failure, because the boundary is cut out at the prefix's length and would be
  // meaningless otherwise.
  ASSERT_EQ(sjis.content_type.compare(0, prefix.size(), prefix), 0) << sjis.content_type;
  std::string boundary = sjis.content_type.substr(prefix.size());
  ASSERT_GE(boundary.size(), 16u);
  const std::string expected =
      "--" + boundary + "\r\n" +
      "Content-Disposition: form-data; name=\"user\"\r\n\r\n"
      "line1\r\nline2\r\n"
      "--" +
      boundary + "\r\n" +
      "Content-Disposition: form-data; name=\"a%22b%0D%0Ac\"\r\n\r\n"
      "\x93\xFA\x96\x7B\r\n"
      "--" +
      boundary + "\r\n" +
      "Content-Disposition: form-data; name=\"upload\"; filename=\"x%22y.bin\"\r\n"
      "Content-Type: application/x-test\r\n\r\n" +
      std::string("\x00\x01\r\n", 4) + "\r\n" + "--" + boundary + "\r\n" +
      "Content-Disposition: form-data; name=\"empty\"; filename=\"\"\r\n"
      "Content-Type: application/octet-stream\r\n\r\n"
      "\r\n"
      "--" +
      boundary + "--\r\n";
  EXPECT_EQ(sjis.body, expected);

  // A boundary never appears inside the parts, and differs between submissions.
  MultipartBody again = MultipartEncodeEntries(entries, "Shift_JIS");
  // The entries are the same in both calls, so only the newly drawn boundary can make the content
  // types differ.
  EXPECT_NE(again.content_type, sjis.content_type);
  MultipartBody none = MultipartEncodeEntries({}, "UTF-8");
  // Without entries the body is just the closing delimiter line.
  EXPECT_EQ(none.body, "--" + none.content_type.substr(prefix.size()) + "--\r\n");
}

TEST(FormEncoding, TextPlainBytes) {
  // A file entry gives its name, so the contents "ignored" must not appear.
  EXPECT_EQ(
      TextPlainEncodeEntries(
          {Text("a", "b c"), Text("n\nl", "x\ry"), File("f", "name.txt", "ignored")}, "UTF-8"),
      "a=b c\r\nn\r\nl=x\r\ny\r\nf=name.txt\r\n");
  // The references stay literal here, whereas the urlencoded form would percent-encode their '&',
  // '#' and ';'.
  EXPECT_EQ(TextPlainEncodeEntries({Text("q", kJapanese)}, "windows-1252"),
            "q=&#26085;&#26412;\r\n");
}

}  // namespace
}  // namespace web::forms
