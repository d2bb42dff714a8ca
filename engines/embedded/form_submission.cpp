/*
 * Turns a form and the button that sent it into the request to load. PlanSubmission settles the
 * address, method and encoding type, has ConstructEntryList gather the name and value pairs, then
 * places the encoded pairs in the query or the body, depending on scheme and method. Both public
 * functions ask PickEncoding for the character encoding, so a _charset_ field reports the same one
 * that encodes the entries. A chosen file is read while the list is built, and a failure there
 * leaves as an UnsendableFile exception, to which PlanSubmission adds the address.
 */
#include "engines/embedded/form_submission.h"

#include <filesystem>
#include <fstream>

#include "engines/embedded/navigation.h"
#include "engines/embedded/text_util.h"
#include "platform/net/fetcher.h"
#include "web/encoding/encoding.h"
#include "web/forms/form_controls.h"
#include "web/forms/form_encoding.h"
#include "web/url/content_type.h"
#include "web/url/url.h"

namespace engines::embedded {
namespace {

// The attribute of the submitter that overrides the form's (formaction, formmethod...).
const std::string* SubmissionAttribute(const web::dom::Element& form,
                                       const web::dom::Element* submitter,
                                       std::string_view form_name,
                                       std::string_view submitter_name) {
  // The submitter wins by having the attribute at all, even an empty one: a button with
  // formaction="" hides the form's action. The result points into the element's own attribute, or
  // is null when neither element has it.
  if (submitter) {
    if (const std::string* value = submitter->GetAttribute(submitter_name)) return value;
  }
  return form.GetAttribute(form_name);
}

bool HasDatalistAncestor(const web::dom::Element& element) {
  for (const web::dom::Node* node = element.parent(); node; node = node->parent()) {
    const web::dom::Element* ancestor = node->as_element();
    if (ancestor && ancestor->IsHtml("datalist")) return true;
  }
  return false;
}

// Line breaks of names and values as CRLF, as every encoding of the entry list sends them.
std::string NormalizeToCrlf(std::string_view text) {
  // A lone CR, a lone LF and a CR LF pair each become one CR LF: "a\rb\nc\r\nd" gives
  // "a\r\nb\r\nc\r\nd".
  std::string result;
  result.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '\r') {
      result += "\r\n";
      // The LF of a pair is skipped here, or the next round would write a second line break for
      // it.
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else if (c == '\n') {
      result += "\r\n";
    } else {
      result += c;
    }
  }
  return result;
}

// Text entries go through here so that both name and value get their line breaks normalised. File
// entries are pushed directly instead, because their bytes must stay as they are.
void Append(std::vector<web::forms::FormEntry>& entries, std::string_view name,
            std::string_view value) {
  web::forms::FormEntry entry;
  entry.name = NormalizeToCrlf(name);
  entry.value = NormalizeToCrlf(value);
  entries.push_back(std::move(entry));
}

// https://html.spec.whatwg.org/#picking-an-encoding-for-the-form
std::string PickEncoding(const web::dom::Element& form) {
  if (const std::string* accepted = form.GetAttribute("accept-charset")) {
    // The first label that names a known encoding wins, and unknown ones are passed over: for "foo
    // utf-8" the loop drops "foo" and returns the name found for "utf-8". If no label is known,
    // the document's encoding decides, as without the attribute.
    std::string_view labels = *accepted;
    while (!labels.empty()) {
      size_t end = labels.find_first_of(" \t\n\f\r");
      std::string_view label = labels.substr(0, end);
      // Leading or doubled white space yields empty labels, which are skipped.
      if (!label.empty()) {
        if (auto name = web::encoding::CanonicalEncoding(label)) return *name;
      }
      if (end == std::string_view::npos) break;
      labels.remove_prefix(end + 1);
    }
  }
  std::string encoding = form.document().encoding;
  // UTF-16 pages submit UTF-8, as the standard says.
  if (encoding.rfind("UTF-16", 0) == 0) return "UTF-8";
  return encoding.empty() ? "UTF-8" : encoding;
}

// The entry of a file input: the chosen file's bytes, name and type (by its extension, as
// browsers give it), or an empty file entry when none is chosen.
web::forms::FormEntry FileEntry(const web::dom::Element& input, std::string name) {
  web::forms::FormEntry entry;
  entry.name = std::move(name);
  entry.is_file = true;
  entry.file_type = "application/octet-stream";
  const web::dom::ControlState* state = input.control_state_if_any();
  // With no file chosen the entry still goes out, with empty bytes, an empty file name and the
  // general type set above.
  if (!state || state->selected_file.empty()) return entry;
  const std::string& path = state->selected_file;
  std::error_code error;
  // The error_code overload reports a missing file through the variable instead of throwing a
  // filesystem_error, so the caller meets just the one exception type.
  const uintmax_t size = std::filesystem::file_size(path, error);
  if (error)
    throw UnsendableFile{INET_E_RESOURCE_NOT_FOUND, "The file to send is gone: " + path, ""};
  // The limit is tested before the buffer is allocated, so an oversized file costs no memory. The
  // address stays empty in these exceptions because this function does not know the action.
  if (size > net::FetchLimits::FromSettings().max_bytes)
    throw UnsendableFile{E_OUTOFMEMORY, "The file to send is too large: " + path, ""};
  std::ifstream in(path, std::ios::binary);
  std::string bytes(static_cast<size_t>(size), '\0');
  // A short read counts as a failure too: if the file shrank after its size was taken, the read
  // hits the end early and throws. If it grew, just the first size bytes are sent.
  if (!in.read(bytes.data(), static_cast<std::streamsize>(bytes.size())))
    throw UnsendableFile{E_ACCESSDENIED, "The file to send cannot be read: " + path, ""};
  entry.value = std::move(bytes);
  entry.file_name = web::forms::ChosenFileName(input);
  std::string type = web::url::MimeTypeForPath(entry.file_name);
  if (!type.empty()) entry.file_type = std::move(type);
  return entry;
}

}  // namespace

