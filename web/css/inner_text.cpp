// https://html.spec.whatwg.org/#the-innertext-idl-attribute: "the rendered text collection
// steps" over the element's children, with the used value of display, visibility, white-space
// and text-transform from the document's computed style.
//
// Where Chromium departs from the standard this follows Chromium (checked with
// tests/chromium/record_inner_text.py): an element whose contents are skipped
// (content-visibility: hidden) gives nothing, not even its line breaks; the children of a flex or
// grid container are blocks, and so are the runs of text directly in one.
#include "web/css/inner_text.h"

#include <algorithm>
#include <optional>
#include <string_view>
#include <vector>

#include "web/css/document_style.h"
#include "web/css/rendering.h"
#include "web/css/text_transform.h"

namespace web::css {
namespace {

bool IsWhiteSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

// What ::first-letter takes before the letter itself (quotes, brackets, dashes...).
bool IsAsciiPunctuation(char c) {
  return (c >= '!' && c <= '/') || (c >= ':' && c <= '@') || (c >= '[' && c <= '`') ||
         (c >= '{' && c <= '~');
}

// Collects the text of the rendered boxes and joins it with the required line breaks
// (https://html.spec.whatwg.org/#rendered-text-collection-steps, steps 3 and 4 of the getter).
class TextCollector {
 public:
  // A required line break count: only the largest of consecutive ones counts, and none at the
  // start or end of the text.
  void RequiredBreak(int count) {
    // The line ends: a space kept back before a float goes (a break inside the float does not
    // end the line the float stands on).
    if (out_of_flow_depth_ == 0) deferred_space_at_.reset();
    Break(count);
  }
  void Break(int count) {
    pending_breaks_ = std::max(pending_breaks_, count);
    pending_space_ = false;
    at_line_start_ = true;
    previous_ = ' ';
  }

  // white-space-collapse: collapse. Runs of white space are one space, none at a line's start;
  // a space at a line's end goes when the line ends.
  void CollapsibleText(std::string_view text) {
    size_t i = 0;
    while (i < text.size()) {
      if (IsWhiteSpace(text[i])) {
        if (!at_line_start_) pending_space_ = true;
        ++i;
        continue;
      }
      size_t end = i;
      while (end < text.size() && !IsWhiteSpace(text[end])) ++end;
      if (pending_space_) Emit(" ");
      pending_space_ = false;
      Emit(text.substr(i, end - i));
      at_line_start_ = false;
      i = end;
    }
  }

  // preserve and break-spaces: the text as it is.
  void PreservedText(std::string_view text) {
    if (text.empty()) return;
    FlushSpace();
    Emit(text);
    at_line_start_ = text.back() == '\n';
  }

  // preserve-breaks (pre-line): spaces and tabs collapse, line feeds stay, and the spaces around
  // a line feed go.
  void PreLineText(std::string_view text) {
    size_t start = 0;
    while (true) {
      size_t feed = text.find('\n', start);
      CollapsibleText(text.substr(start, feed == std::string_view::npos ? feed : feed - start));
      if (feed == std::string_view::npos) return;
      pending_space_ = false;
      Emit("\n");
      at_line_start_ = true;
      start = feed + 1;
    }
  }

  // preserve-spaces: spaces and tabs stay, line feeds are spaces.
  void PreservedSpacesText(std::string_view text) {
    std::string spaced(text);
    std::replace(spaced.begin(), spaced.end(), '\n', ' ');
    PreservedText(spaced);
  }

  // br, and the line feed after a table row: a line feed that stays, at the start or end too.
  void LineFeed() {
    pending_space_ = false;
    Emit("\n");
    at_line_start_ = true;
    previous_ = ' ';
  }

  // After a table cell that is not its row's last.
  void Tab() {
    pending_space_ = false;
    Emit("\t");
    at_line_start_ = true;
    previous_ = ' ';
  }

  // An atomic inline box starts: a space before it stays; inside, a new line begins.
  void EnterAtomicInline() {
    FlushSpace();
    at_line_start_ = true;
    previous_ = ' ';
  }
  void LeaveAtomicInline() {
    pending_space_ = false;
    at_line_start_ = false;
    previous_ = ' ';
  }
  // A replaced element (an image, a control): nothing of its own, but the spaces around stay.
  void Replaced() {
    FlushSpace();
    at_line_start_ = false;
    previous_ = ' ';
  }

