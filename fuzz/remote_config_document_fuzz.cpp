// Feeds arbitrary answers of the configuration server to the remote configuration, through its
// own fetch path (a transport that answers at once stands in for libcurl), and arbitrary
// Retry-After values to the header reader.
//
// The input: its first byte picks the answer (a body with 200, a 429 with a Retry-After header, a
// 500, no answer at all); for a 429 the bytes up to the first line feed are the header's value;
// the rest is the body.
//
// Nothing may throw or crash. A fetch succeeds exactly when the answer is a 200 whose body is a
// JSON object within the limits, and then the activated values are that object's members, each
// as its text form; anything else fails, changes no value and, for a 429, keeps the game away for
// no less than nothing and no more than the longest wait allowed.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "FuzzSeeds.h"
#include "platform/engine/Engine.h"
#include "platform/log/Log.h"
#include "platform/remoteconfig/BoundedJson.h"
#include "platform/remoteconfig/ConfigTransport.h"
#include "platform/remoteconfig/RemoteConfig.h"
#include "platform/remoteconfig/RetryAfter.h"

using nlohmann::json;
using quembly::fuzz::Expect;
using namespace std::chrono_literals;

namespace {

constexpr qb::JsonLimits kLimits{64u * 1024u, 32};
constexpr auto kLongestWait = std::chrono::hours(24 * 7);  // the header reader's own default
const auto kNow = std::chrono::system_clock::from_time_t(1'700'000'000);

// Answers every GET at once with the response it holds.
class CannedTransport final : public qb::ConfigTransport {
 public:
  qb::ConfigResponse response;
  int gets = 0;
  void Get(const std::string&, std::function<void(qb::ConfigResponse)> done) override {
    ++gets;
    done(response);
  }
};

enum class Answer { Body, Throttled, ServerError, NoAnswer };

struct Decoded {
  Answer answer = Answer::Body;
  std::string_view retryAfter;
  std::string_view body;
};

Decoded Decode(std::string_view input) {
  Decoded d;
  if (input.empty()) return d;
  d.answer = static_cast<Answer>(static_cast<unsigned char>(input.front()) % 4);
  input.remove_prefix(1);
  if (d.answer == Answer::Throttled) {
    const std::size_t eol = input.find('\n');
    d.retryAfter = input.substr(0, eol);
    input = eol == std::string_view::npos ? std::string_view{} : input.substr(eol + 1);
  }
  d.body = input;
  return d;
}

std::string Encode(Answer answer, std::string_view retryAfter, std::string_view body) {
  std::string out(1, static_cast<char>(answer));
  if (answer == Answer::Throttled) {
    out += retryAfter;
    out += '\n';
  }
  out += body;
  return out;
}

std::vector<quembly::fuzz::Seed> MakeSeeds() {
  const std::string full =
      R"({"top_ad_type":"native","admob_banner":"qbads-pub-7305118264920473/4022915837",)"
      R"("admob_interstitial":"qbads-pub-7305118264920473/6119430275",)"
      R"("admob_reward":"qbads-pub-7305118264920473/8836250194","admob_native":"qbads-pub-7305118264920473/2204458811"})";
  return {
      {"full", Encode(Answer::Body, {}, full)},
      {"banner_only", Encode(Answer::Body, {}, R"({"top_ad_type":"banner"})")},
      {"empty_object", Encode(Answer::Body, {}, "{}")},
      {"wrong_types",
       Encode(Answer::Body, {},
              R"({"top_ad_type":["native"],"admob_banner":5,"admob_reward":null,"admob_native":{"id":1},"x":true})")},
      {"not_object", Encode(Answer::Body, {}, R"(["native"])")},
      {"bare_text", Encode(Answer::Body, {}, R"("native")")},
      {"duplicate_keys", Encode(Answer::Body, {}, R"({"top_ad_type":"banner","top_ad_type":"native"})")},
      {"odd_keys", Encode(Answer::Body, {}, "{\"\":\"empty\",\"a\\u0000b\":\"nul\",\"\\n\":\"\\t\"}")},
      {"truncated", Encode(Answer::Body, {}, full.substr(0, full.size() / 2))},
      {"deep", Encode(Answer::Body, {}, std::string(40, '[') + std::string(40, ']'))},
      {"deep_value", Encode(Answer::Body, {}, R"({"a":)" + std::string(40, '{') + std::string(40, '}') + "}")},
      {"html", Encode(Answer::Body, {}, "<html>maintenance</html>")},
      {"throttled_seconds", Encode(Answer::Throttled, "120", "")},
      {"throttled_huge", Encode(Answer::Throttled, "99999999999999999999999", "")},
      {"throttled_date", Encode(Answer::Throttled, "Wed, 21 Oct 2026 07:28:00 GMT", "")},
      {"throttled_past", Encode(Answer::Throttled, "Sun, 06 Nov 1994 08:49:37 GMT", "")},
      {"throttled_far", Encode(Answer::Throttled, "Fri, 31 Dec 9999 23:59:59 GMT", "")},
      {"throttled_junk", Encode(Answer::Throttled, "soon", "")},
      {"server_error", Encode(Answer::ServerError, {}, full)},
      {"no_answer", Encode(Answer::NoAnswer, {}, "")},
  };
}

std::unique_ptr<qb::Engine> engine;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  quembly::fuzz::WriteSeedsIfAsked(*argc, *argv, MakeSeeds);
  qb::Log::Configure("", false);  // refused documents are logged by design
  engine = std::make_unique<qb::Engine>();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const Decoded in = Decode(std::string_view(reinterpret_cast<const char*>(data), size));

  // The header reader alone, on any value (also the body's first line, for more variety).
  for (std::string_view value : {in.retryAfter, in.body.substr(0, in.body.find('\n'))}) {
    const auto until = qb::ParseRetryAfter(value, kNow);
    if (!until) continue;
    Expect(*until >= kNow, "a Retry-After names a time before now");
    Expect(*until - kNow <= kLongestWait, "a Retry-After keeps the game away longer than allowed");
  }

  auto transport = std::make_shared<CannedTransport>();
  switch (in.answer) {
    case Answer::Body:
      transport->response = {qb::ConfigResponse::Kind::Ok, 200, std::string(in.body), "", ""};
      break;
    case Answer::Throttled:
      transport->response = {qb::ConfigResponse::Kind::HttpError, 429, std::string(in.body), std::string(in.retryAfter),
                             "HTTP 429"};
      break;
    case Answer::ServerError:
      transport->response = {qb::ConfigResponse::Kind::HttpError, 500, std::string(in.body), "", "HTTP 500"};
      break;
    case Answer::NoAnswer:
      transport->response = {qb::ConfigResponse::Kind::NetworkError, 0, "", "", "Couldn't connect to server"};
      break;
  }

  qb::RemoteConfigDef def;
  def.url = "http://127.0.0.1:1/remote_config.json";
  def.limits = kLimits;
  def.now = [] { return kNow; };
  def.transport = transport;
  qb::RemoteConfig config(*engine, def);

  int completions = 0;
  qb::FetchTask seen;
  config.FetchAsync(0s, [&](const qb::FetchTask& task) {
    ++completions;
    seen = task;
  });
  config.OnInput();
  config.OnInput();
  Expect(completions == 1, "a fetch did not complete exactly once");
  Expect(transport->gets == 1, "a fetch did not go to the server exactly once");
  Expect(seen.isCompleted, "a finished fetch is not completed");

  const qb::ConfigInfo& info = config.Info();
  std::optional<json> doc;
  if (in.answer == Answer::Body) doc = qb::ParseBoundedJson(in.body, nullptr, kLimits);
  const bool usable = doc && doc->is_object();
  if (!usable) {
    Expect(seen.isFaulted, "a fetch that brought nothing usable is not faulted");
    Expect(info.lastFetchStatus == qb::LastFetchStatus::Failure, "a failed fetch is not a failure");
    Expect(!config.ActivateFetched(), "a failed fetch left values to activate");
    Expect(config.Keys().empty(), "a failed fetch changed the values");
    if (in.answer == Answer::Throttled) {
      Expect(info.lastFetchFailureReason == qb::FetchFailureReason::Throttled, "a 429 is not a throttle");
      Expect(info.throttledEndTime >= kNow, "a 429 throttles until a time already past");
      Expect(info.throttledEndTime - kNow <= kLongestWait, "a 429 throttles for longer than allowed");
      // Asked again at once, the fetch does not go out while the server asked us to wait.
      if (info.throttledEndTime > kNow) {
        config.FetchAsync(0s, [](const qb::FetchTask&) {});
        config.OnInput();
        Expect(transport->gets == 1, "a fetch went out while throttled");
      }
    } else {
      Expect(info.lastFetchFailureReason == qb::FetchFailureReason::Error, "a failed fetch names no error");
    }
    return 0;
  }

  Expect(!seen.isFaulted && !seen.isCanceled, "a usable document ended as a fault");
  Expect(info.lastFetchStatus == qb::LastFetchStatus::Success, "a usable document is not a success");
  Expect(info.fetchTime == kNow, "the fetch time is not the time of the answer");
  Expect(config.Keys().empty(), "values changed before they were activated");
  Expect(config.ActivateFetched(), "a usable document left nothing to activate");
  std::vector<std::string> keys;
  for (const auto& [key, value] : doc->items()) {
    keys.push_back(key);
    const qb::ConfigValue got = config.GetValue(key);
    Expect(got.source() == qb::ConfigValue::Source::Remote, "a fetched value is not remote");
    Expect(got.StringValue() == qb::JsonText(value), "a fetched value is not its member's text form");
  }
  Expect(config.Keys() == keys, "the activated keys are not the document's");
  Expect(config.GetValue("\x01 no such key \x02").StringValue().empty(), "a missing key has a value");
  return 0;
}
