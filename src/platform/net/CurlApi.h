#pragma once
// The libcurl calls the HTTP worker makes, as the HTTP module hands them over. libcurl brings two
// dozen libraries with it (OpenSSL, GnuTLS, Kerberos, LDAP, SSH...), whose start-up code runs when
// they are mapped; behind a module of ours they are loaded when the first online HTTP client is
// made, and never by a process that stays offline.
#include <curl/curl.h>

namespace qb {

struct CurlApi {
  decltype(&curl_global_init) global_init = nullptr;
  decltype(&curl_easy_init) easy_init = nullptr;
  decltype(&curl_easy_setopt) easy_setopt = nullptr;
  decltype(&curl_easy_getinfo) easy_getinfo = nullptr;
  decltype(&curl_easy_cleanup) easy_cleanup = nullptr;
  decltype(&curl_easy_strerror) easy_strerror = nullptr;
  decltype(&curl_easy_escape) easy_escape = nullptr;
  decltype(&curl_free) free = nullptr;
  decltype(&curl_multi_init) multi_init = nullptr;
  decltype(&curl_multi_cleanup) multi_cleanup = nullptr;
  decltype(&curl_multi_add_handle) multi_add_handle = nullptr;
  decltype(&curl_multi_remove_handle) multi_remove_handle = nullptr;
  decltype(&curl_multi_perform) multi_perform = nullptr;
  decltype(&curl_multi_info_read) multi_info_read = nullptr;
  decltype(&curl_multi_poll) multi_poll = nullptr;
  decltype(&curl_multi_wakeup) multi_wakeup = nullptr;
  decltype(&curl_multi_strerror) multi_strerror = nullptr;
};

// The module's one entry point.
using CurlApiFn = const CurlApi* (*)();
inline constexpr const char* kCurlApiSymbol = "quembly_curl_api";

}  // namespace qb
