// The insertion modes of https://html.spec.whatwg.org/multipage/parsing.html#tree-construction,
// in the standard's order. Each mode's comments are the standard's entries for the token.
#include <utility>

#include "web/html/tree_builder.h"
#include "web/infra/ascii_case.h"

namespace web::html {

using dom::Namespace;
using Mode = TreeBuilder::InsertionMode;

namespace {

bool IsWhitespace(char c) { return c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == ' '; }

// The leading run of whitespace of `text`, taken off it.
std::string_view TakeLeadingWhitespace(std::string_view& text) {
  size_t n = 0;
  while (n < text.size() && IsWhitespace(text[n])) ++n;
  std::string_view whitespace = text.substr(0, n);
  text.remove_prefix(n);
  return whitespace;
}

bool IsAllWhitespace(std::string_view text) {
  for (char c : text) {
    if (!IsWhitespace(c)) return false;
  }
  return true;
}

bool IsStart(const Token& token, std::initializer_list<TagId> tags) {
  if (token.type != TokenType::kStartTag) return false;
  for (TagId tag : tags) {
    if (token.tag == tag) return true;
  }
  return false;
}

bool IsEnd(const Token& token, std::initializer_list<TagId> tags) {
  if (token.type != TokenType::kEndTag) return false;
  for (TagId tag : tags) {
    if (token.tag == tag) return true;
  }
  return false;
}

}  // namespace

// https://html.spec.whatwg.org/multipage/parsing.html#special
bool TreeBuilder::IsSpecial(TagId tag, Namespace ns) {
  if (ns == Namespace::kMathMl) {
    return tag == TagId::kMi || tag == TagId::kMo || tag == TagId::kMn || tag == TagId::kMs ||
           tag == TagId::kMtext || tag == TagId::kAnnotationXml;
  }
  if (ns == Namespace::kSvg) {
    return tag == TagId::kForeignobject || tag == TagId::kDesc || tag == TagId::kTitle;
  }
  switch (tag) {
    case TagId::kAddress:
    case TagId::kApplet:
    case TagId::kArea:
    case TagId::kArticle:
    case TagId::kAside:
    case TagId::kBase:
    case TagId::kBasefont:
    case TagId::kBgsound:
    case TagId::kBlockquote:
    case TagId::kBody:
    case TagId::kBr:
    case TagId::kButton:
    case TagId::kCaption:
    case TagId::kCenter:
    case TagId::kCol:
    case TagId::kColgroup:
    case TagId::kDd:
    case TagId::kDetails:
    case TagId::kDir:
    case TagId::kDiv:
    case TagId::kDl:
    case TagId::kDt:
    case TagId::kEmbed:
    case TagId::kFieldset:
    case TagId::kFigcaption:
    case TagId::kFigure:
    case TagId::kFooter:
    case TagId::kForm:
    case TagId::kFrame:
    case TagId::kFrameset:
    case TagId::kH1:
    case TagId::kH2:
    case TagId::kH3:
    case TagId::kH4:
    case TagId::kH5:
    case TagId::kH6:
    case TagId::kHead:
    case TagId::kHeader:
    case TagId::kHgroup:
    case TagId::kHr:
    case TagId::kHtml:
    case TagId::kIframe:
    case TagId::kImg:
    case TagId::kInput:
    case TagId::kKeygen:
    case TagId::kLi:
    case TagId::kLink:
    case TagId::kListing:
    case TagId::kMain:
    case TagId::kMarquee:
    case TagId::kMenu:
    case TagId::kMeta:
    case TagId::kNav:
    case TagId::kNoembed:
    case TagId::kNoframes:
    case TagId::kNoscript:
    case TagId::kObject:
    case TagId::kOl:
    case TagId::kP:
    case TagId::kParam:
    case TagId::kPlaintext:
    case TagId::kPre:
    case TagId::kScript:
    case TagId::kSearch:
    case TagId::kSection:
    case TagId::kSelect:
    case TagId::kSource:
    case TagId::kStyle:
    case TagId::kSummary:
    case TagId::kTable:
    case TagId::kTbody:
    case TagId::kTd:
    case TagId::kTemplate:
    case TagId::kTextarea:
    case TagId::kTfoot:
    case TagId::kTh:
    case TagId::kThead:
    case TagId::kTitle:
    case TagId::kTr:
    case TagId::kTrack:
    case TagId::kUl:
    case TagId::kWbr:
    case TagId::kXmp:
      return true;
    default:
      return false;
  }
}

// Characters, by insertion mode. A run of characters is one token here; where a mode treats
// whitespace apart, the run is split and what follows is processed as the standard says.
void TreeBuilder::ProcessCharacters(Mode mode, std::string_view text) {
  while (!text.empty() && !stopped_) {
    switch (mode) {
      case Mode::kInitial:
      case Mode::kBeforeHtml:
      case Mode::kBeforeHead: {
        // Whitespace: Ignore the token.
        TakeLeadingWhitespace(text);
        if (text.empty()) return;
        // Anything else: as the mode says for anything else, then reprocess.
        Token token;
        token.type = TokenType::kCharacters;
        if (mode == Mode::kInitial) {
          // https://html.spec.whatwg.org/multipage/parsing.html#the-initial-insertion-mode: not
          // an iframe srcdoc document: parse error; set the Document to quirks mode.
          Error("expected-doctype-but-got-chars");
          document_.quirks_mode = dom::QuirksMode::kQuirks;
          mode_ = Mode::kBeforeHtml;
        } else if (mode == Mode::kBeforeHtml) {
          // Create an html element whose node document is the Document. Append it to the
          // Document object. Put this element in the stack of open elements.
          dom::Element* html = document_.CreateElement("html");
          document_.AppendChild(html);
          Push(html, TagId::kHtml, Namespace::kHtml);
          mode_ = Mode::kBeforeHead;
        } else {
          // Insert an HTML element for a "head" start tag token with no attributes. Set the
          // head element pointer to the newly created head element.
          head_element_ = InsertHtmlElementNamed(TagId::kHead);
          mode_ = Mode::kInHead;
        }
        mode = mode_;
        break;
      }
      case Mode::kInHead:
      case Mode::kAfterHead: {
        // Whitespace: Insert the character.
        InsertCharacters(TakeLeadingWhitespace(text));
        if (text.empty()) return;
        if (mode == Mode::kInHead) {
          // Anything else: Pop the current node (which will be the head element) off the stack
          // of open elements. Switch the insertion mode to "after head". Reprocess the token.
          Pop();
          mode_ = Mode::kAfterHead;
        } else {
          // Anything else: Insert an HTML element for a "body" start tag token with no
          // attributes. Switch the insertion mode to "in body". Reprocess the current token.
          InsertHtmlElementNamed(TagId::kBody);
          mode_ = Mode::kInBody;
        }
        mode = mode_;
        break;
      }
      case Mode::kInHeadNoscript: {
        // Whitespace: Process the token using the rules for the "in head" insertion mode.
        InsertCharacters(TakeLeadingWhitespace(text));
        if (text.empty()) return;
        // Anything else: Parse error. Pop the current node (which will be a noscript element)
        // from the stack of open elements; the new current node will be a head element. Switch
        // the insertion mode to "in head". Reprocess the token.
        Error("unexpected-character-in-noscript");
        Pop();
        mode_ = Mode::kInHead;
        mode = mode_;
        break;
      }
      case Mode::kInBody:
      case Mode::kInCaption:
      case Mode::kInCell:
      case Mode::kInTemplate: {
        // https://html.spec.whatwg.org/multipage/parsing.html#parsing-main-inbody: U+0000 NULL:
        // Parse error. Ignore the token.
        size_t null_at = text.find('\0');
        std::string_view piece = text.substr(0, null_at);
        if (!piece.empty()) {
          // Whitespace and any other character: Reconstruct the active formatting elements, if
          // any. Insert the token's character. (Any other character: set the frameset-ok flag
          // to "not ok".)
          ReconstructTheActiveFormattingElements();
          InsertCharacters(piece);
          if (frameset_ok_ && !IsAllWhitespace(piece)) frameset_ok_ = false;
        }
        if (null_at == std::string_view::npos) return;
        Error("unexpected-null-character");
        text.remove_prefix(null_at + 1);
        break;
      }
      case Mode::kText:
        // https://html.spec.whatwg.org/multipage/parsing.html#parsing-main-incdata: Insert the
        // token's character.
        InsertCharacters(text);
        return;
      case Mode::kInTable:
      case Mode::kInTableBody:
      case Mode::kInRow:
        // https://html.spec.whatwg.org/multipage/parsing.html#parsing-main-intable: a character
        // token, if the current node is table, tbody, template, tfoot, thead, or tr element:
        // Let the pending table character tokens be an empty list of tokens. Let the original
        // insertion mode be the current insertion mode. Switch the insertion mode to "in table
        // text" and reprocess the token.
        if (CurrentNodeIsOneOf({TagId::kTable, TagId::kTbody, TagId::kTemplate, TagId::kTfoot,
                                TagId::kThead, TagId::kTr})) {
          pending_table_characters_.clear();
          pending_table_characters_have_non_whitespace_ = false;
          original_mode_ = mode_;
          mode_ = Mode::kInTableText;
          mode = mode_;
          break;
        }
        // Anything else: Parse error. Enable foster parenting, process the token using the
        // rules for the "in body" insertion mode, and then disable foster parenting.
        Error("foster-parenting-character");
        foster_parenting_ = true;
        ProcessCharacters(Mode::kInBody, text);
        foster_parenting_ = false;
        return;
      case Mode::kInTableText: {
        // https://html.spec.whatwg.org/multipage/parsing.html#parsing-main-intabletext: U+0000
        // NULL: Parse error. Ignore the token. Any other character token: Append the character
        // token to the pending table character tokens list.
        for (char c : text) {
          if (c == '\0') {
            Error("unexpected-null-character");
            continue;
          }
          pending_table_characters_.push_back(c);
          if (!IsWhitespace(c)) pending_table_characters_have_non_whitespace_ = true;
        }
        return;
      }
      case Mode::kInColumnGroup: {
        // Whitespace: Insert the character.
        InsertCharacters(TakeLeadingWhitespace(text));
        if (text.empty()) return;
        // Anything else: If the current node is not a colgroup element, then this is a parse
        // error; ignore the token. Otherwise, pop the current node from the stack of open
        // elements. Switch the insertion mode to "in table". Reprocess the token.
        if (!CurrentNodeIs(TagId::kColgroup)) {
          Error("unexpected-character-in-colgroup");
          return;
        }
        Pop();
        mode_ = Mode::kInTable;
        mode = mode_;
        break;
      }
      case Mode::kAfterBody:
      case Mode::kAfterAfterBody: {
        // Whitespace: Process the token using the rules for the "in body" insertion mode.
        std::string_view whitespace = TakeLeadingWhitespace(text);
        if (!whitespace.empty()) ProcessCharacters(Mode::kInBody, whitespace);
        if (text.empty()) return;
        // Anything else: Parse error. Switch the insertion mode to "in body" and reprocess the
        // token.
        Error("unexpected-character-after-body");
        mode_ = Mode::kInBody;
        mode = mode_;
        break;
      }
      case Mode::kInFrameset:
      case Mode::kAfterFrameset:
      case Mode::kAfterAfterFrameset: {
        // Whitespace: Insert the character (after after frameset: process it using the rules
        // for "in body"). Anything else: Parse error. Ignore the token.
        std::string whitespace;
        for (char c : text) {
          if (IsWhitespace(c)) {
            whitespace.push_back(c);
          } else {
            Error("unexpected-character-in-frameset");
          }
        }
        if (mode == Mode::kAfterAfterFrameset) {
          ProcessCharacters(Mode::kInBody, whitespace);
        } else {
          InsertCharacters(whitespace);
        }
        return;
      }
    }
  }
}

// https://html.spec.whatwg.org/multipage/parsing.html#the-initial-insertion-mode
void TreeBuilder::Initial(Token& token) {
  if (token.type == TokenType::kComment) {
    // A comment token: Insert a comment as the last child of the Document object.
    InsertComment(token, InsertionLocation{&document_, nullptr});
    return;
  }
  if (token.type == TokenType::kDoctype) {
    // A DOCTYPE token: If the DOCTYPE token's name is not "html", or the token's public
    // identifier is not missing, or the token's system identifier is neither missing nor
    // "about:legacy-compat", then there is a parse error.
    if (token.name != "html" || token.has_public_id ||
        (token.has_system_id && token.system_id != "about:legacy-compat")) {
      Error("unknown-doctype");
    }
    // Append a DocumentType node to the Document node, with its name set to the name given in
    // the DOCTYPE token, or the empty string if the name was missing; its public ID set to the
    // public identifier given in the DOCTYPE token, or the empty string if the public identifier
    // was missing; and its system ID set to the system identifier given in the DOCTYPE token,
    // or the empty string if the system identifier was missing.
    document_.AppendChild(document_.CreateDoctype(token.name, token.public_id, token.system_id));
    // Then, if the document is not an iframe srcdoc document, set the Document to quirks mode
    // or limited-quirks mode as the DOCTYPE says.
    SetQuirksModeFromDoctype(token);
    // Then, switch the insertion mode to "before html".
    mode_ = Mode::kBeforeHtml;
    return;
  }
  // Anything else: parse error; quirks mode; switch to "before html"; reprocess the token.
  Error("expected-doctype-but-got-other");
  document_.quirks_mode = dom::QuirksMode::kQuirks;
  mode_ = Mode::kBeforeHtml;
  ProcessInMode(mode_, token);
}

// https://html.spec.whatwg.org/multipage/parsing.html#the-before-html-insertion-mode
void TreeBuilder::BeforeHtml(Token& token) {
  switch (token.type) {
    case TokenType::kDoctype:
      // A DOCTYPE token: Parse error. Ignore the token.
      Error("unexpected-doctype");
      return;
    case TokenType::kComment:
      // A comment token: Insert a comment as the last child of the Document object.
      InsertComment(token, InsertionLocation{&document_, nullptr});
      return;
    case TokenType::kStartTag:
      if (token.tag == TagId::kHtml) {
        // A start tag whose tag name is "html": Create an element for the token in the HTML
        // namespace, with the Document as the intended parent. Append it to the Document object.
        // Put this element in the stack of open elements. Switch to "before head".
        dom::Element* html = CreateElementForToken(token, Namespace::kHtml);
        document_.AppendChild(html);
        Push(html, TagId::kHtml, Namespace::kHtml);
        mode_ = Mode::kBeforeHead;
        return;
      }
      break;
    case TokenType::kEndTag:
      // An end tag whose tag name is one of: "head", "body", "html", "br": Act as described in
      // the "anything else" entry below. Any other end tag: Parse error. Ignore the token.
      if (!IsEnd(token, {TagId::kHead, TagId::kBody, TagId::kHtml, TagId::kBr})) {
        Error("unexpected-end-tag-before-html");
        return;
      }
      break;
    default:
      break;
  }
  // Anything else: Create an html element whose node document is the Document object. Append it
  // to the Document object. Put this element in the stack of open elements. Switch the insertion
  // mode to "before head", then reprocess the token.
  dom::Element* html = document_.CreateElement("html");
  document_.AppendChild(html);
  Push(html, TagId::kHtml, Namespace::kHtml);
  mode_ = Mode::kBeforeHead;
  ProcessInMode(mode_, token);
}

// https://html.spec.whatwg.org/multipage/parsing.html#the-before-head-insertion-mode
void TreeBuilder::BeforeHead(Token& token) {
  switch (token.type) {
    case TokenType::kComment:
      // A comment token: Insert a comment.
      InsertComment(token);
      return;
    case TokenType::kDoctype:
      // A DOCTYPE token: Parse error. Ignore the token.
      Error("unexpected-doctype");
      return;
    case TokenType::kStartTag:
      if (token.tag == TagId::kHtml) {
        // A start tag whose tag name is "html": Process the token using the rules for the "in
        // body" insertion mode.
        InBody(token);
        return;
      }
      if (token.tag == TagId::kHead) {
        // A start tag whose tag name is "head": Insert an HTML element for the token. Set the
        // head element pointer to the newly created head element. Switch to "in head".
        head_element_ = InsertHtmlElement(token);
        mode_ = Mode::kInHead;
        return;
      }
      break;
    case TokenType::kEndTag:
      // An end tag whose tag name is one of: "head", "body", "html", "br": Act as described in
      // the "anything else" entry below. Any other end tag: Parse error. Ignore the token.
      if (!IsEnd(token, {TagId::kHead, TagId::kBody, TagId::kHtml, TagId::kBr})) {
        Error("unexpected-end-tag-before-head");
        return;
      }
      break;
    default:
      break;
  }
  // Anything else: Insert an HTML element for a "head" start tag token with no attributes. Set
  // the head element pointer to the newly created head element. Switch the insertion mode to "in
  // head". Reprocess the current token.
  head_element_ = InsertHtmlElementNamed(TagId::kHead);
  mode_ = Mode::kInHead;
  ProcessInMode(mode_, token);
}

// https://html.spec.whatwg.org/multipage/parsing.html#parsing-main-inhead
void TreeBuilder::InHead(Token& token) {
  switch (token.type) {
    case TokenType::kComment:
      // A comment token: Insert a comment.
      InsertComment(token);
      return;
    case TokenType::kDoctype:
      // A DOCTYPE token: Parse error. Ignore the token.
      Error("unexpected-doctype");
      return;
    case TokenType::kStartTag:
      switch (token.tag) {
        case TagId::kHtml:
          // A start tag whose tag name is "html": Process the token using the rules for the "in
          // body" insertion mode.
          InBody(token);
          return;
        case TagId::kBase:
        case TagId::kBasefont:
        case TagId::kBgsound:
        case TagId::kLink:
        case TagId::kMeta:
          // A start tag whose tag name is one of: "base", "basefont", "bgsound", "link" (and
          // "meta"): Insert an HTML element for the token. Immediately pop the current node off
          // the stack of open elements. Acknowledge the token's self-closing flag, if it is set.
          // (The meta element's change of encoding is the engine's encoding layer's.)
          InsertHtmlElement(token);
          Pop();
          return;
        case TagId::kTitle:
          // A start tag whose tag name is "title": Follow the generic RCDATA element parsing
          // algorithm.
          GenericRawTextElement(token, Tokenizer::State::kRcdata);
          return;
        case TagId::kNoframes:
        case TagId::kStyle:
          // A start tag whose tag name is "noscript", if the scripting flag is enabled; a start
          // tag whose tag name is one of: "noframes", "style": Follow the generic raw text
          // element parsing algorithm.
          GenericRawTextElement(token, Tokenizer::State::kRawtext);
          return;
        case TagId::kNoscript:
          // A start tag whose tag name is "noscript", if the scripting flag is disabled: Insert
          // an HTML element for the token. Switch the insertion mode to "in head noscript".
          InsertHtmlElement(token);
          mode_ = Mode::kInHeadNoscript;
          return;
        case TagId::kScript:
          // A start tag whose tag name is "script": insert the element at the adjusted insertion
          // location, push it, switch the tokenizer to the script data state, let the original
          // insertion mode be the current insertion mode, and switch to "text".
          InsertHtmlElement(token);
          tokenizer_->set_state(Tokenizer::State::kScriptData);
          original_mode_ = mode_;
          mode_ = Mode::kText;
          return;
        case TagId::kTemplate:
          // A start tag whose tag name is "template": Insert a marker at the end of the list
          // of active formatting elements. Set the frameset-ok flag to "not ok". Switch the
          // insertion mode to "in template". Push "in template" onto the stack of template
          // insertion modes. Then attach a declarative shadow root, or insert the element.
          InsertTemplateElement(token);
          PushMarker();
          frameset_ok_ = false;
          mode_ = Mode::kInTemplate;
          template_modes_.push_back(Mode::kInTemplate);
          return;
        case TagId::kHead:
          // A start tag whose tag name is "head": Parse error. Ignore the token.
          Error("unexpected-start-tag-head");
          return;
        default:
          break;
      }
      break;
    case TokenType::kEndTag:
      switch (token.tag) {
        case TagId::kHead:
          // An end tag whose tag name is "head": Pop the current node (which will be the head
          // element) off the stack of open elements. Switch to "after head".
          Pop();
          mode_ = Mode::kAfterHead;
          return;
        case TagId::kBody:
        case TagId::kHtml:
        case TagId::kBr:
          // An end tag whose tag name is one of: "body", "html", "br": Act as described in the
          // "anything else" entry below.
          break;
        case TagId::kTemplate:
          // An end tag whose tag name is "template": If there is no template element on the
          // stack of open elements, then this is a parse error; ignore the token.
          if (!StackHas(TagId::kTemplate)) {
            Error("unexpected-end-tag-template");
            return;
          }
          // Otherwise: 1. Generate all implied end tags thoroughly. 2. If the current node is
          // not a template element, then this is a parse error. 3. Pop elements from the stack of
          // open elements until a template element has been popped from the stack. 4. Clear the
          // list of active formatting elements up to the last marker. 5. Pop the current
          // template insertion mode off the stack of template insertion modes. 6. Reset the
          // insertion mode appropriately.
          GenerateAllImpliedEndTagsThoroughly();
          if (!CurrentNodeIs(TagId::kTemplate)) Error("unexpected-end-tag-template");
          PopUntil(TagId::kTemplate);
          ClearActiveFormattingElementsUpToTheLastMarker();
          if (!template_modes_.empty()) template_modes_.pop_back();
          ResetTheInsertionModeAppropriately();
          return;
        default:
          // Any other end tag: Parse error. Ignore the token.
          Error("unexpected-end-tag-in-head");
          return;
      }
      break;
    default:
      break;
  }
  // Anything else: Pop the current node (which will be the head element) off the stack of open
  // elements. Switch the insertion mode to "after head". Reprocess the token.
  Pop();
  mode_ = Mode::kAfterHead;
  ProcessInMode(mode_, token);
}

// https://html.spec.whatwg.org/multipage/parsing.html#parsing-main-inheadnoscript
void TreeBuilder::InHeadNoscript(Token& token) {
  switch (token.type) {
    case TokenType::kDoctype:
      // A DOCTYPE token: Parse error. Ignore the token.
      Error("unexpected-doctype");
      return;
    case TokenType::kComment:
      // A comment token: Process the token using the rules for the "in head" insertion mode.
      InHead(token);
      return;
    case TokenType::kStartTag:
      switch (token.tag) {
        case TagId::kHtml:
          // A start tag whose tag name is "html": Process the token using the rules for the "in
          // body" insertion mode.
          InBody(token);
          return;
        case TagId::kBasefont:
        case TagId::kBgsound:
        case TagId::kLink:
        case TagId::kMeta:
        case TagId::kNoframes:
        case TagId::kStyle:
          // A start tag whose tag name is one of: "basefont", "bgsound", "link", "meta",
          // "noframes", "style": Process the token using the rules for the "in head" insertion
          // mode.
          InHead(token);
          return;
        case TagId::kHead:
        case TagId::kNoscript:
          // A start tag whose tag name is one of: "head", "noscript": Parse error. Ignore.
          Error("unexpected-start-tag-in-noscript");
          return;
        default:
          break;
      }
      break;
    case TokenType::kEndTag:
      if (token.tag == TagId::kNoscript) {
        // An end tag whose tag name is "noscript": Pop the current node (which will be a
        // noscript element) from the stack of open elements; the new current node will be a
        // head element. Switch the insertion mode to "in head".
        Pop();
        mode_ = Mode::kInHead;
        return;
      }
      if (token.tag != TagId::kBr) {
        // Any other end tag: Parse error. Ignore the token.
        Error("unexpected-end-tag-in-noscript");
        return;
      }
      break;
    default:
      break;
  }
  // Anything else: Parse error. Pop the current node (which will be a noscript element) from the
  // stack of open elements; the new current node will be a head element. Switch the insertion
  // mode to "in head". Reprocess the token.
  Error("unexpected-token-in-noscript");
  Pop();
  mode_ = Mode::kInHead;
  ProcessInMode(mode_, token);
}

// https://html.spec.whatwg.org/multipage/parsing.html#the-after-head-insertion-mode
void TreeBuilder::AfterHead(Token& token) {
  switch (token.type) {
    case TokenType::kComment:
      // A comment token: Insert a comment.
      InsertComment(token);
      return;
    case TokenType::kDoctype:
      // A DOCTYPE token: Parse error. Ignore the token.
      Error("unexpected-doctype");
      return;
    case TokenType::kStartTag:
      switch (token.tag) {
        case TagId::kHtml:
          // A start tag whose tag name is "html": Process the token using the rules for the "in
          // body" insertion mode.
          InBody(token);
          return;
        case TagId::kBody:
          // A start tag whose tag name is "body": Insert an HTML element for the token. Set the
          // frameset-ok flag to "not ok". Switch the insertion mode to "in body".
          InsertHtmlElement(token);
          frameset_ok_ = false;
          mode_ = Mode::kInBody;
          return;
        case TagId::kFrameset:
          // A start tag whose tag name is "frameset": Insert an HTML element for the token.
          // Switch the insertion mode to "in frameset".
          InsertHtmlElement(token);
          mode_ = Mode::kInFrameset;
          return;
        case TagId::kBase:
        case TagId::kBasefont:
        case TagId::kBgsound:
        case TagId::kLink:
        case TagId::kMeta:
        case TagId::kNoframes:
        case TagId::kScript:
        case TagId::kStyle:
        case TagId::kTemplate:
        case TagId::kTitle: {
          // A start tag whose tag name is one of: "base", "basefont", "bgsound", "link", "meta",
          // "noframes", "script", "style", "template", "title": Parse error. Push the node
          // pointed to by the head element pointer onto the stack of open elements. Process the
          // token using the rules for the "in head" insertion mode. Remove the node pointed to
          // by the head element pointer from the stack of open elements. (It might not be the
          // current node at this point.)
          Error("unexpected-start-tag-after-head");
          dom::Element* head = head_element_;
          if (head == nullptr) break;
          Push(head, TagId::kHead, Namespace::kHtml);
          InHead(token);
          RemoveFromStack(head);
          return;
        }
        case TagId::kHead:
          // A start tag whose tag name is "head": Parse error. Ignore the token.
          Error("unexpected-start-tag-head");
          return;
        default:
          break;
      }
      break;
    case TokenType::kEndTag:
      if (token.tag == TagId::kTemplate) {
        // An end tag whose tag name is "template": Process the token using the rules for the
        // "in head" insertion mode.
        InHead(token);
        return;
      }
      if (!IsEnd(token, {TagId::kBody, TagId::kHtml, TagId::kBr})) {
        // Any other end tag: Parse error. Ignore the token.
        Error("unexpected-end-tag-after-head");
        return;
      }
      break;
    default:
      break;
  }
  // Anything else: Insert an HTML element for a "body" start tag token with no attributes.
  // Switch the insertion mode to "in body". Reprocess the current token.
  InsertHtmlElementNamed(TagId::kBody);
  mode_ = Mode::kInBody;
  ProcessInMode(mode_, token);
}

// https://html.spec.whatwg.org/multipage/parsing.html#parsing-main-inbody
void TreeBuilder::InBody(Token& token) {
  switch (token.type) {
    case TokenType::kCharacters:
      ProcessCharacters(Mode::kInBody, token.characters);
      return;
    case TokenType::kComment:
      // A comment token: Insert a comment.
      InsertComment(token);
      return;
    case TokenType::kDoctype:
      // A DOCTYPE token: Parse error. Ignore the token.
      Error("unexpected-doctype");
      return;
    case TokenType::kStartTag:
      InBodyStartTag(token);
      return;
    case TokenType::kEndTag:
      InBodyEndTag(token);
      return;
    case TokenType::kEndOfFile: {
      // An end-of-file token: If the stack of template insertion modes is not empty, then
      // process the token using the rules for the "in template" insertion mode.
      if (!template_modes_.empty()) {
        InTemplate(token);
        return;
      }
      // Otherwise: 1. If there is a node in the stack of open elements that is not either a dd
      // element, a dt element, an li element, an optgroup element, an option element, a p
      // element, an rb element, an rp element, an rt element, an rtc element, a tbody element,
      // a td element, a tfoot element, a th element, a thead element, a tr element, the body
      // element, or the html element, then this is a parse error. 2. Stop parsing.
      if (errors_ != nullptr) {
        for (const OpenElement& node : open_elements_) {
          if (node.ns != Namespace::kHtml) {
            Error("expected-closing-tag-but-got-eof");
            break;
          }
          switch (node.tag) {
            case TagId::kDd:
            case TagId::kDt:
            case TagId::kLi:
            case TagId::kOptgroup:
            case TagId::kOption:
            case TagId::kP:
            case TagId::kRb:
            case TagId::kRp:
            case TagId::kRt:
            case TagId::kRtc:
            case TagId::kTbody:
            case TagId::kTd:
            case TagId::kTfoot:
            case TagId::kTh:
            case TagId::kThead:
            case TagId::kTr:
            case TagId::kBody:
            case TagId::kHtml:
              continue;
            default:
              Error("expected-closing-tag-but-got-eof");
          }
          break;
        }
      }
      StopParsing();
      return;
    }
  }
}

void TreeBuilder::InBodyStartTag(Token& token) {
  switch (token.tag) {
    case TagId::kHtml: {
      // A start tag whose tag name is "html": Parse error. If there is a template element on the
      // stack of open elements, then ignore the token. Otherwise, for each attribute on the
      // token, check to see if the attribute is already present on the top element of the stack
      // of open elements. If it is not, add the attribute and its corresponding value to that
      // element.
      Error("unexpected-start-tag-html");
      if (StackHas(TagId::kTemplate) || open_elements_.empty()) return;
      open_elements_.front().element->AddMissingAttributes(token.attributes);
      return;
    }
    case TagId::kBase:
    case TagId::kBasefont:
    case TagId::kBgsound:
    case TagId::kLink:
    case TagId::kMeta:
    case TagId::kNoframes:
    case TagId::kScript:
    case TagId::kStyle:
    case TagId::kTemplate:
    case TagId::kTitle:
      // A start tag whose tag name is one of: "base", "basefont", "bgsound", "link", "meta",
      // "noframes", "script", "style", "template", "title": Process the token using the rules
      // for the "in head" insertion mode.
      InHead(token);
      return;
    case TagId::kBody: {
      // A start tag whose tag name is "body": Parse error. If the stack of open elements has
      // only one node on it, if the second element on the stack of open elements is not a body
      // element, or if there is a template element on the stack of open elements, then ignore
      // the token. (fragment case or there is a template element on the stack) Otherwise, set
      // the frameset-ok flag to "not ok"; then, for each attribute on the token, check to see if
      // the attribute is already present on the body element (the second element) on the stack
      // of open elements, and if it is not, add the attribute and its corresponding value to
      // that element.
      Error("unexpected-start-tag-body");
      if (open_elements_.size() < 2 || !open_elements_[1].Is(TagId::kBody) ||
          StackHas(TagId::kTemplate)) {
        return;
      }
      frameset_ok_ = false;
      open_elements_[1].element->AddMissingAttributes(token.attributes);
      return;
    }
    case TagId::kFrameset: {
      // A start tag whose tag name is "frameset": Parse error. If the stack of open elements has
      // only one node on it, or if the second element on the stack of open elements is not a
      // body element, then ignore the token. If the frameset-ok flag is set to "not ok", ignore
      // the token.
      Error("unexpected-start-tag-frameset");
      if (open_elements_.size() < 2 || !open_elements_[1].Is(TagId::kBody)) return;
      if (!frameset_ok_) return;
      // Otherwise, run the following steps: 1. Remove the second element on the stack of open
      // elements from its parent node, if it has one. 2. Pop all the nodes from the bottom of
      // the stack of open elements, from the current node up to, but not including, the root
      // html element. 3. Insert an HTML element for the token. 4. Switch the insertion mode to
      // "in frameset".
      dom::Element* body = open_elements_[1].element;
      if (body->parent() != nullptr) body->parent()->RemoveChild(body);
      while (open_elements_.size() > 1) Pop();
      InsertHtmlElement(token);
      mode_ = Mode::kInFrameset;
      return;
    }
    case TagId::kAddress:
    case TagId::kArticle:
    case TagId::kAside:
    case TagId::kBlockquote:
    case TagId::kCenter:
    case TagId::kDetails:
    case TagId::kDialog:
    case TagId::kDir:
    case TagId::kDiv:
    case TagId::kDl:
    case TagId::kFieldset:
    case TagId::kFigcaption:
    case TagId::kFigure:
    case TagId::kFooter:
    case TagId::kHeader:
    case TagId::kHgroup:
    case TagId::kMain:
    case TagId::kMenu:
    case TagId::kNav:
    case TagId::kOl:
    case TagId::kP:
    case TagId::kSearch:
    case TagId::kSection:
    case TagId::kSummary:
    case TagId::kUl:
      // A start tag whose tag name is one of: "address", "article", "aside", "blockquote",
      // "center", "details", "dialog", "dir", "div", "dl", "fieldset", "figcaption", "figure",
      // "footer", "header", "hgroup", "main", "menu", "nav", "ol", "p", "search", "section",
      // "summary", "ul": If the stack of open elements has a p element in button scope, then
      // close a p element. Insert an HTML element for the token.
      if (HasInScope(TagId::kP, Scope::kButton)) ClosePElement();
      InsertHtmlElement(token);
      return;
    case TagId::kH1:
    case TagId::kH2:
    case TagId::kH3:
    case TagId::kH4:
    case TagId::kH5:
    case TagId::kH6:
      // A start tag whose tag name is one of: "h1", "h2", "h3", "h4", "h5", "h6": If the stack
      // of open elements has a p element in button scope, then close a p element. If the
      // current node is an HTML element whose tag name is one of "h1", "h2", "h3", "h4", "h5",
      // or "h6", then this is a parse error; pop the current node off the stack of open
      // elements. Insert an HTML element for the token.
      if (HasInScope(TagId::kP, Scope::kButton)) ClosePElement();
      if (CurrentNodeIsOneOf(
              {TagId::kH1, TagId::kH2, TagId::kH3, TagId::kH4, TagId::kH5, TagId::kH6})) {
        Error("unexpected-start-tag-heading");
        Pop();
      }
      InsertHtmlElement(token);
      return;
    case TagId::kPre:
    case TagId::kListing:
      // A start tag whose tag name is one of: "pre", "listing": If the stack of open elements
      // has a p element in button scope, then close a p element. Insert an HTML element for the
      // token. If the next token is a U+000A LINE FEED (LF) character token, then ignore that
      // token and move on to the next one. (Newlines at the start of pre blocks are ignored as
      // an authoring convenience.) Set the frameset-ok flag to "not ok".
      if (HasInScope(TagId::kP, Scope::kButton)) ClosePElement();
      InsertHtmlElement(token);
      ignore_next_line_feed_ = true;
      frameset_ok_ = false;
      return;
    case TagId::kForm: {
      // A start tag whose tag name is "form": If the form element pointer is not null, and
      // there is no template element on the stack of open elements, then this is a parse error;
      // ignore the token. Otherwise: If the stack of open elements has a p element in button
      // scope, then close a p element. Insert an HTML element for the token, and, if there is
      // no template element on the stack of open elements, set the form element pointer to
      // point to the element created.
      bool template_open = StackHas(TagId::kTemplate);
      if (form_element_ != nullptr && !template_open) {
        Error("unexpected-start-tag-form");
        return;
      }
      if (HasInScope(TagId::kP, Scope::kButton)) ClosePElement();
      dom::Element* form = InsertHtmlElement(token);
      if (!template_open) form_element_ = form;
      return;
    }
    case TagId::kLi:
    case TagId::kDd:
    case TagId::kDt: {
      // A start tag whose tag name is "li" (or "dd", "dt"): 1. Set the frameset-ok flag to "not
      // ok". 2. Initialize node to be the current node (the bottommost node of the stack).
      frameset_ok_ = false;
      bool is_li = token.tag == TagId::kLi;
      for (size_t i = open_elements_.size(); i-- > 0;) {
        const OpenElement& node = open_elements_[i];
        // 3. Loop: If node is an li element (a dd or dt element), then run these substeps:
        // generate implied end tags, except for li (the node's own) elements; if the current
        // node is not such an element, then this is a parse error; pop elements from the stack
        // of open elements until such an element has been popped from the stack; jump to the
        // step labeled done below.
        bool matches = is_li ? node.Is(TagId::kLi) : (node.Is(TagId::kDd) || node.Is(TagId::kDt));
        if (matches) {
          TagId tag = node.tag;
          GenerateImpliedEndTags(tag);
          if (!CurrentNodeIs(tag)) Error("unexpected-start-tag-list-item");
          PopUntil(tag);
          break;
        }
        // 4. If node is in the special category, but is not an address, div, or p element, then
        // jump to the step labeled done below.
        if (IsSpecial(node.tag, node.ns) && !node.Is(TagId::kAddress) && !node.Is(TagId::kDiv) &&
            !node.Is(TagId::kP)) {
          break;
        }
        // 5. Otherwise, set node to the previous entry in the stack of open elements and return
        // to the step labeled loop.
      }
      // 6. Done: If the stack of open elements has a p element in button scope, then close a p
      // element. 7. Finally, insert an HTML element for the token.
      if (HasInScope(TagId::kP, Scope::kButton)) ClosePElement();
      InsertHtmlElement(token);
      return;
    }
    case TagId::kPlaintext:
      // A start tag whose tag name is "plaintext": If the stack of open elements has a p element
      // in button scope, then close a p element. Insert an HTML element for the token. Switch
      // the tokenizer to the PLAINTEXT state.
      if (HasInScope(TagId::kP, Scope::kButton)) ClosePElement();
      InsertHtmlElement(token);
      tokenizer_->set_state(Tokenizer::State::kPlaintext);
      return;
    case TagId::kButton:
      // A start tag whose tag name is "button": 1. If the stack of open elements has a button
      // element in scope, then run these substeps: parse error; generate implied end tags; pop
      // elements from the stack of open elements until a button element has been popped from
      // the stack. 2. Reconstruct the active formatting elements, if any. 3. Insert an HTML
      // element for the token. 4. Set the frameset-ok flag to "not ok".
      if (HasInScope(TagId::kButton, Scope::kDefault)) {
        Error("unexpected-start-tag-button");
        GenerateImpliedEndTags();
        PopUntil(TagId::kButton);
      }
      ReconstructTheActiveFormattingElements();
      InsertHtmlElement(token);
      frameset_ok_ = false;
      return;
    case TagId::kA: {
      // A start tag whose tag name is "a": If the list of active formatting elements contains an
      // a element between the end of the list and the last marker on the list (or the start of
      // the list if there is no marker on the list), then this is a parse error; run the
      // adoption agency algorithm for the token, then remove that element from the list of
      // active formatting elements and the stack of open elements if the adoption agency
      // algorithm didn't already remove it (it might not have if the element is not in table
      // scope).
      for (size_t i = active_formatting_.size(); i-- > 0;) {
        const FormattingEntry& entry = active_formatting_[i];
        if (entry.element == nullptr) break;
        if (entry.tag == TagId::kA) {
          dom::Element* a = entry.element;
          Error("unexpected-start-tag-a");
          Token end;
          end.type = TokenType::kEndTag;
          end.name = "a";
          end.tag = TagId::kA;
          if (!RunAdoptionAgencyAlgorithm(end)) InBodyAnyOtherEndTag(end);
          int index = IndexInActiveFormatting(a);
          if (index >= 0) active_formatting_.erase(active_formatting_.begin() + index);
          RemoveFromStack(a);
          break;
        }
      }
      // Reconstruct the active formatting elements, if any. Insert an HTML element for the
      // token. Push onto the list of active formatting elements that element.
      ReconstructTheActiveFormattingElements();
      dom::Element* element = InsertHtmlElement(token);
      PushActiveFormattingElement(element, TagId::kA);
      return;
    }
    case TagId::kB:
    case TagId::kBig:
    case TagId::kCode:
    case TagId::kEm:
    case TagId::kFont:
    case TagId::kI:
    case TagId::kS:
    case TagId::kSmall:
    case TagId::kStrike:
    case TagId::kStrong:
    case TagId::kTt:
    case TagId::kU: {
      // A start tag whose tag name is one of: "b", "big", "code", "em", "font", "i", "s",
      // "small", "strike", "strong", "tt", "u": Reconstruct the active formatting elements, if
      // any. Insert an HTML element for the token. Push onto the list of active formatting
      // elements that element.
      ReconstructTheActiveFormattingElements();
      TagId tag = token.tag;
      dom::Element* element = InsertHtmlElement(token);
      PushActiveFormattingElement(element, tag);
      return;
    }
    case TagId::kNobr: {
      // A start tag whose tag name is "nobr": Reconstruct the active formatting elements, if
      // any. If the stack of open elements has a nobr element in scope, then this is a parse
      // error; run the adoption agency algorithm for the token, then once again reconstruct the
      // active formatting elements, if any. Insert an HTML element for the token. Push onto the
      // list of active formatting elements that element.
      ReconstructTheActiveFormattingElements();
      if (HasInScope(TagId::kNobr, Scope::kDefault)) {
        Error("unexpected-start-tag-nobr");
        Token end;
        end.type = TokenType::kEndTag;
        end.name = "nobr";
        end.tag = TagId::kNobr;
        if (!RunAdoptionAgencyAlgorithm(end)) InBodyAnyOtherEndTag(end);
        ReconstructTheActiveFormattingElements();
      }
      dom::Element* element = InsertHtmlElement(token);
      PushActiveFormattingElement(element, TagId::kNobr);
      return;
    }
    case TagId::kApplet:
    case TagId::kMarquee:
    case TagId::kObject:
      // A start tag whose tag name is one of: "applet", "marquee", "object": Reconstruct the
      // active formatting elements, if any. Insert an HTML element for the token. Insert a
      // marker at the end of the list of active formatting elements. Set the frameset-ok flag to
      // "not ok".
      ReconstructTheActiveFormattingElements();
      InsertHtmlElement(token);
      PushMarker();
      frameset_ok_ = false;
      return;
    case TagId::kTable:
      // A start tag whose tag name is "table": If the Document is not set to quirks mode, and
      // the stack of open elements has a p element in button scope, then close a p element.
      // Insert an HTML element for the token. Set the frameset-ok flag to "not ok". Switch the
      // insertion mode to "in table".
      if (document_.quirks_mode != dom::QuirksMode::kQuirks &&
          HasInScope(TagId::kP, Scope::kButton)) {
        ClosePElement();
      }
      InsertHtmlElement(token);
      frameset_ok_ = false;
      mode_ = Mode::kInTable;
      return;
    case TagId::kArea:
    case TagId::kBr:
    case TagId::kEmbed:
    case TagId::kImg:
    case TagId::kKeygen:
    case TagId::kWbr:
      // A start tag whose tag name is one of: "area", "br", "embed", "img", "keygen", "wbr":
      // Reconstruct the active formatting elements, if any. Insert an HTML element for the
      // token. Immediately pop the current node off the stack of open elements. Acknowledge the
      // token's self-closing flag, if it is set. Set the frameset-ok flag to "not ok".
      ReconstructTheActiveFormattingElements();
      InsertHtmlElement(token);
      Pop();
      frameset_ok_ = false;
      return;
    case TagId::kInput: {
      // A start tag whose tag name is "input": If the parser was created as part of the HTML
      // fragment parsing algorithm (fragment case) and the context element is a select element,
      // then this is a parse error; ignore the token. If the stack of open elements has a select
      // element in scope: parse error; pop elements from the stack of open elements until a
      // select element has been popped from the stack.
      if (fragment_case_ && context_.Is(TagId::kSelect)) {
        Error("unexpected-start-tag-input-in-select");
        return;
      }
      if (HasInScope(TagId::kSelect, Scope::kDefault)) {
        Error("unexpected-start-tag-input-in-select");
        PopUntil(TagId::kSelect);
      }
      // Reconstruct the active formatting elements, if any. Insert an HTML element for the
      // token. Immediately pop the current node off the stack of open elements. Acknowledge the
      // token's self-closing flag, if it is set. If the token does not have an attribute with
      // the name "type", or if it does, but that attribute's value is not an ASCII
      // case-insensitive match for the string "hidden", then: set the frameset-ok flag to "not
      // ok".
      const std::string* type = token.Attribute("type");
      bool hidden = type != nullptr && infra::EqualsIgnoringAsciiCase(*type, "hidden");
      ReconstructTheActiveFormattingElements();
      InsertHtmlElement(token);
      Pop();
      if (!hidden) frameset_ok_ = false;
      return;
    }
    case TagId::kParam:
    case TagId::kSource:
    case TagId::kTrack:
      // A start tag whose tag name is one of: "param", "source", "track": Insert an HTML element
      // for the token. Immediately pop the current node off the stack of open elements.
      // Acknowledge the token's self-closing flag, if it is set.
      InsertHtmlElement(token);
      Pop();
      return;
    case TagId::kHr:
      // A start tag whose tag name is "hr": If the stack of open elements has a p element in
      // button scope, then close a p element. If the stack of open elements has a select element
      // in scope: generate implied end tags; if the stack of open elements has an option element
      // in scope or has an optgroup element in scope, then this is a parse error. Insert an HTML
      // element for the token. Immediately pop the current node off the stack of open elements.
      // Acknowledge the token's self-closing flag, if it is set. Set the frameset-ok flag to "not
      // ok".
      if (HasInScope(TagId::kP, Scope::kButton)) ClosePElement();
      if (HasInScope(TagId::kSelect, Scope::kDefault)) {
        GenerateImpliedEndTags();
        if (HasOneInScope({TagId::kOption, TagId::kOptgroup}, Scope::kDefault)) {
          Error("unexpected-start-tag-hr-in-option");
        }
      }
      InsertHtmlElement(token);
      Pop();
      frameset_ok_ = false;
      return;
    case TagId::kImage:
      // A start tag whose tag name is "image": Parse error. Change the token's tag name to
      // "img" and reprocess it. (Don't ask.)
      Error("unexpected-start-tag-image");
      token.name = "img";
      token.tag = TagId::kImg;
      InBodyStartTag(token);
      return;
    case TagId::kTextarea:
      // A start tag whose tag name is "textarea": 1. Insert an HTML element for the token. 2. If
      // the next token is a U+000A LINE FEED (LF) character token, then ignore that token and
      // move on to the next one. 3. Switch the tokenizer to the RCDATA state. 4. Set the
      // original insertion mode to the current insertion mode. 5. Set the frameset-ok flag to
      // "not ok". 6. Switch the insertion mode to "text".
      InsertHtmlElement(token);
      ignore_next_line_feed_ = true;
      tokenizer_->set_state(Tokenizer::State::kRcdata);
      original_mode_ = mode_;
      frameset_ok_ = false;
      mode_ = Mode::kText;
      return;
    case TagId::kXmp:
      // A start tag whose tag name is "xmp": If the stack of open elements has a p element in
      // button scope, then close a p element. Reconstruct the active formatting elements, if
      // any. Set the frameset-ok flag to "not ok". Follow the generic raw text element parsing
      // algorithm.
      if (HasInScope(TagId::kP, Scope::kButton)) ClosePElement();
      ReconstructTheActiveFormattingElements();
      frameset_ok_ = false;
      GenericRawTextElement(token, Tokenizer::State::kRawtext);
      return;
    case TagId::kIframe:
      // A start tag whose tag name is "iframe": Set the frameset-ok flag to "not ok". Follow the
      // generic raw text element parsing algorithm.
      frameset_ok_ = false;
      GenericRawTextElement(token, Tokenizer::State::kRawtext);
      return;
    case TagId::kNoembed:
      // A start tag whose tag name is "noembed" (or "noscript", if the scripting flag is
      // enabled: it is not here): Follow the generic raw text element parsing algorithm.
      GenericRawTextElement(token, Tokenizer::State::kRawtext);
      return;
    case TagId::kSelect:
      // A start tag whose tag name is "select": If the parser was created as part of the HTML
      // fragment parsing algorithm (fragment case) and the context element is a select element,
      // then this is a parse error; ignore the token. Otherwise, if the stack of open elements
      // has a select element in scope, then this is a parse error; pop elements from the stack
      // of open elements until a select element has been popped from the stack. Otherwise:
      // reconstruct the active formatting elements, if any; insert an HTML element for the
      // token; set the frameset-ok flag to "not ok".
      if (fragment_case_ && context_.Is(TagId::kSelect)) {
        Error("unexpected-start-tag-select-in-select");
        return;
      }
      if (HasInScope(TagId::kSelect, Scope::kDefault)) {
        Error("unexpected-start-tag-select-in-select");
        PopUntil(TagId::kSelect);
        return;
      }
      ReconstructTheActiveFormattingElements();
      InsertHtmlElement(token);
      frameset_ok_ = false;
      return;
    case TagId::kOption:
      // A start tag whose tag name is "option": If the stack of open elements has a select
      // element in scope: generate implied end tags, except for optgroup elements; if the stack
      // of open elements has an option element in scope, then this is a parse error. Otherwise:
      // if the current node is an option element, then pop the current node off the stack of
      // open elements. Reconstruct the active formatting elements, if any. Insert an HTML
      // element for the token.
      if (HasInScope(TagId::kSelect, Scope::kDefault)) {
        GenerateImpliedEndTags(TagId::kOptgroup);
        if (HasInScope(TagId::kOption, Scope::kDefault)) Error("unexpected-start-tag-option");
      } else if (CurrentNodeIs(TagId::kOption)) {
        Pop();
      }
      ReconstructTheActiveFormattingElements();
      InsertHtmlElement(token);
      return;
    case TagId::kOptgroup:
      // A start tag whose tag name is "optgroup": If the stack of open elements has a select
      // element in scope: generate implied end tags; if the stack of open elements has an option
      // element in scope or has an optgroup element in scope, then this is a parse error.
      // Otherwise: if the current node is an option element, then pop the current node off the
      // stack of open elements. Reconstruct the active formatting elements, if any. Insert an
      // HTML element for the token.
      if (HasInScope(TagId::kSelect, Scope::kDefault)) {
        GenerateImpliedEndTags();
        if (HasOneInScope({TagId::kOption, TagId::kOptgroup}, Scope::kDefault)) {
          Error("unexpected-start-tag-optgroup");
        }
      } else if (CurrentNodeIs(TagId::kOption)) {
        Pop();
      }
      ReconstructTheActiveFormattingElements();
      InsertHtmlElement(token);
      return;
    case TagId::kRb:
    case TagId::kRtc:
      // A start tag whose tag name is one of: "rb", "rtc": If the stack of open elements has a
      // ruby element in scope, then generate implied end tags. If the current node is not now a
      // ruby element, this is a parse error. Insert an HTML element for the token.
      if (HasInScope(TagId::kRuby, Scope::kDefault)) {
        GenerateImpliedEndTags();
        if (!CurrentNodeIs(TagId::kRuby)) Error("unexpected-start-tag-ruby");
      }
      InsertHtmlElement(token);
      return;
    case TagId::kRp:
    case TagId::kRt:
      // A start tag whose tag name is one of: "rp", "rt": If the stack of open elements has a
      // ruby element in scope, then generate implied end tags, except for rtc elements. If the
      // current node is not now a rtc element or a ruby element, this is a parse error. Insert
      // an HTML element for the token.
      if (HasInScope(TagId::kRuby, Scope::kDefault)) {
        GenerateImpliedEndTags(TagId::kRtc);
        if (!CurrentNodeIsOneOf({TagId::kRtc, TagId::kRuby})) Error("unexpected-start-tag-ruby");
      }
      InsertHtmlElement(token);
      return;
    case TagId::kMath:
    case TagId::kSvg: {
      // A start tag whose tag name is "math" ("svg"): Reconstruct the active formatting
      // elements, if any. Adjust MathML (SVG) attributes for the token. Adjust foreign
      // attributes for the token. Insert a foreign element for the token, with MathML (SVG)
      // namespace and false. If the token has its self-closing flag set, pop the current node
      // off the stack of open elements and acknowledge the token's self-closing flag.
      ReconstructTheActiveFormattingElements();
      Namespace ns = token.tag == TagId::kMath ? Namespace::kMathMl : Namespace::kSvg;
      AdjustForeignToken(token, ns);
      InsertElement(token, ns);
      if (token.self_closing) Pop();
      return;
    }
    case TagId::kCaption:
    case TagId::kCol:
    case TagId::kColgroup:
    case TagId::kFrame:
    case TagId::kHead:
    case TagId::kTbody:
    case TagId::kTd:
    case TagId::kTfoot:
    case TagId::kTh:
    case TagId::kThead:
    case TagId::kTr:
      // A start tag whose tag name is one of: "caption", "col", "colgroup", "frame", "head",
      // "tbody", "td", "tfoot", "th", "thead", "tr": Parse error. Ignore the token.
      Error("unexpected-start-tag-ignored");
      return;
    default:
      // Any other start tag: Reconstruct the active formatting elements, if any. Insert an HTML
      // element for the token. (This element will be an ordinary element.)
      ReconstructTheActiveFormattingElements();
      InsertHtmlElement(token);
      return;
  }
}

void TreeBuilder::InBodyEndTag(Token& token) {
  switch (token.tag) {
    case TagId::kTemplate:
      // An end tag whose tag name is "template": Process the token using the rules for the "in
      // head" insertion mode.
      InHead(token);
      return;
    case TagId::kBody:
    case TagId::kHtml:
      // An end tag whose tag name is "body" ("html"): If the stack of open elements does not
      // have a body element in scope, this is a parse error; ignore the token. Otherwise, (a
      // parse error if a node not of the implied kinds is open), switch the insertion mode to
      // "after body" ("html": and reprocess the token).
      if (!HasInScope(TagId::kBody, Scope::kDefault)) {
        Error("unexpected-end-tag-body");
        return;
      }
      mode_ = Mode::kAfterBody;
      if (token.tag == TagId::kHtml) AfterBody(token);
      return;
    case TagId::kAddress:
    case TagId::kArticle:
    case TagId::kAside:
    case TagId::kBlockquote:
    case TagId::kButton:
    case TagId::kCenter:
    case TagId::kDetails:
    case TagId::kDialog:
    case TagId::kDir:
    case TagId::kDiv:
    case TagId::kDl:
    case TagId::kFieldset:
    case TagId::kFigcaption:
    case TagId::kFigure:
    case TagId::kFooter:
    case TagId::kHeader:
    case TagId::kHgroup:
    case TagId::kListing:
    case TagId::kMain:
    case TagId::kMenu:
    case TagId::kNav:
    case TagId::kOl:
    case TagId::kPre:
    case TagId::kSearch:
    case TagId::kSection:
    case TagId::kSummary:
    case TagId::kUl: {
      // An end tag whose tag name is one of: "address", "article", "aside", "blockquote",
      // "button", "center", "details", "dialog", "dir", "div", "dl", "fieldset", "figcaption",
      // "figure", "footer", "header", "hgroup", "listing", "main", "menu", "nav", "ol", "pre",
      // "search", "section", "summary", "ul": If the stack of open elements does not have an
      // element in scope that is an HTML element with the same tag name as that of the token,
      // then this is a parse error; ignore the token. Otherwise: generate implied end tags; if
      // the current node is not an HTML element with the same tag name as that of the token,
      // then this is a parse error; pop elements from the stack of open elements until an HTML
      // element with the same tag name as the token has been popped from the stack.
      TagId tag = token.tag;
      if (!HasInScope(tag, Scope::kDefault)) {
        Error("unexpected-end-tag");
        return;
      }
      GenerateImpliedEndTags();
      if (!CurrentNodeIs(tag)) Error("end-tag-too-early");
      PopUntil(tag);
      return;
    }
    case TagId::kForm: {
      // An end tag whose tag name is "form": If there is no template element on the stack of
      // open elements, then: 1. Let node be the element that the form element pointer is set
      // to, or null if it is not set to an element. 2. Set the form element pointer to null.
      // 3. If node is null or if the stack of open elements does not have node in scope, then
      // this is a parse error; return and ignore the token. 4. Generate implied end tags. 5. If
      // the current node is not node, then this is a parse error. 6. Remove node from the stack
      // of open elements.
      if (!StackHas(TagId::kTemplate)) {
        dom::Element* node = form_element_;
        form_element_ = nullptr;
        if (node == nullptr || !HasElementInScope(node, Scope::kDefault)) {
          Error("unexpected-end-tag-form");
          return;
        }
        GenerateImpliedEndTags();
        if (CurrentNode().element != node) Error("end-tag-too-early-form");
        RemoveFromStack(node);
        return;
      }
      // If there is a template element on the stack of open elements, then: 1. If the stack of
      // open elements does not have a form element in scope, then this is a parse error; return
      // and ignore the token. 2. Generate implied end tags. 3. If the current node is not a form
      // element, then this is a parse error. 4. Pop elements from the stack of open elements
      // until a form element has been popped from the stack.
      if (!HasInScope(TagId::kForm, Scope::kDefault)) {
        Error("unexpected-end-tag-form");
        return;
      }
      GenerateImpliedEndTags();
      if (!CurrentNodeIs(TagId::kForm)) Error("end-tag-too-early-form");
      PopUntil(TagId::kForm);
      return;
    }
    case TagId::kP:
      // An end tag whose tag name is "p": If the stack of open elements does not have a p
      // element in button scope, then this is a parse error; insert an HTML element for a "p"
      // start tag token with no attributes. Close a p element.
      if (!HasInScope(TagId::kP, Scope::kButton)) {
        Error("unexpected-end-tag-p");
        InsertHtmlElementNamed(TagId::kP);
      }
      ClosePElement();
      return;
    case TagId::kLi:
      // An end tag whose tag name is "li": If the stack of open elements does not have an li
      // element in list item scope, then this is a parse error; ignore the token. Otherwise:
      // generate implied end tags, except for li elements; if the current node is not an li
      // element, then this is a parse error; pop elements from the stack of open elements until
      // an li element has been popped from the stack.
      if (!HasInScope(TagId::kLi, Scope::kListItem)) {
        Error("unexpected-end-tag-li");
        return;
      }
      GenerateImpliedEndTags(TagId::kLi);
      if (!CurrentNodeIs(TagId::kLi)) Error("end-tag-too-early");
      PopUntil(TagId::kLi);
      return;
    case TagId::kDd:
    case TagId::kDt: {
      // An end tag whose tag name is one of: "dd", "dt": If the stack of open elements does not
      // have an element in scope that is an HTML element with the same tag name as that of the
      // token, then this is a parse error; ignore the token. Otherwise: generate implied end
      // tags, except for HTML elements with the same tag name as the token; if the current node
      // is not such an element, then this is a parse error; pop elements until one has been
      // popped.
      TagId tag = token.tag;
      if (!HasInScope(tag, Scope::kDefault)) {
        Error("unexpected-end-tag");
        return;
      }
      GenerateImpliedEndTags(tag);
      if (!CurrentNodeIs(tag)) Error("end-tag-too-early");
      PopUntil(tag);
      return;
    }
    case TagId::kH1:
    case TagId::kH2:
    case TagId::kH3:
    case TagId::kH4:
    case TagId::kH5:
    case TagId::kH6: {
      // An end tag whose tag name is one of: "h1", "h2", "h3", "h4", "h5", "h6": If the stack of
      // open elements does not have an element in scope that is an HTML element and whose tag
      // name is one of "h1", "h2", "h3", "h4", "h5", or "h6", then this is a parse error; ignore
      // the token. Otherwise: generate implied end tags; if the current node is not an HTML
      // element with the same tag name as that of the token, then this is a parse error; pop
      // elements from the stack of open elements until an HTML element whose tag name is one of
      // "h1", "h2", "h3", "h4", "h5", or "h6" has been popped from the stack.
      std::initializer_list<TagId> headings = {TagId::kH1, TagId::kH2, TagId::kH3,
                                               TagId::kH4, TagId::kH5, TagId::kH6};
      if (!HasOneInScope(headings, Scope::kDefault)) {
        Error("unexpected-end-tag");
        return;
      }
      GenerateImpliedEndTags();
      if (!CurrentNodeIs(token.tag)) Error("end-tag-too-early");
      PopUntilOneOf(headings);
      return;
    }
    case TagId::kA:
    case TagId::kB:
    case TagId::kBig:
    case TagId::kCode:
    case TagId::kEm:
    case TagId::kFont:
    case TagId::kI:
    case TagId::kNobr:
    case TagId::kS:
    case TagId::kSmall:
    case TagId::kStrike:
    case TagId::kStrong:
    case TagId::kTt:
    case TagId::kU:
      // An end tag whose tag name is one of: "a", "b", "big", "code", "em", "font", "i",
      // "nobr", "s", "small", "strike", "strong", "tt", "u": Run the adoption agency algorithm
      // for the token.
      if (!RunAdoptionAgencyAlgorithm(token)) InBodyAnyOtherEndTag(token);
      return;
    case TagId::kApplet:
    case TagId::kMarquee:
    case TagId::kObject: {
      // An end tag token whose tag name is one of: "applet", "marquee", "object": If the stack
      // of open elements does not have an element in scope that is an HTML element with the same
      // tag name as that of the token, then this is a parse error; ignore the token. Otherwise:
      // generate implied end tags; if the current node is not an HTML element with the same tag
      // name as that of the token, then this is a parse error; pop elements from the stack of
      // open elements until an HTML element with the same tag name as the token has been popped
      // from the stack; clear the list of active formatting elements up to the last marker.
      TagId tag = token.tag;
      if (!HasInScope(tag, Scope::kDefault)) {
        Error("unexpected-end-tag");
        return;
      }
      GenerateImpliedEndTags();
      if (!CurrentNodeIs(tag)) Error("end-tag-too-early");
      PopUntil(tag);
      ClearActiveFormattingElementsUpToTheLastMarker();
      return;
    }
    case TagId::kBr:
      // An end tag whose tag name is "br": Parse error. Drop the attributes from the token, and
      // act as described in the next entry; i.e. act as if this was a "br" start tag token with
      // no attributes, rather than the end tag token that it actually is.
      Error("unexpected-end-tag-br");
      token.type = TokenType::kStartTag;
      token.attributes.clear();
      token.self_closing = false;
      InBodyStartTag(token);
      return;
    default:
      InBodyAnyOtherEndTag(token);
      return;
  }
}

// https://html.spec.whatwg.org/multipage/parsing.html#parsing-main-inbody: "Any other end tag".
void TreeBuilder::InBodyAnyOtherEndTag(Token& token) {
  // OPTIMIZATION: a known name with no such element open matches nothing on the way down, so
  // the walk can only end at a special element: the token is ignored either way.
  if (token.tag != TagId::kUnknown && !StackHas(token.tag)) {
    Error("unexpected-end-tag");
    return;
  }
  // 1. Initialize node to be the current node (the bottommost node of the stack).
  for (size_t i = open_elements_.size(); i-- > 0;) {
    const OpenElement& node = open_elements_[i];
    // 2. Loop: If node is an HTML element with the same tag name as the token, then: generate
    // implied end tags, except for HTML elements with the same tag name as the token; if node
    // is not the current node, then this is a parse error; pop all the nodes from the current
    // node up to node, including node, then stop these steps.
    bool same = node.ns == Namespace::kHtml &&
                (token.tag != TagId::kUnknown
                     ? node.tag == token.tag
                     : node.tag == TagId::kUnknown && node.element->local_name() == token.name);
    if (same) {
      dom::Element* element = node.element;
      GenerateImpliedEndTags(token.tag != TagId::kUnknown ? token.tag : TagId::kCount);
      if (CurrentNode().element != element) Error("end-tag-too-early");
      PopUntilElement(element);
      return;
    }
    // 3. Otherwise, if node is in the special category, then this is a parse error; ignore the
    // token, and return.
    if (IsSpecial(node.tag, node.ns)) {
      Error("unexpected-end-tag");
      return;
    }
    // 4. Set node to the previous entry in the stack of open elements. 5. Return to the step
    // labeled loop.
  }
}

// https://html.spec.whatwg.org/multipage/parsing.html#parsing-main-incdata
void TreeBuilder::Text(Token& token) {
  if (token.type == TokenType::kEndOfFile) {
    // An end-of-file token: Parse error. If the current node is a script element, then set its
    // already started to true. Pop the current node off the stack of open elements. Switch the
    // insertion mode to the original insertion mode and reprocess the token.
    Error("eof-in-text");
    Pop();
    mode_ = original_mode_;
    ProcessInMode(mode_, token);
    return;
  }
  if (token.type == TokenType::kEndTag) {
    // An end tag whose tag name is "script" (no script runs here) / any other end tag: Pop the
    // current node off the stack of open elements. Switch the insertion mode to the original
    // insertion mode.
    Pop();
    mode_ = original_mode_;
  }
}

// https://html.spec.whatwg.org/multipage/parsing.html#parsing-main-intable
void TreeBuilder::InTable(Token& token) {
  switch (token.type) {
    case TokenType::kComment:
      // A comment token: Insert a comment.
      InsertComment(token);
      return;
    case TokenType::kDoctype:
      // A DOCTYPE token: Parse error. Ignore the token.
      Error("unexpected-doctype");
      return;
    case TokenType::kStartTag:
      switch (token.tag) {
        case TagId::kCaption:
          // A start tag whose tag name is "caption": Clear the stack back to a table context.
          // Insert a marker at the end of the list of active formatting elements. Insert an HTML
          // element for the token, then switch the insertion mode to "in caption".
          ClearStackBackTo({TagId::kTable, TagId::kTemplate, TagId::kHtml});
          PushMarker();
          InsertHtmlElement(token);
          mode_ = Mode::kInCaption;
          return;
        case TagId::kColgroup:
          // A start tag whose tag name is "colgroup": Clear the stack back to a table context.
          // Insert an HTML element for the token, then switch the insertion mode to "in column
          // group".
          ClearStackBackTo({TagId::kTable, TagId::kTemplate, TagId::kHtml});
          InsertHtmlElement(token);
          mode_ = Mode::kInColumnGroup;
          return;
        case TagId::kCol:
          // A start tag whose tag name is "col": Clear the stack back to a table context. Insert
          // an HTML element for a "colgroup" start tag token with no attributes, then switch the
          // insertion mode to "in column group". Reprocess the current token.
          ClearStackBackTo({TagId::kTable, TagId::kTemplate, TagId::kHtml});
          InsertHtmlElementNamed(TagId::kColgroup);
          mode_ = Mode::kInColumnGroup;
          ProcessInMode(mode_, token);
          return;
        case TagId::kTbody:
        case TagId::kTfoot:
        case TagId::kThead:
          // A start tag whose tag name is one of: "tbody", "tfoot", "thead": Clear the stack back
          // to a table context. Insert an HTML element for the token, then switch the insertion
          // mode to "in table body".
          ClearStackBackTo({TagId::kTable, TagId::kTemplate, TagId::kHtml});
          InsertHtmlElement(token);
          mode_ = Mode::kInTableBody;
          return;
        case TagId::kTd:
        case TagId::kTh:
        case TagId::kTr:
          // A start tag whose tag name is one of: "td", "th", "tr": Clear the stack back to a
          // table context. Insert an HTML element for a "tbody" start tag token with no
          // attributes, then switch the insertion mode to "in table body". Reprocess the current
          // token.
          ClearStackBackTo({TagId::kTable, TagId::kTemplate, TagId::kHtml});
          InsertHtmlElementNamed(TagId::kTbody);
          mode_ = Mode::kInTableBody;
          ProcessInMode(mode_, token);
          return;
        case TagId::kTable:
          // A start tag whose tag name is "table": Parse error. If the stack of open elements
          // does not have a table element in table scope, ignore the token. Otherwise: pop
          // elements from this stack until a table element has been popped from the stack;
          // reset the insertion mode appropriately; reprocess the token.
          Error("unexpected-start-tag-table-in-table");
          if (!HasInScope(TagId::kTable, Scope::kTable)) return;
          PopUntil(TagId::kTable);
          ResetTheInsertionModeAppropriately();
          ProcessInMode(mode_, token);
          return;
        case TagId::kStyle:
        case TagId::kScript:
        case TagId::kTemplate:
          // A start tag whose tag name is one of: "style", "script", "template": Process the
          // token using the rules for the "in head" insertion mode.
          InHead(token);
          return;
        case TagId::kInput: {
          // A start tag whose tag name is "input": If the token does not have an attribute with
          // the name "type", or if it does, but that attribute's value is not an ASCII
          // case-insensitive match for the string "hidden", then: act as described in the
          // "anything else" entry below. Otherwise: parse error; insert an HTML element for the
          // token; pop that input element off the stack of open elements; acknowledge the
          // token's self-closing flag, if it is set.
          const std::string* type = token.Attribute("type");
          if (type == nullptr || !infra::EqualsIgnoringAsciiCase(*type, "hidden")) break;
          Error("unexpected-hidden-input-in-table");
          InsertHtmlElement(token);
          Pop();
          return;
        }
        case TagId::kForm: {
          // A start tag whose tag name is "form": Parse error. If there is a template element on
          // the stack of open elements, or if the form element pointer is not null, ignore the
          // token. Otherwise: insert an HTML element for the token, and set the form element
          // pointer to point to the element created; pop that form element off the stack of
          // open elements.
          Error("unexpected-form-in-table");
          if (StackHas(TagId::kTemplate) || form_element_ != nullptr) return;
          form_element_ = InsertHtmlElement(token);
          Pop();
          return;
        }
        default:
          break;
      }
      break;
    case TokenType::kEndTag:
      switch (token.tag) {
        case TagId::kTable:
          // An end tag whose tag name is "table": If the stack of open elements does not have a
          // table element in table scope, this is a parse error; ignore the token. Otherwise:
          // pop elements from this stack until a table element has been popped from the stack;
          // reset the insertion mode appropriately.
          if (!HasInScope(TagId::kTable, Scope::kTable)) {
            Error("unexpected-end-tag-table");
            return;
          }
          PopUntil(TagId::kTable);
          ResetTheInsertionModeAppropriately();
          return;
        case TagId::kBody:
        case TagId::kCaption:
        case TagId::kCol:
        case TagId::kColgroup:
        case TagId::kHtml:
        case TagId::kTbody:
        case TagId::kTd:
        case TagId::kTfoot:
        case TagId::kTh:
        case TagId::kThead:
        case TagId::kTr:
          // An end tag whose tag name is one of: "body", "caption", "col", "colgroup", "html",
          // "tbody", "td", "tfoot", "th", "thead", "tr": Parse error. Ignore the token.
          Error("unexpected-end-tag-in-table");
          return;
        case TagId::kTemplate:
          // An end tag whose tag name is "template": Process the token using the rules for the
          // "in head" insertion mode.
          InHead(token);
          return;
        default:
          break;
      }
      break;
    case TokenType::kEndOfFile:
      // An end-of-file token: Process the token using the rules for the "in body" insertion
      // mode.
      InBody(token);
      return;
    default:
      break;
  }
  InTableAnythingElse(token);
}

void TreeBuilder::InTableAnythingElse(Token& token) {
  // Anything else: Parse error. Enable foster parenting, process the token using the rules for
  // the "in body" insertion mode, and then disable foster parenting.
  Error("unexpected-token-in-table");
  foster_parenting_ = true;
  InBody(token);
  foster_parenting_ = false;
}

// https://html.spec.whatwg.org/multipage/parsing.html#parsing-main-intabletext
void TreeBuilder::InTableText(Token& token) {
  // Anything else: If any of the tokens in the pending table character tokens list are
  // character tokens that are not ASCII whitespace, then this is a parse error: reprocess the
  // character tokens in the pending table character tokens list using the rules given in the
  // "anything else" entry in the "in table" insertion mode. Otherwise, insert the characters
  // given by the pending table character tokens list.
  std::string pending = std::move(pending_table_characters_);
  pending_table_characters_.clear();
  if (pending_table_characters_have_non_whitespace_) {
    Error("foster-parenting-character");
    foster_parenting_ = true;
    ProcessCharacters(Mode::kInBody, pending);
    foster_parenting_ = false;
  } else {
    InsertCharacters(pending);
  }
  pending_table_characters_have_non_whitespace_ = false;
  // Switch the insertion mode to the original insertion mode and reprocess the token.
  mode_ = original_mode_;
  Dispatch(token);
}

// https://html.spec.whatwg.org/multipage/parsing.html#parsing-main-incaption
void TreeBuilder::InCaption(Token& token) {
  bool end_caption = IsEnd(token, {TagId::kCaption});
  bool closes =
      IsStart(token, {TagId::kCaption, TagId::kCol, TagId::kColgroup, TagId::kTbody, TagId::kTd,
                      TagId::kTfoot, TagId::kTh, TagId::kThead, TagId::kTr}) ||
      IsEnd(token, {TagId::kTable});
  if (end_caption || closes) {
    // An end tag whose tag name is "caption" (and the tokens that close the caption first): If
    // the stack of open elements does not have a caption element in table scope, this is a parse
    // error; ignore the token. Otherwise: generate implied end tags; now, if the current node is
    // not a caption element, then this is a parse error; pop elements from this stack until a
    // caption element has been popped from the stack; clear the list of active formatting
    // elements up to the last marker; switch the insertion mode to "in table" (and reprocess
    // the token).
    if (!HasInScope(TagId::kCaption, Scope::kTable)) {
      Error("unexpected-end-tag-caption");
      return;
    }
    GenerateImpliedEndTags();
    if (!CurrentNodeIs(TagId::kCaption)) Error("end-tag-too-early-caption");
    PopUntil(TagId::kCaption);
    ClearActiveFormattingElementsUpToTheLastMarker();
    mode_ = Mode::kInTable;
    if (closes) ProcessInMode(mode_, token);
    return;
  }
  if (IsEnd(token, {TagId::kBody, TagId::kCol, TagId::kColgroup, TagId::kHtml, TagId::kTbody,
                    TagId::kTd, TagId::kTfoot, TagId::kTh, TagId::kThead, TagId::kTr})) {
    // An end tag whose tag name is one of: "body", "col", "colgroup", "html", "tbody", "td",
    // "tfoot", "th", "thead", "tr": Parse error. Ignore the token.
    Error("unexpected-end-tag-in-caption");
    return;
  }
  // Anything else: Process the token using the rules for the "in body" insertion mode.
  InBody(token);
}

// https://html.spec.whatwg.org/multipage/parsing.html#parsing-main-incolgroup
void TreeBuilder::InColumnGroup(Token& token) {
  switch (token.type) {
    case TokenType::kComment:
      // A comment token: Insert a comment.
      InsertComment(token);
      return;
    case TokenType::kDoctype:
      // A DOCTYPE token: Parse error. Ignore the token.
      Error("unexpected-doctype");
      return;
    case TokenType::kStartTag:
      if (token.tag == TagId::kHtml) {
        // A start tag whose tag name is "html": Process the token using the rules for the "in
        // body" insertion mode.
        InBody(token);
        return;
      }
      if (token.tag == TagId::kCol) {
        // A start tag whose tag name is "col": Insert an HTML element for the token. Immediately
        // pop the current node off the stack of open elements. Acknowledge the token's
        // self-closing flag, if it is set.
        InsertHtmlElement(token);
        Pop();
        return;
      }
      if (token.tag == TagId::kTemplate) {
        // A start tag whose tag name is "template": Process the token using the rules for the
        // "in head" insertion mode.
        InHead(token);
        return;
      }
      break;
    case TokenType::kEndTag:
      if (token.tag == TagId::kColgroup) {
        // An end tag whose tag name is "colgroup": If the current node is not a colgroup
        // element, then this is a parse error; ignore the token. Otherwise, pop the current node
        // from the stack of open elements. Switch the insertion mode to "in table".
        if (!CurrentNodeIs(TagId::kColgroup)) {
          Error("unexpected-end-tag-colgroup");
          return;
        }
        Pop();
        mode_ = Mode::kInTable;
        return;
      }
      if (token.tag == TagId::kCol) {
        // An end tag whose tag name is "col": Parse error. Ignore the token.
        Error("unexpected-end-tag-col");
        return;
      }
      if (token.tag == TagId::kTemplate) {
        // An end tag whose tag name is "template": Process the token using the rules for the
        // "in head" insertion mode.
        InHead(token);
        return;
      }
      break;
    case TokenType::kEndOfFile:
      // An end-of-file token: Process the token using the rules for the "in body" insertion
      // mode.
      InBody(token);
      return;
    default:
      break;
  }
  // Anything else: If the current node is not a colgroup element, then this is a parse error;
  // ignore the token. Otherwise, pop the current node from the stack of open elements. Switch the
  // insertion mode to "in table". Reprocess the token.
  if (!CurrentNodeIs(TagId::kColgroup)) {
    Error("unexpected-token-in-colgroup");
    return;
  }
  Pop();
  mode_ = Mode::kInTable;
  ProcessInMode(mode_, token);
}

// https://html.spec.whatwg.org/multipage/parsing.html#parsing-main-intbody
void TreeBuilder::InTableBody(Token& token) {
  auto clear_to_table_body_context = [this] {
    // Clear the stack back to a table body context: pop until a tbody, tfoot, thead, template,
    // or html element is the current node.
    ClearStackBackTo({TagId::kTbody, TagId::kTfoot, TagId::kThead, TagId::kTemplate, TagId::kHtml});
  };
  if (IsStart(token, {TagId::kTr})) {
    // A start tag whose tag name is "tr": Clear the stack back to a table body context. Insert an
    // HTML element for the token, then switch the insertion mode to "in row".
    clear_to_table_body_context();
    InsertHtmlElement(token);
    mode_ = Mode::kInRow;
    return;
  }
  if (IsStart(token, {TagId::kTh, TagId::kTd})) {
    // A start tag whose tag name is one of: "th", "td": Parse error. Clear the stack back to a
    // table body context. Insert an HTML element for a "tr" start tag token with no attributes,
    // then switch the insertion mode to "in row". Reprocess the current token.
    Error("unexpected-cell-in-table-body");
    clear_to_table_body_context();
    InsertHtmlElementNamed(TagId::kTr);
    mode_ = Mode::kInRow;
    ProcessInMode(mode_, token);
    return;
  }
  if (IsEnd(token, {TagId::kTbody, TagId::kTfoot, TagId::kThead})) {
    // An end tag whose tag name is one of: "tbody", "tfoot", "thead": If the stack of open
    // elements does not have an element in table scope that is an HTML element with the same
    // tag name as the token, this is a parse error; ignore the token. Otherwise: clear the stack
    // back to a table body context; pop the current node from the stack of open elements; switch
    // the insertion mode to "in table".
    if (!HasInScope(token.tag, Scope::kTable)) {
      Error("unexpected-end-tag-in-table-body");
      return;
    }
    clear_to_table_body_context();
    Pop();
    mode_ = Mode::kInTable;
    return;
  }
  if (IsStart(token, {TagId::kCaption, TagId::kCol, TagId::kColgroup, TagId::kTbody, TagId::kTfoot,
                      TagId::kThead}) ||
      IsEnd(token, {TagId::kTable})) {
    // A start tag whose tag name is one of: "caption", "col", "colgroup", "tbody", "tfoot",
    // "thead"; an end tag whose tag name is "table": If the stack of open elements does not have
    // a tbody, thead, or tfoot element in table scope, this is a parse error; ignore the token.
    // Otherwise: clear the stack back to a table body context; pop the current node from the
    // stack of open elements; switch the insertion mode to "in table"; reprocess the token.
    if (!HasOneInScope({TagId::kTbody, TagId::kThead, TagId::kTfoot}, Scope::kTable)) {
      Error("unexpected-token-in-table-body");
      return;
    }
    clear_to_table_body_context();
    Pop();
    mode_ = Mode::kInTable;
    ProcessInMode(mode_, token);
    return;
  }
  if (IsEnd(token, {TagId::kBody, TagId::kCaption, TagId::kCol, TagId::kColgroup, TagId::kHtml,
                    TagId::kTd, TagId::kTh, TagId::kTr})) {
    // An end tag whose tag name is one of: "body", "caption", "col", "colgroup", "html", "td",
    // "th", "tr": Parse error. Ignore the token.
    Error("unexpected-end-tag-in-table-body");
    return;
  }
  // Anything else: Process the token using the rules for the "in table" insertion mode.
  InTable(token);
}

// https://html.spec.whatwg.org/multipage/parsing.html#parsing-main-intr
void TreeBuilder::InRow(Token& token) {
  auto clear_to_table_row_context = [this] {
    // Clear the stack back to a table row context: pop until a tr, template, or html element is
    // the current node.
    ClearStackBackTo({TagId::kTr, TagId::kTemplate, TagId::kHtml});
  };
  if (IsStart(token, {TagId::kTh, TagId::kTd})) {
    // A start tag whose tag name is one of: "th", "td": Clear the stack back to a table row
    // context. Insert an HTML element for the token, then switch the insertion mode to "in
    // cell". Insert a marker at the end of the list of active formatting elements.
    clear_to_table_row_context();
    InsertHtmlElement(token);
    mode_ = Mode::kInCell;
    PushMarker();
    return;
  }
  bool end_tr = IsEnd(token, {TagId::kTr});
  bool closes_row = IsStart(token, {TagId::kCaption, TagId::kCol, TagId::kColgroup, TagId::kTbody,
                                    TagId::kTfoot, TagId::kThead, TagId::kTr}) ||
                    IsEnd(token, {TagId::kTable});
  if (end_tr || closes_row) {
    // An end tag whose tag name is "tr" (and the tokens that close the row first): If the stack
    // of open elements does not have a tr element in table scope, this is a parse error; ignore
    // the token. Otherwise: clear the stack back to a table row context; pop the current node
    // (which will be a tr element) from the stack of open elements; switch the insertion mode to
    // "in table body" (and reprocess the token).
    if (!HasInScope(TagId::kTr, Scope::kTable)) {
      Error("unexpected-end-tag-tr");
      return;
    }
    clear_to_table_row_context();
    Pop();
    mode_ = Mode::kInTableBody;
    if (closes_row) ProcessInMode(mode_, token);
    return;
  }
  if (IsEnd(token, {TagId::kTbody, TagId::kTfoot, TagId::kThead})) {
    // An end tag whose tag name is one of: "tbody", "tfoot", "thead": If the stack of open
    // elements does not have an element in table scope that is an HTML element with the same tag
    // name as the token, this is a parse error; ignore the token. If the stack of open elements
    // does not have a tr element in table scope, ignore the token. Otherwise: clear the stack
    // back to a table row context; pop the current node (which will be a tr element) from the
    // stack of open elements; switch the insertion mode to "in table body"; reprocess the token.
    if (!HasInScope(token.tag, Scope::kTable)) {
      Error("unexpected-end-tag-in-row");
      return;
    }
    if (!HasInScope(TagId::kTr, Scope::kTable)) return;
    clear_to_table_row_context();
    Pop();
    mode_ = Mode::kInTableBody;
    ProcessInMode(mode_, token);
    return;
  }
  if (IsEnd(token, {TagId::kBody, TagId::kCaption, TagId::kCol, TagId::kColgroup, TagId::kHtml,
                    TagId::kTd, TagId::kTh})) {
    // An end tag whose tag name is one of: "body", "caption", "col", "colgroup", "html", "td",
    // "th": Parse error. Ignore the token.
    Error("unexpected-end-tag-in-row");
    return;
  }
  // Anything else: Process the token using the rules for the "in table" insertion mode.
  InTable(token);
}

// https://html.spec.whatwg.org/multipage/parsing.html#parsing-main-intd
void TreeBuilder::InCell(Token& token) {
  // https://html.spec.whatwg.org/multipage/parsing.html#close-the-cell: 1. Generate implied end
  // tags. 2. If the current node is not now a td element or a th element, then this is a parse
  // error. 3. Pop elements from the stack of open elements until a td element or a th element
  // has been popped from the stack. 4. Clear the list of active formatting elements up to the
  // last marker. 5. Switch the insertion mode to "in row".
  auto close_the_cell = [this] {
    GenerateImpliedEndTags();
    if (!CurrentNodeIsOneOf({TagId::kTd, TagId::kTh})) Error("end-tag-too-early-cell");
    PopUntilOneOf({TagId::kTd, TagId::kTh});
    ClearActiveFormattingElementsUpToTheLastMarker();
    mode_ = Mode::kInRow;
  };
  if (IsEnd(token, {TagId::kTd, TagId::kTh})) {
    // An end tag whose tag name is one of: "td", "th": If the stack of open elements does not
    // have an element in table scope that is an HTML element with the same tag name as that of
    // the token, then this is a parse error; ignore the token. Otherwise: generate implied end
    // tags; now, if the current node is not an HTML element with the same tag name as the token,
    // then this is a parse error; pop elements from the stack of open elements until an HTML
    // element with the same tag name as the token has been popped from the stack; clear the list
    // of active formatting elements up to the last marker; switch the insertion mode to "in
    // row".
    TagId tag = token.tag;
    if (!HasInScope(tag, Scope::kTable)) {
      Error("unexpected-end-tag-cell");
      return;
    }
    GenerateImpliedEndTags();
    if (!CurrentNodeIs(tag)) Error("end-tag-too-early-cell");
    PopUntil(tag);
    ClearActiveFormattingElementsUpToTheLastMarker();
    mode_ = Mode::kInRow;
    return;
  }
  if (IsStart(token, {TagId::kCaption, TagId::kCol, TagId::kColgroup, TagId::kTbody, TagId::kTd,
                      TagId::kTfoot, TagId::kTh, TagId::kThead, TagId::kTr})) {
    // A start tag whose tag name is one of: "caption", "col", "colgroup", "tbody", "td", "tfoot",
    // "th", "thead", "tr": Assert: The stack of open elements has a td or th element in table
    // scope. (Not so in the fragment case: then ignore the token.) Close the cell and reprocess
    // the token.
    if (!HasOneInScope({TagId::kTd, TagId::kTh}, Scope::kTable)) {
      Error("unexpected-start-tag-in-cell");
      return;
    }
    close_the_cell();
    ProcessInMode(mode_, token);
    return;
  }
  if (IsEnd(token, {TagId::kBody, TagId::kCaption, TagId::kCol, TagId::kColgroup, TagId::kHtml})) {
    // An end tag whose tag name is one of: "body", "caption", "col", "colgroup", "html": Parse
    // error. Ignore the token.
    Error("unexpected-end-tag-in-cell");
    return;
  }
  if (IsEnd(token, {TagId::kTable, TagId::kTbody, TagId::kTfoot, TagId::kThead, TagId::kTr})) {
    // An end tag whose tag name is one of: "table", "tbody", "tfoot", "thead", "tr": If the stack
    // of open elements does not have an element in table scope that is an HTML element with the
    // same tag name as that of the token, then this is a parse error; ignore the token.
    // Otherwise, close the cell and reprocess the token.
    if (!HasInScope(token.tag, Scope::kTable)) {
      Error("unexpected-end-tag-in-cell");
      return;
    }
    close_the_cell();
    ProcessInMode(mode_, token);
    return;
  }
  // Anything else: Process the token using the rules for the "in body" insertion mode.
  InBody(token);
}

// https://html.spec.whatwg.org/multipage/parsing.html#parsing-main-intemplate
void TreeBuilder::InTemplate(Token& token) {
  auto switch_template_mode = [&](Mode mode) {
    // Pop the current template insertion mode off the stack of template insertion modes. Push
    // the mode onto the stack of template insertion modes so that it is the new current template
    // insertion mode. Switch the insertion mode to it, and reprocess the token.
    if (!template_modes_.empty()) template_modes_.pop_back();
    template_modes_.push_back(mode);
    mode_ = mode;
    ProcessInMode(mode_, token);
  };
  switch (token.type) {
    case TokenType::kCharacters:
    case TokenType::kComment:
    case TokenType::kDoctype:
      // A character token, a comment token, a DOCTYPE token: Process the token using the rules
      // for the "in body" insertion mode.
      InBody(token);
      return;
    case TokenType::kStartTag:
      switch (token.tag) {
        case TagId::kBase:
        case TagId::kBasefont:
        case TagId::kBgsound:
        case TagId::kLink:
        case TagId::kMeta:
        case TagId::kNoframes:
        case TagId::kScript:
        case TagId::kStyle:
        case TagId::kTemplate:
        case TagId::kTitle:
          // A start tag whose tag name is one of: "base", "basefont", "bgsound", "link", "meta",
          // "noframes", "script", "style", "template", "title": Process the token using the
          // rules for the "in head" insertion mode.
          InHead(token);
          return;
        case TagId::kCaption:
        case TagId::kColgroup:
        case TagId::kTbody:
        case TagId::kTfoot:
        case TagId::kThead:
          // A start tag whose tag name is one of: "caption", "colgroup", "tbody", "tfoot",
          // "thead": "in table".
          switch_template_mode(Mode::kInTable);
          return;
        case TagId::kCol:
          // A start tag whose tag name is "col": "in column group".
          switch_template_mode(Mode::kInColumnGroup);
          return;
        case TagId::kTr:
          // A start tag whose tag name is "tr": "in table body".
          switch_template_mode(Mode::kInTableBody);
          return;
        case TagId::kTd:
        case TagId::kTh:
          // A start tag whose tag name is one of: "td", "th": "in row".
          switch_template_mode(Mode::kInRow);
          return;
        default:
          // Any other start tag: "in body".
          switch_template_mode(Mode::kInBody);
          return;
      }
    case TokenType::kEndTag:
      if (token.tag == TagId::kTemplate) {
        // An end tag whose tag name is "template": Process the token using the rules for the "in
        // head" insertion mode.
        InHead(token);
        return;
      }
      // Any other end tag: Parse error. Ignore the token.
      Error("unexpected-end-tag-in-template");
      return;
    case TokenType::kEndOfFile:
      // An end-of-file token: If there is no template element on the stack of open elements,
      // then stop parsing. (fragment case) Otherwise, this is a parse error. Pop elements from the
      // stack of open elements until a template element has been popped from the stack. Clear
      // the list of active formatting elements up to the last marker. Pop the current template
      // insertion mode off the stack of template insertion modes. Reset the insertion mode
      // appropriately. Reprocess the token.
      if (!StackHas(TagId::kTemplate)) {
        StopParsing();
        return;
      }
      Error("eof-in-template");
      PopUntil(TagId::kTemplate);
      ClearActiveFormattingElementsUpToTheLastMarker();
      if (!template_modes_.empty()) template_modes_.pop_back();
      ResetTheInsertionModeAppropriately();
      ProcessInMode(mode_, token);
      return;
  }
}

// https://html.spec.whatwg.org/multipage/parsing.html#parsing-main-afterbody
void TreeBuilder::AfterBody(Token& token) {
  switch (token.type) {
    case TokenType::kComment:
      // A comment token: Insert a comment as the last child of the first element in the stack of
      // open elements (the html element).
      InsertComment(token, InsertionLocation{open_elements_.front().element, nullptr});
      return;
    case TokenType::kDoctype:
      // A DOCTYPE token: Parse error. Ignore the token.
      Error("unexpected-doctype");
      return;
    case TokenType::kStartTag:
      if (token.tag == TagId::kHtml) {
        // A start tag whose tag name is "html": Process the token using the rules for the "in
        // body" insertion mode.
        InBody(token);
        return;
      }
      break;
    case TokenType::kEndTag:
      if (token.tag == TagId::kHtml) {
        // An end tag whose tag name is "html": If the parser was created as part of the HTML
        // fragment parsing algorithm, this is a parse error; ignore the token. (fragment case)
        // Otherwise, switch the insertion mode to "after after body".
        if (fragment_case_) {
          Error("unexpected-end-tag-html");
          return;
        }
        mode_ = Mode::kAfterAfterBody;
        return;
      }
      break;
    case TokenType::kEndOfFile:
      // An end-of-file token: Stop parsing.
      StopParsing();
      return;
    default:
      break;
  }
  // Anything else: Parse error. Switch the insertion mode to "in body" and reprocess the token.
  Error("unexpected-token-after-body");
  mode_ = Mode::kInBody;
  ProcessInMode(mode_, token);
}

// https://html.spec.whatwg.org/multipage/parsing.html#parsing-main-inframeset
void TreeBuilder::InFrameset(Token& token) {
  switch (token.type) {
    case TokenType::kComment:
      // A comment token: Insert a comment.
      InsertComment(token);
      return;
    case TokenType::kDoctype:
      // A DOCTYPE token: Parse error. Ignore the token.
      Error("unexpected-doctype");
      return;
    case TokenType::kStartTag:
      switch (token.tag) {
        case TagId::kHtml:
          // A start tag whose tag name is "html": Process the token using the rules for the "in
          // body" insertion mode.
          InBody(token);
          return;
        case TagId::kFrameset:
          // A start tag whose tag name is "frameset": Insert an HTML element for the token.
          InsertHtmlElement(token);
          return;
        case TagId::kFrame:
          // A start tag whose tag name is "frame": Insert an HTML element for the token.
          // Immediately pop the current node off the stack of open elements. Acknowledge the
          // token's self-closing flag, if it is set.
          InsertHtmlElement(token);
          Pop();
          return;
        case TagId::kNoframes:
          // A start tag whose tag name is "noframes": Process the token using the rules for the
          // "in head" insertion mode.
          InHead(token);
          return;
        default:
          break;
      }
      break;
    case TokenType::kEndTag:
      if (token.tag == TagId::kFrameset) {
        // An end tag whose tag name is "frameset": If the current node is the root html element,
        // then this is a parse error; ignore the token. (fragment case) Otherwise, pop the
        // current node from the stack of open elements. If the parser was not created as part
        // of the HTML fragment parsing algorithm (fragment case), and the current node is no
        // longer a frameset element, then switch the insertion mode to "after frameset".
        if (open_elements_.size() == 1) {
          Error("unexpected-end-tag-frameset");
          return;
        }
        Pop();
        if (!fragment_case_ && !CurrentNodeIs(TagId::kFrameset)) mode_ = Mode::kAfterFrameset;
        return;
      }
      break;
    case TokenType::kEndOfFile:
      // An end-of-file token: If the current node is not the root html element, then this is a
      // parse error. (It can only be the root html element in the fragment case.) Stop parsing.
      if (open_elements_.size() != 1) Error("eof-in-frameset");
      StopParsing();
      return;
    default:
      break;
  }
  // Anything else: Parse error. Ignore the token.
  Error("unexpected-token-in-frameset");
}

// https://html.spec.whatwg.org/multipage/parsing.html#parsing-main-afterframeset
void TreeBuilder::AfterFrameset(Token& token) {
  switch (token.type) {
    case TokenType::kComment:
      // A comment token: Insert a comment.
      InsertComment(token);
      return;
    case TokenType::kDoctype:
      // A DOCTYPE token: Parse error. Ignore the token.
      Error("unexpected-doctype");
      return;
    case TokenType::kStartTag:
      if (token.tag == TagId::kHtml) {
        // A start tag whose tag name is "html": Process the token using the rules for the "in
        // body" insertion mode.
        InBody(token);
        return;
      }
      if (token.tag == TagId::kNoframes) {
        // A start tag whose tag name is "noframes": Process the token using the rules for the
        // "in head" insertion mode.
        InHead(token);
        return;
      }
      break;
    case TokenType::kEndTag:
      if (token.tag == TagId::kHtml) {
        // An end tag whose tag name is "html": Switch the insertion mode to "after after
        // frameset".
        mode_ = Mode::kAfterAfterFrameset;
        return;
      }
      break;
    case TokenType::kEndOfFile:
      // An end-of-file token: Stop parsing.
      StopParsing();
      return;
    default:
      break;
  }
  // Anything else: Parse error. Ignore the token.
  Error("unexpected-token-after-frameset");
}

// https://html.spec.whatwg.org/multipage/parsing.html#the-after-after-body-insertion-mode
void TreeBuilder::AfterAfterBody(Token& token) {
  switch (token.type) {
    case TokenType::kComment:
      // A comment token: Insert a comment as the last child of the Document object.
      InsertComment(token, InsertionLocation{&document_, nullptr});
      return;
    case TokenType::kDoctype:
      // A DOCTYPE token: Process the token using the rules for the "in body" insertion mode.
      InBody(token);
      return;
    case TokenType::kStartTag:
      if (token.tag == TagId::kHtml) {
        // A start tag whose tag name is "html": Process the token using the rules for the "in
        // body" insertion mode.
        InBody(token);
        return;
      }
      break;
    case TokenType::kEndOfFile:
      // An end-of-file token: Stop parsing.
      StopParsing();
      return;
    default:
      break;
  }
  // Anything else: Parse error. Switch the insertion mode to "in body" and reprocess the token.
  Error("unexpected-token-after-after-body");
  mode_ = Mode::kInBody;
  ProcessInMode(mode_, token);
}

// https://html.spec.whatwg.org/multipage/parsing.html#the-after-after-frameset-insertion-mode
void TreeBuilder::AfterAfterFrameset(Token& token) {
  switch (token.type) {
    case TokenType::kComment:
      // A comment token: Insert a comment as the last child of the Document object.
      InsertComment(token, InsertionLocation{&document_, nullptr});
      return;
    case TokenType::kDoctype:
      // A DOCTYPE token: Process the token using the rules for the "in body" insertion mode.
      InBody(token);
      return;
    case TokenType::kStartTag:
      if (token.tag == TagId::kHtml) {
        // A start tag whose tag name is "html": Process the token using the rules for the "in
        // body" insertion mode.
        InBody(token);
        return;
      }
      if (token.tag == TagId::kNoframes) {
        // A start tag whose tag name is "noframes": Process the token using the rules for the
        // "in head" insertion mode.
        InHead(token);
        return;
      }
      break;
    case TokenType::kEndOfFile:
      // An end-of-file token: Stop parsing.
      StopParsing();
      return;
    default:
      break;
  }
  // Anything else: Parse error. Ignore the token.
  Error("unexpected-token-after-after-frameset");
}

}  // namespace web::html
