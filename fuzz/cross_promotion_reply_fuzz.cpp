// Feeds arbitrary bytes as the cross-promotion server's reply to the promotion panel's own reader
// (src/services/PromotionReply.cpp, with its real limits): bounded JSON, element 0 of "unity_ads",
// its "preview_priority", the media address it picks and the store link, each member taken as its
// text form whatever its JSON type, and the link put through the address check before anything
// could open it.
//
// Nothing may throw or crash; a reply is refused exactly when it is too large, too deep, holds a NUL
// byte or is not JSON; an accepted one is as deep as its brackets say, no deeper than the limit, and
// survives being written out and read back unchanged; what the reader picks is what the document
// holds, a string member's text form being the string itself.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "FuzzSeeds.h"
#include "platform/device/WebAddress.h"
#include "platform/remoteconfig/BoundedJson.h"
#include "services/PromotionReply.h"

using nlohmann::json;
using quembly::fuzz::Expect;

namespace {

// The limits the panel's reader works with: the bounded reader's defaults.
constexpr qb::JsonLimits kLimits{};

// Depth of arrays and objects of a parsed document; the document is at most kLimits.maxDepth deep,
// so the recursion is bounded.
int Depth(const json& value) {
  if (!value.is_structured()) return 0;
  int deepest = 0;
  for (const json& inner : value) {
    const int d = Depth(inner);
    if (d > deepest) deepest = d;
  }
  return deepest + 1;
}

// Whether a number in the document is not finite (1e400 reads as infinity, which JSON cannot
// write back: it comes out as null).
bool HasNonFinite(const json& value) {
  if (value.is_number_float()) return !std::isfinite(value.get<double>());
  if (!value.is_structured()) return false;
  for (const json& inner : value)
    if (HasNonFinite(inner)) return true;
  return false;
}

// A member of an object, or nullptr: the panel's own lookup (find on a non-object finds nothing).
const json* Member(const json& object, const char* name) {
  if (!object.is_object()) return nullptr;
  auto it = object.find(name);
  return it == object.end() ? nullptr : &*it;
}

std::string Reply(const std::string& entries) { return R"({"unity_ads":[)" + entries + "]}"; }

std::string Entry(const std::string& priority, const std::string& link) {
  return R"({"preview_priority":)" + priority +
         R"(,"image_preview":"http://127.0.0.1:8080/media/promo.jpg","video_preview":"http://127.0.0.1:8080/media/promo.mp4",)" +
         R"("preview_store_link":)" + link + "}";
}

std::vector<quembly::fuzz::Seed> MakeSeeds() {
  const std::string store = R"("https://play.google.com/store/apps/details?id=com.other.game")";
  return {
      {"picture", Reply(Entry(R"("image")", store))},
      {"video", Reply(Entry(R"("video")", store))},
      {"capital_image", Reply(Entry(R"("Image")", store))},
      {"two_entries", Reply(Entry(R"("image")", store) + "," + Entry(R"("video")", R"("https://second.example/")"))},
      {"pretty", "{\n  \"unity_ads\": [\n    " + Entry(R"("image")", store) + "\n  ]\n}\n"},
      {"number_priority", Reply(Entry("1", store))},
      {"object_link", Reply(Entry(R"("image")", R"({"href":"https://x.example/"})"))},
      {"file_link", Reply(Entry(R"("image")", R"("file:///etc/passwd")"))},
      {"shell_link", Reply(Entry(R"("image")", R"("https://x.example/$(id)`id`;id|id")"))},
      {"escaped_link", Reply(Entry(R"("image")", R"("https:\/\/x.example\/\u0000\n")"))},
      {"no_link", Reply(R"({"preview_priority":"image","image_preview":"http://127.0.0.1/a.jpg"})")},
      {"no_priority", Reply(R"({"image_preview":"http://127.0.0.1/a.jpg"})")},
      {"empty_list", R"({"unity_ads":[]})"},
      {"list_of_texts", R"({"unity_ads":["image"]})"},
      {"object_not_list", R"({"unity_ads":{"0":{"preview_priority":"image"}}})"},
      {"top_level_array", "[" + Entry(R"("image")", store) + "]"},
      {"truncated", Reply(Entry(R"("image")", store)).substr(0, 70)},
      {"deep", std::string(100, '[') + std::string(100, ']')},
      {"deep_in_string", "\"" + std::string(100, '[') + "\""},
      {"numbers",
       R"({"unity_ads":[{"preview_priority":1e400,"image_preview":-0.0,"video_preview":18446744073709551616}]})"},
      {"bad_utf8", "{\"unity_ads\":[{\"preview_priority\":\"\xff\xfe\"}]}"},
      {"html_error_page", "<html><body>502 Bad Gateway</body></html>"},
      {"empty", ""},
  };
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  quembly::fuzz::WriteSeedsIfAsked(*argc, *argv, MakeSeeds);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view body(reinterpret_cast<const char*>(data), size);
  const quembly::PromotionReply reply = quembly::ReadPromotionReply(body);
  const std::optional<json>& doc = reply.document;
  const int bracketDepth = qb::JsonNestingDepth(body, kLimits.maxDepth);
  if (!doc) {
    Expect(!reply.error.empty(), "a refused reply gives no reason");
    const bool tooBig = body.size() > kLimits.maxBytes;
    const bool tooDeep = bracketDepth > kLimits.maxDepth;
    const bool holdsNul = body.find('\0') != std::string_view::npos;
    if (!tooBig && !tooDeep && !holdsNul) {
      // Refused as not JSON: the unbounded parser must agree.
      Expect(!json::accept(body.begin(), body.end()), "a JSON reply within the limits is refused");
    }
    return 0;
  }
  Expect(body.size() <= kLimits.maxBytes, "a reply over the size limit is accepted");
  // JSON never holds a raw NUL byte; a reader that stops at one takes "0\0[" for the number 0 and
  // ignores whatever follows.
  Expect(body.find('\0') == std::string_view::npos, "a reply holding a NUL byte is accepted");
  Expect(Depth(*doc) == bracketDepth, "the bracket count and the document disagree on the depth");
  Expect(Depth(*doc) <= kLimits.maxDepth, "a reply deeper than the limit is accepted");

  // What the panel would log and keep is a faithful copy.
  const std::string written = doc->dump(-1, ' ', false, json::error_handler_t::strict);
  const std::optional<json> again = qb::ParseBoundedJson(written, nullptr, {written.size() + 1, kLimits.maxDepth});
  Expect(again.has_value(), "a reply written out cannot be read back");
  if (!HasNonFinite(*doc)) Expect(*again == *doc, "a reply written out does not read back the same");

  // What the reader picked, against the document itself.
  const json* ads = Member(*doc, "unity_ads");
  const json* entry = ads && ads->is_array() && !ads->empty() ? &(*ads)[0] : nullptr;
  const json* priority = entry ? Member(*entry, "preview_priority") : nullptr;
  const std::optional<std::string> link = quembly::PromotionStoreLink(*doc);
  const json* linkMember = entry ? Member(*entry, "preview_store_link") : nullptr;
  Expect(link.has_value() == (linkMember != nullptr), "the store link is found where there is none, or missed");
  if (!priority) {
    Expect(!reply.error.empty(), "a reply with no priority is taken");
    return 0;
  }
  const std::string priorityText = qb::JsonText(*priority);
  if (priority->is_string()) Expect(priorityText == priority->get<std::string>(), "a text member changed");
  Expect(reply.picture == (priorityText == "image"), "the picture is chosen by anything but the text \"image\"");
  if (reply.picture) Expect(priority->is_string(), "only the text \"image\" picks the picture");
  const json* media = Member(*entry, reply.picture ? "image_preview" : "video_preview");
  Expect(reply.error.empty() == (media != nullptr), "a reply with its media address is refused, or one without taken");
  if (media) Expect(reply.mediaUrl == qb::JsonText(*media), "the media address is not the member's text");

  for (const std::optional<std::string>& address : {std::optional<std::string>(reply.mediaUrl), link}) {
    if (!address || address->empty()) continue;
    const auto parsed = qb::ParseWebAddress(*address);
    if (!parsed) continue;
    Expect(parsed->scheme == "http" || parsed->scheme == "https", "a link that is no web address passes");
    for (char c : *address) {
      const auto u = static_cast<unsigned char>(c);
      Expect(u > 0x20 && u < 0x7f, "a link with a control character, a space or a non-ASCII byte passes");
    }
    Expect(address->front() != '-', "a link that reads as an option passes");
  }
  return 0;
}