  // A float or an absolutely positioned box: a block of its own, taken out of the line around
  // it, whose white space collapses as if the box were not there. Gives what Leave needs back.
  //
  // A collapsible space right before the box stays only if in-flow content follows it on the
  // line: were the line to end there, layout would drop it (Chromium: "A <float>B</float>" is
  // "A\nB", "A <float>B</float> C" is "A \nB\nC"). It is kept back until that is known.
  bool EnterOutOfFlow() {
    bool line_start;
    if (pending_space_ && out_of_flow_depth_ == 0) {
      if (!deferred_space_at_) deferred_space_at_ = out_.size();
      pending_space_ = false;
      line_start = true;
    } else {
      FlushSpace();
      line_start = at_line_start_ || (!out_.empty() && out_.back() == ' ');
    }
    ++out_of_flow_depth_;
    Break(1);
    return line_start;
  }
  void LeaveOutOfFlow(bool line_start) {
    --out_of_flow_depth_;
    Break(1);
    at_line_start_ = line_start;
  }

  // ::before or ::after content: nothing of its own, but it holds the line as text would.
  // A space right after content that ends in one collapses into it (and goes with it).
  void GeneratedContent(bool ends_in_space) {
    FlushSpace();
    at_line_start_ = ends_in_space;
  }

  // A space waiting to be written goes out now (before the breaks that follow).
  void KeepSpace() { FlushSpace(); }
  // After breaks: a collapsible space that follows is written, as after an inline box.
  void KeepSpaceAfter() { at_line_start_ = false; }

  char32_t& previous() { return previous_; }
  std::string Finish() { return std::move(out_); }

 private:
  void FlushSpace() {
    if (pending_space_) Emit(" ");
    pending_space_ = false;
  }

  void Emit(std::string_view text) {
    if (text.empty()) return;
    if (deferred_space_at_ && out_of_flow_depth_ == 0) {
      // In-flow content after the out-of-flow box: the space before it was on a line that goes
      // on. A line feed or a tab ends the line instead.
      if (text != "\n" && text != "\t") out_.insert(*deferred_space_at_, " ");
      deferred_space_at_.reset();
    }
    if (!out_.empty()) out_.append(static_cast<size_t>(pending_breaks_), '\n');
    pending_breaks_ = 0;
    out_.append(text);
  }

  std::string out_;
  std::optional<size_t> deferred_space_at_;  // where a space kept back before a float would go
  int out_of_flow_depth_ = 0;                // inside how many floats or positioned boxes
  int pending_breaks_ = 0;
  bool pending_space_ = false;
  bool at_line_start_ = true;
  char32_t previous_ = ' ';
};

std::string DescendantText(const dom::Element& element) {
  std::string text;
  for (const dom::Node* node = element.first_child(); node; node = node->NextInTreeOrder(&element))
    if (node->type() == dom::NodeType::kText)
      text.append(static_cast<const dom::Text*>(node)->data());
  return text;
}

// The content language of an element: its nearest lang attribute.
std::string_view LanguageOf(const dom::Element& element) {
  for (const dom::Node* node = &element; node; node = node->parent()) {
    const dom::Element* e = node->as_element();
    if (!e) break;
    if (const std::string* lang = e->GetAttribute("lang")) return *lang;
  }
  return {};
}

class Walker {
 public:
  explicit Walker(DocumentStyle& styles) : styles_(styles) {}

  std::string Run(const dom::Element& root, const ComputedStyle& style) {
    Display used = UsedDisplay(root, style);
    // The children of a display: contents root sit in the box of its nearest ancestor with one.
    bool blockifies = BlockifiesChildren(used);
    if (used == Display::kContents) blockifies = AncestorBoxBlockifies(root);
    // The root's own display adds nothing: only its children's text counts.
    Frame frame{&root, &style, used, true, blockifies, root.first_child()};
    frame.in_select = root.IsHtml("select");
    stack_.push_back(frame);
    while (!stack_.empty()) {
      Frame& frame = stack_.back();
      const dom::Node* child = frame.next_child;
      if (!child) {
        Frame done = frame;
        stack_.pop_back();
        if (done.element == first_letter_owner_) first_letter_owner_ = nullptr;
        if (!stack_.empty() && done.visible && !done.select_chrome && !done.label_inside) {
          if (done.out_of_flow) {
            collector_.LeaveOutOfFlow(done.line_start_after);
          } else {
            if (done.style->after_content != kContentNone)
              collector_.GeneratedContent(done.style->after_content == kContentEndingInSpace);
            Leave(*done.element, done.used);
            if (done.in_anonymous_inline_table) collector_.LeaveAtomicInline();
          }
        }
        continue;
      }
      frame.next_child = child->next_sibling();
      if (!ChildIsRendered(*frame.element, *child)) continue;
      if (child->type() == dom::NodeType::kText) {
        if (!frame.select_chrome) Text(static_cast<const dom::Text&>(*child), frame);
      } else if (const dom::Element* element = child->as_element()) {
        Element(*element, frame);
      }
    }
    return collector_.Finish();
  }

