// Form submissions compared with Chromium's: the same pages, served by the loopback site, are
// submitted by Chromium (a script in the page clicks the submitter) and by the engine (the test
// clicks it), and the raw requests the site recorded must agree in method, query, content type
// and body (multipart boundaries aside). Runs wherever a Chromium is found (LARKSPUR_CHROMIUM, else
// chromium on PATH), in the default suite: embedded_tests --gtest_filter='ChromiumComparison*'
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

#include "engines/embedded/engine_test_fixture.h"
#include "testing/site/test_site.h"

namespace engines::embedded::testing {
namespace {

// The Chromium the comparisons run: LARKSPUR_CHROMIUM when it names a program, else chromium on
// PATH; empty when there is none.
std::string ChromiumBinary() {
  const char* configured = std::getenv("LARKSPUR_CHROMIUM");
  // A configured path that cannot be run gives an empty result instead of falling back to PATH, so
  // the tests are skipped. An empty variable counts as unset. access() takes a path and does not
  // search PATH, so a bare program name would be looked up in the working directory.
  if (configured && *configured) return access(configured, X_OK) == 0 ? configured : "";
  return std::system("command -v chromium > /dev/null 2>&1") == 0 ? "chromium" : "";
}

// One page to submit. The test sends body to both sides as raw bytes, so a case in a legacy
// encoding spells its text with byte escapes and relies on charset to have it decoded.
struct ComparisonCase {
  const char* name;
  const char* charset;    // served with this charset ("" = none)
  std::string_view body;  // the page's body markup; the element #go (if any) is the submitter
};

// Each page has to send exactly one request to /echo, because the test counts requests for that
// path only. A page without an element whose id is go is submitted through submit() on its first
// form.
const ComparisonCase kCases[] = {
    {"urlencoded post, every control kind", "utf-8",
     R"(<form action=/echo method=post><input name=t value="a b&c=d+e%"><input type=hidden name=_charset_>
<input type=checkbox name=c1 checked><input type=checkbox name=c2 value=v checked><input type=checkbox name=c3>
<input type=radio name=r value=1 checked><input type=radio name=r value=2>
<select name=s1><option>one<option value=2>two</select>
<select name=s2 multiple><option selected>a<option>b<option selected disabled>c
<optgroup disabled><option selected>d</optgroup></select>
<select name=s3><option disabled>x</select>
<textarea name=ta>line1
line2&#13;line3</textarea><input name=dis disabled value=x><input value=noname>
<fieldset disabled><input name=infs value=x><legend><input name=inlegend value=y></legend></fieldset>
<input type=file name=f><input type=submit name=other value=O>
<button id=go name=b value=bv>Go</button></form>)"},
    {"get replaces the action's query", "utf-8",
     R"(<form action="/echo?old=1#frag"><input name=q value="ü €"><input type=image id=go name=img src=x.png></form>)"},
    {"multipart with names that need escaping", "utf-8",
     R"(<form action=/echo method=post enctype=multipart/form-data><input name='a"b' value="q&quot;v">
<input name="line
break" value=x><input type=file name=up><textarea name=t>a
b</textarea><input type=submit id=go></form>)"},
    {"text/plain", "utf-8",
     R"(<form action=/echo method=post enctype=text/plain><input name=a value="1 2"><textarea name=b>x
y</textarea><input type=submit id=go name=s value=S></form>)"},
    {"shift_jis page", "Shift_JIS",
     "<form action=/echo method=post><input name=q value=\"\x93\xfa\x96\x7b\x8c\xea "
     "\x83\x65\x83\x58\">"
     "<input name=e value=\"&euro;&#x1F600;\"><input type=submit id=go></form>"},
    {"euc-jp page", "EUC-JP",
     "<form action=/echo><input name=q value=\"\xc6\xfc\xcb\xdc\xb8\xec &omega;\"><input "
     "type=submit id=go></form>"},
    {"windows-1252 by default", "",
     "<p>Caf\xe9 cr\xe8me br\xfbl\xe9"
     "e, co\xfbt: 5 \x80, na\xefve fa\xe7"
     "ade</p>"
     "<form action=/echo><input name=q value=\"\xe9\x80 &Omega;\"><input type=submit "
     "id=go></form>"},
    {"accept-charset", "utf-8",
     R"(<form action=/echo accept-charset="bogus shift_jis"><input name=q value="日本 é"><input type=submit id=go></form>)"},
    {"submitter overrides", "utf-8",
     R"(<form action=/nowhere method=get><input name=q value=1>
<button id=go formaction=/echo formmethod=post name=b value=v>go</button></form>)"},
    {"form moved out of a table", "utf-8",
     R"(<table><form action=/echo method=post><tr><td><input name=x value=1></td>
<td><input type=submit id=go name=s value=S></td></tr></form></table><input name=outside value=2>)"},
    {"form closed with its cell", "utf-8",
     R"(<table><tr><td><form action=/echo><input name=a value=1></td><td><input name=b value=2>
<input type=submit id=go></td></tr></table></form><input name=after value=3>)"},
    {"submit() without a submitter", "utf-8",
     R"(<form action=/echo method=post><input name=q value=1><input type=submit name=s value=S></form>)"},
};

// Runs one page through Chromium and through the engine, and reduces both outcomes to strings that
// can be compared. Submissions go through the loopback site, while control state is read from
// pages written to the test folder.
class ChromiumComparisonTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    chromium_ = ChromiumBinary();
    // Skipping here leaves SetUp before the site starts and keeps the test body from running.
    // TearDown still runs, so stop() is then called on a site that was never started.
    if (chromium_.empty()) GTEST_SKIP() << "no Chromium (LARKSPUR_CHROMIUM, or chromium on PATH)";
    ASSERT_TRUE(site_.start(folder().string())) << site_.error();
  }
  void TearDown() override {
    // Reverse order of SetUp: the site serves the fixture's folder, so it stops before the base
    // class tears down.
    site_.stop();
    EngineTest::TearDown();
  }

