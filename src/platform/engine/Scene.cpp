/*
 * Keeps two process-wide maps, one of scene builders and one of preparation work, and turns load
 * requests into a pending name in the engine's scene state; nothing is built here. Prepare and
 * PrepareMore hand work to threads and keep the shared futures, which the FinishPreparation
 * functions wait on and then clear. The maps have no lock, so calls that reach them must not
 * overlap.
 */
#include "platform/engine/Scene.h"

#include <chrono>
#include <exception>
#include <future>
#include <system_error>
#include <map>
#include <utility>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/engine/internal/EngineInternal.h"
#include "platform/log/Log.h"

namespace qb {

namespace engine_detail {
// Allocated on first use, so registration from static initialisers works in whatever order they
// run. The transparent comparator lets a string_view be looked up without building a string.
std::map<std::string, SceneManager::Builder, std::less<>>& SceneRegistry() {
  static auto* r = new std::map<std::string, SceneManager::Builder, std::less<>>();
  return *r;
}

namespace {

struct PreparationState {
  SceneManager::Preparation work;
  std::shared_future<void> running;  // valid once started; the content it makes lives for the process
  std::vector<std::shared_future<void>> more;  // PrepareMore's, in the order asked
  // Stays true after the futures are cleared, which tells finished work from work never asked for.
  bool started = false;
};

// Kept for the process (never destroyed), like the content the preparations make.
std::map<std::string, PreparationState, std::less<>>& Preparations() {
  static auto* p = new std::map<std::string, PreparationState, std::less<>>();
  return *p;
}

void Wait(std::shared_future<void>& running) {
  if (!running.valid()) return;
  running.wait();
  // A preparation that threw leaves its content to the build, which makes it again (and meets
  // the same fault where it can be told).
  try {
    running.get();
  } catch (const std::exception& e) {
    Log::Errorf("a scene's preparation failed: {}", e.what());
  }
  // Dropping the future makes a later wait return at once, so one failure is logged once.
  running = {};
}

void Wait(PreparationState& p) {
  Wait(p.running);
  for (std::shared_future<void>& f : p.more) Wait(f);
  p.more.clear();
}

bool Running(const std::shared_future<void>& f) {
  // A zero timeout polls without blocking; an invalid future counts as not running.
  return f.valid() && f.wait_for(std::chrono::seconds(0)) != std::future_status::ready;
}

// Work for a worker; an invalid future where no thread can be had.
std::shared_future<void> OnWorker(std::string_view name, SceneManager::Preparation work) {
#ifndef __EMSCRIPTEN__
  try {
    // The last copy of a future from std::async blocks on destruction until the work ends, so the
    // caller has to store the result or it would wait right here.
    return std::async(std::launch::async, std::move(work)).share();
  } catch (const std::system_error& e) {
    Log::Infof("scene '{}': no thread for its preparation ({}); its build makes its content", name, e.what());
  }
#else
  (void)name;
  (void)work;
#endif
  return {};
}

}  // namespace

void FinishPreparation(std::string_view name) {
  auto& all = Preparations();
  if (auto it = all.find(name); it != all.end()) Wait(it->second);
}

void FinishPreparations() {
  for (auto& [name, p] : Preparations()) Wait(p);
}

}  // namespace engine_detail

void SceneManager::Register(std::string name, Builder builder, Preparation prepare) {
  if (prepare) {
    // Uses the name before the registry line below moves it away.
    auto& p = engine_detail::Preparations()[name];
    // Registering again (tests do) changes nothing once the work has been started.
    if (!p.started) p.work = std::move(prepare);
  }
  engine_detail::SceneRegistry()[std::move(name)] = std::move(builder);
}

void SceneManager::Prepare(std::string_view name) {
  auto& all = engine_detail::Preparations();
  auto it = all.find(name);
  if (it == all.end() || it->second.started) return;
  engine_detail::PreparationState& p = it->second;
  // Set even when no thread can be had: there is no second try, and Prepared then answers true
  // because nothing is running.
  p.started = true;
  p.running = engine_detail::OnWorker(name, std::move(p.work));
  p.work = nullptr;
}

void SceneManager::PrepareMore(std::string_view name, Preparation work) {
  if (!Has(name) || !work) return;
  auto& all = engine_detail::Preparations();
  auto it = all.find(name);
  // A scene registered without a preparation has no entry yet; the new one keeps `started` false.
  if (it == all.end()) it = all.emplace(std::string(name), engine_detail::PreparationState{}).first;
  std::shared_future<void> f = engine_detail::OnWorker(name, std::move(work));
  if (f.valid()) it->second.more.push_back(std::move(f));
}

bool SceneManager::Prepared(std::string_view name) {
  auto& all = engine_detail::Preparations();
  auto it = all.find(name);
  if (it == all.end() || !it->second.started) return false;
  const engine_detail::PreparationState& p = it->second;
  if (engine_detail::Running(p.running)) return false;
  for (const std::shared_future<void>& f : p.more)
    if (engine_detail::Running(f)) return false;
  return true;
}

bool SceneManager::Has(std::string_view name) {
  return engine_detail::SceneRegistry().find(name) != engine_detail::SceneRegistry().end();
}

void SceneManager::LoadScene(std::string_view name) {
  if (!Has(name)) {
    Log::Errorf("LoadScene: no scene named '{}'", name);
    return;
  }
  // A later request overwrites an earlier one: asking for A, then B, leaves only B pending.
  Engine::Current().scenes().pending = std::string(name);
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(std::string_view name) {
  auto op = std::make_shared<AsyncOperation>();
  if (!Has(name)) {
    Log::Errorf("LoadSceneAsync: no scene named '{}'", name);
    // Marked done so that a caller waiting on it does not wait forever; progress stays 0.
    op->isDone = true;
    return op;
  }
  auto& s = Engine::Current().scenes();
  s.pending = std::string(name);
  op->progress = 0.9f;
  s.waiting.push_back(op);
  return op;
}

Scene SceneManager::GetActiveScene() {
  Scene s;
  s.name = Engine::Current().scenes().active;
  return s;
}

}  // namespace qb