 private:
  struct Frame {
    const dom::Element* element;
    const ComputedStyle* style;
    Display used;
    bool visible;     // visibility: visible (else the element adds no breaks of its own)
    bool blockifies;  // its children's box is a flex or grid container
    const dom::Node* next_child;
    bool out_of_flow = false;       // floated or absolutely positioned
    bool line_start_after = false;  // for an out-of-flow box: the line state it leaves
    // Inside a select but not in an option: as Chromium draws a select, nothing but its options
    // shows, wherever they are (so this element gives neither text nor breaks).
    bool select_chrome = false;
    // An option of a select, or inside one: drawn as the option's one-line label, so what it
    // holds gives no line breaks of its own.
    bool option_label = false;
    bool label_inside = false;  // inside an option's label (not the option itself)
    // A table part right inside an inline box: it sits in an anonymous inline table, an atomic
    // inline box, so the spaces around it stay.
    bool in_anonymous_inline_table = false;
    bool in_select = false;  // a select, or a part of one that holds options
  };

  static bool IsOutOfFlow(const dom::Element& element, const ComputedStyle& style, Display used,
                          bool parent_blockifies) {
    return (style.float_value != Float::kNone || style.position == Position::kAbsolute ||
            style.position == Position::kFixed) &&
           IsBlockLevel(used) && !element.IsHtml("p") && !parent_blockifies;
  }

  bool AncestorBoxBlockifies(const dom::Element& element) {
    for (const dom::Node* node = element.parent(); node; node = node->parent()) {
      const dom::Element* ancestor = node->as_element();
      if (!ancestor) break;
      const ComputedStyle* style = styles_.StyleOf(*ancestor);
      if (!style) break;
      Display used = UsedDisplay(*ancestor, *style);
      if (used != Display::kContents) return BlockifiesChildren(used);
    }
    return false;
  }

  void Element(const dom::Element& element, const Frame& parent) {
    bool parent_blockifies = parent.blockifies;
    bool in_select = parent.in_select;
    const ComputedStyle* style = styles_.StyleOf(element);
    if (!style) return;
    Display used = UsedDisplay(element, *style);
    // Not rendered, or its contents skipped: nothing.
    if (used == Display::kNone || style->content_visibility == ContentVisibility::kHidden) return;
    bool visible = style->visibility == Visibility::kVisible;
    if (in_select && !element.IsHtml("option") && !element.IsHtml("optgroup")) {
      // Not an option of the select: look for options inside, show nothing else.
      Frame frame{&element, style, used, visible, parent_blockifies, element.first_child()};
      frame.select_chrome = true;
      frame.in_select = true;
      stack_.push_back(frame);
      return;
    }
    if (element.IsHtml("br")) {
      // A br: a line feed.
      if (visible) collector_.LineFeed();
      return;
    }
    if (IsReplaced(element)) {
      // A replaced element shows none of its children.
      if (!visible) return;
      if (IsOutOfFlow(element, *style, used, parent_blockifies)) {
        bool line_start = collector_.EnterOutOfFlow();
        collector_.Replaced();
        collector_.LeaveOutOfFlow(line_start);
      } else if (IsBlockLevel(used)) {
        collector_.RequiredBreak(1);
        collector_.Replaced();
        collector_.RequiredBreak(1);
      } else {
        collector_.Replaced();
      }
      return;
    }
    bool blockifies = used == Display::kContents ? parent_blockifies : BlockifiesChildren(used);
    Frame frame{&element, style, used, visible, blockifies, element.first_child()};
    // As Chromium: a float or an absolutely positioned box breaks the lines around it, but the
    // white space of that line collapses across it (a paragraph keeps its two breaks).
    frame.out_of_flow = IsOutOfFlow(element, *style, used, parent_blockifies);
    frame.option_label = parent.option_label || (in_select && element.IsHtml("option"));
    frame.label_inside = parent.option_label;
    frame.in_select = element.IsHtml("select") || (in_select && element.IsHtml("optgroup"));
    frame.in_anonymous_inline_table =
        IsTableInternal(used) && used != Display::kTableCaption && parent.used == Display::kInline;
    if (frame.label_inside) {
      // Inside an option's label: no breaks of its own.
    } else if (visible && frame.out_of_flow) {
      frame.line_start_after = collector_.EnterOutOfFlow();
    } else if (visible) {
      if (frame.in_anonymous_inline_table) collector_.EnterAtomicInline();
      Enter(element, used);
      // Generated content is on the line, though innerText leaves it out: a space before it is
      // not at the line's end.
      // A block container's ::first-letter rule cases the first letter of its first text.
      if (style->first_letter_transform != kNoFirstLetterRule && !first_letter_owner_ &&
          (IsBlockLevel(used) || IsAtomicInline(used) || used == Display::kTableCell)) {
        first_letter_owner_ = &element;
        first_letter_transform_ = style->first_letter_transform;
      }
      if (style->before_content != kContentNone)
        collector_.GeneratedContent(style->before_content == kContentEndingInSpace);
    }
    stack_.push_back(frame);
  }

