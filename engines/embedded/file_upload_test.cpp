// File inputs: a chosen file goes out with its bytes, name and type as Chromium sends them
// (tests/chromium/uploads/expected.txt, recorded by tests/chromium/record_uploads.py), the
// choice's failures, and a file that is gone by the time of the submission.
#include <fstream>
#include <sstream>

#include "engines/embedded/engine_test_fixture.h"
#include "testing/site/test_site.h"

namespace engines::embedded::testing {
namespace {

// The bytes record_uploads.py puts in every file: text and binary, CR LF, NUL, 0xFF, dashes.
const std::string kContents("line one\r\nline two\x00\xff--boundary--\r\n", 33);

class FileUploadTest : public EngineTest {
 protected:
  // The base set-up runs first because it creates the folder that is handed to the site.
  void SetUp() override {
    EngineTest::SetUp();
    ASSERT_TRUE(site_.start(folder().string())) << site_.error();
    window_ = OpenWindow();
  }
  // The window is quit and its reference dropped before the base tear-down, which compares the
  // count of live COM objects with the one taken at the start.
  void TearDown() override {
    window_->Quit();
    window_.reset();
    site_.stop();
    EngineTest::TearDown();
  }

  // Every call loads the form page anew, so the input comes without an earlier choice, and each
  // call adds a GET for /upload to the site's requests.
  ComPtr<IHTMLInputFileElement> FileInput() {
    EXPECT_EQ(Navigate(window_.get(), site_.url("/upload")), S_OK);
    auto document = DocumentOf<IDocumentSelector>(window_.get());
    ComPtr<IHTMLElement> element;
    EXPECT_EQ(document->querySelector(Wide("input[type=file]").get(), element.put()), S_OK);
    ComPtr<IHTMLInputFileElement> input;
    EXPECT_EQ(element.As(&input), S_OK);
    return input;
  }
  // Looks the form up in the window's current document, so it submits the page that the latest
  // FileInput() loaded. A failed ASSERT here leaves only this helper, and the calling test runs
  // on.
  void Submit() {
    auto document = DocumentOf<IDocumentSelector>(window_.get());
    ComPtr<IHTMLElement> form;
    ASSERT_EQ(document->querySelector(Wide("form").get(), form.put()), S_OK);
    ComPtr<IHTMLFormElement> submitter;
    ASSERT_EQ(form.As(&submitter), S_OK);
    ASSERT_EQ(submitter->submit(), S_OK);
  }
  // The form page and its submission share the path /upload, so the newest request is the
  // submission only once Submit() has reached the site; before that it is the page's GET.
  std::string LastUploadBody() {
    auto uploads = site_.requests_for("/upload");
    return uploads.empty() ? "" : uploads.back().body;
  }
  std::string Value(const ComPtr<IHTMLInputFileElement>& input) {
    ComPtr<IHTMLInputElement> as_input;
    EXPECT_EQ(input.As(&as_input), S_OK);
    return Read([&](BSTR* s) { return as_input->get_value(s); });
  }

