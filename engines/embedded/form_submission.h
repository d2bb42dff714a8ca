// Form submission: the entry list and the request a submission sends.
// https://html.spec.whatwg.org/#form-submission-algorithm
#pragma once

#include <optional>
#include <vector>

#include "platform/net/fetcher.h"
#include "web/dom/node.h"
#include "web/forms/form_encoding.h"

namespace engines::embedded {

// A file chosen for a file input that cannot be sent: gone since, unreadable, or larger than the
// largest load (LARKSPUR_MAX_PAGE_BYTES). The submission loads nothing then; the window shows
// an error page, as browsers do.
struct UnsendableFile {
  HRESULT status;
  std::string reason;
  std::string url;  // the submission's action, once known
};

// https://html.spec.whatwg.org/#constructing-the-form-data-set: a chosen file's entry holds its
// bytes, read now. Throws UnsendableFile.
std::vector<web::forms::FormEntry> ConstructEntryList(const web::dom::Element& form,
                                                      const web::dom::Element* submitter);

// The request that submitting `form` (with `submitter`, or null for submit()) makes its browsing
// context load; nullopt when the submission loads nothing (a javascript: or mailto: action, a
// dialog method, an action that is no URL). Throws UnsendableFile.
std::optional<net::FetchRequest> PlanSubmission(const web::dom::Element& form,
                                                const web::dom::Element* submitter);

}  // namespace engines::embedded
