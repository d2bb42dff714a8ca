// The computed style of a document, worked out when first asked for after the document changed
// (its version, or its controls' state version, moved) and kept with the document: a page that
// nobody reads as text pays nothing.
//
// The author style sheets are the document's <style> elements (HTML and SVG), its
// <link rel=stylesheet> elements (fetched through the fetcher the engine gave the document,
// decoded by the style sheet encoding rules, kept for the document's life so a later change
// does not fetch them again) and what they @import, in tree order, and each element's style
// attribute; the user-agent sheet is the base.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>

#include "web/css/computed_style.h"
#include "web/css/rule_set.h"
#include "web/dom/node.h"

namespace web::css {

// What a fetch of a style sheet gave.
struct SheetResponse {
  bool ok = false;        // a whole response with an ok status
  std::string body;       // its bytes
  std::string mime_type;  // lower case, no parameters; "" when the transport has none (file:)
  std::string charset;    // the Content-Type charset parameter, or ""
  std::string final_url;  // after redirects
};
// Fetches an absolute URL for the document (whose address is the referrer).
using SheetFetcher = std::function<SheetResponse(const std::string& url)>;

// How the document fetches its linked style sheets; without one they are not loaded (as when
// they fail to load).
void SetSheetFetcher(const dom::Document& document, SheetFetcher fetcher);

class DocumentStyle : public dom::DocumentAttachment {
 public:
  // The document's, made on first use.
  static DocumentStyle& Of(const dom::Document& document);

  // The computed style of an element of the document if it is rendered (connected, outside
  // template contents, not inside something that is not rendered), else null. Brings the
  // styles up to date first.
  const ComputedStyle* StyleOf(const dom::Element& element);

  // How many author rules the document's sheets hold (tests, benchmarks).
  size_t AuthorRuleCount();

 private:
  explicit DocumentStyle(const dom::Document& document) : document_(document) {}
  void Update();
  void BuildAuthorRules();
  void ComputeStyles();
  std::optional<LoadedSheet> Load(const std::string& url);

  const dom::Document& document_;
  SheetFetcher fetcher_;
  // Fetched sheets by absolute URL (nullopt: the fetch failed).
  std::unordered_map<std::string, std::optional<LoadedSheet>> fetched_;
  std::unique_ptr<RuleSet> author_;
  std::unordered_map<const dom::Element*, ComputedStyle> styles_;
  bool up_to_date_ = false;
  uint64_t version_ = 0;
  uint64_t state_version_ = 0;

  friend void SetSheetFetcher(const dom::Document& document, SheetFetcher fetcher);
};

}  // namespace web::css
