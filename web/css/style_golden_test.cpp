// Golden pages with author style: the body's innerText of each page of
// tests/chromium/style_pages against what Chromium gave for it (the .txt beside it, recorded by
// tests/chromium/record_inner_text.py with script off). Linked and imported sheets are the files
// beside the pages; a missing one fails to load.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "web/css/document_style.h"
#include "web/css/inner_text.h"
#include "web/html/html_parser.h"

namespace web::css {
namespace {

const std::filesystem::path kPages =
    std::filesystem::path(LARKSPUR_SOURCE_DIR) / "tests/chromium/style_pages";

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

SheetResponse ReadSheet(const std::string& url) {
  SheetResponse response;
  std::filesystem::path path = url.substr(std::string("file://").size());
  if (url.rfind("file://", 0) != 0 || !std::filesystem::exists(path)) return response;
  response.ok = true;
  response.body = ReadFile(path);
  response.final_url = url;
  return response;
}

TEST(StyleGoldenTest, BodyTextIsChromiums) {
  int pages = 0;
  for (const auto& entry : std::filesystem::directory_iterator(kPages)) {
    if (entry.path().extension() != ".html") continue;
    ++pages;
    std::filesystem::path expected = entry.path();
    expected.replace_extension(".txt");
    auto document = html::ParseDocument(ReadFile(entry.path()));
    document->url = "file://" + entry.path().string();
    SetSheetFetcher(*document, ReadSheet);
    ASSERT_NE(document->body(), nullptr);
    EXPECT_EQ(InnerText(*document->body()), ReadFile(expected)) << entry.path().filename();
  }
  EXPECT_GT(pages, 10);
}

}  // namespace
}  // namespace web::css
