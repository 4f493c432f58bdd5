/*
 * Gathers the world's registered cameras, lights and drawable components into one RenderFrame and
 * passes it to the renderer. Components enter and leave per-type lists through the static Add and
 * Remove overloads; the lists belong to the process, so each RenderSystem draws the same world.
 * Render decides whether the frame is drawn, then Draw fills it, lets the overlays append, renders
 * and, with a window, saves a requested screenshot and swaps. Until UseRenderer is called, a
 * system made without a renderer holds a placeholder, and its presence alone stops drawing.
 */
#include "platform/render/RenderSystem.h"

#include <algorithm>

#include "platform/engine/Application.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Prefetch.h"
#include "platform/engine/ServiceSlot.h"
#include "platform/engine/StartTrace.h"
#include "platform/log/Log.h"
#include "platform/render/Camera.h"
#include "platform/render/HoleCut.h"
#include "platform/render/Light.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/NullRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/Png.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/TrailRenderer.h"
#include "platform/render/Window.h"

namespace qb {
namespace {

// One list per component type, created on first use, so a component can register before a
// RenderSystem exists. The pointers are not owned and no lock guards the list: a component must be
// removed before it dies.
template <typename T>
std::vector<T*>& Registry() {
  static std::vector<T*> list;
  return list;
}
// Adding an item twice leaves one entry, so it is not drawn twice. Order of registration is kept.
template <typename T>
void AddTo(T* item) {
  auto& v = Registry<T>();
  if (std::find(v.begin(), v.end(), item) == v.end()) v.push_back(item);
}
// Removing an unlisted item does nothing. Erasing shifts the later entries, so it must not happen
// while Fill walks the same list.
template <typename T>
void RemoveFrom(T* item) {
  auto& v = Registry<T>();
  v.erase(std::remove(v.begin(), v.end(), item), v.end());
}

}  // namespace

void RenderSystem::Add(Camera* c) { AddTo(c); }
void RenderSystem::Remove(Camera* c) { RemoveFrom(c); }
void RenderSystem::Add(Light* l) { AddTo(l); }
void RenderSystem::Remove(Light* l) { RemoveFrom(l); }
void RenderSystem::Add(MeshRenderer* r) { AddTo(r); }
void RenderSystem::Remove(MeshRenderer* r) { RemoveFrom(r); }
void RenderSystem::Add(SpriteRenderer* r) { AddTo(r); }
void RenderSystem::Remove(SpriteRenderer* r) { RemoveFrom(r); }
void RenderSystem::Add(TrailRenderer* r) { AddTo(r); }
void RenderSystem::Remove(TrailRenderer* r) { RemoveFrom(r); }
void RenderSystem::Add(ParticleSystem* p) { AddTo(p); }
void RenderSystem::Remove(ParticleSystem* p) { RemoveFrom(p); }
void RenderSystem::Add(HoleCut* h) { AddTo(h); }
void RenderSystem::Remove(HoleCut* h) { RemoveFrom(h); }
const std::vector<Camera*>& RenderSystem::Cameras() { return Registry<Camera>(); }
const std::vector<Light*>& RenderSystem::Lights() { return Registry<Light>(); }

RenderSystem::RenderSystem(Engine& engine, Renderer& renderer, Window* window)
    : engine_(engine), renderer_(&renderer), window_(window) {
  ServiceSlot<RenderSystem>::Offer(this);
  engine_.AddSystem(this);
}

RenderSystem::RenderSystem(Engine& engine, Window* window)
    : engine_(engine), renderer_(nullptr), placeholder_(std::make_unique<NullRenderer>()), window_(window) {
  // Set here because renderer_ is declared before placeholder_ and so is initialised first, when
  // there is no placeholder to point to yet.
  renderer_ = placeholder_.get();
  ServiceSlot<RenderSystem>::Offer(this);
  engine_.AddSystem(this);
}

void RenderSystem::UseRenderer(Renderer& renderer) {
  // The pointer moves before the placeholder is destroyed, so renderer_ never dangles. References
  // taken earlier from renderer() or stats() end with the placeholder.
  renderer_ = &renderer;
  placeholder_.reset();
}

RenderSystem::~RenderSystem() {
  engine_.RemoveSystem(this);
  ServiceSlot<RenderSystem>::Withdraw(this);
}

RenderSystem* RenderSystem::Current() { return ServiceSlot<RenderSystem>::Current(); }

void RenderSystem::AddOverlay(std::function<void(RenderFrame&)> overlay) { overlays_.push_back(std::move(overlay)); }

// Holds one request at a time: a second one before the next draw replaces the path and the
// callback, and the first callback is never called. An empty path counts as no request.
void RenderSystem::RequestScreenshot(std::string path, std::function<void(bool)> done) {
  screenshotPath_ = std::move(path);
  screenshotDone_ = std::move(done);
}

void RenderSystem::Fill(RenderFrame& frame, int width, int height) {
  frame.Clear();
  frame.width = width;
  frame.height = height;
  // Clear leaves settings alone, so without a main camera the frame keeps the camera and
  // background it had before. Without a main light only the shadows are switched off.
  if (Camera* cam = Camera::main()) {
    frame.camera = cam->ToRenderCamera();
    frame.background = cam->backgroundColor;
  }
  if (Light* light = Light::main()) {
    frame.light.direction = light->transform()->forward();
    frame.light.color = light->color;
    frame.light.intensity = light->intensity;
    frame.light.ambient = light->ambient;
    frame.shadowQuality = light->shadows ? QualitySettings::shadows() : 0;
  } else {
    frame.shadowQuality = 0;
  }
  const std::vector<MeshRenderer*>& meshes = Registry<MeshRenderer>();
  for (std::size_t i = 0; i < meshes.size(); ++i) {
    // Prefetches in two stages: first the renderer object, then, at half the distance, its
    // transform. Reaching the transform means reading the renderer, which should have arrived in
    // cache by then.
    if (i + kPrefetchAhead < meshes.size()) Prefetch(meshes[i + kPrefetchAhead], sizeof(MeshRenderer));
    if (i + kPrefetchAhead / 2 < meshes.size())
      Prefetch(meshes[i + kPrefetchAhead / 2]->transform(), sizeof(Transform));
    MeshRenderer* r = meshes[i];
    if (!r->mesh || !r->sharedMaterial) continue;
    MeshDraw d;
    // Raw pointers only: the component's shared pointers must keep the mesh and material alive
    // until the renderer returns.
    d.mesh = r->mesh.get();
    d.material = r->sharedMaterial.get();
    d.model = r->transform()->localToWorldMatrix();
    d.tint = r->tint;
    d.castShadows = r->castShadows;
    d.receiveShadows = r->receiveShadows;
    frame.meshes.push_back(d);
  }
  for (SpriteRenderer* s : Registry<SpriteRenderer>()) {
    if (!s->sprite) continue;
    SpriteDraw d;
    // A pixelsPerUnit of zero or less falls back to 100, which avoids dividing by zero. A 200x100
    // pixel sprite at 100 becomes 2x1 units; with pivot (0.5, 0) its offset is (0, 0.5), lifting
    // the centred quad so its bottom edge sits on the object's origin.
    float ppu = s->sprite->pixelsPerUnit > 0 ? s->sprite->pixelsPerUnit : 100.0f;
    Vector3 size{s->sprite->rect.width / ppu, s->sprite->rect.height / ppu, 1};
    Vector3 offset{(0.5f - s->sprite->pivot.x) * size.x, (0.5f - s->sprite->pivot.y) * size.y, 0};
    // Size and offset apply first, in local space, so the object's rotation and scale act about
    // the pivot.
    d.model = s->transform()->localToWorldMatrix() * Matrix4x4::TRS(offset, Quaternion::identity(), size);
    d.texture = s->sprite->texture.get();
    d.uv = s->sprite->uv();
    d.color = s->color;
    d.sortingOrder = s->sortingOrder;
    d.depthTest = s->depthTest;
    frame.sprites.push_back(d);
  }
  // Scratch buffer shared by the trails; clearing it keeps its memory from one trail to the next.
  std::vector<Vector3> points;
  for (TrailRenderer* t : Registry<TrailRenderer>()) {
    // A ribbon needs at least two points to have a length.
    if (t->points().size() < 2) continue;
    points.clear();
    for (const auto& p : t->points()) points.push_back(p.position);
    TrailDraw style;
    style.headWidth = t->startWidth;
    style.tailWidth = t->endWidth;
    style.headColor = t->startColor;
    style.tailColor = t->endColor;
    style.additive = t->additive;
    frame.AddTrail(points.data(), points.size(), style);
  }
  for (HoleCut* h : Registry<HoleCut>()) {
    Vector3 p = h->transform()->position();
    if (!frame.AddHoleCut(p.x, p.z, h->worldRadius(), p.y, h->darkenDepth)) {
      // Static, so the message appears once per process rather than once per frame. The loop stops
      // here because a full frame would refuse the remaining cuts too.
      static bool told = false;
      if (!told)
        Log::Errorf("RenderSystem: more than {} hole cuts; '{}' and later ones open nothing", RenderFrame::kMaxHoleCuts,
                    h->gameObject()->name);
      told = true;
      break;
    }
  }
  for (ParticleSystem* ps : Registry<ParticleSystem>()) {
    if (ps->particles().empty()) continue;
    frame.BeginParticles(ps->texture.get(), ps->additive);
    for (const auto& p : ps->particles()) {
      // Alpha falls linearly with age: at age 1 of life 4 the fade is 0.75, so a colour alpha of
      // 0.8 is drawn as 0.6.
      float fade = 1.0f - p.age / p.life;
      Particle q;
      q.position = p.position;
      q.size = p.size;
      q.color = Color(p.color.r, p.color.g, p.color.b, p.color.a * fade);
      q.rotation = p.rotation;
      frame.particles.push_back(q);
    }
    frame.EndParticles();
  }
}

void RenderSystem::Render() {
  // A frame that has asked for another scene is not drawn in the window: the next frame builds
  // that scene and shows it, so this picture would only stand in for the last one while the
  // build runs, and drawing and swapping it made the new scene's first frame that much later.
  // Everything else of the frame runs as ever; a screenshot asked for it still draws it.
  // Until its renderer comes, the window shows what it showed.
  if (placeholder_ || (window_ && !engine_.scenes().pending.empty() && screenshotPath_.empty())) {
    ++undrawnFrames_;
    engine_.LeaveFrameUndrawn();
    return;
  }
  Draw();
}

void RenderSystem::Draw() {
  if (placeholder_) return;
  int w = window_ ? window_->drawableWidth() : Screen::width();
  int h = window_ ? window_->drawableHeight() : Screen::height();
  Fill(frame_, w, h);
  // Overlays must follow Fill, whose Clear would empty anything they had added.
  for (auto& overlay : overlays_) overlay(frame_);
  renderer_->BeginFrame();
  renderer_->Render(frame_);
  // Without a window there is nothing to read or swap, so a requested screenshot stays pending.
  if (!window_) return;
  if (!screenshotPath_.empty()) {
    std::string path;
    // Path and callback are taken out before the callback runs, so it can request another
    // screenshot without that request being wiped.
    path.swap(screenshotPath_);
    auto done = std::move(screenshotDone_);
    screenshotDone_ = nullptr;
    // Read before the swap, since the back buffer's contents are not dependable afterwards. An
    // empty result counts as a failed screenshot.
    std::vector<uint8_t> pixels = window_->ReadPixels();
    bool ok = !pixels.empty() && WritePng(path, window_->drawableWidth(), window_->drawableHeight(), pixels);
    if (ok) {
      Log::Infof("screenshot saved to {}", path);
    } else {
      Log::Errorf("screenshot to {} failed", path);
    }
    if (done) done(ok);
  }
  StartTrace::Mark("drawn; the swap next");
  window_->Swap();
}

}  // namespace qb
