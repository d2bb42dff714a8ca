/*
 * Answers a page's document interfaces by reading its DOM tree. A ComDocument notes itself in its
 * page when built and removes itself when destroyed, so DocumentObject can hand out the same
 * object for as long as somebody holds it. The property getters check and clear their out
 * parameters, refuse a disconnected page, and only then touch the document. Look-ups that return
 * live lists go through Collection, which shares a list between requests with the same kind and
 * text, whereas getElementById walks the tree on each call.
 */
#include "engines/embedded/com_document.h"

#include "engines/embedded/element_collection.h"
#include "engines/embedded/frames.h"
#include "engines/embedded/html_element.h"
#include "engines/embedded/text_util.h"
#include "platform/com/com_edge.h"
#include "web/forms/form_controls.h"

namespace engines::embedded {
namespace {

// Passed by name to Collection, which takes a function that makes a filter and not the filter
// itself.
ElementFilter EveryElement() {
  return [](const web::dom::Element&) { return true; };
}

}  // namespace

// The page's pointer to its document object does not own it. An existing object is therefore
// wrapped with a reference of its own, while a new one is adopted, which takes over the reference
// it starts with. Swapping the two would free the object early or leak it.
ComPtr<IDispatch> DocumentObject(const std::shared_ptr<Page>& page) {
  ComDocument* object = page->document_object;
  if (object) return ComPtr<IDispatch>(static_cast<IHTMLDocument2*>(object));
  return ComPtr<IDispatch>::adopt(static_cast<IHTMLDocument2*>(new ComDocument(page)));
}

// Walks the tree in document order and stops at the first HTML title, even when that one is empty;
// later titles are not consulted. A title element of another namespace, such as SVG's, is passed
// over.
std::string DocumentTitle(const web::dom::Document& document) {
  for (const web::dom::Node* node = document.first_child(); node;
       node = node->NextInTreeOrder(&document)) {
    const web::dom::Element* element = node->as_element();
    if (!element || !element->IsHtml("title")) continue;
    // https://html.spec.whatwg.org/#document.title: strip and collapse ASCII white space.
    std::string text = web::forms::TextContent(*element), title;
    // A run of white space is only remembered here and written as one space when the next other
    // character arrives. For "A \n B" the A is copied, the run sets the flag, and B adds a single
    // space before itself, giving "A B".
    bool space = false;
    for (char c : web::infra::StripAsciiWhitespace(text)) {
      if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f') {
        space = true;
        continue;
      }
      if (space) title += ' ';
      space = false;
      title += c;
    }
    return title;
  }
  return "";
}

// The object shares ownership of the page, and the page points back without owning, so the two do
// not keep each other alive.
ComDocument::ComDocument(std::shared_ptr<Page> page) : page_(std::move(page)) {
  page_->document_object = this;
}

// The page may outlive this object. Without the reset, DocumentObject would hand out a pointer to
// a destroyed object instead of making a new one.
ComDocument::~ComDocument() { page_->document_object = nullptr; }

HRESULT ComDocument::QueryInterface(REFIID iid, void** object) {
  return ComEdge([&]() -> HRESULT {
    if (!object) return E_POINTER;
    *object = nullptr;
    // Both basic interfaces are given through the IHTMLDocument2 base, because COM needs one fixed
    // IUnknown pointer to tell whether two references mean the same object. They are also the only
    // ones a page without an HTML document answers.
    if (iid == IID_IUnknown || iid == IID_IDispatch) {
      *object = static_cast<IHTMLDocument2*>(this);
    } else if (page_->is_html && iid == IID_IHTMLDocument2) {
      *object = static_cast<IHTMLDocument2*>(this);
    } else if (page_->is_html && iid == IID_IHTMLDocument3) {
      *object = static_cast<IHTMLDocument3*>(this);
    } else if (page_->is_html && iid == IID_IDocumentSelector) {
      *object = static_cast<IDocumentSelector*>(this);
    } else if (page_->is_html && iid == IID_IDocumentLoad) {
      *object = static_cast<IDocumentLoad*>(this);
    } else if (page_->is_html && iid == IID_IDocumentSelectorEngines) {
      *object = static_cast<IDocumentSelectorEngines*>(this);
    } else {
      // Leaves before AddRef, so a refused request takes no reference and the caller's pointer
      // stays null.
      return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
  });
}

HRESULT ComDocument::Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT* result, EXCEPINFO*,
                            UINT*) {
  return ComEdge([&]() -> HRESULT {
    // The result is made a valid empty variant first, since the call fails in either case and the
    // caller may still clear it.
    if (result) VariantInit(result);
    return page_->Disconnected() ? RPC_E_DISCONNECTED : DISP_E_MEMBERNOTFOUND;
  });
}