  // Chromium loads the page; its script submits as a click on #go (or submit()) would.
  void SubmitWithChromium(const std::string& url) {
    // A profile inside the test folder keeps the run apart from the user's own browser profile.
    // The cases of one test share it.
    std::string profile = (folder() / "chromium-profile").string();
    // The dumped page is discarded, since the result is the request the site records. The virtual
    // time budget leaves the onload handler and the navigation it starts time to run before
    // Chromium exits. Chromium refuses to run as root with its sandbox on, hence the extra switch
    // for uid 0. The address is quoted because its question mark is special to the shell.
    std::string command =
        "timeout 60 '" + chromium_ +
        "' --headless --disable-gpu --no-first-run "
        "--disable-background-networking --disable-component-update --disable-sync "
        "--user-data-dir=" +
        profile + (getuid() == 0 ? " --no-sandbox" : "") +
        " --virtual-time-budget=5000 --dump-dom '" + url + "' > /dev/null 2>&1";
    // Also fails on a hang, as timeout then exits with 124. A fatal assertion returns from this
    // helper only; the caller carries on and stops at its own check of the request count.
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
  }

  void SubmitWithEngine(const std::string& url) {
    ComPtr<IWebBrowser2> window = OpenWindow();
    ASSERT_EQ(Navigate(window.get(), url), S_OK);
    // The click comes from here and not from the page's onload handler. Were the handler to run in
    // the engine too, a second request would be recorded and the count check would fail.
    if (ComPtr<IHTMLElement> go = ById(window.get(), u"go")) {
      ASSERT_EQ(go->click(), S_OK);
    } else {
      ComPtr<IHTMLElementCollection> forms;
      ASSERT_EQ(DocumentOf<IHTMLDocument2>(window.get())->get_forms(forms.put()), S_OK);
      ComPtr<IDispatch> first;
      // Item 0 is the counterpart of document.forms[0] in the page's script. The collection hands
      // out IDispatch, so the form interface has to be queried for.
      ASSERT_EQ(forms->item(*Variant::Int32(0).get(), OmittedArgumentValue(), first.put()), S_OK);
      ComPtr<IHTMLFormElement> form;
      ASSERT_EQ(first.As(&form), S_OK);
      // submit() involves no submitter, so the submit button's own name and value (s=S in that
      // case) must be absent from the body.
      ASSERT_EQ(form->submit(), S_OK);
    }
    window->Quit();
  }

