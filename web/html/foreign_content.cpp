// Foreign content (https://html.spec.whatwg.org/multipage/parsing.html#parsing-main-inforeign),
// the integration points, the SVG and MathML adjustments, and quirks mode from the DOCTYPE.
#include <algorithm>
#include <cstring>
#include <iterator>
#include <utility>

#include "web/html/tree_builder.h"
#include "web/infra/ascii_case.h"

namespace web::html {

using dom::Namespace;

namespace {

struct Rename {
  std::string_view from;
  std::string_view to;
};

// https://html.spec.whatwg.org/multipage/parsing.html#adjust-svg-attributes (sorted by `from`).
constexpr Rename kSvgAttributes[] = {
    {"attributename", "attributeName"},
    {"attributetype", "attributeType"},
    {"basefrequency", "baseFrequency"},
    {"baseprofile", "baseProfile"},
    {"calcmode", "calcMode"},
    {"clippathunits", "clipPathUnits"},
    {"diffuseconstant", "diffuseConstant"},
    {"edgemode", "edgeMode"},
    {"filterunits", "filterUnits"},
    {"glyphref", "glyphRef"},
    {"gradienttransform", "gradientTransform"},
    {"gradientunits", "gradientUnits"},
    {"kernelmatrix", "kernelMatrix"},
    {"kernelunitlength", "kernelUnitLength"},
    {"keypoints", "keyPoints"},
    {"keysplines", "keySplines"},
    {"keytimes", "keyTimes"},
    {"lengthadjust", "lengthAdjust"},
    {"limitingconeangle", "limitingConeAngle"},
    {"markerheight", "markerHeight"},
    {"markerunits", "markerUnits"},
    {"markerwidth", "markerWidth"},
    {"maskcontentunits", "maskContentUnits"},
    {"maskunits", "maskUnits"},
    {"numoctaves", "numOctaves"},
    {"pathlength", "pathLength"},
    {"patterncontentunits", "patternContentUnits"},
    {"patterntransform", "patternTransform"},
    {"patternunits", "patternUnits"},
    {"pointsatx", "pointsAtX"},
    {"pointsaty", "pointsAtY"},
    {"pointsatz", "pointsAtZ"},
    {"preservealpha", "preserveAlpha"},
    {"preserveaspectratio", "preserveAspectRatio"},
    {"primitiveunits", "primitiveUnits"},
    {"refx", "refX"},
    {"refy", "refY"},
    {"repeatcount", "repeatCount"},
    {"repeatdur", "repeatDur"},
    {"requiredextensions", "requiredExtensions"},
    {"requiredfeatures", "requiredFeatures"},
    {"specularconstant", "specularConstant"},
    {"specularexponent", "specularExponent"},
    {"spreadmethod", "spreadMethod"},
    {"startoffset", "startOffset"},
    {"stddeviation", "stdDeviation"},
    {"stitchtiles", "stitchTiles"},
    {"surfacescale", "surfaceScale"},
    {"systemlanguage", "systemLanguage"},
    {"tablevalues", "tableValues"},
    {"targetx", "targetX"},
    {"targety", "targetY"},
    {"textlength", "textLength"},
    {"viewbox", "viewBox"},
    {"viewtarget", "viewTarget"},
    {"xchannelselector", "xChannelSelector"},
    {"ychannelselector", "yChannelSelector"},
    {"zoomandpan", "zoomAndPan"},
};

// https://html.spec.whatwg.org/multipage/parsing.html#parsing-main-inforeign: the SVG tag names
// with capitals (sorted by `from`).
constexpr Rename kSvgTagNames[] = {
    {"altglyph", "altGlyph"},
    {"altglyphdef", "altGlyphDef"},
    {"altglyphitem", "altGlyphItem"},
    {"animatecolor", "animateColor"},
    {"animatemotion", "animateMotion"},
    {"animatetransform", "animateTransform"},
    {"clippath", "clipPath"},
    {"feblend", "feBlend"},
    {"fecolormatrix", "feColorMatrix"},
    {"fecomponenttransfer", "feComponentTransfer"},
    {"fecomposite", "feComposite"},
    {"feconvolvematrix", "feConvolveMatrix"},
    {"fediffuselighting", "feDiffuseLighting"},
    {"fedisplacementmap", "feDisplacementMap"},
    {"fedistantlight", "feDistantLight"},
    {"fedropshadow", "feDropShadow"},
    {"feflood", "feFlood"},
    {"fefunca", "feFuncA"},
    {"fefuncb", "feFuncB"},
    {"fefuncg", "feFuncG"},
    {"fefuncr", "feFuncR"},
    {"fegaussianblur", "feGaussianBlur"},
    {"feimage", "feImage"},
    {"femerge", "feMerge"},
    {"femergenode", "feMergeNode"},
    {"femorphology", "feMorphology"},
    {"feoffset", "feOffset"},
    {"fepointlight", "fePointLight"},
    {"fespecularlighting", "feSpecularLighting"},
    {"fespotlight", "feSpotLight"},
    {"fetile", "feTile"},
    {"feturbulence", "feTurbulence"},
    {"foreignobject", "foreignObject"},
    {"glyphref", "glyphRef"},
    {"lineargradient", "linearGradient"},
    {"radialgradient", "radialGradient"},
    {"textpath", "textPath"},
};

template <size_t N>
const Rename* FindRename(const Rename (&table)[N], std::string_view name) {
  auto found =
      std::lower_bound(std::begin(table), std::end(table), name,
                       [](const Rename& entry, std::string_view key) { return entry.from < key; });
  return found != std::end(table) && found->from == name ? found : nullptr;
}

bool StartsWithIgnoringAsciiCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() &&
         infra::EqualsIgnoringAsciiCase(text.substr(0, prefix.size()), prefix);
}

bool IsWhitespace(char c) { return c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == ' '; }

}  // namespace

