// Lksp_SetFile on the embedded engine: the file goes out with the form; what is not there.
#include <gtest/gtest.h>

#include "testing/fakes/engine_page_fixture.h"

namespace {

using fake::CallHandler;
using fmx_host::DataKind;

class FileInputTest : public fake::EnginePageTest {
 protected:
  void OpenUploadForm() { Go(Site().url("/upload")); }
};

TEST_F(FileInputTest, TheChosenFileIsSentWithTheForm) {
  // The length is passed because the content has a zero byte, at which a plain C string would end.
  // The six bytes a, CR, LF, b, 00 and ff come back below as 610d0a6200ff.
  WriteFile("files/Zoë's notes.txt", std::string("a\r\nb\x00\xff", 6));
  OpenUploadForm();
  auto chosen = CallHandler(Lksp_SetFile,
                            {u"upload", u"document", Widen(PathOf("files/")) + u"Zoë's notes.txt"});
  fake::ExpectCleanCall(chosen);
  EXPECT_EQ(chosen.kind, DataKind::kNumber);
  EXPECT_EQ(chosen.text, u"0");
  // As the HTML standard has it, the input's value shows a made-up folder and the file name, not
  // the local path.
  EXPECT_EQ(CallHandler(Lksp_GetInputTagText, {u"upload", u"document"}).text,
            u"C:\\fakepath\\Zoë's notes.txt");
  CallHandler(Lksp_Button, {u"upload", u"send"});
  // Read from the page that answers the upload, so the name, type and bytes are those the server
  // received.
  EXPECT_EQ(CallHandler(Lksp_GetBySelector, {u"li.file .filename", u"0", u"1"}).text,
            u"Zoë's notes.txt");
  EXPECT_EQ(CallHandler(Lksp_GetBySelector, {u"li.file .type", u"0", u"1"}).text, u"text/plain");
  EXPECT_EQ(CallHandler(Lksp_GetBySelector, {u"li.file .hex", u"0", u"1"}).text, u"610d0a6200ff");
}

TEST_F(FileInputTest, WhatIsNotThere) {
  OpenUploadForm();
  // No such file: its status, as a failed download's.
  auto missing = CallHandler(Lksp_SetFile, {u"upload", u"document", Widen(PathOf("none.txt"))});
  fake::ExpectCleanCall(missing);
  // This is 0x80070002, the HRESULT for a file that was not found, as a signed decimal number.
  EXPECT_EQ(missing.text, u"-2147024894");
  // No such input or form: nothing set.
  for (auto arguments : {std::vector<std::u16string>{u"upload", u"other", u"/etc/hostname"},
                         std::vector<std::u16string>{u"nope", u"document", u"/etc/hostname"}}) {
    // A missing input or form leaves the result unset, so a script can tell it from a missing
    // file, which gives a number.
    auto outcome = CallHandler(Lksp_SetFile, {arguments[0], arguments[1], arguments[2]});
    fake::ExpectCleanCall(outcome);
    EXPECT_EQ(outcome.kind, DataKind::kUnset);
  }
  // An input that takes no file.
  auto text = CallHandler(Lksp_SetFile, {u"upload", u"note", u"/etc/hostname"});
  // An input of another kind is an error of the call, not a quiet end.
  EXPECT_EQ(text.code, 17);
  EXPECT_EQ(text.com_change, 0);
}

TEST_F(FileInputTest, LeaksAndHostFaults) {
  WriteFile("a.txt", "a");
  auto scene = [this] {
    SharedBrowser().reset();
    engines::embedded::TestHook_QuitAllWindows();
    OpenUploadForm();
  };
  scene();
  fake::ExpectHostFaultsContained(Lksp_SetFile, {u"upload", u"document", Widen(PathOf("a.txt"))},
                                  scene);
}

}  // namespace
