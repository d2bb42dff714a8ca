// What a user finds of an element and does to it, in Chromium: seen and enabled as the page lays
// it out, keys through the Input domain (trusted events: keydown, keypress, beforeinput, input,
// keyup, as the browser makes them from each key), and a real pointer at the element's centre.
#include <string>
#include <string_view>

#include "engines/chromium/browser_connection.h"
#include "engines/chromium/com_text.h"
#include "engines/chromium/element.h"
#include "engines/chromium/page_session.h"
#include "engines/chromium/protocol_fields.h"
#include "platform/com/com_edge.h"
#include "platform/system/key_names.h"
#include "platform/system/secret_values.h"

namespace engines::chromium {
namespace {

size_t CharacterLength(unsigned char lead) {
  if (lead < 0x80) return 1;
  if ((lead & 0xE0) == 0xC0) return 2;
  if ((lead & 0xF0) == 0xE0) return 3;
  return 4;
}

// The parameters of Input.dispatchKeyEvent for one key going down or up.
Json KeyEvent(const keys::Key& key, bool down, int modifiers) {
  // With Control, Alt or Meta held a key types nothing: it is a shortcut.
  const bool types = !key.text.empty() && (modifiers & ~keys::kShift) == 0;
  Json event = {{"type", down ? (types ? "keyDown" : "rawKeyDown") : "keyUp"},
                {"modifiers", modifiers},
                {"key", key.key},
                {"code", key.code},
                {"windowsVirtualKeyCode", key.key_code},
                {"location", key.location},
                {"isKeypad", key.location == 3},
                {"autoRepeat", false}};
  if (down && types) {
    event["text"] = key.text;
    event["unmodifiedText"] = key.text;
  }
  return event;
}

}  // namespace

HRESULT Element::ReadFlag(const char* op, VARIANT_BOOL* out) {
  if (!out) return E_POINTER;
  *out = VARIANT_FALSE;
  Json answer;
  HRESULT status = document_->Call(op, Json::array({handle_}), &answer);
  if (FAILED(status)) return status;
  *out = answer["v"].is_boolean() && answer["v"].get<bool>() ? VARIANT_TRUE : VARIANT_FALSE;
  return S_OK;
}

HRESULT Element::get_isVisible(VARIANT_BOOL* visible) {
  return ComEdge([&] { return ReadFlag("visible", visible); });
}

HRESULT Element::get_isEnabled(VARIANT_BOOL* enabled) {
  return ComEdge([&] { return ReadFlag("enabled", enabled); });
}

HRESULT Element::Input(const char* method, Json params) {
  PageSession& page = *document_->page();
  // Input goes to the session of the element's frame: the page's own, or that of a frame of
  // another site, whose widget takes the pointer in its own coordinates.
  CallResult reply = page.browser()->client().Call(method, std::move(params),
                                                   document_->session_id(), CommandTimeout());
  if (reply.status == CallStatus::kDisconnected) return RPC_E_DISCONNECTED;
  return reply.ok() ? S_OK : E_FAIL;
}

HRESULT Element::Settle() {
  // The page's reactions to the input run (a form submitted by Enter starts its navigation)
  // before the next call looks at the page.
  if (!document_->alive()) return S_OK;
  Json answer;
  return document_->Call("settled", Json::array(), &answer, DocumentState::Mode::kAction);
}

HRESULT Element::PressChord(const keys::Chord& chord) {
  int modifiers = 0;
  keys::Key held[4];
  for (int i = 0; i < chord.held_count; ++i) {
    keys::FindKey(chord.held[i], &held[i]);
    modifiers |= held[i].modifier;
    HRESULT status = Input("Input.dispatchKeyEvent", KeyEvent(held[i], true, modifiers));
    if (FAILED(status)) return status;
  }
  HRESULT status = S_OK;
  if (chord.key.code.empty() && modifiers == 0) {
    // A character no key makes is inserted as an input method would.
    status = Input("Input.insertText", {{"text", chord.key.text}});
  } else {
    status =
        Input("Input.dispatchKeyEvent", KeyEvent(chord.key, true, modifiers | chord.key.modifier));
    if (SUCCEEDED(status))
      status = Input("Input.dispatchKeyEvent", KeyEvent(chord.key, false, modifiers));
  }
  for (int i = chord.held_count - 1; i >= 0 && SUCCEEDED(status); --i) {
    modifiers &= ~held[i].modifier;
    status = Input("Input.dispatchKeyEvent", KeyEvent(held[i], false, modifiers));
  }
  return status;
}

HRESULT Element::typeText(BSTR text) {
  return ComEdge([&]() -> HRESULT {
    const std::string typed = Wtf8FromBstr(text);
    document_->page()->browser()->client().Withhold(typed);
    // What is typed into a password field is kept out of the host's traces.
    Json type;
    if (SUCCEEDED(ReadState("type", &type)) && type == "password")
      secret_values::Note(std::u16string_view(text ? text : u"", SysStringLen(text)));
    HRESULT status = Act("focus", Json::array({handle_}), DocumentState::Mode::kRead);
    if (FAILED(status)) return status;
    for (size_t i = 0; i < typed.size();) {
      const size_t length = CharacterLength(static_cast<unsigned char>(typed[i]));
      const std::string_view character = std::string_view(typed).substr(i, length);
      i += length;
      keys::Chord chord;
      if (!keys::KeyForCharacter(character, &chord.key)) {
        chord.key = keys::Key{};
        chord.key.text = std::string(character);
      }
      status = PressChord(chord);
      if (FAILED(status)) return status;
    }
    return Settle();
  });
}

HRESULT Element::pressKey(BSTR keys_text) {
  return ComEdge([&]() -> HRESULT {
    keys::Chord chord;
    if (!keys::ParseChord(Wtf8FromBstr(keys_text), &chord)) return E_INVALIDARG;
    HRESULT status = Act("focus", Json::array({handle_}), DocumentState::Mode::kRead);
    if (FAILED(status)) return status;
    status = PressChord(chord);
    if (FAILED(status)) return status;
    return Settle();
  });
}

HRESULT Element::Centre(double* x, double* y) {
  std::string object_id;
  HRESULT status = document_->ObjectOf(handle_, &object_id);
  if (FAILED(status)) return status;
  DevToolsClient& client = document_->page()->browser()->client();
  // Scrolled into view first, as a user scrolls to what they point at.
  client.Call("DOM.scrollIntoViewIfNeeded", {{"objectId", object_id}}, document_->session_id(),
              CommandTimeout());
  CallResult quads = client.Call("DOM.getContentQuads", {{"objectId", object_id}},
                                 document_->session_id(), CommandTimeout());
  document_->ReleaseObject(object_id);
  if (quads.status == CallStatus::kDisconnected) return RPC_E_DISCONNECTED;
  if (!quads.ok()) return E_FAIL;  // no box: nothing to point at
  // The first quad: four points, x and y each.
  const Json& all = Member(quads.result, "quads");
  const Json& quad = all.is_array() && !all.empty() ? all[0] : Member(Json(), "");
  if (!quad.is_array() || quad.size() != 8) return Malformed("DOM.getContentQuads", "quads");
  *x = 0;
  *y = 0;
  for (size_t i = 0; i < 8; ++i) {
    if (!quad[i].is_number()) return Malformed("DOM.getContentQuads", "quads");
    (i % 2 == 0 ? *x : *y) += quad[i].get<double>() / 4;
  }
  return S_OK;
}

HRESULT Element::mouseAction(BSTR action) {
  return ComEdge([&]() -> HRESULT {
    const std::string name = Wtf8FromBstr(action);
    if (name != "click" && name != "dblclick" && name != "hover" && name != "contextmenu" &&
        name != "down" && name != "up")
      return E_INVALIDARG;
    double x = 0;
    double y = 0;
    HRESULT status = Centre(&x, &y);
    if (FAILED(status)) return status;
    auto mouse = [&](const char* type, const char* button, int buttons, int clicks) {
      Json event = {{"type", type},
                    {"x", x},
                    {"y", y},
                    {"button", button},
                    {"buttons", buttons},
                    {"clickCount", clicks},
                    {"modifiers", 0}};
      return Input("Input.dispatchMouseEvent", std::move(event));
    };
    status = mouse("mouseMoved", "none", 0, 0);
    const char* button = name == "contextmenu" ? "right" : "left";
    const int pressed = name == "contextmenu" ? 2 : 1;
    const int clicks = name == "dblclick" ? 2 : 1;
    for (int click = 1; click <= clicks && SUCCEEDED(status); ++click) {
      if (name == "hover") break;
      if (name != "up") status = mouse("mousePressed", button, pressed, click);
      if (SUCCEEDED(status) && name != "down") status = mouse("mouseReleased", button, 0, click);
    }
    if (FAILED(status)) return status;
    return Settle();
  });
}

}  // namespace engines::chromium
