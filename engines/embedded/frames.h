// The frames of a page (IHTMLFramesCollection2) and the window of one frame (IHTMLWindow2).
#pragma once

#include <memory>
#include <vector>

#include "engines/embedded/browsing_context.h"
#include "platform/com/browser_interfaces.h"
#include "platform/com/com_ptr.h"
#include "platform/com/com_runtime.h"

namespace engines::embedded {

// The page's frame and iframe elements in tree order. Their browsing contexts are made when
// they are asked for (Page::FrameContextOf), so a page of many frames costs nothing until then.
std::vector<web::dom::Element*> FrameElementsOf(const Page& page);

class FramesCollection final : public ComObjectBase, public IHTMLFramesCollection2 {
 public:
  static ComPtr<FramesCollection> Create(std::shared_ptr<Page> page);

  HRESULT QueryInterface(REFIID iid, void** object) override;
  LARKSPUR_COM_REFCOUNT
  HRESULT Invoke(DISPID member, REFIID reserved, LCID locale, WORD flags, DISPPARAMS* params,
                 VARIANT* result, EXCEPINFO* exception, UINT* argument_error) override;

  // VT_I4 (or another integer type) position, or VT_BSTR name or id of the frame element.
  HRESULT item(VARIANT* index, VARIANT* window) override;
  HRESULT get_length(LONG* length) override;

 private:
  explicit FramesCollection(std::shared_ptr<Page> page) : page_(std::move(page)) {}
  std::shared_ptr<Page> page_;
};

class FrameWindow final : public ComObjectBase, public IHTMLWindow2 {
 public:
  static ComPtr<FrameWindow> Create(std::shared_ptr<BrowsingContext> context);

  HRESULT QueryInterface(REFIID iid, void** object) override;
  LARKSPUR_COM_REFCOUNT
  HRESULT Invoke(DISPID member, REFIID reserved, LCID locale, WORD flags, DISPPARAMS* params,
                 VARIANT* result, EXCEPINFO* exception, UINT* argument_error) override;

  // The frame's document; S_OK and null when it shows no HTML document.
  HRESULT get_document(IHTMLDocument2** document) override;
  HRESULT get_name(BSTR* name) override;
  HRESULT get_frames(IHTMLFramesCollection2** frames) override;
  // E_NOTIMPL: the engine runs no script.
  HRESULT execScript(BSTR code, BSTR language, VARIANT* result) override;

 private:
  explicit FrameWindow(std::shared_ptr<BrowsingContext> context) : context_(std::move(context)) {}
  std::shared_ptr<BrowsingContext> context_;
};

}  // namespace engines::embedded
