#pragma once
// The headless game every game test runs on: a real engine with physics, UI, a render system on
// the null renderer, preferences in memory, a recording audio device and a recording device, and
// an HTTP client that is offline or talks to a local server. The scenes are registered and the
// carried-over values reset, as at an application start. Input is scripted, so a test presses
// the game's controls through the pointer the way a player would.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "app/Services.h"
#include "platform/ads/AdNetwork.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/RecordingAudioDevice.h"
#include "platform/device/RecordingDevice.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Input.h"
#include "platform/net/HttpClient.h"
#include "platform/net/HttpSystem.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/prefs/MemoryPreferenceStore.h"
#include "platform/remoteconfig/RemoteConfig.h"
#include "platform/render/NullRenderer.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/Window.h"
#include "platform/ui/UiSystem.h"
#include "support/Picture.h"

namespace quembly {
struct GameSettings;
}

namespace quembly::test {

struct HarnessDef {
  bool offline = true;   // every HTTP request fails as with no connection
  int memoryMB = 4096;   // what the device reports
  std::string levelUrl;  // empty: the build's address (unreachable while offline)
  std::uint32_t seed = 1234;
  // Draw with the GL renderer into an offscreen window (540 x 960), for tests that look at the
  // picture. Falls back to the null renderer where no GL ES 3.0 context can be made.
  bool render = false;
  // The simulated ad network, made before the UI so an ad covering the game takes the pointer
  // first, as in the game. Unset: no ad network.
  std::optional<qb::AdNetworkDef> ads;
  std::optional<qb::RemoteConfigDef> remoteConfig;  // unset: no remote configuration
};

class GameHarness {
 public:
  explicit GameHarness(HarnessDef def = {});
  ~GameHarness();
  GameHarness(const GameHarness&) = delete;
  GameHarness& operator=(const GameHarness&) = delete;

  qb::Engine& engine() { return services_->engine(); }
  qb::PhysicsWorld& physics() { return services_->physics(); }
  qb::UiSystem& ui() { return services_->ui(); }
  qb::RenderSystem& render() { return services_->render(); }
  qb::MemoryPreferenceStore& prefs() { return *services_->memoryStore(); }
  qb::RecordingAudioDevice& audio() { return *services_->recordingAudio(); }
  qb::RecordingDevice& device() { return *services_->recordingDevice(); }
  qb::AdNetwork* ads() { return services_->ads(); }  // null unless HarnessDef::ads was set
  qb::ScriptedInput& input() { return input_; }
  qb::HttpClient& http() { return services_->http(); }

  // One frame of `dt` seconds (0.02 s: one physics step), or `n` of them.
  void Frame(float dt = 0.02f);
  void Frames(int n, float dt = 0.02f);
  // Runs frames until `done` holds after one (checked before the first too); false if
  // `maxFrames` frames pass first.
  bool RunUntil(const std::function<bool()>& done, int maxFrames, float dt = 0.02f);
  // Frames run since the harness was made.
  long long frames() const { return frames_; }

  // Loads a scene and runs the frame that builds it (its Start calls run in that frame too).
  void OpenScene(std::string_view name);
  // Stores `script` as the level script and `level` as "Current_Level", as the loader would,
  // then opens the play scene.
  void OpenPlay(std::string script, int level = 1);

  // Where the UI object at `path` ("Canvas/StartPanel/PlayButton"; active objects only) sits on
  // the screen: the centre of its rect, in pointer pixels. nullopt when there is no such object.
  std::optional<qb::Vector2> ScreenCentre(std::string_view path) const;
  // Presses and releases the pointer at the centre of the UI object at `path`, through the UI,
  // and runs the two frames that takes. False (and nothing pressed) when it is not there.
  bool Click(std::string_view path);

  // Puts the hole at `x` across the track (it keeps its z), out of the runner's lane for a test
  // that wants the runner to meet what stands in it.
  static void MoveHoleAcross(float x);

  // The object at `path` below a root, inactive ones included; nullptr when absent.
  static qb::GameObject* FindAny(std::string_view path);

  // Whether frames are drawn by the GL renderer (see HarnessDef::render).
  bool drawing() const { return services_->window() != nullptr; }
  // Runs one frame and returns its picture as RGBA8 rows top first (empty when not drawing);
  // also saved as a PNG at `savePath` when one is given.
  std::vector<std::uint8_t> Capture(const std::string& savePath = {});
  // Runs one frame and returns its picture with its size; kept as <name>.png in the folder
  // QUEMBLY_SHOT_DIR names, when it is set, so the pictures of a run can be looked at.
  Picture Shot(const std::string& name);

 private:
  HarnessDef def_;
  std::unique_ptr<GameSettings> savedSettings_;  // every address as it was before the harness
  int savedShadows_ = 0;
  std::unique_ptr<Services> services_;
  qb::ScriptedInput input_;
  long long frames_ = 0;
};

}  // namespace quembly::test
