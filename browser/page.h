// Waiting for a finished page and finding the document that element functions work on.
#pragma once

#include "platform/com/browser_interfaces.h"
#include "platform/com/com_ptr.h"

// Polls SharedBrowser every 100 ms until it is not busy and its ready state is complete. While
// busy, the ready state is not read. Raises BrowserError: E_POINTER without a browser, the
// browser's status when a read fails, E_ABORT after LARKSPUR_WAIT_LIMIT seconds (default 300,
// 0 = wait without limit).
void WaitForPage();

// The window's document as `Document` (IHTMLDocument2 or IHTMLDocument3), or the document of the
// first-level frame that FrameSelector names (and of the frames in it that NestedFrames names). May
// be empty when the document does not answer that interface; raises BrowserError when a step fails
// or a needed reference is empty.
template <class Document>
ComPtr<Document> ResolveDocument();

extern template ComPtr<IHTMLDocument2> ResolveDocument<IHTMLDocument2>();
extern template ComPtr<IHTMLDocument3> ResolveDocument<IHTMLDocument3>();

// False when the document element functions work on runs no script: nothing but the caller can
// change it then, so what a look-up finds now stays true.
bool PageChangesByItself();
