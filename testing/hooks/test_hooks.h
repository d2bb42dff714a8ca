// Test hooks of the embedded engine, for the paths a real page cannot produce on demand. Named
// TestHook_ so that no production caller mistakes them for engine behaviour.
#pragma once

#include <string>
#include <vector>

#include "platform/com/browser_interfaces.h"
#include "platform/com/com_ptr.h"
#include "platform/net/fetcher.h"

namespace engines::embedded {

// Closes the window as its user would: it leaves the window list and answers every call, as do
// its documents and elements, with RPC_E_DISCONNECTED. False for an object that is no window of
// this engine.
bool TestHook_CloseWindow(IWebBrowser2* window);

// The engine's open windows, in opening order.
std::vector<ComPtr<IWebBrowser2>> TestHook_ListWindows();

// Gives the engine a new fetcher with these limits (its cookies start empty), so that a test can
// show a stalled server failing within a short time. TestHook_UseDefaultFetchLimits goes back to
// the limits of the settings.
void TestHook_UseFetchLimits(const net::FetchLimits& limits);
void TestHook_UseDefaultFetchLimits();

// Quits every open window (to start a test from an empty window list).
void TestHook_QuitAllWindows();

}  // namespace engines::embedded
