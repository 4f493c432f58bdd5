/*
 * Emits particles in a cone around the object's up axis, then ages and moves them until their life
 * runs out. Play emits a burst at once, and Update adds any steady emission, advances what is live
 * and decides whether to repeat or finish. Random values come through Draw, which picks the shared
 * generator or this system's own. OnDisable drops the live particles, while Stop lets them run
 * out.
 */
#include "platform/render/ParticleSystem.h"

#include <algorithm>

#include "platform/engine/GameObject.h"
#include "platform/engine/Random.h"
#include "platform/engine/Time.h"
#include "platform/render/RenderSystem.h"

namespace qb {

void ParticleSystem::OnEnable() {
  RenderSystem::Add(this);
  if (playOnEnable) Play();
}
void ParticleSystem::OnDisable() {
  RenderSystem::Remove(this);
  particles_.clear();
  playing_ = false;
}

void ParticleSystem::Play() {
  playing_ = true;
  emitDebt_ = 0;
  Emit(burstCount);
}

void ParticleSystem::Stop() { playing_ = false; }

float ParticleSystem::Draw(float min, float max) {
  // Seed 0 means the shared generator, so these draws then advance its sequence.
  if (seed == 0) return Random::Range(min, max);
  float t = static_cast<float>(own_() - std::minstd_rand::min()) /
            static_cast<float>(std::minstd_rand::max() - std::minstd_rand::min());
  return min + (max - min) * t;
}

int ParticleSystem::Draw(int min, int max) {
  if (seed == 0) return Random::Range(min, max);
  if (max <= min) return min;
  return min + static_cast<int>(own_() % static_cast<std::uint32_t>(max - min));
}

void ParticleSystem::Emit(int count) {
  if (seed != 0 && !ownSeeded_) {
    // Seeded once only, so later bursts continue the sequence instead of repeating the first one.
    own_.seed(seed);
    ownSeeded_ = true;
  }
  Vector3 origin = transform()->position();
  Quaternion rot = transform()->rotation();
  for (int i = 0; i < count; ++i) {
    float yaw = Draw(0.0f, 360.0f);
    float tilt = Draw(0.0f, spreadDegrees);
    Vector3 dir = rot * (Quaternion::Euler(0, yaw, 0) * (Quaternion::Euler(tilt, 0, 0) * Vector3::up()));
    Live p;
    p.position = origin;
    p.velocity = dir * Draw(speedMin, speedMax);
    p.age = 0;
    p.life = lifetime * Draw(0.7f, 1.0f);
    p.size = Draw(sizeMin, sizeMax);
    p.rotation = Draw(0.0f, 360.0f);
    p.color =
        palette.empty() ? Color::white() : palette[static_cast<std::size_t>(Draw(0, static_cast<int>(palette.size())))];
    particles_.push_back(p);
  }
}

void ParticleSystem::Update() {
  float dt = Time::deltaTime();
  if (playing_ && emissionRate > 0) {
    emitDebt_ += emissionRate * dt;
    int n = static_cast<int>(emitDebt_);
    // The fraction is carried over, so low rates still emit at high frame rates.
    emitDebt_ -= static_cast<float>(n);
    Emit(n);
  }
  for (auto& p : particles_) {
    p.age += dt;
    p.velocity.y += gravity * dt;
    p.position += p.velocity * dt;
    p.rotation += 90.0f * dt;
  }
  particles_.erase(std::remove_if(particles_.begin(), particles_.end(), [](const Live& p) { return p.age >= p.life; }),
                   particles_.end());
  // A looping burst repeats only after its last particle has died.
  if (particles_.empty() && playing_ && loop && emissionRate <= 0) Emit(burstCount);
  if (particles_.empty() && !loop && emissionRate <= 0) playing_ = false;
}

}  // namespace qb