  // What must agree: the request line's method and query, the content type and the body, with
  // the multipart boundary replaced by a fixed word.
  static std::string Essentials(const testsite::RecordedRequest& request) {
    std::string type = request.Header("Content-Type"), body = request.body;
    size_t at = type.find("boundary=");
    if (at != std::string::npos) {
      // Takes everything after the nine characters of "boundary=", so the boundary has to be the
      // last parameter of the header. With "multipart/form-data; boundary=abc" the type ends in
      // "boundary=BOUNDARY" and a body line "--abc" becomes "--BOUNDARY", so boundaries of
      // different text and length compare equal.
      std::string boundary = type.substr(at + 9);
      type = type.substr(0, at + 9) + "BOUNDARY";
      for (size_t p; (p = body.find(boundary)) != std::string::npos;)
        body.replace(p, boundary.size(), "BOUNDARY");
    }
    // The path is left out because the caller has already selected requests by it. The question
    // mark is written even for an empty query, so both sides keep one layout.
    return request.method + " ?" + request.query + "\nContent-Type: " + type + "\n\n" + body;
  }

  void CompareControls(const std::string& page, const std::vector<std::string>& clicks);

  testsite::TestSite site_;
  // Set in SetUp and not empty whenever a test body runs; it goes into the shell commands as the
  // program to start.
  std::string chromium_;
};

TEST_F(ChromiumComparisonTest, SubmissionsMatchChromium) {
  for (const ComparisonCase& test : kCases) {
    SCOPED_TRACE(test.name);
    // The onload handler makes the same choice as SubmitWithEngine: click the element go when
    // there is one, else submit the first form. No charset is declared in the markup, so that the
    // one from the address decides.
    std::string page =
        "<!DOCTYPE html><html><head><title>t</title></head><body onload=\""
        "var go = document.getElementById('go'); "
        "go ? go.click() : document.forms[0].submit()\">" +
        std::string(test.body) + "</body></html>";
    WriteFile("case.html", page);
    std::string url = site_.url("/case.html");
    // The charset travels in the query, as in /case.html?charset=Shift_JIS. An empty one adds no
    // parameter, which leaves the page to the default encoding.
    if (*test.charset) url += std::string("?charset=") + test.charset;

    // Drops what the previous case recorded. The second clear, between the two submissions, keeps
    // Chromium's request from being counted as the engine's; its copy is already held in a local.
    site_.clear_requests();
    SubmitWithChromium(url);
    auto chromium = site_.requests_for("/echo");
    site_.clear_requests();
    SubmitWithEngine(url);
    auto engine = site_.requests_for("/echo");
    // These must be fatal, since element 0 is read below. A wrong count therefore ends the whole
    // loop, while a mere difference in content is reported and the next case still runs.
    ASSERT_EQ(chromium.size(), 1u) << "Chromium did not submit";
    ASSERT_EQ(engine.size(), 1u) << "the engine did not submit";
    EXPECT_EQ(Essentials(engine[0]), Essentials(chromium[0]));
  }
}

// Control state compared with Chromium: a script in the page lists, for every element with an id,
// what Chromium reports (value, checked, selectedIndex); the engine reports the same through its
// interfaces.
constexpr const char* kControlsPage = R"(<form>
<input id=text value="a&#10;b&#13;c"><input id=url type=url value="  http://x/ "><input id=email type=email value=" a@b ">
<input id=hidden type=hidden value=" h "><input id=box type=checkbox><input id=box2 type=checkbox value=v checked>
<input id=r1 type=radio name=g checked><input id=r2 type=radio name=g checked><input id=r3 type=radio name=g>
<input id=num type=number value="12abc"><input id=num2 type=number value=" 1.5e3"><input id=range type=range>
<input id=range2 type=range value=250 max=200><input id=color type=color value="#ABCDEF"><input id=color2 type=color value=nonsense>
<input id=date type=date value=2024-02-30><input id=date2 type=date value=2024-02-29>
<input id=month type=month value=2024-13><input id=month2 type=month value=2024-12><input id=week type=week value=2020-W53>
<input id=week2 type=week value=2021-W53><input id=time type=time value=23:59:59.999><input id=time2 type=time value=24:00>
<input id=local type=datetime-local value="2024-01-02 03:04"><input id=range3 type=range min=0 max=10 step=3 value=8><input id=file type=file>
<input id=weird type=WEIRD value=w><button id=button value=bv>b</button>
<select id=s1><option>a<option>b</select><select id=s2><option selected>a<option selected>b</select>
<select id=s3 size=3><option>a</select><select id=s4><option disabled>a<option>b</select>
<select id=s5 multiple><option>a<option selected>b<option selected>c</select><select id=s6></select>
<select id=s7><optgroup label=g><option value=ov>x</optgroup></select>
<textarea id=ta>
first&#13;&#10;second</textarea></form>
<script>
for (const id of CLICKS) document.getElementById(id).click();
var lines = [];
for (const e of document.querySelectorAll('[id]')) {
  var parts = [e.id, 'value=' + JSON.stringify(e.value === undefined ? '' : e.value)];
  if (e.type == 'checkbox' || e.type == 'radio') parts.push('checked=' + e.checked);
  if (e.tagName == 'SELECT') parts.push('selectedIndex=' + e.selectedIndex);
  lines.push(parts.join(' '));
}
var pre = document.createElement('pre'); pre.id = 'out'; pre.textContent = lines.join('\n');
document.body.appendChild(pre);
</script>)";

