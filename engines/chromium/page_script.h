// The engine's helper functions inside each document, in an isolated world of their own: page
// script cannot see, replace or break them, and they see the page's DOM as it is.
//
// The helpers hold the elements the engine refers to under small integer handles (released by
// the engine when its last reference goes), answer in batches, and keep a mutation counter: every
// answer carries it ("g"), and the first mutation after an answer is reported through the
// binding kMutationBinding, so that the engine may keep what it read until the page changes.
#pragma once

namespace engines::chromium {

// The name of the isolated world, and of the binding through which it reports mutations.
inline constexpr const char* kWorldName = "larkspur";
inline constexpr const char* kMutationBinding = "__larkspurMutated";

// The script that installs the helpers (run in every new document, and in a document that was
// already there when the engine came). Running it twice changes nothing. Its text is
// page_script.js, put here at build time.
extern const char* const kPageScript;

// The function that calls one helper: function(op, args) -> result. It answers {missing: 1}
// when the helpers are not installed in the context.
extern const char* const kCallHelper;

}  // namespace engines::chromium