void TreeBuilder::AdjustForeignToken(Token& token, Namespace ns) {
  for (dom::Attribute& attribute : token.attributes) {
    if (ns == Namespace::kMathMl) {
      // https://html.spec.whatwg.org/multipage/parsing.html#adjust-mathml-attributes:
      // "definitionurl" becomes "definitionURL".
      if (attribute.name == "definitionurl") attribute.name = "definitionURL";
    } else if (const Rename* rename = FindRename(kSvgAttributes, attribute.name)) {
      attribute.name = std::string(rename->to);
    }
    // https://html.spec.whatwg.org/multipage/parsing.html#adjust-foreign-attributes: the
    // xlink:, xml: and xmlns attributes keep their qualified names here ("xlink:href").
  }
  if (ns == Namespace::kSvg) {
    if (const Rename* rename = FindRename(kSvgTagNames, token.name))
      token.name = std::string(rename->to);
  }
}

// https://html.spec.whatwg.org/multipage/parsing.html#mathml-text-integration-point
bool TreeBuilder::IsMathMlTextIntegrationPoint(const OpenElement& node) {
  // A MathML mi, mo, mn, ms, or mtext element.
  return node.ns == Namespace::kMathMl &&
         (node.tag == TagId::kMi || node.tag == TagId::kMo || node.tag == TagId::kMn ||
          node.tag == TagId::kMs || node.tag == TagId::kMtext);
}

// https://html.spec.whatwg.org/multipage/parsing.html#html-integration-point
bool TreeBuilder::IsHtmlIntegrationPoint(const OpenElement& node) {
  // A MathML annotation-xml element whose start tag token had an attribute with the name
  // "encoding" whose value was an ASCII case-insensitive match for the string "text/html" or
  // "application/xhtml+xml"; an SVG foreignObject, desc, or title element.
  if (node.ns == Namespace::kMathMl && node.tag == TagId::kAnnotationXml) {
    const std::string* encoding = node.element->GetAttribute("encoding");
    return encoding != nullptr &&
           (infra::EqualsIgnoringAsciiCase(*encoding, "text/html") ||
            infra::EqualsIgnoringAsciiCase(*encoding, "application/xhtml+xml"));
  }
  return node.ns == Namespace::kSvg && (node.tag == TagId::kForeignobject ||
                                        node.tag == TagId::kDesc || node.tag == TagId::kTitle);
}

