#include "engines/chromium/frames.h"

#include "engines/chromium/browser_connection.h"
#include "engines/chromium/com_text.h"
#include "engines/chromium/document.h"
#include "engines/chromium/element_collection.h"
#include "engines/chromium/page_session.h"
#include "engines/chromium/protocol_fields.h"
#include "engines/chromium/user_script.h"
#include "platform/com/com_edge.h"
#include "platform/system/win32.h"

namespace engines::chromium {
namespace {

// The frame a frame element holds, by asking the protocol about the element once while the page
// stays as it is (a script that fills a frame's fields reaches the frame once a function).
HRESULT FrameIdOf(const std::shared_ptr<DocumentState>& document, int64_t handle,
                  std::string* frame_id) {
  *frame_id = document->KnownFrameOf(handle);
  if (!frame_id->empty()) return S_OK;
  std::string object_id;
  HRESULT status = document->ObjectOf(handle, &object_id);
  if (FAILED(status)) return status;
  CallResult described = document->page()->browser()->client().Call(
      "DOM.describeNode", {{"objectId", object_id}}, document->session_id(), CommandTimeout());
  document->ReleaseObject(object_id);
  if (described.status == CallStatus::kDisconnected) return RPC_E_DISCONNECTED;
  if (!described.ok()) return E_FAIL;
  *frame_id = Text(Member(described.result, "node"), "frameId");
  if (frame_id->empty()) return E_INVALIDARG;
  document->RememberFrameOf(handle, *frame_id);
  return S_OK;
}

}  // namespace

HRESULT DocumentObjectOf(const std::shared_ptr<PageSession>& page, const std::string& frame_id,
                         ComPtr<IDispatch>* document) {
  document->reset();
  page->AwaitFirstState();
  const FrameInfo* frame = page->Frame(frame_id);
  if (!frame) return S_OK;
  const std::string& type = frame->mime_type;
  const bool html = type.empty() || type == "text/html" || type == "application/xhtml+xml" ||
                    type.rfind("text/", 0) == 0;
  const bool browser_page =
      frame->url.rfind("chrome", 0) == 0 || frame->url.rfind("devtools:", 0) == 0;
  if (!html || browser_page) {
    *document = OtherDocument::Make();
    return S_OK;
  }
  HRESULT status = S_OK;
  std::shared_ptr<DocumentState> state = page->Document(frame_id, &status);
  if (!state) return status;
  *document =
      ComPtr<IDispatch>::adopt(static_cast<IHTMLDocument2*>(Document::Make(state).detach()));
  return S_OK;
}

// ---- FramesCollection -----------------------------------------------------------------------

ComPtr<FramesCollection> FramesCollection::Make(std::shared_ptr<DocumentState> document) {
  return ComPtr<FramesCollection>::adopt(new FramesCollection(std::move(document)));
}

HRESULT FramesCollection::QueryInterface(REFIID iid, void** object) {
  return ComEdge([&]() -> HRESULT {
    if (!object) return E_POINTER;
    *object = nullptr;
    if (iid != IID_IUnknown && iid != IID_IDispatch && iid != IID_IHTMLFramesCollection2)
      return E_NOINTERFACE;
    *object = static_cast<IHTMLFramesCollection2*>(this);
    AddRef();
    return S_OK;
  });
}

HRESULT FramesCollection::Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT* result,
                                 EXCEPINFO*, UINT*) {
  return ComEdge([&]() -> HRESULT {
    if (result) VariantInit(result);
    return document_->alive() ? DISP_E_MEMBERNOTFOUND : RPC_E_DISCONNECTED;
  });
}

HRESULT FramesCollection::get_length(LONG* length) {
  return ComEdge([&]() -> HRESULT {
    if (!length) return E_POINTER;
    *length = 0;
    Members members;
    HRESULT status = CollectMembers(document_, {"frames", "", 0}, std::nullopt, &members);
    if (FAILED(status)) return status;
    *length = static_cast<LONG>(members.size());
    return S_OK;
  });
}

