/*
 * Lets a COM caller walk from a page to its frames and from a frame to its document.
 * FramesCollection searches the page's tree afresh on each call and wraps the chosen element's
 * browsing context in a FrameWindow; FrameWindow hands out that context's current document, or a
 * further collection for nested frames. Both objects hold shared ownership of what they wrap, so
 * they can outlive its time on screen, and they therefore ask whether the page is disconnected or
 * the context closed before they answer.
 */
#include "engines/embedded/frames.h"

#include <optional>

#include "engines/embedded/com_document.h"
#include "engines/embedded/element_collection.h"
#include "engines/embedded/text_util.h"
#include "platform/com/com_edge.h"

namespace engines::embedded {

// The result is a snapshot of raw pointers that own nothing. Use it at once and take a new one
// after any change to the tree.
std::vector<web::dom::Element*> FrameElementsOf(const Page& page) {
  std::vector<web::dom::Element*> frames;
  if (!page.is_html) return frames;
  web::dom::Document& document = *page.document;
  for (web::dom::Node* node = document.first_child(); node;
       node = node->NextInTreeOrder(&document)) {
    // Nodes that are not elements, such as text, give null here.
    web::dom::Element* element = node->as_element();
    if (element && (element->IsHtml("iframe") || element->IsHtml("frame")))
      frames.push_back(element);
  }
  return frames;
}

ComPtr<FramesCollection> FramesCollection::Create(std::shared_ptr<Page> page) {
  return ComPtr<FramesCollection>::adopt(new FramesCollection(std::move(page)));
}

// The cast picks one interface pointer for all three ids, so a caller comparing IUnknown pointers
// sees one identity.
HRESULT FramesCollection::QueryInterface(REFIID iid, void** object) {
  return ComEdge([&]() -> HRESULT {
    if (!object) return E_POINTER;
    if (iid == IID_IUnknown || iid == IID_IDispatch || iid == IID_IHTMLFramesCollection2) {
      *object = static_cast<IHTMLFramesCollection2*>(this);
      AddRef();
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  });
}

// No member can be reached by DISPID. The result is still emptied first, so the caller can clear
// it safely after the failure.
HRESULT FramesCollection::Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT* result,
                                 EXCEPINFO*, UINT*) {
  return ComEdge([&]() -> HRESULT {
    if (result) VariantInit(result);
    return page_->Disconnected() ? RPC_E_DISCONNECTED : DISP_E_MEMBERNOTFOUND;
  });
}

HRESULT FramesCollection::item(VARIANT* index, VARIANT* window) {
  return ComEdge([&]() -> HRESULT {
    if (!window) return E_POINTER;
    // Emptied before the other checks, so the caller finds VT_EMPTY on each later failure.
    VariantInit(window);
    if (!index) return E_INVALIDARG;
    if (page_->Disconnected()) return RPC_E_DISCONNECTED;
    std::vector<web::dom::Element*> frames = FrameElementsOf(*page_);
    web::dom::Element* chosen = nullptr;
    // A string is always taken as a name or id, never as a position: "1" looks for a frame called
    // 1. When several frames match, the first in tree order wins.
    if (index->vt == VT_BSTR) {
      std::string name = Utf8FromBstr(index->bstrVal);
      for (web::dom::Element* frame : frames) {
        if (HasIdOrName(*frame, name)) {
          chosen = frame;
          break;
        }
      }
    } else {
      Variant position;
      if (FAILED(VariantChangeType(position.get(), index, 0, VT_I4))) return E_INVALIDARG;
      LONG n = position.get()->lVal;
      // With two frames, 0 and 1 are found, while 2 and -1 leave chosen null and end as
      // E_INVALIDARG.
      if (n >= 0 && static_cast<size_t>(n) < frames.size()) chosen = frames[static_cast<size_t>(n)];
    }
    // A position or name that holds no frame is a failure, not an empty answer.
    if (!chosen) return E_INVALIDARG;
    std::shared_ptr<BrowsingContext> context = page_->FrameContextOf(*chosen);
    if (!context) return RPC_E_DISCONNECTED;
    // Each call makes a new window object, so two requests for the same frame give different
    // pointers over one shared context.
    ComPtr<FrameWindow> frame = FrameWindow::Create(context);
    window->vt = VT_DISPATCH;
    // detach passes the reference to the caller, who must release it.
    window->pdispVal = static_cast<IHTMLWindow2*>(frame.detach());
    return S_OK;
  });
}

HRESULT FramesCollection::get_length(LONG* length) {
  return ComEdge([&]() -> HRESULT {
    if (!length) return E_POINTER;
    *length = 0;
    if (page_->Disconnected()) return RPC_E_DISCONNECTED;
    *length = static_cast<LONG>(FrameElementsOf(*page_).size());
    // Counted anew, so frames added or removed by script-free edits such as innerHTML show up at
    // once.
    return S_OK;
  });
}

ComPtr<FrameWindow> FrameWindow::Create(std::shared_ptr<BrowsingContext> context) {
  return ComPtr<FrameWindow>::adopt(new FrameWindow(std::move(context)));
}

HRESULT FrameWindow::QueryInterface(REFIID iid, void** object) {
  return ComEdge([&]() -> HRESULT {
    if (!object) return E_POINTER;
    if (iid == IID_IUnknown || iid == IID_IDispatch || iid == IID_IHTMLWindow2) {
      *object = static_cast<IHTMLWindow2*>(this);
      AddRef();
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  });
}

// As in the collection, no member is offered by DISPID; a closed context is reported differently
// from an unknown member.
HRESULT FrameWindow::Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT* result, EXCEPINFO*,
                            UINT*) {
  return ComEdge([&]() -> HRESULT {
    if (result) VariantInit(result);
    return context_->closed() ? RPC_E_DISCONNECTED : DISP_E_MEMBERNOTFOUND;
  });
}

HRESULT FrameWindow::get_document(IHTMLDocument2** document) {
  return ComEdge([&]() -> HRESULT {
    if (!document) return E_POINTER;
    *document = nullptr;
    if (context_->closed()) return RPC_E_DISCONNECTED;
    // The page is asked of the context on each call, so after a navigation inside the frame the
    // same window object gives the new document.
    const std::shared_ptr<Page>& page = context_->page();
    if (!page) return S_OK;
    ComPtr<IDispatch> object = DocumentObject(page);
    HRESULT hr = object->QueryInterface(IID_IHTMLDocument2, reinterpret_cast<void**>(document));
    // A page whose object lacks IHTMLDocument2 is a valid answer, not an error: the caller gets
    // S_OK and a null document.
    return hr == E_NOINTERFACE ? S_OK : hr;
  });
}

HRESULT FrameWindow::get_name(BSTR* name) {
  return ComEdge([&]() -> HRESULT {
    if (!name) return E_POINTER;
    *name = nullptr;
    if (context_->closed()) return RPC_E_DISCONNECTED;
    // The name is read from the frame element that holds this context. Without a container or a
    // name attribute the answer is an empty string with S_OK.
    const web::dom::Element* container = context_->container();
    const std::string* value = container ? container->GetAttribute("name") : nullptr;
    return ReturnString(value ? *value : "", name);
  });
}

HRESULT FrameWindow::get_frames(IHTMLFramesCollection2** frames) {
  return ComEdge([&]() -> HRESULT {
    if (!frames) return E_POINTER;
    *frames = nullptr;
    if (context_->closed()) return RPC_E_DISCONNECTED;
    // A context that has no page yet gives S_OK and null, as get_document does.
    if (!context_->page()) return S_OK;
    *frames = FramesCollection::Create(context_->page()).detach();
    return S_OK;
  });
}

HRESULT FrameWindow::execScript(BSTR, BSTR, VARIANT* result) {
  return ComEdge([&] {
    if (result) VariantInit(result);
    return context_->closed() ? RPC_E_DISCONNECTED : E_NOTIMPL;
  });
}

}  // namespace engines::embedded
