/*
 * Answers the COM document interfaces by asking the page through a shared DocumentState. Many
 * methods only choose an operation name and its arguments, then hand over to Collection,
 * DocumentText, FoundElement or the shared selector queries, inside a ComEdge call. Collections
 * and windows made here receive the same state, so they refer to the same document. OtherDocument,
 * at the end, holds no such state and offers only IUnknown and IDispatch.
 */
#include "engines/chromium/document.h"

#include "engines/chromium/children_collection.h"
#include "engines/chromium/com_text.h"
#include "engines/chromium/element.h"
#include "engines/chromium/element_collection.h"
#include "engines/chromium/frames.h"
#include "engines/chromium/page_session.h"
#include "platform/com/com_edge.h"

namespace engines::chromium {

ComPtr<Document> Document::Make(std::shared_ptr<DocumentState> state) {
  return ComPtr<Document>::adopt(new Document(std::move(state)));
}

HRESULT Document::QueryInterface(REFIID iid, void** object) {
  return ComEdge([&]() -> HRESULT {
    if (!object) return E_POINTER;
    *object = nullptr;
    // The class has several COM bases, each with an IUnknown of its own. COM identity needs the
    // same IUnknown pointer from every query, so this id must stay tied to one base.
    if (iid == IID_IUnknown || iid == IID_IDispatch || iid == IID_IHTMLDocument2) {
      *object = static_cast<IHTMLDocument2*>(this);
    } else if (iid == IID_IHTMLDocument3) {
      *object = static_cast<IHTMLDocument3*>(this);
    } else if (iid == IID_IDocumentSelector) {
      *object = static_cast<IDocumentSelector*>(this);
    } else if (iid == IID_IDocumentLoad) {
      *object = static_cast<IDocumentLoad*>(this);
    } else if (iid == IID_IDocumentSelectorEngines) {
      *object = static_cast<IDocumentSelectorEngines*>(this);
    } else {
      return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
  });
}

HRESULT Document::Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT* result, EXCEPINFO*,
                         UINT*) {
  return ComEdge([&]() -> HRESULT {
    // Initialised although the call fails, so that a caller may clear the result without reading
    // garbage.
    if (result) VariantInit(result);
    return state_->alive() ? DISP_E_MEMBERNOTFOUND : RPC_E_DISCONNECTED;
  });
}

// Starts no search itself: once Check passes, the collection is made from the state and the key
// that says what it should hold.
HRESULT Document::Collection(CollectionKey key, IHTMLElementCollection** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  HRESULT status = state_->Check();
  if (FAILED(status)) return status;
  *out = ElementCollection::Make(state_, std::move(key)).detach();
  return S_OK;
}

// Each call requests the document answer and picks one field from it. A field that is missing or
// not a string gives an empty text and S_OK, not an error.
HRESULT Document::DocumentText(const char* field, BSTR* out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  Json answer;
  HRESULT status = state_->Call("document", Json::array(), &answer);
  if (FAILED(status)) return status;
  return ReturnJsonText(answer[field], out);
}

HRESULT Document::FoundElement(const char* op, Json arguments, IHTMLElement** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  Json answer;
  HRESULT status = state_->Call(op, std::move(arguments), &answer);
  if (FAILED(status)) return status;
  // An answer without an element is a success with a null result, so getElementById reports an
  // unknown id as S_OK and null.
  ComPtr<Element> element = ElementFromAnswer(state_, answer);
  *out = element ? static_cast<IHTMLElement*>(element.detach()) : nullptr;
  return S_OK;
}

HRESULT Document::get_loadStatus(LONG* http_status, BSTR* failure) {
  return ComEdge([&]() -> HRESULT {
    if (!http_status || !failure) return E_POINTER;
    *http_status = 0;
    *failure = nullptr;
    HRESULT status = state_->Check();
    if (FAILED(status)) return status;
    const PageSession& page = *state_->page();
    const FrameInfo* frame = page.Frame(state_->frame_id());
    // A recorded load failure is answered from the page's own record, without a call into the
    // document: the status stays 0 and the reason goes into failure.
    if (frame && frame->load_failed) {
      const bool main = state_->frame_id() == page.target_id();
      // navigate_error serves only the frame whose id equals the target id; other frames, and an
      // empty reason, get the general text below. The const reference keeps the temporary string
      // alive to the end of the block.
      const std::string& reason = main ? page.navigate_error() : std::string();
      return ReturnWtf8(reason.empty() ? "the browser could not load it" : reason, failure);
    }
    Json answer;
    // Also reached when the page has no record of the frame, since only a recorded failure returns
    // above.
    status = state_->Call("loadStatus", Json::array(), &answer);
    if (FAILED(status)) return status;
    // An integer such as 404 is passed on as it is; anything else becomes 0, still with S_OK.
    const Json& value = answer["v"];
    *http_status = value.is_number_integer() ? value.get<LONG>() : 0;
    return S_OK;
  });
}

HRESULT Document::get_all(IHTMLElementCollection** all) {
  return ComEdge([&] { return Collection({"all", "", 0}, all); });
}

HRESULT Document::get_forms(IHTMLElementCollection** forms) {
  return ComEdge([&] { return Collection({"forms", "", 0}, forms); });
}

HRESULT Document::get_frames(IHTMLFramesCollection2** frames) {
  return ComEdge([&]() -> HRESULT {
    if (!frames) return E_POINTER;
    *frames = nullptr;
    // Checked before anything is made, so a document that fails the check hands out no frames
    // collection.
    HRESULT status = state_->Check();
    if (FAILED(status)) return status;
    *frames = FramesCollection::Make(state_).detach();
    return S_OK;
  });
}

HRESULT Document::get_URL(BSTR* url) {
  return ComEdge([&] { return DocumentText("url", url); });
}

HRESULT Document::get_title(BSTR* title) {
  return ComEdge([&] { return DocumentText("title", title); });
}

HRESULT Document::get_charset(BSTR* charset) {
  return ComEdge([&] { return DocumentText("charset", charset); });
}

HRESULT Document::get_body(IHTMLElement** body) {
  return ComEdge([&] { return FoundElement("body", Json::array(), body); });
}

HRESULT Document::getElementsByTagName(BSTR tag_name, IHTMLElementCollection** elements) {
  // A null BSTR arrives as an empty name, because Wtf8FromBstr turns null into empty text.
  return ComEdge([&] { return Collection({"tag", Wtf8FromBstr(tag_name), 0}, elements); });
}

HRESULT Document::getElementsByName(BSTR name, IHTMLElementCollection** elements) {
  return ComEdge([&] { return Collection({"name", Wtf8FromBstr(name), 0}, elements); });
}

HRESULT Document::getElementById(BSTR id, IHTMLElement** element) {
  return ComEdge([&] { return FoundElement("byId", Json::array({Wtf8FromBstr(id)}), element); });
}

HRESULT Document::get_documentElement(IHTMLElement** root) {
  return ComEdge([&] { return FoundElement("root", Json::array(), root); });
}

// The frame record is used only for the window's name: if the page has none, the window is still
// made, with an empty name.
HRESULT Document::get_Script(IDispatch** script) {
  return ComEdge([&]() -> HRESULT {
    if (!script) return E_POINTER;
    *script = nullptr;
    HRESULT status = state_->Check();
    if (FAILED(status)) return status;
    // The window of this document's own frame, whose script runs in it.
    const FrameInfo* frame = state_->page()->Frame(state_->frame_id());
    *script = static_cast<IHTMLWindow2*>(
        FrameWindow::Make(state_, state_->frame_id(), frame ? frame->name : std::string())
            .detach());
    return S_OK;
  });
}

HRESULT Document::querySelector(BSTR selectors, IHTMLElement** element) {
  // Root 0 searches the whole document; a match that does not exist gives S_OK and a null element.
  return ComEdge([&] { return QueryFirst(state_, 0, selectors, element); });
}

HRESULT Document::querySelectorAll(BSTR selectors, IHTMLDOMChildrenCollection** elements) {
  return ComEdge([&] { return QueryAll(state_, 0, selectors, elements); });
}

HRESULT Document::selectByXPath(BSTR expression, IHTMLDOMChildrenCollection** elements) {
  // Only the engine name differs from querySelectorAll; the XPath expression travels in the same
  // argument as a CSS selector.
  return ComEdge([&] { return QueryAll(state_, 0, expression, elements, "xpath"); });
}

HRESULT Document::selectByText(BSTR text, IHTMLDOMChildrenCollection** elements) {
  return ComEdge([&] { return QueryAll(state_, 0, text, elements, "text"); });
}

ComPtr<IDispatch> OtherDocument::Make() { return ComPtr<IDispatch>::adopt(new OtherDocument()); }

HRESULT OtherDocument::QueryInterface(REFIID iid, void** object) {
  return ComEdge([&]() -> HRESULT {
    if (!object) return E_POINTER;
    *object = nullptr;
    if (iid != IID_IUnknown && iid != IID_IDispatch) return E_NOINTERFACE;
    *object = static_cast<IDispatch*>(this);
    AddRef();
    return S_OK;
  });
}

HRESULT OtherDocument::Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT* result, EXCEPINFO*,
                              UINT*) {
  if (result) VariantInit(result);
  // There is no document state to ask, so this answer never changes to RPC_E_DISCONNECTED as it
  // does in Document::Invoke.
  return DISP_E_MEMBERNOTFOUND;
}

}  // namespace engines::chromium