void TreeBuilder::InsertForeignCharacters(std::string_view text) {
  // U+0000 NULL: Parse error. Insert a U+FFFD REPLACEMENT CHARACTER character. Whitespace:
  // Insert the token's character. Any other character token: Insert the token's character. Set
  // the frameset-ok flag to "not ok".
  while (!text.empty()) {
    size_t null_at = text.find('\0');
    std::string_view piece = text.substr(0, null_at);
    InsertCharacters(piece);
    for (char c : piece) {
      if (!IsWhitespace(c)) {
        frameset_ok_ = false;
        break;
      }
    }
    if (null_at == std::string_view::npos) return;
    Error("unexpected-null-character");
    InsertCharacters("\xEF\xBF\xBD");
    text.remove_prefix(null_at + 1);
  }
}

// https://html.spec.whatwg.org/multipage/parsing.html#parsing-main-inforeign
void TreeBuilder::InForeignContent(Token& token) {
  switch (token.type) {
    case TokenType::kCharacters:
      InsertForeignCharacters(token.characters);
      return;
    case TokenType::kComment:
      // A comment token: Insert a comment.
      InsertComment(token);
      return;
    case TokenType::kDoctype:
      // A DOCTYPE token: Parse error. Ignore the token.
      Error("unexpected-doctype");
      return;
    case TokenType::kStartTag: {
      // A start tag whose tag name is one of: "b", "big", "blockquote", "body", "br", "center",
      // "code", "dd", "div", "dl", "dt", "em", "embed", "h1"–"h6", "head", "hr", "i", "img",
      // "li", "listing", "menu", "meta", "nobr", "ol", "p", "pre", "ruby", "s", "small", "span",
      // "strong", "strike", "sub", "sup", "table", "tt", "u", "ul", "var"; a start tag whose
      // tag name is "font", if the token has any attributes named "color", "face", or "size":
      bool breaks_out = false;
      switch (token.tag) {
        case TagId::kB:
        case TagId::kBig:
        case TagId::kBlockquote:
        case TagId::kBody:
        case TagId::kBr:
        case TagId::kCenter:
        case TagId::kCode:
        case TagId::kDd:
        case TagId::kDiv:
        case TagId::kDl:
        case TagId::kDt:
        case TagId::kEm:
        case TagId::kEmbed:
        case TagId::kH1:
        case TagId::kH2:
        case TagId::kH3:
        case TagId::kH4:
        case TagId::kH5:
        case TagId::kH6:
        case TagId::kHead:
        case TagId::kHr:
        case TagId::kI:
        case TagId::kImg:
        case TagId::kLi:
        case TagId::kListing:
        case TagId::kMenu:
        case TagId::kMeta:
        case TagId::kNobr:
        case TagId::kOl:
        case TagId::kP:
        case TagId::kPre:
        case TagId::kRuby:
        case TagId::kS:
        case TagId::kSmall:
        case TagId::kSpan:
        case TagId::kStrong:
        case TagId::kStrike:
        case TagId::kSub:
        case TagId::kSup:
        case TagId::kTable:
        case TagId::kTt:
        case TagId::kU:
        case TagId::kUl:
        case TagId::kVar:
          breaks_out = true;
          break;
        case TagId::kFont:
          breaks_out = token.Attribute("color") != nullptr || token.Attribute("face") != nullptr ||
                       token.Attribute("size") != nullptr;
          break;
        default:
          break;
      }
      if (breaks_out) {
        // Parse error. While the current node is not a MathML text integration point, an HTML
        // integration point, or an element in the HTML namespace, pop elements from the stack
        // of open elements. Reprocess the token according to the rules given in the section
        // corresponding to the current insertion mode in HTML content.
        Error("unexpected-html-element-in-foreign-content");
        while (open_elements_.size() > 1 && CurrentNode().ns != Namespace::kHtml &&
               !IsMathMlTextIntegrationPoint(CurrentNode()) &&
               !IsHtmlIntegrationPoint(CurrentNode())) {
          Pop();
        }
        ProcessInMode(mode_, token);
        return;
      }
      // Any other start tag: If the adjusted current node is an element in the MathML namespace,
      // adjust MathML attributes for the token. If the adjusted current node is an element in
      // the SVG namespace, and the token's tag name is one of the ones in the first column of
      // the table, change the tag name to the name given in the corresponding cell in the second
      // column; adjust SVG attributes for the token. Adjust foreign attributes for the token.
      // Insert a foreign element for the token, with the adjusted current node's namespace and
      // false. If the token has its self-closing flag set: pop the current node off the stack
      // of open elements and acknowledge the token's self-closing flag (an SVG script runs no
      // script here).
      Namespace ns = AdjustedCurrentNode().ns;
      AdjustForeignToken(token, ns);
      InsertElement(token, ns);
      if (token.self_closing) Pop();
      return;
    }
    case TokenType::kEndTag:
      // An end tag whose tag name is "br", "p": Parse error. While the current node is not a
      // MathML text integration point, an HTML integration point, or an element in the HTML
      // namespace, pop elements from the stack of open elements. Reprocess the token according to
      // the rules given in the section corresponding to the current insertion mode in HTML
      // content.
      if (token.tag == TagId::kBr || token.tag == TagId::kP) {
        Error("unexpected-html-element-in-foreign-content");
        while (open_elements_.size() > 1 && CurrentNode().ns != Namespace::kHtml &&
               !IsMathMlTextIntegrationPoint(CurrentNode()) &&
               !IsHtmlIntegrationPoint(CurrentNode())) {
          Pop();
        }
        ProcessInMode(mode_, token);
        return;
      }
      InForeignContentAnyOtherEndTag(token);
      return;
    case TokenType::kEndOfFile:
      ProcessInMode(mode_, token);
      return;
  }
}

