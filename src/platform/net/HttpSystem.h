#pragma once
// Hooks an HttpClient into the frame: completions are delivered once a frame, after input, so a
// routine waiting on a request resumes at that frame's routine stage. Game code reaches the
// client through HttpSystem::Client().
#include <memory>

#include "platform/engine/Engine.h"
#include "platform/engine/Routine.h"
#include "platform/net/HttpClient.h"

namespace qb {

class HttpSystem : public EngineSystem {
 public:
  HttpSystem(Engine& engine, HttpClient& client);
  ~HttpSystem() override;
  void OnInput() override;

  // The client of the HttpSystem most recently made and still alive (the rule of
  // ServiceSlot.h); asserts when no HttpSystem exists.
  static HttpClient& Client();
  static bool Available();

 private:
  Engine& engine_;
  HttpClient& client_;
};

// co_await WaitForRequest(request): resumes once the request is done. The wait holds its own
// reference, so a routine stopped while waiting leaves nothing dangling.
inline WaitUntil WaitForRequest(std::shared_ptr<HttpRequest> request) {
  return WaitUntil([request] { return request->IsDone(); });
}

}  // namespace qb