// The state of every element with an id after clicking `clicks` in order, as Chromium reports it
// and as the engine does.
void ChromiumComparisonTest::CompareControls(const std::string& page,
                                             const std::vector<std::string>& clicks) {
  // Builds a JavaScript array literal: c1 and c2 give ['c1','c2'], and no clicks give []. A size
  // above 1 means that an id already follows the bracket, so a comma is due.
  std::string list = "[";
  for (const std::string& id : clicks) list += (list.size() > 1 ? ",'" : "'") + id + "'";
  list += "]";
  std::string markup = page;
  // The page must contain the word CLICKS, six characters long, and its first occurrence must be
  // the one in the script; replace throws when find comes back with npos.
  markup.replace(markup.find("CLICKS"), 6, list);
  std::string url = WriteFile("controls.html", markup);
  std::string profile = (folder() / "chromium-profile").string();
  std::string dump = (folder() / "dump.html").string();
  // No time budget is needed here: the script runs while the page is parsed, so its listing is
  // already in the document when Chromium dumps it.
  std::string command = "timeout 60 '" + chromium_ +
                        "' --headless --disable-gpu --no-first-run "
                        "--disable-background-networking --disable-component-update --disable-sync "
                        "--user-data-dir=" +
                        profile + (getuid() == 0 ? " --no-sandbox" : "") + " --dump-dom '" + url +
                        "' > '" + dump + "' 2>/dev/null";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  std::ifstream dumped(dump);
  std::string html((std::istreambuf_iterator<char>(dumped)), std::istreambuf_iterator<char>());
  // The dump is serialized HTML, in which a character such as & is escaped. Loading it in the
  // engine and reading the text of #out undoes that, so the expected text also passes through the
  // engine's parser and innerText.
  ComPtr<IWebBrowser2> chromium_view = OpenWindow();
  ASSERT_EQ(Navigate(chromium_view.get(), WriteFile("dumped.html", html)), S_OK);
  ComPtr<IHTMLElement> out = ById(chromium_view.get(), u"out");
  ASSERT_TRUE(out) << "Chromium's listing is missing";
  std::string expected = Read([&](BSTR* s) { return out->get_innerText(s); });

  ComPtr<IWebBrowser2> window = OpenWindow();
  ASSERT_EQ(Navigate(window.get(), url), S_OK);
  for (const std::string& id : clicks) {
    // Widens byte by byte, which is right for ASCII ids only.
    ComPtr<IHTMLElement> target = ById(window.get(), std::u16string(id.begin(), id.end()).c_str());
    ASSERT_TRUE(target) << id;
    ASSERT_EQ(target->click(), S_OK) << id;
  }
  // Document order, the same as querySelectorAll gives. The script's own #out element is in
  // neither listing: Chromium adds it after collecting the lines, and the engine's page has it
  // only if the script runs.
  ComPtr<IHTMLElementCollection> all;
  ASSERT_EQ(DocumentOf<IHTMLDocument2>(window.get())->get_all(all.put()), S_OK);
  LONG length = 0;
  ASSERT_EQ(all->get_length(&length), S_OK);
  std::string actual;
  // Mirrors JSON.stringify for line feed, carriage return, quote and backslash. Other characters
  // are copied unchanged, so a value with a tab, which JSON.stringify escapes, would not match.
  auto quoted = [](const std::string& text) {
    std::string result = "\"";
    for (char c : text) {
      if (c == '\n')
        result += "\\n";
      else if (c == '\r')
        result += "\\r";
      else if (c == '"' || c == '\\')
        result += std::string("\\") + c;
      else
        result += c;
    }
    return result + "\"";
  };
  for (LONG i = 0; i < length; ++i) {
    ComPtr<IDispatch> item;
    ASSERT_EQ(all->item(*Variant::Int32(i).get(), OmittedArgumentValue(), item.put()), S_OK);
    ComPtr<IHTMLElement> element;
    ASSERT_EQ(item.As(&element), S_OK);
    std::string id = Read([&](BSTR* s) { return element->get_id(s); });
    // Matches the script's [id] selector, which lists elements with an id only.
    if (id.empty()) continue;
    std::string value;
    ComPtr<IHTMLInputElement> input;
    ComPtr<IHTMLSelectElement> select;
    ComPtr<IHTMLTextAreaElement> area;
    std::string extra;
    if (element.As(&input) == S_OK) {
      value = Read([&](BSTR* s) { return input->get_value(s); });
      std::string type = Read([&](BSTR* s) { return input->get_type(s); });
      // The same condition as in the script: other input types get no checked part.
      if (type == "checkbox" || type == "radio") {
        VARIANT_BOOL checked = VARIANT_FALSE;
        input->get_checked(&checked);
        extra = checked ? " checked=true" : " checked=false";
      }
    } else if (element.As(&select) == S_OK) {
      value = Read([&](BSTR* s) { return select->get_value(s); });
      // Neither a real index nor the -1 for no selection, so a call that fails to set it shows up
      // as a mismatch.
      LONG index = -2;
      select->get_selectedIndex(&index);
      extra = " selectedIndex=" + std::to_string(index);
    } else if (element.As(&area) == S_OK) {
      value = Read([&](BSTR* s) { return area->get_value(s); });
    } else {
      // Buttons, labels, forms and the like. A button's value attribute is reported (bv for
      // #button); without the attribute the value stays empty, matching the script's '' for an
      // undefined value.
      Variant attribute;
      element->getAttribute(BStr(u"value").get(), 0, attribute.put());
      if (attribute.type() == VT_BSTR) value = Utf8FromBstr(attribute.get()->bstrVal);
    }
    if (!actual.empty()) actual += "\n";
    // Must match the script's line exactly, for instance: box2 value="v" checked=true.
    actual += id + " value=" + quoted(value) + extra;
  }
  EXPECT_EQ(actual, expected);
}