  void Text(const dom::Text& text, const Frame& parent) {
    const ComputedStyle& style = *parent.style;
    // Text is as visible as its parent.
    if (style.visibility != Visibility::kVisible) return;
    std::string_view data = text.data();
    std::string transformed;
    if (style.text_transform & text_transform::kMathAuto) {
      transformed = MathAutoText(data);
      data = transformed;
    }
    if (first_letter_owner_ && !std::all_of(data.begin(), data.end(), IsWhiteSpace)) {
      // The first letter (with the white space and punctuation before it) takes the
      // ::first-letter's case; the rest the element's.
      size_t end = 0;
      while (end < data.size() && (IsWhiteSpace(data[end]) || IsAsciiPunctuation(data[end]))) ++end;
      if (end < data.size()) {
        ++end;
        while (end < data.size() && (static_cast<unsigned char>(data[end]) & 0xC0) == 0x80) ++end;
      }
      std::string_view language = LanguageOf(*parent.element);
      std::string head = TransformText(data.substr(0, end), first_letter_transform_, language,
                                       collector_.previous());
      std::string tail(data.substr(end));
      if (style.text_transform & text_transform::kCaseMask)
        tail = TransformText(tail, style.text_transform, language, collector_.previous());
      transformed = head + tail;
      data = transformed;
      first_letter_owner_ = nullptr;
    } else if (style.text_transform & text_transform::kCaseMask) {
      transformed = TransformText(data, style.text_transform, LanguageOf(*parent.element),
                                  collector_.previous());
      data = transformed;
    }
    bool collapses = style.white_space_collapse == WhiteSpaceCollapse::kCollapse ||
                     style.white_space_collapse == WhiteSpaceCollapse::kPreserveBreaks;
    bool white = std::all_of(data.begin(), data.end(), IsWhiteSpace);
    bool blank = collapses && white;
    // https://www.w3.org/TR/CSS2/tables.html#anonymous-boxes: white space right inside a table,
    // a row group or a row is not rendered, whatever white-space says.
    if (white && IsTableInternal(parent.used) && parent.used != Display::kTableCell &&
        parent.used != Display::kTableCaption)
      return;
    if (white && (parent.used == Display::kTable || parent.used == Display::kInlineTable)) return;
    // Text right inside a flex or grid container is an anonymous block of its own (white space
    // alone is not rendered there).
    bool anonymous_block = parent.blockifies;
    if (anonymous_block) {
      if (blank) return;
      collector_.RequiredBreak(1);
    }
    switch (style.white_space_collapse) {
      case WhiteSpaceCollapse::kCollapse:
        collector_.CollapsibleText(data);
        break;
      case WhiteSpaceCollapse::kPreserve:
      case WhiteSpaceCollapse::kBreakSpaces:
        collector_.PreservedText(data);
        break;
      case WhiteSpaceCollapse::kPreserveBreaks:
        collector_.PreLineText(data);
        break;
      case WhiteSpaceCollapse::kPreserveSpaces:
        collector_.PreservedSpacesText(data);
        break;
    }
    if (anonymous_block) collector_.RequiredBreak(1);
  }

