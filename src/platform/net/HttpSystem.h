#pragma once
// Hooks an HttpClient into the frame: completions are delivered once a frame, after input, so a
// routine waiting on a request resumes at that frame's routine stage. Game code reaches the
// client through HttpSystem::Client().
#include <chrono>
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

  // For loops that step frames faster than real time (headless runs): while a request is
  // pending, each frame is held back until it has taken its own length (the unscaled frame time)
  // in real time, so that whatever counts frames or game time while waiting on the network (the
  // loader, a level's frame budget) sees the server as slow as it is and the client's time-outs
  // mean what they say. Frames with nothing pending run at full speed. Off by default.
  void FollowRealTimeWhilePending(bool on) { followRealTime_ = on; }

 private:
  Engine& engine_;
  HttpClient& client_;
  bool followRealTime_ = false;
  std::chrono::steady_clock::time_point lastFrame_{};
};

// co_await WaitForRequest(request): resumes once the request is done. The wait holds its own
// reference, so a routine stopped while waiting leaves nothing dangling.
inline WaitUntil WaitForRequest(std::shared_ptr<HttpRequest> request) {
  return WaitUntil([request] { return request->IsDone(); });
}

}  // namespace qb