// The kind and text must settle what the filter accepts, because a list kept under the same key
// may be returned in place of a new one. The factories given here refer to their caller's locals,
// so they must be run before this returns; the filters they make hold copies.
HRESULT ComDocument::Collection(CollectionKind kind, std::string text,
                                const std::function<ElementFilter()>& filter,
                                IHTMLElementCollection** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (page_->Disconnected()) return RPC_E_DISCONNECTED;
  const web::dom::Document* document = page_->document.get();
  auto list = SharedList(*page_, {document, kind, std::move(text)}, document, filter);
  *out = ElementCollection::Create(page_, std::move(list)).detach();
  return S_OK;
}

HRESULT ComDocument::get_all(IHTMLElementCollection** all) {
  return ComEdge(
      [&]() -> HRESULT { return Collection(CollectionKind::kAll, "", EveryElement, all); });
}

HRESULT ComDocument::get_forms(IHTMLElementCollection** forms) {
  return ComEdge([&]() -> HRESULT {
    return Collection(
        CollectionKind::kForms, "",
        [] { return [](const web::dom::Element& element) { return element.IsHtml("form"); }; },
        forms);
  });
}

HRESULT ComDocument::get_frames(IHTMLFramesCollection2** frames) {
  return ComEdge([&]() -> HRESULT {
    if (!frames) return E_POINTER;
    *frames = nullptr;
    if (page_->Disconnected()) return RPC_E_DISCONNECTED;
    *frames = FramesCollection::Create(page_).detach();
    return S_OK;
  });
}

HRESULT ComDocument::get_URL(BSTR* url) {
  return ComEdge([&]() -> HRESULT {
    if (!url) return E_POINTER;
    *url = nullptr;
    if (page_->Disconnected()) return RPC_E_DISCONNECTED;
    return ReturnString(page_->document->url, url);
  });
}

HRESULT ComDocument::get_title(BSTR* title) {
  return ComEdge([&]() -> HRESULT {
    if (!title) return E_POINTER;
    *title = nullptr;
    if (page_->Disconnected()) return RPC_E_DISCONNECTED;
    return ReturnString(DocumentTitle(*page_->document), title);
  });
}

HRESULT ComDocument::get_body(IHTMLElement** body) {
  return ComEdge([&]() -> HRESULT {
    if (!body) return E_POINTER;
    *body = nullptr;
    if (page_->Disconnected()) return RPC_E_DISCONNECTED;
    // A document without a body is no error: the call succeeds and leaves null.
    if (web::dom::Element* element = page_->document->body())
      *body = static_cast<IHTMLElement*>(HtmlElement::For(page_, *element).detach());
    return S_OK;
  });
}

HRESULT ComDocument::get_charset(BSTR* charset) {
  return ComEdge([&]() -> HRESULT {
    if (!charset) return E_POINTER;
    *charset = nullptr;
    if (page_->Disconnected()) return RPC_E_DISCONNECTED;
    return ReturnString(page_->document->encoding, charset);
  });
}

HRESULT ComDocument::get_loadStatus(LONG* http_status, BSTR* failure) {
  return ComEdge([&]() -> HRESULT {
    // Both out parameters are required and both are cleared before the page is checked, so a
    // disconnected page leaves 0 and null.
    if (!http_status || !failure) return E_POINTER;
    *http_status = 0;
    *failure = nullptr;
    if (page_->Disconnected()) return RPC_E_DISCONNECTED;
    *http_status = static_cast<LONG>(page_->http_status);
    return ReturnString(page_->load_failure, failure);
  });
}

HRESULT ComDocument::get_Script(IDispatch** script) {
  return ComEdge([&] {
    // Success with a null object is the regular answer; only a disconnected page makes the call
    // fail.
    if (!script) return E_POINTER;
    *script = nullptr;
    return page_->Disconnected() ? RPC_E_DISCONNECTED : S_OK;
  });
}

