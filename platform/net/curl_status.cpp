/*
 * Turns the CURLcode of a finished transfer into an HRESULT through one switch, with related
 * failures sharing a status.
 */
#include "platform/net/curl_status.h"

namespace net {

HRESULT StatusFromCurl(CURLcode code, bool over_limit) {
  // Tested before the code: a write callback that stops the transfer makes libcurl report
  // CURLE_WRITE_ERROR, which the default below would turn into INET_E_DOWNLOAD_FAILURE.
  if (over_limit) return E_OUTOFMEMORY;
  switch (code) {
    case CURLE_OK:
      return S_OK;
    case CURLE_UNSUPPORTED_PROTOCOL:
      return INET_E_UNKNOWN_PROTOCOL;
    case CURLE_URL_MALFORMAT:
      return INET_E_INVALID_URL;
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_CONNECT:
      return INET_E_CANNOT_CONNECT;
    case CURLE_OPERATION_TIMEDOUT:
      return INET_E_CONNECTION_TIMEOUT;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
    case CURLE_SSL_CRL_BADFILE:
    case CURLE_USE_SSL_FAILED:
      return INET_E_SECURITY_PROBLEM;
    case CURLE_FILE_COULDNT_READ_FILE:
    case CURLE_REMOTE_FILE_NOT_FOUND:
      return INET_E_RESOURCE_NOT_FOUND;
    case CURLE_TOO_MANY_REDIRECTS:
      return INET_E_REDIRECT_FAILED;
    // libcurl's own size check (CURLOPT_MAXFILESIZE_LARGE) ends in the same status as over_limit,
    // so callers see one result for both.
    case CURLE_FILESIZE_EXCEEDED:
    case CURLE_OUT_OF_MEMORY:
      return E_OUTOFMEMORY;
    default:
      return INET_E_DOWNLOAD_FAILURE;
  }
}

}  // namespace net