  // Steps 8 and 9 of the rendered text collection steps, and the start of a cell's, a row's or
  // an atomic inline's own lines.
  void Enter(const dom::Element& element, Display used) {
    if (element.IsHtml("p")) {
      // A paragraph laid out inline (inline, inline-block) keeps the rendered space before it:
      // its breaks come after that space, as Chromium writes them.
      if (!IsBlockLevel(used)) collector_.KeepSpace();
      collector_.RequiredBreak(2);
    } else if (IsBlockLevel(used) || used == Display::kTableCaption) {
      collector_.RequiredBreak(1);
    } else if (used == Display::kTableCell || used == Display::kTableRow) {
      // A cell is a block container of its own: its leading white space goes.
      collector_.RequiredBreak(0);
    } else if (IsAtomicInline(used)) {
      collector_.EnterAtomicInline();
    }
  }

  // Steps 6 to 9: a tab after a cell, a line feed after a row, unless last; the breaks after a
  // paragraph or block.
  void Leave(const dom::Element& element, Display used) {
    if (element.IsHtml("p")) {
      collector_.RequiredBreak(2);
      // ... and the space after it.
      if (!IsBlockLevel(used)) collector_.KeepSpaceAfter();
    } else if (IsBlockLevel(used) || used == Display::kTableCaption) {
      collector_.RequiredBreak(1);
    } else if (used == Display::kTableCell) {
      if (IsLastCell(element)) {
        collector_.RequiredBreak(0);
      } else {
        collector_.Tab();
      }
    } else if (used == Display::kTableRow) {
      if (IsLastRow(element)) {
        collector_.RequiredBreak(0);
      } else {
        collector_.LineFeed();
      }
    } else if (IsAtomicInline(used)) {
      collector_.LeaveAtomicInline();
    }
  }

  Display UsedDisplayOf(const dom::Node* node) {
    const dom::Element* element = node->as_element();
    if (!element) return Display::kNone;
    const ComputedStyle* style = styles_.StyleOf(*element);
    return style ? UsedDisplay(*element, *style) : Display::kNone;
  }

  // Whether no table-cell box follows in the cell's row.
  bool IsLastCell(const dom::Element& cell) {
    for (const dom::Node* node = cell.next_sibling(); node; node = node->next_sibling())
      if (UsedDisplayOf(node) == Display::kTableCell) return false;
    return true;
  }

  static bool IsRowGroup(Display d) {
    return d == Display::kTableRowGroup || d == Display::kTableHeaderGroup ||
           d == Display::kTableFooterGroup;
  }

  // Whether no table-row box follows in the row's table: in its row group, or in the row
  // groups after it.
  bool IsLastRow(const dom::Element& row) {
    for (const dom::Node* node = row.next_sibling(); node; node = node->next_sibling())
      if (UsedDisplayOf(node) == Display::kTableRow) return false;
    const dom::Node* group = row.parent();
    if (!group || !IsRowGroup(UsedDisplayOf(group))) return true;
    for (const dom::Node* node = group->next_sibling(); node; node = node->next_sibling()) {
      Display d = UsedDisplayOf(node);
      if (d == Display::kTableRow) return false;
      if (!IsRowGroup(d)) continue;
      for (const dom::Node* child = node->first_child(); child; child = child->next_sibling())
        if (UsedDisplayOf(child) == Display::kTableRow) return false;
    }
    return true;
  }

  DocumentStyle& styles_;
  TextCollector collector_;
  // The block container whose first letter is still to come, and the case its ::first-letter
  // gives it.
  const dom::Element* first_letter_owner_ = nullptr;
  uint8_t first_letter_transform_ = text_transform::kNone;
  std::vector<Frame> stack_;
};

}  // namespace

std::string InnerText(const dom::Element& element) {
  DocumentStyle& styles = DocumentStyle::Of(element.document());
  const ComputedStyle* style = styles.StyleOf(element);
  // 1. Not being rendered: the element's descendant text content.
  if (!style || UsedDisplay(element, *style) == Display::kNone) return DescendantText(element);
  // A replaced element renders none of its children; skipped contents give nothing.
  if (IsReplaced(element) || style->content_visibility == ContentVisibility::kHidden) return {};
  // 2.-5. The rendered text collection steps over the children, joined.
  Walker walker(styles);
  return walker.Run(element, *style);
}

}  // namespace web::css