// https://dom.spec.whatwg.org/#concept-getelementsbyqualifiedname: HTML elements match the name
// in ASCII lower case, other elements as written; "*" matches every element.
HRESULT ComDocument::getElementsByTagName(BSTR tag_name, IHTMLElementCollection** elements) {
  return ComEdge([&]() -> HRESULT {
    std::string name = Utf8FromBstr(tag_name);
    // Uses the same key as get_all, so the two can share one list.
    if (name == "*") return Collection(CollectionKind::kAll, "", EveryElement, elements);
    // The key holds the name as given, so "INPUT" and "input" are separate entries. They select
    // the same HTML elements but may differ on foreign ones, which are compared as written.
    return Collection(
        CollectionKind::kTagName, name,
        [&name]() -> ElementFilter {
          // The filter takes copies because it lives on in the list after this call returns. The
          // lower-case form is worked out once here and not for each element.
          return
              [name, lower = web::infra::AsciiLowercase(name)](const web::dom::Element& element) {
                if (element.name_space() == web::dom::Namespace::kHtml)
                  return element.local_name() == lower;
                return element.local_name() == name;
              };
        },
        elements);
  });
}

// https://html.spec.whatwg.org/#dom-document-getelementsbyname
HRESULT ComDocument::getElementsByName(BSTR name, IHTMLElementCollection** elements) {
  return ComEdge([&]() -> HRESULT {
    std::string wanted = Utf8FromBstr(name);
    return Collection(
        CollectionKind::kName, wanted,
        [&wanted]() -> ElementFilter {
          // The comparison is exact, so case matters, and an element without the attribute gives a
          // null pointer and is left out.
          return [wanted](const web::dom::Element& element) {
            if (element.name_space() != web::dom::Namespace::kHtml) return false;
            const std::string* value = element.GetAttribute("name");
            return value && *value == wanted;
          };
        },
        elements);
  });
}

HRESULT ComDocument::getElementById(BSTR id, IHTMLElement** element) {
  return ComEdge([&]() -> HRESULT {
    if (!element) return E_POINTER;
    *element = nullptr;
    if (page_->Disconnected()) return RPC_E_DISCONNECTED;
    std::string wanted = Utf8FromBstr(id);
    // An empty id finds nothing, even if some element carries an empty id attribute.
    if (wanted.empty()) return S_OK;
    web::dom::Document& document = *page_->document;
    // Elements of every namespace are candidates, and among duplicate ids the first in tree order
    // wins. Running off the end is success with null.
    for (web::dom::Node* node = document.first_child(); node;
         node = node->NextInTreeOrder(&document)) {
      web::dom::Element* candidate = node->as_element();
      if (!candidate) continue;
      const std::string* value = candidate->GetAttribute("id");
      if (value && *value == wanted) {
        *element = static_cast<IHTMLElement*>(HtmlElement::For(page_, *candidate).detach());
        return S_OK;
      }
    }
    return S_OK;
  });
}

HRESULT ComDocument::get_documentElement(IHTMLElement** root) {
  return ComEdge([&]() -> HRESULT {
    if (!root) return E_POINTER;
    *root = nullptr;
    if (page_->Disconnected()) return RPC_E_DISCONNECTED;
    // A document with no root element gives success with null, as get_body does.
    if (web::dom::Element* element = page_->document->document_element())
      *root = static_cast<IHTMLElement*>(HtmlElement::For(page_, *element).detach());
    return S_OK;
  });
}

HRESULT ComDocument::querySelector(BSTR selectors, IHTMLElement** element) {
  return ComEdge(
      [&]() -> HRESULT { return QuerySelectorOf(page_, *page_->document, selectors, element); });
}

HRESULT ComDocument::querySelectorAll(BSTR selectors, IHTMLDOMChildrenCollection** elements) {
  return ComEdge([&]() -> HRESULT {
    return QuerySelectorAllOf(page_, *page_->document, selectors, elements);
  });
}

HRESULT ComDocument::selectByXPath(BSTR expression, IHTMLDOMChildrenCollection** elements) {
  return SelectByXPathOf(page_, expression, elements);
}

HRESULT ComDocument::selectByText(BSTR text, IHTMLDOMChildrenCollection** elements) {
  return SelectByTextOf(page_, text, elements);
}

}  // namespace engines::embedded
