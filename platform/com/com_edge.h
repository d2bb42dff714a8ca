// The edge of a COM method: no C++ exception may leave an interface method, because its caller
// knows only statuses. Every method of every engine runs its body through ComEdge:
//
//   HRESULT HtmlElement::get_innerText(BSTR* text) {
//     return ComEdge([&] { ... return S_OK; });
//   }
//
// Out of memory (std::bad_alloc) comes back as E_OUTOFMEMORY, any other exception as E_FAIL, so
// that a caller's recovery from a failed call works the same whatever the cause.
//
// The body sets its out-values last, or clears them before it throws, so that a failure still
// leaves them empty as com_base.h promises: ComEdge cannot know which out-values a body touched.
#pragma once

#include <new>
#include <utility>

#include "platform/com/com_base.h"

template <class F>
HRESULT ComEdge(F&& body) noexcept {
  try {
    return std::forward<F>(body)();
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  } catch (...) {
    return E_FAIL;
  }
}