// Entries keep the order in which ListedElements gives the controls. One control may add none, one
// or several: a select adds one per selected option, an image button two.
std::vector<web::forms::FormEntry> ConstructEntryList(const web::dom::Element& form,
                                                      const web::dom::Element* submitter) {
  std::vector<web::forms::FormEntry> entries;
  std::string charset = PickEncoding(form);
  for (const web::dom::Element* field : web::forms::ListedElements(form)) {
    // 5.1: skip controls in a datalist, disabled ones, buttons other than the submitter, and
    // check boxes and radio buttons that are not checked.
    if (HasDatalistAncestor(*field) || web::forms::IsDisabled(*field)) continue;
    bool is_input = field->IsHtml("input");
    if (!is_input && !field->IsHtml("button") && !field->IsHtml("select") &&
        !field->IsHtml("textarea"))
      continue;  // not submittable
    std::string type = is_input ? web::forms::InputType(*field) : "";
    // With a null submitter this skips every button, since no field equals null.
    if (web::forms::IsButtonLike(*field) && field != submitter) continue;
    if (web::forms::IsCheckable(*field) && !web::forms::Checkedness(*field)) continue;

    const std::string* name_attribute = field->GetAttribute("name");
    // 5.2: an image button sends the click coordinates (0,0: no pointer here).
    if (type == "image") {
      // An image button named "go" sends go.x and go.y; one without a name sends x and y. This
      // must come before the name check below, which would drop the nameless one.
      std::string prefix = name_attribute && !name_attribute->empty() ? *name_attribute + "." : "";
      Append(entries, prefix + "x", "0");
      Append(entries, prefix + "y", "0");
      continue;
    }
    // 5.4: controls without a name send nothing.
    if (!name_attribute || name_attribute->empty()) continue;
    const std::string& name = *name_attribute;

    if (field->IsHtml("select")) {
      // A select with nothing selected adds no entry, and a selected but disabled option is left
      // out.
      for (const web::dom::Element* option : web::forms::Options(*field))
        if (web::forms::Selectedness(*field, *option) && !web::forms::IsOptionDisabled(*option))
          Append(entries, name, web::forms::OptionValue(*option));
    } else if (web::forms::IsCheckable(*field)) {
      const std::string* value = field->GetAttribute("value");
      // A missing value attribute sends "on", while value="" is present and sends an empty string.
      Append(entries, name, value ? *value : "on");
    } else if (type == "file") {
      // The name is normalised here because this entry does not pass through Append.
      entries.push_back(FileEntry(*field, NormalizeToCrlf(name)));
    } else if (type == "hidden" && web::infra::EqualsIgnoringAsciiCase(name, "_charset_")) {
      Append(entries, name, charset);
    } else {
      Append(entries, name, web::forms::Value(*field));
    }
    // 5.12: dirname sends the text direction too.
    if (const std::string* dirname = field->GetAttribute("dirname")) {
      // Controls without a name never get this far, so dirname has an effect just on a named
      // control and its entry follows directly after the control's own.
      if (!dirname->empty() && (field->IsHtml("textarea") || type == "text" || type == "search"))
        Append(entries, *dirname, "ltr");
    }
  }
  return entries;
}

