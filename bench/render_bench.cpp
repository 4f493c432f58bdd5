// Frame cost of the GL renderer on this machine's software rasteriser (Mesa's llvmpipe), at the
// phone's 540 x 960, offscreen, soft shadows on. Each frame ends with glFinish, so the GPU work
// (done on the CPU by llvmpipe's threads) is inside the time.
//   BM_PlayDrawn/<pieces>  the game under the autopilot for 60 s of game time, drawn: wall and CPU
//                          time per frame, draw calls and state changes per frame
//   BM_Render2000Boxes     2,000 boxes in a few shared materials on a floor, 200 frames
//   BM_Plan2000Boxes       the CPU side alone: culling, batching, instance data
#include <benchmark/benchmark.h>

#include <GLES3/gl3.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <vector>

#include "platform/render/GlRenderer.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/Window.h"
#include "platform/render/internal/DrawPlanner.h"
#include "support/BenchPlay.h"

namespace {

using namespace qb;

constexpr int kBoxes = 2000;

struct Scene {
  std::vector<std::shared_ptr<Material>> materials;
  std::shared_ptr<Material> ground = Material::Create(Color::Hex(0xe8e0d0));
  RenderFrame frame;

  explicit Scene(int width, int height, int shadowQuality) {
    for (uint32_t hex : {0xf05a5au, 0x5ab4f0u, 0xffd23cu, 0x7ac74fu})
      materials.push_back(Material::Create(Color::Hex(hex)));
    frame.width = width;
    frame.height = height;
    frame.shadowQuality = shadowQuality;
    frame.camera.rotation = Quaternion::Euler(30, 0, 0);
    frame.meshes.reserve(kBoxes + 8);
  }

  // The track the camera sees: a floor and a field of boxes 20 across, 100 deep, ahead of it.
  void Fill(float cameraZ) {
    frame.Clear();
    frame.camera.position = {0, 7, cameraZ - 9};
    const Mesh* box = Mesh::Shared(PrimitiveShape::Box).get();
    const Mesh* plane = Mesh::Shared(PrimitiveShape::Plane).get();
    for (int k = 0; k < 8; ++k) {
      MeshDraw& d = frame.meshes.emplace_back();
      d.mesh = plane;
      d.material = ground.get();
      d.model = Matrix4x4::TRS({0, 0, k * 10.0f + 5}, Quaternion::identity(), {1.2f, 1, 1});
      d.castShadows = false;
    }
    for (int i = 0; i < kBoxes; ++i) {
      MeshDraw& d = frame.meshes.emplace_back();
      d.mesh = box;
      d.material = materials[i % materials.size()].get();
      float x = (i % 20 - 9.5f) * 0.55f, z = (i / 20) * 0.8f;
      d.model = Matrix4x4::TRS({x, 0.25f, z}, Quaternion::Euler(0, i * 7.0f, 0), {0.4f, 0.5f, 0.4f});
    }
  }
};

void Percentiles(benchmark::State& state, std::vector<double>& ms) {
  if (ms.empty()) return;
  std::sort(ms.begin(), ms.end());
  auto at = [&](double q) { return ms[std::min(ms.size() - 1, static_cast<size_t>(q * (ms.size() - 1) + 0.5))]; };
  state.counters["p50_ms"] = at(0.50);
  state.counters["p99_ms"] = at(0.99);
  state.counters["max_ms"] = ms.back();
}

// Args: shadow quality, MSAA samples.
void BM_Render2000Boxes(benchmark::State& state) {
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  WindowDef def;
  def.offscreen = true;
  def.vsync = false;
  def.msaaSamples = static_cast<int>(state.range(1));
  auto window = Window::Create(def);
  auto renderer = window ? GlRenderer::Create() : nullptr;
  if (!renderer) {
    state.SkipWithError("no OpenGL ES 3.0 context (SDL offscreen/EGL)");
    return;
  }
  Scene scene(window->drawableWidth(), window->drawableHeight(), static_cast<int>(state.range(0)));
  // Warm up: uploads, shader compiles inside the driver.
  for (int i = 0; i < 3; ++i) {
    scene.Fill(0);
    renderer->BeginFrame();
    renderer->Render(scene.frame);
    glFinish();
    window->Swap();
  }
  std::vector<double> ms;
  ms.reserve(static_cast<size_t>(state.max_iterations));
  float z = 0;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    scene.Fill(z);
    renderer->BeginFrame();
    renderer->Render(scene.frame);
    glFinish();
    window->Swap();
    ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    z += 0.05f;  // the camera runs forward, as in play
  }
  Percentiles(state, ms);
  const RenderStats& s = renderer->Stats();
  state.counters["draw_calls"] = s.drawCalls;
  state.counters["visible"] = s.instances;
  state.counters["culled"] = s.culled;
  state.counters["casters"] = s.shadowCasters;
  state.counters["triangles"] = static_cast<double>(s.triangles);
  state.counters["samples"] = window->samples();
}
BENCHMARK(BM_Render2000Boxes)
    ->ArgNames({"shadows", "msaa"})
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({2, 0})
    ->Args({2, 4})
    ->Iterations(200)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The CPU side alone: culling, batching and laying out instance data for the same scene.
