/*
 * Checks label lookup, encoding detection, decoding and encoding through the functions of the
 * encoding library. Nearly every test is a table of inputs and expected results walked by a loop,
 * and no state passes from one test to another. Detection is tried on short hand-made pages, on
 * sample texts turned into legacy bytes by the library's own encoder, and on a corpus read from
 * disk, whose test is skipped when the directory is absent. Expected text is mostly spelled as
 * UTF-8 byte escapes, so a table row shows exactly which bytes go in and come out.
 */
#include "web/encoding/encoding.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "testing/support/html5lib_corpus.h"

namespace web::encoding {
namespace {

// A label is matched without regard to case and with surrounding whitespace removed, so " UTF8\t"
// gives UTF-8. Several labels share one canonical name, and some name a superset: latin1 and
// us-ascii both mean windows-1252, and gb2312 means GBK.
TEST(Encoding, LabelsGiveCanonicalNames) {
  const std::pair<const char*, const char*> cases[] = {
      {"utf-8", "UTF-8"},
      {" UTF8\t", "UTF-8"},
      {"unicode-1-1-utf-8", "UTF-8"},
      {"latin1", "windows-1252"},
      {"ISO-8859-1", "windows-1252"},
      {"us-ascii", "windows-1252"},
      {"iso-8859-9", "windows-1254"},
      {"iso_8859-15", "ISO-8859-15"},
      {"iso-8859-11", "windows-874"},
      {"x-sjis", "Shift_JIS"},
      {"Shift_JIS", "Shift_JIS"},
      {"windows-31j", "Shift_JIS"},
      {"x-euc-jp", "EUC-JP"},
      {"csiso2022jp", "ISO-2022-JP"},
      {"gb2312", "GBK"},
      {"GB18030", "gb18030"},
      {"big5-hkscs", "Big5"},
      {"ks_c_5601-1987", "EUC-KR"},
      {"koi8-ru", "KOI8-U"},
      {"koi", "KOI8-R"},
      {"utf-16", "UTF-16LE"},
      {"unicodefffe", "UTF-16BE"},
      {"iso-2022-kr", "replacement"},
      {"mac", "macintosh"},
      {"x-user-defined", "x-user-defined"},
  };
  for (const auto& [label, name] : cases) {
    EXPECT_EQ(CanonicalEncoding(label), name) << label;
  }
  // The whole label has to match: the inner space in "utf 8" is not removed, and a near miss such
  // as "latin-1" is not repaired. An unknown label gives nullopt rather than a default, which
  // leaves the fallback to the caller.
  for (const char* unknown : {"", "utf-7", "utf 8", "latin-1", "windows-1259", "x"}) {
    EXPECT_EQ(CanonicalEncoding(unknown), std::nullopt) << unknown;
  }
}

TEST(Encoding, DetectionOrderIsBomTransportMetaDefault) {
  struct Case {
    std::string bytes;
    const char* transport;
    const char* name;
    // True when a byte order mark or a recognised transport label decided; a meta declaration, a
    // guess and the default all leave it false.
    bool confident;
    // Length in bytes of the byte order mark found: 3 for UTF-8, 2 for UTF-16, 0 when there is
    // none.
    size_t bom;
  };
  // Its declared encoding differs from the transport labels and the byte order mark it is paired
  // with, so the name that comes back shows which source won.
  const std::string meta_sjis = "<meta charset=shift_jis>";
  // With meta_sjis, the transport label EUC-JP wins, while "bogus" is no known label and lets the
  // meta tag decide, without confidence. A meta tag naming UTF-16LE gives UTF-8, because a tag
  // that could be read as ASCII bytes cannot be in UTF-16 text; one naming x-user-defined gives
  // windows-1252. In the undeclared rows a single stray E9 after valid sequences is enough to rule
  // out UTF-8.
  const Case cases[] = {
      {"\xEF\xBB\xBF" + meta_sjis, "euc-jp", "UTF-8", true, 3},
      {"\xFE\xFF\x00<", "", "UTF-16BE", true, 2},
      {"\xFF\xFE<\x00", "utf-8", "UTF-16LE", true, 2},
      {meta_sjis, "EUC-JP", "EUC-JP", true, 0},
      {meta_sjis, "bogus", "Shift_JIS", false, 0},
      {meta_sjis, "", "Shift_JIS", false, 0},
      {"<meta charset=utf-16le>", "", "UTF-8", false, 0},
      {"<meta charset=x-user-defined>", "", "windows-1252", false, 0},
      {"<p>plain", "", "windows-1252", false, 0},
      {"", "", "windows-1252", false, 0},
      // Undeclared: valid UTF-8 that is not all ASCII is UTF-8; anything else windows-1252.
      {"<p>caf\xC3\xA9 \xE2\x82\xAC", "", "UTF-8", false, 0},
      {"<p>caf\xC3\xA9 \xE9", "", "windows-1252", false, 0},
      {"<p>caf\xC3\xA9", "windows-1252", "windows-1252", true, 0},
  };
  for (const Case& c : cases) {
    DetectedEncoding got = DetectEncoding(c.bytes, c.transport);
    EXPECT_EQ(got.name, c.name) << c.bytes;
    EXPECT_EQ(got.confident, c.confident) << c.bytes;
    EXPECT_EQ(got.bom_length, c.bom) << c.bytes;
  }
}

// A page that declares nothing and is not UTF-8 is read in the encoding its bytes show (each
// text encoded by the engine's own encoder); Western Latin text keeps the default.
TEST(Encoding, UndeclaredLegacyEncodingsAreGuessed) {
  const std::pair<const char*, const char*> cases[] = {
      {"GBK",
       "中华人民共和国是世界上人口最多的国家之一，首都是北京。这个国家有着悠久的历史和灿烂的文化，"
       "长城和故宫都是著名的名胜古迹。"},
      {"Big5",
       "臺北是臺灣的首都，也是最大的城市之一。這裡有許多著名的景點，例如故宮博物院和臺北一零一大樓"
       "。"},
      {"Shift_JIS",
       "日本語の文章です。東京は日本の首都であり、多くの人々が住んでいます。桜の季節には公園がとて"
       "も賑やかになります。"},
      {"EUC-JP",
       "日本語の文章です。東京は日本の首都であり、多くの人々が住んでいます。桜の季節には公園がとて"
       "も賑やかになります。"},
      {"EUC-KR",
       "대한민국의 수도는 서울이며, 서울은 한반도에서 가장 큰 도시입니다. 많은 사람들이 이 "
       "도시에서 살고 일하고 있습니다."},
      {"windows-1251",
       "Москва является столицей России и крупнейшим городом страны. В городе много музеев, "
       "театров и парков, которые посещают миллионы людей."},
      {"KOI8-R",
       "Москва является столицей России и крупнейшим городом страны. В городе много музеев, "
       "театров и парков, которые посещают миллионы людей."},
      {"windows-1250",
       "Příliš žluťoučký kůň úpěl ďábelské ódy. Česká republika je vnitrozemský stát ve střední "
       "Evropě, jejím hlavním městem je Praha."},
      {"ISO-8859-2",
       "Zażółć gęślą jaźń. Polska jest państwem położonym w Europie Środkowej, a jej stolicą jest "
       "Warszawa, największe miasto kraju."},
      {"ISO-8859-7",
       "Η Αθήνα είναι η πρωτεύουσα της Ελλάδας και μία από τις αρχαιότερες πόλεις του κόσμου, με "
       "πλούσια ιστορία και πολιτισμό."},
      {"windows-1254",
       "İstanbul, Türkiye'nin en kalabalık şehridir ve tarihi yarımadası ile ünlüdür. Boğaz "
       "köprüleri iki kıtayı birleştirir."},
      {"windows-1255",
       "ירושלים היא עיר הבירה של ישראל והעיר הגדולה ביותר במדינה, ויש בה מקומות קדושים רבים לשלוש "
       "הדתות."},
      {"windows-1256",
       "القاهرة هي عاصمة مصر وأكبر مدينة في العالم العربي، وتقع على ضفاف نهر النيل وفيها الأهرامات "
       "الشهيرة."},
      {"windows-874", "กรุงเทพมหานครเป็นเมืองหลวงของประเทศไทย และเป็นเมืองที่มีประชากรมากที่สุดในประเทศ"},
      {"windows-1252",
       "Café crème brûlée, coût: 5 €, naïve façade. Le château se trouve près de la rivière, où "
       "les élèves étudient."},
      {"windows-1252",
       "Größere Städte in Österreich: Wien, Graz und Linz. Die Straßen sind schön, und die Bürger "
       "grüßen freundlich."},
  };
  for (const auto& [encoding, text] : cases) {
    // The sample is UTF-8 in this source, so it is first turned into the legacy bytes that a page
    // would hold. With numeric references off, a character the encoding lacks becomes '?', which
    // keeps "&#N;" text out of the sample. The page has no meta tag and the transport label is
    // empty, so only the bytes themselves can lead to the answer.
    std::string bytes = EncodeFromUtf8(std::string("<p>") + text + "</p>", encoding, false);
    DetectedEncoding got = DetectEncoding(bytes, "");
    EXPECT_EQ(got.name, encoding) << text;
    EXPECT_FALSE(got.confident) << encoding;
  }
}

TEST(Encoding, PrescanEdgeCases) {
  // Within one tag the first charset attribute counts, so bogus followed by euc-jp finds nothing,
  // but a later meta tag is still tried. Tags inside a comment or a quoted attribute value are
  // passed over, and "<!-->" is already a complete comment. A slash separates attributes as a
  // space does. In the last row 1020 spaces leave only "<met" inside the first 1024 bytes.
  const std::pair<std::string, std::optional<std::string>> cases[] = {
      {"<meta http-equiv=Content-Type content='text/html; charset=koi8-r'>", "KOI8-R"},
      {"<meta content='text/html; charset=koi8-r'>", std::nullopt},  // no pragma
      {"<meta content=\"charset = 'euc-jp'\" http-equiv=\"content-type\">", "EUC-JP"},
      {"<meta charset=bogus charset=euc-jp>", std::nullopt},  // a duplicate is ignored
      {"<meta charset=bogus><meta charset=euc-jp>", "EUC-JP"},
      {"<!-- <meta charset=euc-jp> --><meta charset=big5>", "Big5"},
      {"<!--><meta charset=euc-jp>", "EUC-JP"},
      {"<p title='<meta charset=euc-jp>'><meta charset=big5>", "Big5"},
      {"<meta/charset=euc-jp>", "EUC-JP"},
      {"<meta charset=\"euc-jp", std::nullopt},  // the bytes end inside the value
      {std::string(1020, ' ') + "<meta charset=euc-jp>", std::nullopt},  // past 1024 bytes
  };
  for (const auto& [bytes, expected] : cases) {
    EXPECT_EQ(PrescanMetaCharset(bytes), expected) << bytes;
  }
}

// The html5lib encoding tests: every case's bytes with the encoding a browser detects.
TEST(Encoding, Html5libPrescanCorpus) {
  std::filesystem::path dir = test_support::Html5libCorpus("encoding");
  if (!std::filesystem::exists(dir)) {
    std::cerr << "*** SKIPPED: the html5lib encoding corpus is not at " << dir << "\n";
    // GTEST_SKIP returns from the test, so nothing below runs without the corpus.
    GTEST_SKIP() << "html5lib encoding corpus not found at " << dir;
  }
  int cases = 0, passed = 0;
  for (const char* file : {"tests1.dat", "tests2.dat", "test-yahoo-jp.dat"}) {
    // Binary mode keeps the bytes as stored, with no newline translation. A file that cannot be
    // opened gives empty text and no cases, without an error here; the count checked after the
    // loops is what notices that too few ran.
    std::ifstream in(dir / file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    std::string all = text.str();
    // A case is "#data", the page's bytes, "#encoding" and a label, each marker on its own line.
    // The offsets 6 and 11 are the lengths of "#data\n" and "\n#encoding\n", so the newline before
    // the second marker is not part of the page. The loop has no step of its own: the body moves
    // on to the next marker.
    for (size_t at = all.find("#data\n"); at != std::string::npos;) {
      size_t data = at + 6;
      size_t enc = all.find("\n#encoding\n", data);
      ASSERT_NE(enc, std::string::npos);
      size_t name_end = all.find('\n', enc + 11);
      std::string bytes = all.substr(data, enc - data);
      std::string label = all.substr(enc + 11, name_end - enc - 11);
      // The search starts after the label, so a "#data" line inside the page just read cannot
      // begin a case. If the label ends the file without a newline, name_end is npos, the label
      // runs to the end and this search ends the loop.
      at = all.find("#data\n", name_end);
      ++cases;
      std::optional<std::string> expected = CanonicalEncoding(label);
      // The value is dereferenced below, so an unknown label has to stop the test here.
      ASSERT_TRUE(expected) << label;
      // The prescan reads the first 1024 bytes only (README.md): a declaration that begins
      // later leaves the default.
      size_t declaration = bytes.find("charset");
      // Without the npos test, a page with no "charset" at all would count as a late declaration,
      // since npos is larger than 1024.
      if (declaration != std::string::npos && declaration >= 1024) expected = "windows-1252";
      std::string got = DetectEncoding(bytes, "").name;
      if (got == *expected) {
        ++passed;
      } else {
        // A mismatch does not stop the loop, so one run reports every failing case; the page is
        // cut to 300 bytes to keep the message readable.
        ADD_FAILURE() << file << ": expected " << *expected << ", got " << got << " for\n"
                      << bytes.substr(0, 300);
      }
    }
  }
  // Guards against passing with nothing tested, for example when the files are empty or their
  // markers no longer match.
  EXPECT_GT(cases, 70);
  RecordProperty("passed", passed);
}

TEST(Encoding, DecodesLegacyEncodings) {
  // Inputs that hold zero bytes are built with an explicit length, as a plain literal would end at
  // the first zero. In the UTF-16LE row, 3D D8 00 DE is the surrogate pair D83D DE00, which is
  // U+1F600; the lone D800 in the UTF-16BE row becomes U+FFFD. The replacement encoding turns its
  // whole input into one U+FFFD, while the UTF-8 row gives three for ED A0 80, because an encoded
  // surrogate fails byte by byte.
  const struct {
    std::string bytes;
    const char* encoding;
    std::string utf8;
  } cases[] = {
      {"caf\xE9 \x80 \x93x\x94", "windows-1252",
       "caf\xC3\xA9 \xE2\x82\xAC \xE2\x80\x9Cx\xE2\x80\x9D"},
      {"\x81\x8D\x8F\x90\x9D", "windows-1252", "\xC2\x81\xC2\x8D\xC2\x8F\xC2\x90\xC2\x9D"},
      {"\x98", "windows-1251", "\xC2\x98"},  // undefined in windows-1251: its C1 control
      {"\xC1\xE0", "windows-1251", "\xD0\x91\xD0\xB0"},
      {"\xA1", "ISO-8859-2", "\xC4\x84"},
      {"\x93\xFA\x96\x7B\x5C", "Shift_JIS", "\xE6\x97\xA5\xE6\x9C\xAC\\"},
      {"\xC6\xFC\xCB\xDC", "EUC-JP", "\xE6\x97\xA5\xE6\x9C\xAC"},
      {"\x1B$BF|K\\\x1B(Bx", "ISO-2022-JP",
       "\xE6\x97\xA5\xE6\x9C\xAC"
       "x"},
      {"\xC4\xE3\x80", "GBK", "\xE4\xBD\xA0\xE2\x82\xAC"},
      {"\xA4\xA4", "Big5", "\xE4\xB8\xAD"},
      {"\xC7\xD1", "EUC-KR", "\xED\x95\x9C"},
      {"\xE1", "KOI8-R", "\xD0\x90"},
      {std::string("<\x00\xE9\x00=\xD8\x00\xDE", 8), "UTF-16LE", "<\xC3\xA9\xF0\x9F\x98\x80"},
      {std::string("\x00<\xD8\x00", 4), "UTF-16BE", "<\xEF\xBF\xBD"},
      {"\x80\xFF", "x-user-defined", "\xEF\x9E\x80\xEF\x9F\xBF"},
      {"abc", "replacement", "\xEF\xBF\xBD"},
      {"a\xC3(b\xED\xA0\x80", "UTF-8", "a\xEF\xBF\xBD(b\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DecodeToUtf8(c.bytes, c.encoding), c.utf8) << c.encoding;
  }
}

// Where the standard's decoders differ from glibc's: how much a bad sequence consumes (an ASCII
// byte after a lead is read again), bytes one side maps and the other does not, and entries of
// the indexes that differ from glibc's tables.
TEST(Encoding, DecodersFollowTheStandardsIndexesAndErrors) {
  // U+FFFD in UTF-8, kept as a std::string so that it can be joined to literals with +.
  const std::string fffd = "\xEF\xBF\xBD";
  // Some literals are split before "a" because a hex escape takes every hex digit that follows:
  // "\xFFa" would be one oversized escape. In Shift_JIS, 81 followed by a space gives U+FFFD and
  // then the space, but 81 FF is consumed whole. In gb18030, 81 30 followed by a space gives
  // U+FFFD, then "0" and the space read again. One sequence can also give two code points: Big5 88
  // 62 is U+00CA U+0304.
  const struct {
    std::string bytes;
    const char* encoding;
    std::string utf8;
  } cases[] = {
      {"\x80\xA1", "Shift_JIS", "\xC2\x80\xEF\xBD\xA1"},
      {"\x81 a", "Shift_JIS", fffd + " a"},
      {"\x81\xFF"
       "a",
       "Shift_JIS", fffd + "a"},
      {"\xF0\x40", "Shift_JIS", "\xEE\x80\x80"},  // user-defined area
      {"\x81", "Shift_JIS", fffd},
      {"\x8E\xA1\xA1\xC1\xAD\xA1", "EUC-JP", "\xEF\xBD\xA1\xEF\xBD\x9E\xE2\x91\xA0"},
      {"\x8F\xB0\xA1", "EUC-JP", "\xE4\xB8\x82"},
      {"\x80\xF5\xA1", "EUC-JP", fffd + fffd},
      {"\x8F\xB0"
       "a",
       "EUC-JP", fffd + "a"},
      {"\x81\x41\x81\xFF", "EUC-KR", "\xEA\xB0\x82" + fffd},
      {"\x88\x62", "Big5", "\xC3\x8A\xCC\x84"},
      {"\xA1\x45\xF9\xFE", "Big5", "\xE2\x80\xA7\xEF\xBF\xAD"},
      {"\x80\xC8\xA5", "Big5", fffd + fffd},
      {"\x80\xA3\xA0\xFE\x51", "gb18030", "\xE2\x82\xAC\xE3\x80\x80\xEE\xA0\x96"},
      {"\x81\x30\x81\x30", "GBK", "\xC2\x80"},
      {"\x81\x30 ", "gb18030", fffd + "0 "},
      {"\x81\x30\x81", "gb18030", fffd},
      {"\xFF", "gb18030", fffd},
      {"\xAE\xBE", "KOI8-U", "\xD1\x9E\xD0\x8E"},
      {"\xC6\xF0", "macintosh", "\xE2\x88\x86\xEF\xA3\xBF"},
      {"\xFF", "x-mac-cyrillic", "\xE2\x82\xAC"},
      {"\xCA", "windows-1255", "\xD6\xBA"},
      {"\xAA", "windows-1253", fffd},
      {"\x1B$B!A\x1B(B", "ISO-2022-JP", "\xEF\xBD\x9E"},
      {"\x1B(I1\x1B(J\\~\x1B(B", "ISO-2022-JP", "\xEF\xBD\xB1\xC2\xA5\xE2\x80\xBE"},
      {"\x1B(B\x1B(Bx", "ISO-2022-JP", fffd + "x"},  // two escapes in a row
      {"\x1B$", "ISO-2022-JP", fffd + "$"},
      {"a\x0E"
       "b\x1B$B!",
       "ISO-2022-JP", "a" + fffd + "b" + fffd},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DecodeToUtf8(c.bytes, c.encoding), c.utf8) << c.encoding;
  }
}

// Every supported encoding, fed every byte pair and cut-off sequences, must give valid UTF-8 and
// never fail.
TEST(Encoding, InvalidBytesBecomeReplacementCharacters) {
  // Each round adds a byte, its complement and a byte from 80 to BF, so that leads meet both
  // fitting and unfitting followers. For a = C3 the three are C3 3C 83.
  std::string noise;
  for (int a = 0; a < 256; ++a) {
    noise += static_cast<char>(a);
    noise += static_cast<char>(255 - a);
    noise += static_cast<char>(0x80 | (a & 0x3F));
  }
  noise += "\x1B$B";  // an ISO-2022-JP escape left open
  noise += "\x81";    // a lead byte with nothing after it
  const char* encodings[] = {
      "UTF-8",          "UTF-16LE",     "UTF-16BE",     "IBM866",       "ISO-8859-2",
      "ISO-8859-3",     "ISO-8859-4",   "ISO-8859-5",   "ISO-8859-6",   "ISO-8859-7",
      "ISO-8859-8",     "ISO-8859-8-I", "ISO-8859-10",  "ISO-8859-13",  "ISO-8859-14",
      "ISO-8859-15",    "ISO-8859-16",  "KOI8-R",       "KOI8-U",       "macintosh",
      "x-mac-cyrillic", "windows-874",  "windows-1250", "windows-1251", "windows-1252",
      "windows-1253",   "windows-1254", "windows-1255", "windows-1256", "windows-1257",
      "windows-1258",   "GBK",          "gb18030",      "Big5",         "EUC-JP",
      "ISO-2022-JP",    "Shift_JIS",    "EUC-KR",       "replacement",  "x-user-defined"};
  for (const char* encoding : encodings) {
    std::string decoded = DecodeToUtf8(noise, encoding);
    EXPECT_FALSE(decoded.empty()) << encoding;
    // Valid UTF-8: decoding it again as UTF-8 changes nothing.
    EXPECT_EQ(DecodeToUtf8(decoded, "UTF-8"), decoded) << encoding;
  }
  // The loop above would also accept a decoder that silently dropped bad bytes. These two require
  // a visible U+FFFD, for a byte that cannot start a character and for a lead byte cut off by the
  // end.
  EXPECT_NE(DecodeToUtf8("\xFF", "Shift_JIS").find("\xEF\xBF\xBD"), std::string::npos);
  EXPECT_NE(DecodeToUtf8("\xA1", "EUC-JP").find("\xEF\xBF\xBD"), std::string::npos);
}

TEST(Encoding, EncodesWithNumericReferencesForMissingCharacters) {
  const std::string japanese = "\xE6\x97\xA5\xE6\x9C\xAC";  // 日本
  // A reference holds the decimal code point: U+65E5 is 26085 and U+1F600 is 128512. ISO-2022-JP
  // has to leave its two-byte mode before writing one, so ESC ( B comes ahead of "&#233;";
  // otherwise those ASCII bytes would be read as halves of Japanese characters.
  const struct {
    std::string utf8;
    const char* encoding;
    bool numeric;
    std::string bytes;
  } cases[] = {
      {"caf\xC3\xA9 \xE2\x82\xAC", "windows-1252", true, "caf\xE9 \x80"},
      {japanese, "windows-1252", true, "&#26085;&#26412;"},
      {japanese, "windows-1252", false, "??"},
      {japanese + "a", "Shift_JIS", true,
       "\x93\xFA\x96\x7B"
       "a"},
      {japanese, "EUC-JP", true, "\xC6\xFC\xCB\xDC"},
      {"x" + japanese + "\xC3\xA9", "ISO-2022-JP", true, "x\x1B$BF|K\\\x1B(B&#233;"},
      {"\xF0\x9F\x98\x80", "Shift_JIS", true, "&#128512;"},
      {"\xD0\x91", "KOI8-R", true, "\xE2"},
      {"\xE2\x82\xAC", "GBK", true, "\x80"},
      {"\xE2\x82\xAC", "ISO-8859-1", true, "\x80"},  // the label means windows-1252
      {"<\xF0\x9F\x98\x80", "UTF-16BE", true, std::string("\x00<\xD8\x3D\xDE\x00", 6)},
      {"a\xFF", "UTF-8", true, "a\xEF\xBF\xBD"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(EncodeFromUtf8(c.utf8, c.encoding, c.numeric), c.bytes) << c.encoding;
  }
  // The standard's encoders: its special cases and its choice among duplicate entries.
  const struct {
    const char* utf8;
    const char* encoding;
    std::string bytes;
  } standard[] = {
      {"\xC2\xA5\xE2\x80\xBE\xE2\x88\x92", "Shift_JIS", "\x5C\x7E\x81\x7C"},
      {"\xE2\x85\xB0", "Shift_JIS", "\xFA\x40"},  // not the duplicate at EEEF
      {"\xEF\xBD\xA1\xEF\xBD\x9E", "EUC-JP", "\x8E\xA1\xA1\xC1"},
      {"\xE4\x8F\xB0", "Big5", "&#17392;"},  // only in the HKSCS rows, which are not encoded
      {"\xE2\x82\xAC", "gb18030", "\xA2\xE3"},
      {"\xC2\x80\xEE\x97\xA5", "gb18030", "\x81\x30\x81\x30&#58853;"},
      {"\xC2\x80", "GBK", "&#128;"},
      {"\xD1\x9E", "KOI8-U", "\xAE"},
      {"\xEF\xBD\xB1\xC2\xA5"
       "a\xF0\x9F\x98\x80",
       "ISO-2022-JP", "\x1B$B%\"\x1B(J\\a&#128512;\x1B(B"},
  };
  for (const auto& c : standard) {
    EXPECT_EQ(EncodeFromUtf8(c.utf8, c.encoding, true), c.bytes) << c.encoding;
  }
  // Japanese text round-trips through the Japanese encodings.
  const std::string text =
      "\xE3\x81\x93\xE3\x82\x93\xE3\x81\xAB\xE3\x81\xA1\xE3\x81\xAF " + japanese;
  // The text mixes hiragana, an ASCII space and kanji, so ISO-2022-JP has to switch modes in the
  // middle and back again.
  for (const char* encoding : {"Shift_JIS", "EUC-JP", "ISO-2022-JP"}) {
    EXPECT_EQ(DecodeToUtf8(EncodeFromUtf8(text, encoding, true), encoding), text) << encoding;
  }
}

// A form cannot be sent in UTF-16 or the replacement encoding, so these give UTF-8, as does an
// unknown label. Other labels are resolved to their canonical name, as sjis to Shift_JIS.
TEST(Encoding, OutputEncodingOfForms) {
  EXPECT_EQ(OutputEncoding("utf-16le"), "UTF-8");
  EXPECT_EQ(OutputEncoding("UTF-16BE"), "UTF-8");
  EXPECT_EQ(OutputEncoding("replacement"), "UTF-8");
  EXPECT_EQ(OutputEncoding("sjis"), "Shift_JIS");
  EXPECT_EQ(OutputEncoding("nonsense"), "UTF-8");
}

}  // namespace
}  // namespace web::encoding