// With no clicks this compares the state that parsing alone produces.
TEST_F(ChromiumComparisonTest, ControlStateMatchesChromium) { CompareControls(kControlsPage, {}); }

constexpr const char* kClickPage = R"(<form id=f>
<input id=c1 type=checkbox><input id=c2 type=checkbox checked><input id=c3 type=checkbox disabled>
<input id=r1 type=radio name=g checked><input id=r2 type=radio name=g><input id=r3 type=radio name=h>
<label id=l1 for=c1>for c1</label><label id=l2>inside <input id=c4 type=checkbox></label>
<label id=l3><span id=in-label>text</span><input id=r4 type=radio name=g></label>
<fieldset disabled><input id=c5 type=checkbox></fieldset><input id=t value=x>
<input id=reset type=reset><button id=plain type=button>b</button></form>
<table><form id=f2><tr><td><input id=tr1 type=radio name=tg checked><input id=tr2 type=radio name=tg></td></tr></form></table>
<script>)";

TEST_F(ChromiumComparisonTest, ClicksMatchChromium) {
  std::string page = kControlsPage;
  // Reuses the listing script of kControlsPage. kClickPage ends with its own script tag, so the
  // eight characters of the tag found here are skipped.
  std::string clicks_page = kClickPage + page.substr(page.find("<script>") + 8);
  // Every call loads the page afresh. Here c1 is switched on directly and off again through its
  // label l1, r2 takes the group from r1 while r3 is in another group, and the disabled c3 and c5
  // must not change.
  CompareControls(clicks_page, {"c1", "c2", "c3", "r2", "r3", "l1", "l2", "c5", "plain"});
  // The span's click has to reach r4 through its label. The final reset restores form f, so c1 is
  // off and r1 checked again, while tr2 belongs to f2 and stays checked.
  CompareControls(clicks_page, {"in-label", "tr2", "l1", "r2", "reset"});
}

}  // namespace
}  // namespace engines::embedded::testing
