// Declarative shadow roots as the parser attaches them. Expected trees are Chromium's (the
// body's innerHTML, and the shadow root's innerHTML where script can read it).
#include <gtest/gtest.h>

#include <string>

#include "web/html/html_parser.h"
#include "web/html/serializer.h"

namespace web::html {
namespace {

const dom::Element* FindById(const dom::Document& document, std::string_view id) {
  for (const dom::Node* node = document.first_child(); node;
       node = node->NextInTreeOrder(&document)) {
    const dom::Element* element = node->as_element();
    const std::string* value = element ? element->GetAttribute("id") : nullptr;
    if (value && *value == id) return element;
  }
  return nullptr;
}

struct ShadowCase {
  const char* body;    // markup after <body>, with the would-be host #h
  const char* light;   // the body's innerHTML
  const char* shadow;  // #h's shadow root's innerHTML, or null when none is attached
  dom::Element::ShadowRootMode mode = dom::Element::ShadowRootMode::kOpen;
};

class DeclarativeShadowRoot : public ::testing::TestWithParam<ShadowCase> {};

TEST_P(DeclarativeShadowRoot, AttachesWhereTheHostCanTakeOne) {
  const ShadowCase& c = GetParam();
  auto document = ParseDocument(
      std::string("<!DOCTYPE html><head><template shadowrootmode=open>hd</template></head><body>") +
      c.body);
  // The head cannot host a shadow root: its template stays a template.
  EXPECT_EQ(SerializeInner(*document->head()), "<template shadowrootmode=\"open\">hd</template>");
  EXPECT_EQ(SerializeInner(*document->body()), c.light);
  const dom::Element* host = FindById(*document, "h");
  ASSERT_NE(host, nullptr);
  if (!c.shadow) {
    EXPECT_EQ(host->shadow_root(), nullptr);
    return;
  }
  ASSERT_NE(host->shadow_root(), nullptr);
  EXPECT_EQ(host->shadow_root()->parent(), nullptr);
  EXPECT_EQ(host->shadow_root()->shadow_host(), host);
  EXPECT_EQ(host->shadow_root_mode(), c.mode);
  EXPECT_EQ(SerializeInner(*host->shadow_root()), c.shadow);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DeclarativeShadowRoot,
    ::testing::Values(
        ShadowCase{"<div id=h><template shadowrootmode=open><b>s</b></template>x</div>",
                   "<div id=\"h\">x</div>", "<b>s</b>"},
        ShadowCase{"<span id=h><template shadowrootmode=closed>s</template>x</span>",
                   "<span id=\"h\">x</span>", "s", dom::Element::ShadowRootMode::kClosed},
        // A second one finds a host that has one already: it stays a template.
        ShadowCase{"<div id=h><template shadowrootmode=open>1</template>"
                   "<template shadowrootmode=open>2</template></div>",
                   "<div id=\"h\"><template shadowrootmode=\"open\">2</template></div>", "1"},
        // A td is no valid shadow host; an unknown mode is none.
        ShadowCase{
            "<table><tr><td id=h><template shadowrootmode=open>s</template></td></tr></table>",
            "<table><tbody><tr><td id=\"h\"><template shadowrootmode=\"open\">s</template>"
            "</td></tr></tbody></table>",
            nullptr},
        ShadowCase{"<div id=h><template shadowrootmode=bogus>s</template></div>",
                   "<div id=\"h\"><template shadowrootmode=\"bogus\">s</template></div>", nullptr},
        // A custom element is a host; the attribute and its value are matched ignoring case.
        ShadowCase{"<x-y id=h><template SHADOWROOTMODE=Open>s</template></x-y>",
                   "<x-y id=\"h\"></x-y>", "s"},
        // A shadow root in a shadow tree, and the insertion modes inside one.
        ShadowCase{"<div id=h><template shadowrootmode=open><p><template shadowrootmode=open>deep"
                   "</template></p></template></div>",
                   "<div id=\"h\"></div>", "<p></p>"},
        ShadowCase{"<div id=h><template shadowrootmode=open><table><td>c</table><i>j</i></template>"
                   "</div>",
                   "<div id=\"h\"></div>",
                   "<table><tbody><tr><td>c</td></tr></tbody></table><i>j</i>"}));

// innerHTML parses a fragment, which attaches no declarative shadow root.
TEST(DeclarativeShadowRootFragment, StaysATemplateInInnerHtml) {
  auto document = ParseDocument("<body><div id=t></div>");
  SetInnerHtml(*document->body(), "<div><template shadowrootmode=open>f</template></div>");
  EXPECT_EQ(SerializeInner(*document->body()),
            "<div><template shadowrootmode=\"open\">f</template></div>");
}

}  // namespace
}  // namespace web::html
