// The tag names tree construction tells apart, as one small number each (matching a name is
// then one comparison). Every other name is TagId::kUnknown and is compared by its text.
#pragma once

#include <cstdint>
#include <string_view>

namespace web::html {

// The one list from which both the ids and their texts are made, so that the two cannot get out of
// step. To add a name, add a line here. The text must be in lower case, since it is compared as it
// stands with a lower-case name, and at most 15 characters long, since LookUpTagName turns longer
// names away before it looks at the table; selectedcontent is exactly 15. It must also be listed
// once: of two entries with the same text, a lookup would find only the one put into the table
// first, and the other id would never be returned.
#define LARKSPUR_HTML_TAG_NAMES(X)       \
  X(kA, "a")                             \
  X(kAddress, "address")                 \
  X(kAnnotationXml, "annotation-xml")    \
  X(kApplet, "applet")                   \
  X(kArea, "area")                       \
  X(kArticle, "article")                 \
  X(kAside, "aside")                     \
  X(kB, "b")                             \
  X(kBase, "base")                       \
  X(kBasefont, "basefont")               \
  X(kBgsound, "bgsound")                 \
  X(kBig, "big")                         \
  X(kBlockquote, "blockquote")           \
  X(kBody, "body")                       \
  X(kBr, "br")                           \
  X(kButton, "button")                   \
  X(kCaption, "caption")                 \
  X(kCenter, "center")                   \
  X(kCode, "code")                       \
  X(kCol, "col")                         \
  X(kColgroup, "colgroup")               \
  X(kDd, "dd")                           \
  X(kDesc, "desc")                       \
  X(kDetails, "details")                 \
  X(kDialog, "dialog")                   \
  X(kDir, "dir")                         \
  X(kDiv, "div")                         \
  X(kDl, "dl")                           \
  X(kDt, "dt")                           \
  X(kEm, "em")                           \
  X(kEmbed, "embed")                     \
  X(kFieldset, "fieldset")               \
  X(kFigcaption, "figcaption")           \
  X(kFigure, "figure")                   \
  X(kFont, "font")                       \
  X(kFooter, "footer")                   \
  X(kForeignobject, "foreignobject")     \
  X(kForm, "form")                       \
  X(kFrame, "frame")                     \
  X(kFrameset, "frameset")               \
  X(kH1, "h1")                           \
  X(kH2, "h2")                           \
  X(kH3, "h3")                           \
  X(kH4, "h4")                           \
  X(kH5, "h5")                           \
  X(kH6, "h6")                           \
  X(kHead, "head")                       \
  X(kHeader, "header")                   \
  X(kHgroup, "hgroup")                   \
  X(kHr, "hr")                           \
  X(kHtml, "html")                       \
  X(kI, "i")                             \
  X(kIframe, "iframe")                   \
  X(kImage, "image")                     \
  X(kImg, "img")                         \
  X(kInput, "input")                     \
  X(kKeygen, "keygen")                   \
  X(kLabel, "label")                     \
  X(kLi, "li")                           \
  X(kLink, "link")                       \
  X(kListing, "listing")                 \
  X(kMain, "main")                       \
  X(kMalignmark, "malignmark")           \
  X(kMarquee, "marquee")                 \
  X(kMath, "math")                       \
  X(kMenu, "menu")                       \
  X(kMeta, "meta")                       \
  X(kMglyph, "mglyph")                   \
  X(kMi, "mi")                           \
  X(kMn, "mn")                           \
  X(kMo, "mo")                           \
  X(kMs, "ms")                           \
  X(kMtext, "mtext")                     \
  X(kNav, "nav")                         \
  X(kNobr, "nobr")                       \
  X(kNoembed, "noembed")                 \
  X(kNoframes, "noframes")               \
  X(kNoscript, "noscript")               \
  X(kObject, "object")                   \
  X(kOl, "ol")                           \
  X(kOptgroup, "optgroup")               \
  X(kOption, "option")                   \
  X(kP, "p")                             \
  X(kParam, "param")                     \
  X(kPlaintext, "plaintext")             \
  X(kPre, "pre")                         \
  X(kRb, "rb")                           \
  X(kRp, "rp")                           \
  X(kRt, "rt")                           \
  X(kRtc, "rtc")                         \
  X(kRuby, "ruby")                       \
  X(kS, "s")                             \
  X(kScript, "script")                   \
  X(kSearch, "search")                   \
  X(kSection, "section")                 \
  X(kSelect, "select")                   \
  X(kSelectedcontent, "selectedcontent") \
  X(kSmall, "small")                     \
  X(kSource, "source")                   \
  X(kSpan, "span")                       \
  X(kStrike, "strike")                   \
  X(kStrong, "strong")                   \
  X(kStyle, "style")                     \
  X(kSub, "sub")                         \
  X(kSummary, "summary")                 \
  X(kSup, "sup")                         \
  X(kSvg, "svg")                         \
  X(kTable, "table")                     \
  X(kTbody, "tbody")                     \
  X(kTd, "td")                           \
  X(kTemplate, "template")               \
  X(kTextarea, "textarea")               \
  X(kTfoot, "tfoot")                     \
  X(kTh, "th")                           \
  X(kThead, "thead")                     \
  X(kTitle, "title")                     \
  X(kTr, "tr")                           \
  X(kTrack, "track")                     \
  X(kTt, "tt")                           \
  X(kU, "u")                             \
  X(kUl, "ul")                           \
  X(kVar, "var")                         \
  X(kWbr, "wbr")                         \
  X(kXmp, "xmp")

// Each value is also the index of the name's text in the array that tag_names.cpp builds from the
// same list: kA is 1 and finds "a" at index 1, kAddress is 2 and finds "address" at index 2. A new
// line in the middle of the list moves the numbers of all the names after it, so they are not fit
// to be stored outside the program. One byte holds values up to 255, and the 124 names with
// kUnknown and kCount stay well below that.
enum class TagId : uint8_t {
  // Has to stay first, with the value 0. The lookup table starts out zeroed and takes this value
  // as the mark of a free slot, which ends both the search for a place and the search for a name.
  kUnknown,
// Keeps the id and drops the text. The comma after each id also separates the last one from
// kCount.
#define LARKSPUR_TAG_ENUM(id, text) id,
  // kCount comes after the last name, so it is one more than the number of names: with 124 of them
  // it is 125, which is the size of the text array with its entry for kUnknown. It serves as the
  // end of the loop that fills the lookup table and is not a tag.
  LARKSPUR_HTML_TAG_NAMES(LARKSPUR_TAG_ENUM)
#undef LARKSPUR_TAG_ENUM
      kCount
};

// The id of a lower-case tag name (kUnknown for names not listed).
TagId LookUpTagName(std::string_view lower_case_name);
// The reverse of LookUpTagName for the listed names, by plain indexing with no range check, so
// kCount must not be passed. The view is of a string literal and stays valid as long as the
// program runs. kUnknown stands for all unlisted names at once, so the name of such an element
// cannot be had from its id and must be kept beside it.
std::string_view TagNameText(TagId tag);

}  // namespace web::html
