/*
 * Turns the server's reply into either a media address or one error line, checking each level
 * before reading the next. The parsed document stays in the result, so PromotionStoreLink can
 * later read the link from the same entry.
 */
#include "services/PromotionReply.h"

#include "platform/remoteconfig/BoundedJson.h"

namespace quembly {

namespace {
// Element 0 of "unity_ads" when there is one.
const nlohmann::json* FirstEntry(const nlohmann::json& reply) {
  if (!reply.is_object()) return nullptr;
  auto ads = reply.find("unity_ads");
  if (ads == reply.end() || !ads->is_array() || ads->empty()) return nullptr;
  // Points into the caller's document, so it is valid only while that document lives unchanged.
  return &(*ads)[0];
}
}  // namespace

PromotionReply ReadPromotionReply(std::string_view body) {
  PromotionReply out;
  std::string why;
  out.document = qb::ParseBoundedJson(body, &why);
  if (!out.document) {
    out.error = "promotion: the reply cannot be read: " + why;
    return out;
  }
  const nlohmann::json* entry = FirstEntry(*out.document);
  if (!entry || !entry->is_object()) {
    // From here on a failure still returns the parsed document along with the error.
    out.error = "promotion: the reply has no \"unity_ads\" entry";
    return out;
  }
  auto priority = entry->find("preview_priority");
  if (priority == entry->end()) {
    out.error = "promotion: the reply's entry has no \"preview_priority\"";
    return out;
  }
  // Only "image" selects the picture; any other text, such as "video" or "Image", selects the
  // video address.
  out.picture = qb::JsonText(*priority) == "image";
  const char* member = out.picture ? "image_preview" : "video_preview";
  auto address = entry->find(member);
  if (address == entry->end()) {
    out.error = std::string("promotion: the reply's entry has no \"") + member + "\"";
    return out;
  }
  out.mediaUrl = qb::JsonText(*address);
  return out;
}

std::optional<std::string> PromotionStoreLink(const nlohmann::json& reply) {
  const nlohmann::json* entry = FirstEntry(reply);
  if (!entry || !entry->is_object()) return std::nullopt;
  auto it = entry->find("preview_store_link");
  if (it == entry->end()) return std::nullopt;
  return qb::JsonText(*it);
}

}  // namespace quembly
