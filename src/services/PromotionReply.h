#pragma once
// The cross-promotion server's reply, read the way the promotion panel reads it: bounded JSON
// (the reader's default limits), element 0 of "unity_ads", its "preview_priority", and the media
// address that priority picks. Kept apart from the panel so that the fuzzer reads replies with
// exactly this code.
#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>

namespace quembly {

struct PromotionReply {
  std::optional<nlohmann::json> document;  // the reply as parsed; empty when it cannot be read
  std::string error;                       // the error line when nothing can be shown; else empty
  bool picture = false;                    // "preview_priority" is exactly the text "image"
  std::string mediaUrl;                    // "image_preview" or "video_preview" in its text form
};

PromotionReply ReadPromotionReply(std::string_view body);

// "unity_ads"[0]."preview_store_link" of a parsed reply in its text form; nullopt when absent.
std::optional<std::string> PromotionStoreLink(const nlohmann::json& reply);

}  // namespace quembly
