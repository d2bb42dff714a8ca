// IHTMLFramesCollection2 over a document's frame and iframe elements, and IHTMLWindow2 for the
// frame one of them holds. A frame of another site lives in its own process; its window reaches
// its document through that frame's own target session, so it reads and writes the same way.
#pragma once

#include <memory>
#include <string>

#include "engines/chromium/document_state.h"
#include "platform/com/browser_interfaces.h"
#include "platform/com/com_ptr.h"
#include "platform/com/com_runtime.h"

namespace engines::chromium {

class FramesCollection final : public ComObjectBase, public IHTMLFramesCollection2 {
 public:
  static ComPtr<FramesCollection> Make(std::shared_ptr<DocumentState> document);

  HRESULT QueryInterface(REFIID iid, void** object) override;
  LARKSPUR_COM_REFCOUNT
  HRESULT Invoke(DISPID member, REFIID reserved, LCID locale, WORD flags, DISPPARAMS* params,
                 VARIANT* result, EXCEPINFO* exception, UINT* argument_error) override;

  HRESULT item(VARIANT* index, VARIANT* window) override;
  HRESULT get_length(LONG* length) override;

 private:
  explicit FramesCollection(std::shared_ptr<DocumentState> document)
      : document_(std::move(document)) {}
  std::shared_ptr<DocumentState> document_;
};

class FrameWindow final : public ComObjectBase, public IHTMLWindow2 {
 public:
  // `holder`: the document whose frame element holds the frame.
  static ComPtr<FrameWindow> Make(std::shared_ptr<DocumentState> holder, std::string frame_id,
                                  std::string name);

  HRESULT QueryInterface(REFIID iid, void** object) override;
  LARKSPUR_COM_REFCOUNT
  HRESULT Invoke(DISPID member, REFIID reserved, LCID locale, WORD flags, DISPPARAMS* params,
                 VARIANT* result, EXCEPINFO* exception, UINT* argument_error) override;

  HRESULT get_document(IHTMLDocument2** document) override;
  HRESULT get_name(BSTR* name) override;
  HRESULT get_frames(IHTMLFramesCollection2** frames) override;
  // In the page's own world of the document the frame shows now (user_script.h).
  HRESULT execScript(BSTR code, BSTR language, VARIANT* result) override;

 private:
  FrameWindow(std::shared_ptr<DocumentState> holder, std::string frame_id, std::string name)
      : holder_(std::move(holder)), frame_id_(std::move(frame_id)), name_(std::move(name)) {}
  HRESULT FrameDocument(ComPtr<IHTMLDocument2>* document);

  std::shared_ptr<DocumentState> holder_;
  std::string frame_id_;
  std::string name_;
};

// The document a page or frame shows, as the object get_Document / get_document hand out: a
// Document for an HTML page, an OtherDocument for any other resource.
HRESULT DocumentObjectOf(const std::shared_ptr<class PageSession>& page,
                         const std::string& frame_id, ComPtr<IDispatch>* document);

}  // namespace engines::chromium