HRESULT FramesCollection::item(VARIANT* index, VARIANT* window) {
  return ComEdge([&]() -> HRESULT {
    if (!window) return E_POINTER;
    VariantInit(window);
    if (!index) return E_INVALIDARG;
    Members members;
    HRESULT status = CollectMembers(document_, {"frames", "", 0}, std::nullopt, &members);
    if (FAILED(status)) return status;
    const Snapshot& snapshot = *members.snapshot;
    size_t position = SIZE_MAX;
    if (index->vt == VT_BSTR) {
      const std::string wanted =
          Wtf8FromUtf16(std::u16string_view(index->bstrVal, SysStringLen(index->bstrVal)));
      for (size_t i = 0; i < snapshot.handles.size() && position == SIZE_MAX; ++i)
        if (snapshot.ids[i] == wanted || snapshot.names[i] == wanted) position = i;
    } else {
      Variant number;
      if (FAILED(VariantChangeType(number.get(), index, 0, VT_I4))) return E_INVALIDARG;
      const LONG at = number.get()->lVal;
      if (at >= 0 && static_cast<size_t>(at) < snapshot.handles.size())
        position = static_cast<size_t>(at);
    }
    if (position == SIZE_MAX) return E_INVALIDARG;
    std::string frame_id;
    status = FrameIdOf(document_, snapshot.handles[position], &frame_id);
    if (FAILED(status)) return status;
    ComPtr<FrameWindow> frame =
        FrameWindow::Make(document_, frame_id, snapshot.names[position].value_or(""));
    window->vt = VT_DISPATCH;
    window->pdispVal = static_cast<IHTMLWindow2*>(frame.detach());
    return S_OK;
  });
}

// ---- FrameWindow ----------------------------------------------------------------------------

ComPtr<FrameWindow> FrameWindow::Make(std::shared_ptr<DocumentState> holder, std::string frame_id,
                                      std::string name) {
  return ComPtr<FrameWindow>::adopt(
      new FrameWindow(std::move(holder), std::move(frame_id), std::move(name)));
}

HRESULT FrameWindow::QueryInterface(REFIID iid, void** object) {
  return ComEdge([&]() -> HRESULT {
    if (!object) return E_POINTER;
    *object = nullptr;
    if (iid != IID_IUnknown && iid != IID_IDispatch && iid != IID_IHTMLWindow2)
      return E_NOINTERFACE;
    *object = static_cast<IHTMLWindow2*>(this);
    AddRef();
    return S_OK;
  });
}

HRESULT FrameWindow::Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT* result, EXCEPINFO*,
                            UINT*) {
  return ComEdge([&]() -> HRESULT {
    if (result) VariantInit(result);
    return holder_->alive() ? DISP_E_MEMBERNOTFOUND : RPC_E_DISCONNECTED;
  });
}

HRESULT FrameWindow::FrameDocument(ComPtr<IHTMLDocument2>* document) {
  document->reset();
  HRESULT status = holder_->Check();
  if (FAILED(status)) return status;
  ComPtr<IDispatch> object;
  status = DocumentObjectOf(holder_->page(), frame_id_, &object);
  if (FAILED(status) || !object) return status;
  if (FAILED(object.As(document))) document->reset();
  return S_OK;
}

HRESULT FrameWindow::get_document(IHTMLDocument2** document) {
  return ComEdge([&]() -> HRESULT {
    if (!document) return E_POINTER;
    *document = nullptr;
    ComPtr<IHTMLDocument2> found;
    HRESULT status = FrameDocument(&found);
    if (FAILED(status)) return status;
    *document = found.detach();
    return S_OK;
  });
}

HRESULT FrameWindow::get_name(BSTR* name) {
  return ComEdge([&]() -> HRESULT {
    if (!name) return E_POINTER;
    *name = nullptr;
    HRESULT status = holder_->Check();
    if (FAILED(status)) return status;
    return ReturnWtf8(name_, name);
  });
}

HRESULT FrameWindow::execScript(BSTR code, BSTR language, VARIANT* result) {
  return ComEdge([&]() -> HRESULT {
    if (!result) return E_POINTER;
    VariantInit(result);
    HRESULT status = holder_->Check();
    if (FAILED(status)) return status;
    // JavaScript is the one language a page runs (named or left out).
    const std::string named = Wtf8FromBstr(language);
    std::string lower;
    for (char c : named) lower += static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
    if (!lower.empty() && lower != "javascript") {
      OutputDebugStringA(("Larkspur: chromium: no script language \"" + named + "\"\n").c_str());
      return E_INVALIDARG;
    }
    return RunUserScript(holder_->page(), frame_id_, Wtf8FromBstr(code), result);
  });
}

HRESULT FrameWindow::get_frames(IHTMLFramesCollection2** frames) {
  return ComEdge([&]() -> HRESULT {
    if (!frames) return E_POINTER;
    *frames = nullptr;
    ComPtr<IHTMLDocument2> found;
    HRESULT status = FrameDocument(&found);
    if (FAILED(status) || !found) return status;
    return found->get_frames(frames);
  });
}

}  // namespace engines::chromium
