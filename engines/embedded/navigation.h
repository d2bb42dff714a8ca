// Loading a resource into a page: fetch, pick the character encoding, decode, parse; error pages
// for failed loads, a pre for text, no HTML document for images and other binary resources.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engines/embedded/browsing_context.h"
#include "platform/net/fetcher.h"
#include "web/url/url.h"

namespace engines::embedded {

// Fetches and builds the page; never null: a failed load gives an error page whose address is
// the one asked for. With `response`, the response that arrived is left there (null when the
// load failed), for a caller that keeps it.
std::shared_ptr<Page> LoadPage(net::Fetcher& fetcher, const net::FetchRequest& request,
                               std::shared_ptr<const net::FetchResponse>* response = nullptr);

// An empty HTML page (about:blank).
std::shared_ptr<Page> BlankPage();

// The page for a resource that arrived (any HTTP status).
std::shared_ptr<Page> PageFromResponse(const net::FetchResponse& response);

// The page shown when a load fails: a small HTML document saying why.
std::shared_ptr<Page> ErrorPage(const std::string& url, HRESULT status, const std::string& reason);

// The address a window navigates to for what a caller typed, as an address bar reads it: an
// absolute URL as it stands, "" as about:blank, an absolute path as a file URL, a bare host name
// with http:. nullopt when nothing sensible comes out.
std::optional<web::url::Url> AddressFromUserInput(std::string_view input);

// The address an immediate refresh (<meta http-equiv=refresh content="0; url=...">) sends the
// document to; nullopt when there is none, when it waits first (an engine that loads
// synchronously has no later moment to go), or when it only reloads the page.
// https://html.spec.whatwg.org/#shared-declarative-refresh-steps
std::optional<web::url::Url> ImmediateRefreshTarget(const web::dom::Document& document);

// The document's base URL: its first <base href>, resolved against its address, or the address.
// The encoding a document's addresses put their queries in (https://url.spec.whatwg.org/ with
// the document's encoding, as links, frames and images of a legacy page request them): "" for
// UTF-8 (and UTF-16, which submits as UTF-8).
std::string QueryEncodingOf(const web::dom::Document& document);
std::optional<web::url::Url> DocumentBaseUrl(const web::dom::Document& document);
// `reference` resolved against the document's base URL (what links, form actions and image
// sources mean).
std::optional<web::url::Url> ResolveInDocument(const web::dom::Document& document,
                                               std::string_view reference);

}  // namespace engines::embedded
