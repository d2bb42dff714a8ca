// Out of memory at every allocation of a page load and of a collection walk, in turn: each COM
// call answers a status (E_OUTOFMEMORY, or S_OK where the engine got round it), no exception
// leaves the engine, the window is idle and usable afterwards, and nothing is leaked.
#include <new>
#include <string>
#include <vector>

#include "engines/embedded/engine_test_fixture.h"
#include "testing/support/allocation_failure.h"

namespace engines::embedded::testing {
namespace {

using OutOfMemoryTest = EngineTest;

constexpr const char* kPage =
    "<title>Plan</title><form action=/go><input name=q value=v><select name=s><option>a"
    "<option selected>b</select></form><p id=p>Some <b>text</b> &amp; a "
    "<a href=next.html>link</a></p><iframe src=frame.html></iframe>";

bool Idle(IWebBrowser2* window) {
  VARIANT_BOOL busy = VARIANT_TRUE;
  READYSTATE state = READYSTATE_UNINITIALIZED;
  return window->get_Busy(&busy) == S_OK && busy == VARIANT_FALSE &&
         window->get_ReadyState(&state) == S_OK && state == READYSTATE_COMPLETE;
}

// The failing allocations are the engine's alone: what the test needs is made before.
TEST_F(OutOfMemoryTest, APageLoadAnswersAStatusAndLeavesTheWindowIdle) {
  WriteFile("frame.html", "<p>in the frame</p>");
  const std::string url = WriteFile("page.html", kPage);
  ComPtr<IWebBrowser2> window = OpenWindow();
  Variant address = Variant::String(Wide(url));
  VARIANT omitted = OmittedArgumentValue();
  HRESULT status = S_OK;
  const uint64_t failures = test_support::FailEachAllocationInTurn(
      [&] { status = window->Navigate2(address.get(), &omitted, &omitted, &omitted, &omitted); },
      [&](uint64_t n) {
        EXPECT_TRUE(status == S_OK || status == E_OUTOFMEMORY)
            << "allocation " << n << ": 0x" << std::hex << status;
        EXPECT_TRUE(Idle(window.get())) << "allocation " << n;
      });
  EXPECT_GT(failures, 10u);
  // The same window loads the page in full afterwards.
  ASSERT_EQ(Navigate(window.get(), url), S_OK);
  EXPECT_EQ(Read([&](BSTR* out) { return window->get_LocationName(out); }), "Plan");
}

// Walks every element of the page through all, item and outerHTML, comparing each text with
// `expected` (null: no comparison) without allocating; the first failure ends the walk and is
// its status.
HRESULT WalkAll(IWebBrowser2* window, const std::vector<std::u16string>* expected,
                int* mismatches) {
  ComPtr<IDispatch> object;
  HRESULT hr = window->get_Document(object.put());
  if (FAILED(hr)) return hr;
  ComPtr<IHTMLDocument2> document;
  if (FAILED(hr = object.As(&document))) return hr;
  ComPtr<IHTMLElementCollection> all;
  if (FAILED(hr = document->get_all(all.put()))) return hr;
  LONG length = 0;
  if (FAILED(hr = all->get_length(&length))) return hr;
  for (LONG i = 0; i < length; ++i) {
    ComPtr<IDispatch> item;
    Variant position = Variant::Int32(i);
    if (FAILED(hr = all->item(*position.get(), OmittedArgumentValue(), item.put()))) return hr;
    ComPtr<IHTMLElement> element;
    if (FAILED(hr = item.As(&element))) return hr;
    BStr html;
    if (FAILED(hr = element->get_outerHTML(html.put()))) return hr;
    std::u16string_view text(html.get(), html.length());
    if (expected && (static_cast<size_t>(i) >= expected->size() || (*expected)[i] != text))
      ++*mismatches;
  }
  return S_OK;
}

std::vector<std::u16string> ReadAll(IWebBrowser2* window) {
  std::vector<std::u16string> texts;
  ComPtr<IHTMLDocument2> document = EngineTest::DocumentOf<IHTMLDocument2>(window);
  ComPtr<IHTMLElementCollection> all;
  EXPECT_EQ(document->get_all(all.put()), S_OK);
  LONG length = 0;
  all->get_length(&length);
  for (LONG i = 0; i < length; ++i) {
    ComPtr<IDispatch> item;
    all->item(*Variant::Int32(i).get(), OmittedArgumentValue(), item.put());
    ComPtr<IHTMLElement> element;
    item.As(&element);
    BStr html;
    element->get_outerHTML(html.put());
    texts.emplace_back(html.get(), html.length());
  }
  return texts;
}

TEST_F(OutOfMemoryTest, ACollectionWalkAnswersAStatusAndTheCollectionStaysWhole) {
  ComPtr<IWebBrowser2> window = OpenPage(kPage);
  const std::vector<std::u16string> expected = ReadAll(window.get());
  ASSERT_GT(expected.size(), 10u);
  HRESULT status = S_OK;
  int mismatches = 0;
  const uint64_t failures = test_support::FailEachAllocationInTurn(
      [&] { status = WalkAll(window.get(), &expected, &mismatches); },
      [&](uint64_t n) {
        EXPECT_EQ(status, E_OUTOFMEMORY) << "allocation " << n;
        EXPECT_EQ(ReadAll(window.get()), expected) << "allocation " << n;
      });
  EXPECT_GT(failures, 10u);
  EXPECT_EQ(mismatches, 0);
}

}  // namespace
}  // namespace engines::embedded::testing
