#include "engines/selection/engine_selection.h"

#include <gtest/gtest.h>

#include "platform/com/com_runtime.h"
#include "testing/support/test_support.h"

namespace {

// The registry registers whatever engine LARKSPUR_BROWSER names when a browser is first asked for.
TEST(EngineSelection, RegistersTheEngineTheSettingNamesAtFirstUse) {
  com_registry::SetDefaultClasses(&RegisterConfiguredBrowserEngine);
  CLSID clsid;
  for (const char* engine : {"chromium", "embedded"}) {
    test_support::ScopedEnvironmentVariable chosen("LARKSPUR_BROWSER", engine);
    com_registry::Reset();
    EXPECT_EQ(CLSIDFromProgID(u"InternetExplorer.Application", &clsid), S_OK) << engine;
  }
  {
    test_support::ScopedEnvironmentVariable unknown("LARKSPUR_BROWSER", "no-such-engine");
    com_registry::Reset();
    EXPECT_EQ(CLSIDFromProgID(u"InternetExplorer.Application", &clsid), CO_E_CLASSSTRING);
  }
  test_support::ScopedEnvironmentVariable unset("LARKSPUR_BROWSER", nullptr);
  com_registry::Reset();
  EXPECT_EQ(CLSIDFromProgID(u"InternetExplorer.Application", &clsid), S_OK);
  EXPECT_EQ(clsid, CLSID_BrowserApplication);
  com_registry::SetDefaultClasses(nullptr);
  com_registry::Reset();
  EXPECT_EQ(CLSIDFromProgID(u"InternetExplorer.Application", &clsid), CO_E_CLASSSTRING)
      << "the registry itself knows no engine";
}

}  // namespace
