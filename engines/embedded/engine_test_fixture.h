// A fixture for the engine's tests: windows made through the class registry as the plug-in makes
// them, fixture pages written to a fresh folder, and the live object count checked after every
// test (everything handed out came back).
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "engines/embedded/engine_registration.h"
#include "engines/embedded/text_util.h"
#include "platform/com/browser_interfaces.h"
#include "platform/com/com_ptr.h"
#include "platform/com/com_runtime.h"
#include "testing/hooks/test_hooks.h"

namespace engines::embedded::testing {

class EngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    com_registry::SetDefaultClasses(&RegisterEmbeddedEngine);
    TestHook_QuitAllWindows();
    objects_at_start_ = LiveComObjects();
    folder_ = std::filesystem::temp_directory_path() /
              ("larkspur-engine-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
  }

  void TearDown() override {
    TestHook_QuitAllWindows();
    EXPECT_EQ(LiveComObjects(), objects_at_start_) << "COM objects were not released";
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }

  // A new window, made the way the plug-in makes one.
  ComPtr<IWebBrowser2> OpenWindow() {
    CLSID clsid;
    EXPECT_EQ(CLSIDFromProgID(u"InternetExplorer.Application", &clsid), S_OK);
    ComPtr<IUnknown> unknown;
    EXPECT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_ALL, IID_IUnknown, unknown.put_void()), S_OK);
    EXPECT_EQ(OleRun(unknown.get()), S_OK);
    ComPtr<IWebBrowser2> window;
    EXPECT_EQ(unknown.As(&window), S_OK);
    return window;
  }

  // Writes a fixture file and returns its file URL.
  std::string WriteFile(const std::string& name, std::string_view bytes) {
    std::filesystem::path path = folder_ / name;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
    return "file://" + path.string();
  }

 public:
  static HRESULT Navigate(IWebBrowser2* window, const std::string& url) {
    std::u16string wide(url.begin(), url.end());  // test URLs are ASCII
    Variant address = Variant::String(BStr(wide.c_str()));
    VARIANT omitted = OmittedArgumentValue();
    return window->Navigate2(address.get(), &omitted, &omitted, &omitted, &omitted);
  }

  // A window showing `html` (from a fixture file named `name`).
  ComPtr<IWebBrowser2> OpenPage(std::string_view html, const std::string& name = "page.html") {
    ComPtr<IWebBrowser2> window = OpenWindow();
    EXPECT_EQ(Navigate(window.get(), WriteFile(name, html)), S_OK);
    return window;
  }

  template <class Document>
  static ComPtr<Document> DocumentOf(IWebBrowser2* window) {
    ComPtr<IDispatch> dispatch;
    EXPECT_EQ(window->get_Document(dispatch.put()), S_OK);
    ComPtr<Document> document;
    if (dispatch) dispatch.As(&document);
    return document;
  }

  static ComPtr<IHTMLElement> ById(IWebBrowser2* window, const char16_t* id) {
    ComPtr<IHTMLDocument3> document = DocumentOf<IHTMLDocument3>(window);
    ComPtr<IHTMLElement> element;
    if (document) document->getElementById(BStr(id).get(), element.put());
    return element;
  }

  // The UTF-8 text a string getter gives; the call must succeed.
  template <class Getter>
  static std::string Read(Getter getter) {
    BStr text;
    HRESULT hr = getter(text.put());
    EXPECT_EQ(hr, S_OK);
    return Utf8FromBstr(text.get());
  }

  static BStr Wide(std::string_view utf8);

 protected:
  const std::filesystem::path& folder() const { return folder_; }

 private:
  int64_t objects_at_start_ = 0;
  std::filesystem::path folder_;
};

inline BStr EngineTest::Wide(std::string_view utf8) {
  BSTR text = nullptr;
  ReturnString(utf8, &text);
  return BStr::adopt(text);
}

}  // namespace engines::embedded::testing