  testsite::TestSite site_;
  ComPtr<IWebBrowser2> window_;
};

TEST_F(FileUploadTest, EachFileGoesOutAsChromiumSendsIt) {
  std::ifstream expected(std::string(LARKSPUR_SOURCE_DIR) + "/tests/chromium/uploads/expected.txt");
  ASSERT_TRUE(expected);
  int checked = 0;
  // The counter moves once per line, so it both numbers the folders and gives the total checked at
  // the end.
  for (std::string line; std::getline(expected, line); ++checked) {
    std::istringstream fields(line);
    std::string name, sent_name, type;
    std::getline(fields, name, '\t');
    std::getline(fields, sent_name, '\t');
    std::getline(fields, type, '\t');
    // The list has one file per line, so a line break within a name is written there as a
    // backslash and an n. Each pass turns one such pair into a real line break until none is left.
    for (size_t at; (at = name.find("\\n")) != std::string::npos;) name.replace(at, 2, "\n");
    SCOPED_TRACE(name);
    // A folder per row, files/0 for the first, keeps rows with equal names from overwriting each
    // other.
    const std::string folder_name = "files/" + std::to_string(checked);
    WriteFile(folder_name + "/" + name, kContents);
    ComPtr<IHTMLInputFileElement> input = FileInput();
    ASSERT_EQ(input->SelectFile(Wide((folder() / folder_name / name).string()).get()), S_OK);
    Submit();
    const std::string head =
        "name=\"document\"; filename=\"" + sent_name + "\"\r\nContent-Type: " + type + "\r\n\r\n";
    const std::string body = LastUploadBody();
    // The match runs from the part's name through all 33 content bytes to the next delimiter, so a
    // body cut at the NUL or with changed line ends fails.
    EXPECT_NE(body.find(head + kContents + "\r\n--"), std::string::npos) << body;
  }
  // Without this count, an empty or shortened list would pass with few or no files checked.
  EXPECT_EQ(checked, 20);
}

TEST_F(FileUploadTest, TheChoiceAndItsFailures) {
  WriteFile("report.pdf", kContents);
  const std::string path = (folder() / "report.pdf").string();
  ComPtr<IHTMLInputFileElement> input = FileInput();
  EXPECT_EQ(input->SelectFile(Wide(path).get()), S_OK);
  EXPECT_EQ(Value(input), "C:\\fakepath\\report.pdf") << "the real path stays hidden";
  EXPECT_EQ(input->SelectFile(Wide((folder() / "missing.pdf").string()).get()),
            HRESULT_FROM_WIN32(2));
  // The folder exists, so this is refused as an unsuitable argument and not as a missing file.
  EXPECT_EQ(input->SelectFile(Wide(folder().string()).get()), E_INVALIDARG);
  EXPECT_EQ(Value(input), "C:\\fakepath\\report.pdf") << "a failed choice keeps the one before";

  ComPtr<IHTMLElement> note;
  ASSERT_EQ(DocumentOf<IDocumentSelector>(window_.get())
                ->querySelector(Wide("[name=note]").get(), note.put()),
            S_OK);
  ComPtr<IHTMLInputFileElement> text_input;
  EXPECT_EQ(note.As(&text_input), E_NOINTERFACE) << "only file inputs take files";

  ComPtr<IHTMLInputElement> as_input;
  ASSERT_EQ(input.As(&as_input), S_OK);
  EXPECT_EQ(as_input->put_value(Wide("/etc/passwd").get()), E_INVALIDARG);
  EXPECT_EQ(as_input->put_value(Wide("").get()), S_OK);
  EXPECT_EQ(Value(input), "") << "a page may clear the choice, never make one";
  Submit();
  // The blank line ends the part's headers and the next CR LF follows at once: a cleared input
  // still sends its part, with an empty name and no bytes.
  EXPECT_NE(LastUploadBody().find("filename=\"\"\r\nContent-Type: application/octet-stream\r\n\r\n"
                                  "\r\n"),
            std::string::npos);
}

TEST_F(FileUploadTest, AFileGoneBeforeTheSubmissionIsNotSent) {
  WriteFile("gone.txt", kContents);
  ComPtr<IHTMLInputFileElement> input = FileInput();
  ASSERT_EQ(input->SelectFile(Wide((folder() / "gone.txt").string()).get()), S_OK);
  // The file goes only after SelectFile has accepted it, so the failure can arise only at the
  // submission.
  std::filesystem::remove(folder() / "gone.txt");
  Submit();
  EXPECT_TRUE(site_.requests_for("/upload").size() == 1) << "only the form's own GET";
  // The error page stands at the form's action address, which here equals the page's own, so the
  // title below is what tells the two apart.
  EXPECT_EQ(Read([&](BSTR* s) { return window_->get_LocationURL(s); }), site_.url("/upload"));
  auto document = DocumentOf<IHTMLDocument2>(window_.get());
  EXPECT_EQ(Read([&](BSTR* s) { return document->get_title(s); }), "Page could not be loaded");
}

}  // namespace
}  // namespace engines::embedded::testing
