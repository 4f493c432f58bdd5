#pragma once
// Engine-internal: what the engine's own files share (the frame loop, time, scenes).
#include <chrono>
#include <functional>
#include <map>
#include <string>

#include "platform/engine/Scene.h"

namespace qb::engine_detail {

using SteadyClock = std::chrono::steady_clock;

// The engine library's static initialisation: real time counts from here.
extern const SteadyClock::time_point kProcessStart;

// Every registered scene builder, by name.
std::map<std::string, SceneManager::Builder, std::less<>>& SceneRegistry();

// Waits for the preparation of `name` when one was started (main thread).
void FinishPreparation(std::string_view name);
// Waits for every preparation started (the engine's end: nothing may still be making content).
void FinishPreparations();

}  // namespace qb::engine_detail
