// The HTTP module: libcurl's calls handed to the game, which loads this library when it makes its
// first online HTTP client, so that an offline process never maps libcurl and what it links.
#include <type_traits>

#include "platform/net/CurlApi.h"

extern "C" __attribute__((visibility("default"))) const qb::CurlApi* quembly_curl_api() {
  static const qb::CurlApi api{
      &curl_global_init,      &curl_easy_init,      &curl_easy_setopt,         &curl_easy_getinfo,
      &curl_easy_cleanup,     &curl_easy_strerror,  &curl_easy_escape,         &curl_free,
      &curl_multi_init,       &curl_multi_cleanup,  &curl_multi_add_handle,    &curl_multi_remove_handle,
      &curl_multi_perform,    &curl_multi_info_read, &curl_multi_poll,         &curl_multi_wakeup,
      &curl_multi_strerror};
  return &api;
}
static_assert(std::is_same_v<decltype(&quembly_curl_api), qb::CurlApiFn>);
