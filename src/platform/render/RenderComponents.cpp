// Camera, light and renderer components, and the render system that turns them into a frame.
#include <algorithm>
#include <cmath>

#include "platform/engine/Application.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Random.h"
#include "platform/engine/Time.h"
#include "platform/log/Log.h"
#include "platform/render/Camera.h"
#include "platform/render/HoleCut.h"
#include "platform/render/Light.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/Png.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/TrailRenderer.h"
#include "platform/render/Window.h"

namespace qb {
namespace {

// One list per component type, made on first use and kept in the order components were added. It
// holds plain pointers and owns nothing, so a component must be removed before it is destroyed.
template <typename T>
std::vector<T*>& Registry() {
  static std::vector<T*> list;
  return list;
}
template <typename T>
void AddTo(T* item) {
  // Adding an item that is already listed changes nothing, so it cannot be drawn twice.
  auto& v = Registry<T>();
  if (std::find(v.begin(), v.end(), item) == v.end()) v.push_back(item);
}
template <typename T>
void RemoveFrom(T* item) {
  // Keeps the order of the remaining items; removing one that is not listed has no effect.
  auto& v = Registry<T>();
  v.erase(std::remove(v.begin(), v.end(), item), v.end());
}

// SetShadows holds this between 0 and 2; Fill passes 0 instead when there is no light or its
// shadows are off.
int g_shadowQuality = 2;
RenderSystem* g_renderSystem = nullptr;

}  // namespace

// --- Camera ---

Camera* Camera::main() {
  // An active camera tagged MainCamera wins at once. Otherwise the first active one in the list is
  // used, or null if there is none.
  Camera* first = nullptr;
  for (Camera* c : Registry<Camera>()) {
    if (!c->isActiveAndEnabled()) continue;
    if (c->CompareTag("MainCamera")) return c;
    if (!first) first = c;
  }
  return first;
}

RenderCamera Camera::ToRenderCamera() const {
  RenderCamera rc;
  // The offset is added along world axes; it does not turn with the camera.
  rc.position = transform()->position() + viewOffset;
  rc.rotation = transform()->rotation();
  rc.fieldOfView = fieldOfView;
  rc.nearClip = nearClipPlane;
  rc.farClip = farClipPlane;
  rc.orthographic = orthographic;
  rc.orthographicSize = orthographicSize;
  return rc;
}

// Takes the point through view and projection, then maps -1..1 to pixels with y growing upwards.
// On a screen 800 wide, nx = 0 gives x = 400 and nx = -1 gives x = 0. The returned z is the
// negated view-space z, not a depth buffer value.
Vector3 Camera::WorldToScreenPoint(Vector3 world) const {
  float w = static_cast<float>(Screen::width());
  float h = static_cast<float>(Screen::height());
  RenderCamera rc = ToRenderCamera();
  Matrix4x4 view = rc.ViewMatrix();
  Vector3 v = view.MultiplyPoint3x4(world);
  Vector4 clip = rc.ProjectionMatrix(w / h).Multiply({v.x, v.y, v.z, 1});
  // Keeps the division finite for a point whose clip w is about 0.
  float cw = std::fabs(clip.w) > 1e-6f ? clip.w : 1e-6f;
  float nx = clip.x / cw, ny = clip.y / cw;
  return {(nx * 0.5f + 0.5f) * w, (ny * 0.5f + 0.5f) * h, -v.z};
}

void Camera::OnEnable() { RenderSystem::Add(this); }
void Camera::OnDisable() { RenderSystem::Remove(this); }

// --- Light ---

Light* Light::main() {
  // The earliest added light that is active is the main one; Fill uses no other.
  for (Light* l : Registry<Light>())
    if (l->isActiveAndEnabled()) return l;
  return nullptr;
}
void Light::OnEnable() { RenderSystem::Add(this); }
void Light::OnDisable() { RenderSystem::Remove(this); }

int QualitySettings::shadows() { return g_shadowQuality; }
// Values out of range are pulled in, so 5 is stored as 2.
void QualitySettings::SetShadows(int quality) { g_shadowQuality = std::clamp(quality, 0, 2); }

// --- renderers ---

void MeshRenderer::OnEnable() { RenderSystem::Add(this); }
void MeshRenderer::OnDisable() { RenderSystem::Remove(this); }
void SpriteRenderer::OnEnable() { RenderSystem::Add(this); }
void SpriteRenderer::OnDisable() { RenderSystem::Remove(this); }

void TrailRenderer::OnEnable() {
  // Drops the points of an earlier run, so the trail does not stretch from where the object was
  // last enabled.
  points_.clear();
  RenderSystem::Add(this);
}
void TrailRenderer::OnDisable() { RenderSystem::Remove(this); }

// Points run from newest at the front to oldest at the back. Age trimming therefore works from the
// back, and it stops at one point so that the head remains however old it is.
void TrailRenderer::LateUpdate() {
  double now = Time::time();
  Vector3 p = transform()->position();
  if (points_.empty() || (points_.front().position - p).magnitude() >= minVertexDistance) {
    points_.push_front({p, now});
  } else {
    points_.front().position = p;  // the head follows the object between new points
  }
  while (points_.size() > 1 && now - points_.back().born > time) points_.pop_back();
  // Caps the trail's length by cutting off the oldest points.
  if (points_.size() > 512) points_.resize(512);
}

void ParticleSystem::OnEnable() {
  RenderSystem::Add(this);
  if (playOnEnable) Play();
}
void ParticleSystem::OnDisable() {
  RenderSystem::Remove(this);
  particles_.clear();
  playing_ = false;
}

// The burst adds to particles that are still alive, so calling this again while playing thickens
// the effect.
void ParticleSystem::Play() {
  playing_ = true;
  // A fraction of a particle left from an earlier run must not count towards this one.
  emitDebt_ = 0;
  Emit(burstCount);
}

// Only emission ends here; Update keeps moving and ageing the live particles until they die.
void ParticleSystem::Stop() { playing_ = false; }

float ParticleSystem::Draw(float min, float max) {
  if (seed == 0) return Random::Range(min, max);
  // Scales the generator's whole output range to 0..1, with both ends possible.
  float t = static_cast<float>(own_() - std::minstd_rand::min()) /
            static_cast<float>(std::minstd_rand::max() - std::minstd_rand::min());
  return min + (max - min) * t;
}

int ParticleSystem::Draw(int min, int max) {
  if (seed == 0) return Random::Range(min, max);
  if (max <= min) return min;
  // The upper bound is left out, which keeps a palette index valid: with min 0 and max 5, a raw
  // value of 12 gives 2.
  return min + static_cast<int>(own_() % static_cast<std::uint32_t>(max - min));
}

void ParticleSystem::Emit(int count) {
  // Seeds on the first emission only. Later bursts continue the sequence, and changing one
  // non-zero seed to another after that has no effect.
  if (seed != 0 && !ownSeeded_) {
    own_.seed(seed);
    ownSeeded_ = true;
  }
  Vector3 origin = transform()->position();
  Quaternion rot = transform()->rotation();
  for (int i = 0; i < count; ++i) {
    // With a seed, the order of the draws in this loop is part of the result: adding, removing or
    // swapping one changes every later value.
    float yaw = Draw(0.0f, 360.0f);
    float tilt = Draw(0.0f, spreadDegrees);
    // Read from the right: tilt the up vector by up to spreadDegrees, spin it around y, then turn
    // it with the object. The spread is thus measured from the axis to the cone's side, not across
    // the whole cone.
    Vector3 dir = rot * (Quaternion::Euler(0, yaw, 0) * (Quaternion::Euler(tilt, 0, 0) * Vector3::up()));
    Live p;
    p.position = origin;
    p.velocity = dir * Draw(speedMin, speedMax);
    p.age = 0;
    // Lives vary so that a burst thins out gradually; a lifetime of 1.5 gives 1.05 to 1.5 seconds.
    p.life = lifetime * Draw(0.7f, 1.0f);
    p.size = Draw(sizeMin, sizeMax);
    p.rotation = Draw(0.0f, 360.0f);
    p.color = palette.empty() ? Color::white()
                              : palette[static_cast<std::size_t>(Draw(0, static_cast<int>(palette.size())))];
    particles_.push_back(p);
  }
}

void ParticleSystem::Update() {
  float dt = Time::deltaTime();
  if (playing_ && emissionRate > 0) {
    // Collects fractions of particles across frames. At 40 per second and a step of 0.0625 s the
    // debt is 2.5, so 2 are emitted and 0.5 stays; the next frame reaches 3.0 and emits 3.
    emitDebt_ += emissionRate * dt;
    int n = static_cast<int>(emitDebt_);
    emitDebt_ -= static_cast<float>(n);
    Emit(n);
  }
  // Particles emitted just above are advanced in this same frame too.
  for (auto& p : particles_) {
    p.age += dt;
    // Velocity changes before position, so this frame's gravity already affects the move.
    p.velocity.y += gravity * dt;
    p.position += p.velocity * dt;
    p.rotation += 90.0f * dt;
  }
  // Whatever remains has age below life, which keeps the fade computed in Fill above 0.
  particles_.erase(std::remove_if(particles_.begin(), particles_.end(),
                                  [](const Live& p) { return p.age >= p.life; }),
                   particles_.end());
  // A looping burst starts again only when the last particle of the previous one is gone.
  if (particles_.empty() && playing_ && loop && emissionRate <= 0) Emit(burstCount);
  // A single burst ends by itself; with a steady rate the system plays until Stop or OnDisable.
  if (particles_.empty() && !loop && emissionRate <= 0) playing_ = false;
}

// --- the render system ---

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
// This is the live list, not a copy, so enabling or disabling a camera while iterating over it can
// invalidate the iteration.
const std::vector<Camera*>& RenderSystem::Cameras() { return Registry<Camera>(); }
const std::vector<Light*>& RenderSystem::Lights() { return Registry<Light>(); }

// Registers with the engine and becomes the current system, replacing any earlier one. The engine
// must outlive this object, because the destructor calls it again.
RenderSystem::RenderSystem(Engine& engine, Renderer& renderer, Window* window)
    : engine_(engine), renderer_(renderer), window_(window) {
  engine_.AddSystem(this);
  g_renderSystem = this;
}

RenderSystem::~RenderSystem() {
  engine_.RemoveSystem(this);
  // A system created later may have taken over as current, and it must stay so.
  if (g_renderSystem == this) g_renderSystem = nullptr;
}

RenderSystem* RenderSystem::Current() { return g_renderSystem; }

// Overlays run every frame in the order they were added, after Fill, so what they append is not
// cleared before drawing.
void RenderSystem::AddOverlay(std::function<void(RenderFrame&)> overlay) {
  overlays_.push_back(std::move(overlay));
}

// Holds a single request until a Render with a window serves it. A second request before then
// replaces the first, whose callback is not called.
void RenderSystem::RequestScreenshot(std::string path, std::function<void(bool)> done) {
  screenshotPath_ = std::move(path);
  screenshotDone_ = std::move(done);
}

// Rebuilds the frame from the registered components. Clear empties the lists but leaves the
// camera, background and light values, so without an active camera the last ones stay in use.
void RenderSystem::Fill(RenderFrame& frame, int width, int height) {
  frame.Clear();
  frame.width = width;
  frame.height = height;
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
  for (MeshRenderer* r : Registry<MeshRenderer>()) {
    if (!r->mesh || !r->sharedMaterial) continue;
    MeshDraw d;
    // The draw borrows the mesh and material, which the renderer component keeps alive, so the
    // frame must be drawn before those are released.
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
    // Guards the divisions below against zero or negative values.
    float ppu = s->sprite->pixelsPerUnit > 0 ? s->sprite->pixelsPerUnit : 100.0f;
    Vector3 size{s->sprite->rect.width / ppu, s->sprite->rect.height / ppu, 1};
    // Moves the quad's centre so that the pivot lands on the object's origin. A sprite 200 pixels
    // wide at 100 per unit is 2 units wide; pivot x = 0 shifts it by +1, putting its left edge at
    // the origin.
    Vector3 offset{(0.5f - s->sprite->pivot.x) * size.x, (0.5f - s->sprite->pivot.y) * size.y, 0};
    // Size and pivot shift apply before the object's transform, so the sprite turns and scales
    // around its pivot.
    d.model = s->transform()->localToWorldMatrix() * Matrix4x4::TRS(offset, Quaternion::identity(), size);
    d.texture = s->sprite->texture.get();
    d.uv = s->sprite->uv();
    d.color = s->color;
    d.sortingOrder = s->sortingOrder;
    d.depthTest = s->depthTest;
    frame.sprites.push_back(d);
  }
  std::vector<Vector3> points;
  for (TrailRenderer* t : Registry<TrailRenderer>()) {
    // A single point has no length to draw.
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
      // Logs once per run of the program, not once per frame. The loop then ends, since a full
      // frame would refuse the remaining cuts as well.
      static bool told = false;
      if (!told) Log::Errorf("RenderSystem: more than {} hole cuts; '{}' and later ones open nothing",
                             RenderFrame::kMaxHoleCuts, h->gameObject()->name);
      told = true;
      break;
    }
  }
  for (ParticleSystem* ps : Registry<ParticleSystem>()) {
    // A system with nothing alive adds no batch. Otherwise all its particles must be pushed
    // between BeginParticles and EndParticles, which work out the batch's range from the list
    // size.
    if (ps->particles().empty()) continue;
    frame.BeginParticles(ps->texture.get(), ps->additive);
    for (const auto& p : ps->particles()) {
      // Alpha falls evenly with age: at half its life a particle has half its palette alpha.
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

// Overlays must follow Fill, which clears the frame, and come before the renderer reads it.
// Without a window the size comes from Screen and the work ends after rendering, leaving a
// requested screenshot pending.
void RenderSystem::Render() {
  int w = window_ ? window_->drawableWidth() : Screen::width();
  int h = window_ ? window_->drawableHeight() : Screen::height();
  Fill(frame_, w, h);
  for (auto& overlay : overlays_) overlay(frame_);
  renderer_.BeginFrame();
  renderer_.Render(frame_);
  if (!window_) return;
  if (!screenshotPath_.empty()) {
    std::string path;
    // The request is taken out of the members first, so the callback can ask for another
    // screenshot without it being wiped here.
    path.swap(screenshotPath_);
    auto done = std::move(screenshotDone_);
    screenshotDone_ = nullptr;
    // Read before Swap, while the frame just drawn has not yet been handed over for display.
    std::vector<uint8_t> pixels = window_->ReadPixels();
    // An empty read counts as a failure, and the callback still hears about it.
    bool ok = !pixels.empty() && WritePng(path, window_->drawableWidth(), window_->drawableHeight(), pixels);
    if (ok) {
      Log::Infof("screenshot saved to {}", path);
    } else {
      Log::Errorf("screenshot to {} failed", path);
    }
    if (done) done(ok);
  }
  window_->Swap();
}

}  // namespace qb