std::optional<net::FetchRequest> PlanSubmission(const web::dom::Element& form,
                                                const web::dom::Element* submitter) {
  const web::dom::Document& document = form.document();
  // Steps 9 to 13: the action (default: the document's address), its scheme, the encoding type
  // and the method, each overridden by the submitter's form* attributes.
  const std::string* action_attribute =
      SubmissionAttribute(form, submitter, "action", "formaction");
  std::string action = action_attribute ? *action_attribute : "";
  std::optional<web::url::Url> url =
      action.empty() ? web::url::ParseUrl(document.url) : ResolveInDocument(document, action);
  // No request can be made without an address, and the code below dereferences url freely.
  if (!url) return std::nullopt;

  const std::string* method_attribute =
      SubmissionAttribute(form, submitter, "method", "formmethod");
  std::string method = method_attribute ? web::infra::AsciiLowercase(*method_attribute) : "get";
  if (method == "dialog") return std::nullopt;
  // Anything unknown falls back to get, just as an unknown enctype falls back to the URL-encoded
  // form below.
  if (method != "post") method = "get";

  const std::string* enctype_attribute =
      SubmissionAttribute(form, submitter, "enctype", "formenctype");
  std::string enctype = enctype_attribute ? web::infra::AsciiLowercase(*enctype_attribute) : "";
  if (enctype != "multipart/form-data" && enctype != "text/plain")
    enctype = "application/x-www-form-urlencoded";

  std::string encoding = PickEncoding(form);
  std::vector<web::forms::FormEntry> entries;
  try {
    // The list is built before the scheme is looked at, so a file that cannot be read throws even
    // when the action's scheme would load nothing.
    entries = ConstructEntryList(form, submitter);
  } catch (UnsendableFile& unsendable) {
    // The exception is caught by reference and rethrown with a bare throw, so the address written
    // here travels on in the same object.
    unsendable.url = url->Serialize();
    throw;
  }

  net::FetchRequest request;
  request.referrer = document.url;
  request.initiator = document.url;
  const std::string& scheme = url->scheme;
  // https://html.spec.whatwg.org/#submit-mutate-action and #submit-body
  if (scheme == "http" || scheme == "https") {
    if (method == "get") {
      // The entries replace any query the action had: "list?a=1" with q=2 becomes "list?q=2".
      url->query = web::forms::UrlEncodeEntries(entries, encoding);
    } else {
      request.method = "POST";
      if (enctype == "multipart/form-data") {
        // The content type comes from the encoder together with the body, since a multipart type
        // carries the boundary that separates the parts.
        web::forms::MultipartBody body = web::forms::MultipartEncodeEntries(entries, encoding);
        request.body = std::move(body.body);
        request.content_type = std::move(body.content_type);
      } else if (enctype == "text/plain") {
        request.body = web::forms::TextPlainEncodeEntries(entries, encoding);
        request.content_type = "text/plain";
      } else {
        request.body = web::forms::UrlEncodeEntries(entries, encoding);
        request.content_type = "application/x-www-form-urlencoded";
      }
    }
  } else if (scheme == "file" || scheme == "ftp" || scheme == "data") {
    // Get action URL (these load no body): a GET replaces the query, a POST loads the action.
    if (method == "get") url->query = web::forms::UrlEncodeEntries(entries, encoding);
  } else {
    return std::nullopt;  // javascript:, mailto: and the rest load nothing here
  }
  // Serialised last, after a GET has put its entries into the query.
  request.url = url->Serialize();
  return request;
}

}  // namespace engines::embedded