void TreeBuilder::InForeignContentAnyOtherEndTag(Token& token) {
  // Any other end tag (an SVG script end tag too: no script runs here): 1. Initialize node to
  // be the current node (the bottommost node of the stack). 2. If node's tag name, converted to
  // ASCII lowercase, is not the same as the tag name of the token, then this is a parse error.
  auto lower_name_is = [&](const OpenElement& node) {
    return infra::EqualsIgnoringAsciiCase(node.element->local_name(), token.name);
  };
  size_t i = open_elements_.size() - 1;
  if (!lower_name_is(open_elements_[i])) Error("unexpected-end-tag-in-foreign-content");
  while (true) {
    // 3. Loop: If node is the topmost element in the stack of open elements, then return.
    // (fragment case)
    if (i == 0) return;
    // 4. If node's tag name, converted to ASCII lowercase, is the same as the tag name of the
    // token, pop elements from the stack of open elements until node has been popped from the
    // stack, and then return.
    if (lower_name_is(open_elements_[i])) {
      PopUntilElement(open_elements_[i].element);
      return;
    }
    // 5. Set node to the previous entry in the stack of open elements.
    --i;
    // 6. If node is not an element in the HTML namespace, return to the step labeled loop.
    if (open_elements_[i].ns != Namespace::kHtml) continue;
    // 7. Otherwise, process the token according to the rules given in the section corresponding
    // to the current insertion mode in HTML content.
    ProcessInMode(mode_, token);
    return;
  }
}

