// The control and image members of the element object: value, type, name, checkedness,
// selection, and an image's address.
#include "engines/embedded/html_element.h"
#include "engines/embedded/navigation.h"
#include "engines/embedded/text_util.h"
#include "platform/com/com_edge.h"
#include "platform/system/chosen_file.h"
#include "platform/system/secret_values.h"
#include "web/forms/form_controls.h"

namespace engines::embedded {
namespace {

// The image's src resolved against the document, or as written when it does not resolve.
std::string ImageAddress(Page& page, const web::dom::Element& image) {
  // A reflected URL (img.src): none without the attribute; an empty one is the base URL.
  const std::string* src = image.GetAttribute("src");
  if (!src) return "";
  std::optional<web::url::Url> url = page.Resolve(*src);
  return url ? url->Serialize() : *src;
}

}  // namespace

// The kind of element is not checked here: SetValue decides, and its refusal becomes E_INVALIDARG.
// A null BSTR counts as empty text, as SysStringLen gives 0 for it and an empty literal stands in
// for the pointer. A password is noted before it is set, so it is registered even if SetValue then
// refuses it.
HRESULT HtmlElement::put_value(BSTR value) {
  return ComEdge([&]() -> HRESULT {
    if (page_->Disconnected()) return RPC_E_DISCONNECTED;
    // What goes into a password field is kept out of the host's traces.
    if (web::forms::IsInput(*element_) && web::forms::InputType(*element_) == "password")
      secret_values::Note(std::u16string_view(value ? value : u"", SysStringLen(value)));
    // A file input takes no text but the empty one, as in browsers.
    return web::forms::SetValue(*element_, Utf8FromBstr(value)) ? S_OK : E_INVALIDARG;
  });
}

// The getters in this file share one order: refuse a null pointer, give the output a neutral
// value, then check the page and, where it matters, the kind of element. A call that fails after
// the first check thus leaves a defined output.
HRESULT HtmlElement::get_value(BSTR* value) {
  return ComEdge([&]() -> HRESULT {
    if (!value) return E_POINTER;
    *value = nullptr;
    if (page_->Disconnected()) return RPC_E_DISCONNECTED;
    return ReturnString(web::forms::Value(*element_), value);
  });
}

HRESULT HtmlElement::get_type(BSTR* type) {
  return ComEdge([&]() -> HRESULT {
    if (!type) return E_POINTER;
    *type = nullptr;
    if (page_->Disconnected()) return RPC_E_DISCONNECTED;
    // Stays empty for every other element, a button element included; that is not treated as an
    // error. For a select the mere presence of the attribute counts, so multiple="false" still
    // gives select-multiple.
    std::string kind;
    if (web::forms::IsInput(*element_))
      kind = web::forms::InputType(*element_);
    else if (element_->IsHtml("select"))
      kind = element_->HasAttribute("multiple") ? "select-multiple" : "select-one";
    else if (element_->IsHtml("textarea"))
      kind = "textarea";
    return ReturnString(kind, type);
  });
}

// Reads the attribute of any element, not only of controls. A missing name and an empty one give
// the same answer.
HRESULT HtmlElement::get_name(BSTR* name) {
  return ComEdge([&]() -> HRESULT {
    if (!name) return E_POINTER;
    *name = nullptr;
    if (page_->Disconnected()) return RPC_E_DISCONNECTED;
    const std::string* value = element_->GetAttribute("name");
    return ReturnString(value ? *value : "", name);
  });
}

HRESULT HtmlElement::put_checked(VARIANT_BOOL checked) {
  return ComEdge([&]() -> HRESULT {
    if (page_->Disconnected()) return RPC_E_DISCONNECTED;
    // Any input passes, whatever its type; a text field is not refused here.
    if (!web::forms::IsInput(*element_)) return DISP_E_MEMBERNOTFOUND;
    // Compared with VARIANT_FALSE rather than VARIANT_TRUE, which is -1, so that a host passing 1
    // also checks the box.
    web::forms::SetCheckedness(*element_, checked != VARIANT_FALSE);
    return S_OK;
  });
}

HRESULT HtmlElement::get_checked(VARIANT_BOOL* checked) {
  return ComEdge([&]() -> HRESULT {
    if (!checked) return E_POINTER;
    *checked = VARIANT_FALSE;
    if (page_->Disconnected()) return RPC_E_DISCONNECTED;
    if (!web::forms::IsInput(*element_)) return DISP_E_MEMBERNOTFOUND;
    *checked = web::forms::Checkedness(*element_) ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
  });
}

HRESULT HtmlElement::put_selectedIndex(LONG index) {
  return ComEdge([&]() -> HRESULT {
    if (page_->Disconnected()) return RPC_E_DISCONNECTED;
    if (!element_->IsHtml("select")) return DISP_E_MEMBERNOTFOUND;
    // The index is passed on as it came; this method checks no range.
    web::forms::SetSelectedIndex(*element_, index);
    return S_OK;
  });
}

// The output starts at -1, the value that means no selection in HTML, so a refused call does not
// look like a choice of the first option.
HRESULT HtmlElement::get_selectedIndex(LONG* index) {
  return ComEdge([&]() -> HRESULT {
    if (!index) return E_POINTER;
    *index = -1;
    if (page_->Disconnected()) return RPC_E_DISCONNECTED;
    if (!element_->IsHtml("select")) return DISP_E_MEMBERNOTFOUND;
    *index = web::forms::SelectedIndex(*element_);
    return S_OK;
  });
}

// A select counts its options and a form its controls. Other elements are refused, with the length
// left at 0.
HRESULT HtmlElement::get_length(LONG* length) {
  return ComEdge([&]() -> HRESULT {
    if (!length) return E_POINTER;
    *length = 0;
    if (page_->Disconnected()) return RPC_E_DISCONNECTED;
    if (element_->IsHtml("select"))
      *length = static_cast<LONG>(web::forms::Options(*element_).size());
    else if (element_->IsHtml("form"))
      *length = static_cast<LONG>(FormControls()->elements().size());
    else
      return DISP_E_MEMBERNOTFOUND;
    return S_OK;
  });
}

// The builder makes the list in one pass, yet the filter is needed as well: when several options
// share a name, CollectionItem combines it with that name for the collection it returns. With
// options named a, a and b, looking up "a" runs the filter over the select's subtree and keeps
// two. Both lambdas hold the bare element pointer, so the select has to live as long as the list.
std::shared_ptr<const LiveElementList> HtmlElement::SelectOptions() {
  const web::dom::Element* select = element_;
  return SharedList(
      *page_, {select, CollectionKind::kOptions, ""}, element_,
      [select]() -> ElementFilter {
        return [select](const web::dom::Element& element) {
          // Being below the select is not enough; the option's owner must be this very select, so
          // that the filter agrees with the builder.
          return element.IsHtml("option") && web::forms::OptionOwner(element) == select;
        };
      },
      [select]() -> ElementListBuilder {
        return [select] { return web::forms::Options(*select); };
      });
}

// Positions, names and bad arguments follow the same rules as in any collection, since
// CollectionItem does the work; only the list differs.
HRESULT HtmlElement::OptionItem(const VARIANT& name, const VARIANT& index, IDispatch** option) {
  return ComEdge(
      [&]() -> HRESULT { return CollectionItem(page_, *SelectOptions(), name, index, option); });
}

HRESULT HtmlElement::get_text(BSTR* text) {
  return ComEdge([&]() -> HRESULT {
    if (!text) return E_POINTER;
    *text = nullptr;
    if (page_->Disconnected()) return RPC_E_DISCONNECTED;
    if (!element_->IsHtml("option")) return DISP_E_MEMBERNOTFOUND;
    return ReturnString(web::forms::OptionText(*element_), text);
  });
}

HRESULT HtmlElement::get_label(BSTR* label) {
  return ComEdge([&]() -> HRESULT {
    if (!label) return E_POINTER;
    *label = nullptr;
    if (page_->Disconnected()) return RPC_E_DISCONNECTED;
    if (!element_->IsHtml("option")) return DISP_E_MEMBERNOTFOUND;
    return ReturnString(web::forms::OptionLabel(*element_), label);
  });
}

HRESULT HtmlElement::get_selected(VARIANT_BOOL* selected) {
  return ComEdge([&]() -> HRESULT {
    if (!selected) return E_POINTER;
    *selected = VARIANT_FALSE;
    if (page_->Disconnected()) return RPC_E_DISCONNECTED;
    if (!element_->IsHtml("option")) return DISP_E_MEMBERNOTFOUND;
    *selected = web::forms::OptionSelectedness(*element_) ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
  });
}

HRESULT HtmlElement::put_selected(VARIANT_BOOL selected) {
  return ComEdge([&]() -> HRESULT {
    if (page_->Disconnected()) return RPC_E_DISCONNECTED;
    if (!element_->IsHtml("option")) return DISP_E_MEMBERNOTFOUND;
    web::forms::SetOptionSelectedness(*element_, selected != VARIANT_FALSE);
    return S_OK;
  });
}

// Searches the owner's options for this element, so the cost grows with their number. The third
// option gives 2. An option without an owning select keeps the preset 0, the same answer as for a
// first option.
HRESULT HtmlElement::get_index(LONG* index) {
  return ComEdge([&]() -> HRESULT {
    if (!index) return E_POINTER;
    *index = 0;
    if (page_->Disconnected()) return RPC_E_DISCONNECTED;
    if (!element_->IsHtml("option")) return DISP_E_MEMBERNOTFOUND;
    if (const web::dom::Element* select = web::forms::OptionOwner(*element_)) {
      std::vector<web::dom::Element*> options = web::forms::Options(*select);
      for (size_t i = 0; i < options.size(); ++i)
        if (options[i] == element_) *index = static_cast<LONG>(i);
    }
    return S_OK;
  });
}

HRESULT HtmlElement::SelectFile(BSTR local_path) {
  return ComEdge([&]() -> HRESULT {
    if (page_->Disconnected()) return RPC_E_DISCONNECTED;
    if (!web::forms::IsInput(*element_) || web::forms::InputType(*element_) != "file")
      return DISP_E_MEMBERNOTFOUND;
    const std::string path = Utf8FromBstr(local_path);
    std::string chosen;
    // An empty path skips the check and leaves `chosen` empty, which clears an earlier choice.
    if (!path.empty()) {
      const HRESULT status = CheckChosenFile(path, &chosen);
      // Returning before the state is written keeps the earlier choice when the new file is
      // refused.
      if (FAILED(status)) return status;
    }
    // A user's choice, apart from the markup, as a typed value is.
    element_->control_state().selected_file = chosen;
    element_->TouchState();
    return S_OK;
  });
}

// The kind of element is not checked: one without a src attribute gives the empty text.
HRESULT HtmlElement::get_src(BSTR* src) {
  return ComEdge([&]() -> HRESULT {
    if (!src) return E_POINTER;
    *src = nullptr;
    if (page_->Disconnected()) return RPC_E_DISCONNECTED;
    return ReturnString(ImageAddress(*page_, *element_), src);
  });
}

HRESULT HtmlElement::get_nameProp(BSTR* name) {
  return ComEdge([&]() -> HRESULT {
    if (!name) return E_POINTER;
    *name = nullptr;
    if (page_->Disconnected()) return RPC_E_DISCONNECTED;
    // Parsed without a base, so a src that could not be resolved and came back as written gives an
    // empty name unless it is a full URL itself. For pics/cat%20one.png?x=1 on a page with a
    // usable base, the name is "cat one.png".
    std::optional<web::url::Url> url = web::url::ParseUrl(ImageAddress(*page_, *element_));
    return ReturnString(url ? LastPathSegment(*url) : "", name);
  });
}

// A missing alt and an empty one cannot be told apart by the caller.
HRESULT HtmlElement::get_alt(BSTR* alt) {
  return ComEdge([&]() -> HRESULT {
    if (!alt) return E_POINTER;
    *alt = nullptr;
    if (page_->Disconnected()) return RPC_E_DISCONNECTED;
    const std::string* value = element_->GetAttribute("alt");
    return ReturnString(value ? *value : "", alt);
  });
}

}  // namespace engines::embedded