void BM_Plan2000Boxes(benchmark::State& state) {
  Scene scene(540, 960, 2);
  scene.Fill(0);
  DrawPlanner planner;
  FramePlan plan;
  for (auto _ : state) {
    planner.Plan(scene.frame, 2048, plan);
    benchmark::DoNotOptimize(plan.instances.data());
  }
  state.counters["batches"] = static_cast<double>(plan.opaque.size() + plan.casters.size());
}
BENCHMARK(BM_Plan2000Boxes)->Unit(benchmark::kMicrosecond);

// Args: pieces, MSAA samples and the shadow map's size (-1: the game's own), frames.
void BM_PlayDrawn(benchmark::State& state) {
  const int pieces = static_cast<int>(state.range(0));
  quembly::bench::BenchGameDef def;
  def.render = true;
  def.shadows = 2;
  def.msaaSamples = static_cast<int>(state.range(1));
  def.shadowMapSize = static_cast<int>(state.range(2));
  const int frames = static_cast<int>(state.range(3));
  quembly::bench::BenchGame game(def);
  if (!game.drawing()) {
    state.SkipWithError("no OpenGL ES 3.0 context (SDL offscreen/EGL)");
    return;
  }
  quembly::bench::PlayRecord r;
  for (auto _ : state) r = quembly::bench::Play(game, pieces, frames);
  using quembly::bench::SpreadOf;
  auto report = [&](const std::string& name, const std::vector<double>& v) {
    auto s = SpreadOf(v);
    state.counters[name + "_p50"] = s.p50;
    state.counters[name + "_p99"] = s.p99;
    state.counters[name + "_max"] = s.max;
  };
  report("wall_ms", r.wall);
  report("cpu_ms", r.cpu);              // the main thread
  report("process_cpu_ms", r.process);  // llvmpipe's threads included
  report("draw_calls", r.drawCalls);
  report("state_changes", r.stateChanges);
  state.counters["draw_calls_mean"] = SpreadOf(r.drawCalls).mean;
  state.counters["state_changes_mean"] = SpreadOf(r.stateChanges).mean;
  state.counters["won"] = r.won;
  state.counters["lost"] = r.lost;
}
// The game as it ships (its window's multisampling, its shadow map) for 60 s of game time; then
// what the software renderer's frame time is made of: 1,000 frames of the 12-piece level with
// multisampling off and smaller shadow maps.
BENCHMARK(BM_PlayDrawn)
    ->ArgNames({"pieces", "msaa", "shadow_map", "frames"})
    ->Args({2, -1, -1, 3000})
    ->Args({12, -1, -1, 3000})
    ->Args({1000, -1, -1, 3000})
    ->Args({12, 0, -1, 1000})
    ->Args({12, 4, 1024, 1000})
    ->Args({12, 0, 1024, 1000})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