// https://html.spec.whatwg.org/multipage/parsing.html#the-initial-insertion-mode: which DOCTYPE
// sets quirks mode and which limited-quirks mode.
void TreeBuilder::SetQuirksModeFromDoctype(const Token& token) {
  static constexpr std::string_view kQuirksPublicIdPrefixes[] = {
      "+//silmaril//dtd html pro v0r11 19970101//",
      "-//as//dtd html 3.0 aswedit + extensions//",
      "-//advasoft ltd//dtd html 3.0 aswedit + extensions//",
      "-//ietf//dtd html 2.0 level 1//",
      "-//ietf//dtd html 2.0 level 2//",
      "-//ietf//dtd html 2.0 strict level 1//",
      "-//ietf//dtd html 2.0 strict level 2//",
      "-//ietf//dtd html 2.0 strict//",
      "-//ietf//dtd html 2.0//",
      "-//ietf//dtd html 2.1e//",
      "-//ietf//dtd html 3.0//",
      "-//ietf//dtd html 3.2 final//",
      "-//ietf//dtd html 3.2//",
      "-//ietf//dtd html 3//",
      "-//ietf//dtd html level 0//",
      "-//ietf//dtd html level 1//",
      "-//ietf//dtd html level 2//",
      "-//ietf//dtd html level 3//",
      "-//ietf//dtd html strict level 0//",
      "-//ietf//dtd html strict level 1//",
      "-//ietf//dtd html strict level 2//",
      "-//ietf//dtd html strict level 3//",
      "-//ietf//dtd html strict//",
      "-//ietf//dtd html//",
      "-//metrius//dtd metrius presentational//",
      // Six identifiers of one vendor's old browser DTDs, as bytes.
      "\x2d\x2f\x2f\x6d\x69\x63\x72\x6f\x73\x6f\x66\x74\x2f\x2f\x64\x74\x64\x20\x69\x6e\x74\x65"
      "\x72\x6e\x65\x74\x20\x65\x78\x70\x6c\x6f\x72\x65\x72\x20\x32\x2e\x30\x20\x68\x74\x6d\x6c"
      "\x20\x73\x74\x72\x69\x63\x74\x2f\x2f",
      "\x2d\x2f\x2f\x6d\x69\x63\x72\x6f\x73\x6f\x66\x74\x2f\x2f\x64\x74\x64\x20\x69\x6e\x74\x65"
      "\x72\x6e\x65\x74\x20\x65\x78\x70\x6c\x6f\x72\x65\x72\x20\x32\x2e\x30\x20\x68\x74\x6d\x6c"
      "\x2f\x2f",
      "\x2d\x2f\x2f\x6d\x69\x63\x72\x6f\x73\x6f\x66\x74\x2f\x2f\x64\x74\x64\x20\x69\x6e\x74\x65"
      "\x72\x6e\x65\x74\x20\x65\x78\x70\x6c\x6f\x72\x65\x72\x20\x32\x2e\x30\x20\x74\x61\x62\x6c"
      "\x65\x73\x2f\x2f",
      "\x2d\x2f\x2f\x6d\x69\x63\x72\x6f\x73\x6f\x66\x74\x2f\x2f\x64\x74\x64\x20\x69\x6e\x74\x65"
      "\x72\x6e\x65\x74\x20\x65\x78\x70\x6c\x6f\x72\x65\x72\x20\x33\x2e\x30\x20\x68\x74\x6d\x6c"
      "\x20\x73\x74\x72\x69\x63\x74\x2f\x2f",
      "\x2d\x2f\x2f\x6d\x69\x63\x72\x6f\x73\x6f\x66\x74\x2f\x2f\x64\x74\x64\x20\x69\x6e\x74\x65"
      "\x72\x6e\x65\x74\x20\x65\x78\x70\x6c\x6f\x72\x65\x72\x20\x33\x2e\x30\x20\x68\x74\x6d\x6c"
      "\x2f\x2f",
      "\x2d\x2f\x2f\x6d\x69\x63\x72\x6f\x73\x6f\x66\x74\x2f\x2f\x64\x74\x64\x20\x69\x6e\x74\x65"
      "\x72\x6e\x65\x74\x20\x65\x78\x70\x6c\x6f\x72\x65\x72\x20\x33\x2e\x30\x20\x74\x61\x62\x6c"
      "\x65\x73\x2f\x2f",
      "-//netscape comm. corp.//dtd html//",
      "-//netscape comm. corp.//dtd strict html//",
      "-//o'reilly and associates//dtd html 2.0//",
      "-//o'reilly and associates//dtd html extended 1.0//",
      "-//o'reilly and associates//dtd html extended relaxed 1.0//",
      "-//sq//dtd html 2.0 hotmetal + extensions//",
      "-//softquad software//dtd hotmetal pro 6.0::19990601::extensions to html 4.0//",
      "-//softquad//dtd hotmetal pro 4.0::19971010::extensions to html 4.0//",
      "-//spyglass//dtd html 2.0 extended//",
      "-//sun microsystems corp.//dtd hotjava html//",
      "-//sun microsystems corp.//dtd hotjava strict html//",
      "-//w3c//dtd html 3 1995-03-24//",
      "-//w3c//dtd html 3.2 draft//",
      "-//w3c//dtd html 3.2 final//",
      "-//w3c//dtd html 3.2//",
      "-//w3c//dtd html 3.2s draft//",
      "-//w3c//dtd html 4.0 frameset//",
      "-//w3c//dtd html 4.0 transitional//",
      "-//w3c//dtd html experimental 19960712//",
      "-//w3c//dtd html experimental 970421//",
      "-//w3c//dtd w3 html//",
      "-//w3o//dtd w3 html 3.0//",
      "-//webtechs//dtd mozilla html 2.0//",
      "-//webtechs//dtd mozilla html//",
  };
  const std::string& public_id = token.public_id;
  const std::string& system_id = token.system_id;
  bool quirks = token.force_quirks || token.name != "html";
  if (!quirks && token.has_public_id) {
    // The public identifier is set to: "-//W3O//DTD W3 HTML Strict 3.0//EN//", "-/W3C/DTD HTML
    // 4.0 Transitional/EN", "HTML"; or starts with one of the prefixes.
    quirks = infra::EqualsIgnoringAsciiCase(public_id, "-//W3O//DTD W3 HTML Strict 3.0//EN//") ||
             infra::EqualsIgnoringAsciiCase(public_id, "-/W3C/DTD HTML 4.0 Transitional/EN") ||
             infra::EqualsIgnoringAsciiCase(public_id, "HTML");
    for (std::string_view prefix : kQuirksPublicIdPrefixes) {
      if (quirks) break;
      quirks = StartsWithIgnoringAsciiCase(public_id, prefix);
    }
    // The system identifier is missing and the public identifier starts with: "-//W3C//DTD HTML
    // 4.01 Frameset//", "-//W3C//DTD HTML 4.01 Transitional//".
    if (!quirks && !token.has_system_id) {
      quirks = StartsWithIgnoringAsciiCase(public_id, "-//W3C//DTD HTML 4.01 Frameset//") ||
               StartsWithIgnoringAsciiCase(public_id, "-//W3C//DTD HTML 4.01 Transitional//");
    }
  }
  // The system identifier is set to: "http://www.ibm.com/data/dtd/v11/ibmxhtml1-transitional.dtd".
  if (!quirks && token.has_system_id) {
    quirks = infra::EqualsIgnoringAsciiCase(
        system_id, "http://www.ibm.com/data/dtd/v11/ibmxhtml1-transitional.dtd");
  }
  if (quirks) {
    document_.quirks_mode = dom::QuirksMode::kQuirks;
    return;
  }
  // Limited quirks: the public identifier starts with: "-//W3C//DTD XHTML 1.0 Frameset//",
  // "-//W3C//DTD XHTML 1.0 Transitional//"; the system identifier is not missing and the public
  // identifier starts with: "-//W3C//DTD HTML 4.01 Frameset//", "-//W3C//DTD HTML 4.01
  // Transitional//".
  if (token.has_public_id &&
      (StartsWithIgnoringAsciiCase(public_id, "-//W3C//DTD XHTML 1.0 Frameset//") ||
       StartsWithIgnoringAsciiCase(public_id, "-//W3C//DTD XHTML 1.0 Transitional//") ||
       (token.has_system_id &&
        (StartsWithIgnoringAsciiCase(public_id, "-//W3C//DTD HTML 4.01 Frameset//") ||
         StartsWithIgnoringAsciiCase(public_id, "-//W3C//DTD HTML 4.01 Transitional//"))))) {
    document_.quirks_mode = dom::QuirksMode::kLimitedQuirks;
  }
}

}  // namespace web::html
