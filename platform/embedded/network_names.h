// The names of the network layer (platform/net) that the engine uses as its own.
#pragma once

#include "../net/encoding.h"
#include "../net/fetcher.h"
#include "../net/form_encoding.h"
#include "../net/html_escape.h"
#include "../net/url.h"
#include "../net/utf8.h"

namespace embedded {

using net::AppendUtf8;
using net::CanonicalEncoding;
using net::DecodeToUtf8;
using net::DetectedEncoding;
using net::DetectEncoding;
using net::EncodeFromUtf8;
using net::EscapeHtml;
using net::Fetcher;
using net::FetchLimits;
using net::FetchRequest;
using net::FetchResponse;
using net::FormEntry;
using net::InitiatorMayLoad;
using net::MultipartBody;
using net::MultipartEncodeEntries;
using net::NextUtf8;
using net::ParseUrl;
using net::PercentDecode;
using net::SanitizeUtf8;
using net::TextPlainEncodeEntries;
using net::Url;
using net::UrlEncodeEntries;

}  // namespace embedded
