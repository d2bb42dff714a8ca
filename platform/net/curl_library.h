// libcurl, loaded when the first network address is fetched and not before: starting the
// plug-in, opening local files, data: and about: pages never pay for libcurl, TLS and the
// libraries they bring (more than thirty). Nothing links libcurl; every call goes through the
// functions found here.
#pragma once

#include <curl/curl.h>

#include <string>

namespace net {

// The libcurl functions the network layer calls, with their libcurl signatures.
struct CurlApi {
  CURL* (*easy_init)();
  void (*easy_cleanup)(CURL*);
  CURLcode (*easy_setopt)(CURL*, CURLoption, ...);
  CURLcode (*easy_perform)(CURL*);
  CURLcode (*easy_getinfo)(CURL*, CURLINFO, ...);
  const char* (*easy_strerror)(CURLcode);
  CURLHcode (*easy_header)(CURL*, const char*, size_t, unsigned int, int, curl_header**);
  curl_slist* (*slist_append)(curl_slist*, const char*);
  void (*slist_free_all)(curl_slist*);
};

// libcurl, loaded and globally initialised on the first call (later calls return the same
// functions). Null when it cannot be loaded, with the reason in `*error`.
const CurlApi* Curl(std::string* error = nullptr);

}  // namespace net
