// libFuzzer target of the style engine (clang only; see Fuzz.cmake): the input is a style sheet,
// a page body and a selector, split at NUL bytes. The sheet is read as a <style> and as a style
// attribute, the body's innerText computed with it, and the selector queried over the page.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "web/css/inner_text.h"
#include "web/css/media_query.h"
#include "web/css/selector.h"
#include "web/css/style_sheet.h"
#include "web/html/html_parser.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  size_t first = input.find('\0');
  std::string_view sheet = input.substr(0, first);
  std::string_view rest = first == std::string_view::npos ? "" : input.substr(first + 1);
  size_t second = rest.find('\0');
  std::string_view body = rest.substr(0, second);
  std::string_view selector = second == std::string_view::npos ? "*" : rest.substr(second + 1);

  auto document = web::html::ParseDocument("<!DOCTYPE html><style>" + std::string(sheet) +
                                           "</style><body>" + std::string(body));
  if (web::dom::Element* root = document->body()) {
    root->SetAttribute("style", sheet);
    web::css::InnerText(*root);
  }
  web::css::MatchesMediaQueryList(sheet);
  if (auto list = web::css::ParseSelectorList(selector, nullptr))
    web::css::QuerySelectorAll(*document, *list);
  return 0;
}
