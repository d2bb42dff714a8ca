// The URL standard's public test data from web-platform-tests (tests/corpus/wpt-url):
// urltestdata.json (parse an input against a base: the href, or a failure), toascii.json and
// IdnaTestV2.json (a host as https://HOST/x gives: its host, or a failure).
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>

#include "web/url/url.h"

namespace web::url {
namespace {

// The JSON text with each lone surrogate escape (\ud900) made U+FFFD, as a script's string
// becomes when the URL parser reads it (a scalar value string); JSON parsers refuse them.
std::string WithoutLoneSurrogates(const std::string& text) {
  auto unit_at = [&](size_t at) -> long {
    if (at + 6 > text.size() || text[at] != '\\' || text[at + 1] != 'u') return -1;
    return std::strtol(text.substr(at + 2, 4).c_str(), nullptr, 16);
  };
  std::string out;
  for (size_t at = 0; at < text.size();) {
    if (text[at] != '\\') {
      out += text[at++];
      continue;
    }
    long unit = unit_at(at);
    if (unit >= 0xD800 && unit <= 0xDBFF) {
      long next = unit_at(at + 6);
      if (next >= 0xDC00 && next <= 0xDFFF) {
        out.append(text, at, 12);
        at += 12;
        continue;
      }
    }
    if (unit >= 0xD800 && unit <= 0xDFFF) {
      out += "\\ufffd";
      at += 6;
      continue;
    }
    out.append(text, at, 2);  // any other escape, kept whole
    at += 2;
  }
  return out;
}

nlohmann::json ReadCorpus(const std::string& name) {
  std::ifstream in(std::string(LARKSPUR_SOURCE_DIR) + "/tests/corpus/wpt-url/" + name);
  EXPECT_TRUE(in) << name;
  if (!in) return nlohmann::json::array();
  std::stringstream text;
  text << in.rdbuf();
  return nlohmann::json::parse(WithoutLoneSurrogates(text.str()));
}

TEST(WptUrl, UrlTestData) {
  int cases = 0;
  for (const nlohmann::json& test : ReadCorpus("urltestdata.json")) {
    if (!test.is_object()) continue;  // comments
    ++cases;
    const std::string input = test["input"];
    std::optional<Url> base;
    if (test["base"].is_string()) {
      base = ParseUrl(test["base"].get<std::string>());
      if (!base) {
        EXPECT_TRUE(test.value("failure", false)) << "base of " << input;
        continue;
      }
    }
    std::optional<Url> url = ParseUrl(input, base ? &*base : nullptr);
    std::string where = "\"" + input + "\" against " + test["base"].dump();
    if (test.value("failure", false)) {
      EXPECT_FALSE(url) << where << " parsed as " << url->Serialize();
    } else if (!url) {
      ADD_FAILURE() << where << " failed; expected " << test["href"].get<std::string>();
    } else {
      EXPECT_EQ(url->Serialize(), test["href"].get<std::string>()) << where;
    }
  }
  EXPECT_GT(cases, 800);
}

// Both host files: each input as the host of https://INPUT/x. The cases of
// known-differences.json are those whose answers come from changes to the IDNA mapping of
// Unicode 15.1 and later, which the ICU of the machine (72, Unicode 15.0) predates; they must
// still fail (a case that passes leaves the list), and no other may.
void CheckHosts(const std::string& name) {
  const nlohmann::json known = ReadCorpus("known-differences.json")[name];
  std::set<std::string> expected_to_differ(known.begin(), known.end());
  int cases = 0;
  for (const nlohmann::json& test : ReadCorpus(name)) {
    if (!test.is_object()) continue;
    ++cases;
    const std::string input = test["input"];
    std::optional<Url> url = ParseUrl("https://" + input + "/x");
    std::string got = url ? url->host : "(failure)";
    std::string want = test["output"].is_null() ? "(failure)" : test["output"].get<std::string>();
    bool listed = expected_to_differ.count(input) != 0;
    if (got == want) {
      EXPECT_FALSE(listed) << name << ": " << nlohmann::json(input).dump()
                           << " passes now: take it out of known-differences.json";
    } else {
      EXPECT_TRUE(listed) << name << ": " << nlohmann::json(input).dump() << " gave " << got
                          << ", expected " << want;
    }
  }
  EXPECT_GT(cases, 50);
}

TEST(WptUrl, ToAscii) { CheckHosts("toascii.json"); }
TEST(WptUrl, IdnaTestV2) { CheckHosts("IdnaTestV2.json"); }

}  // namespace
}  // namespace web::url
