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

void ParticleSystem::Emit(int count) {
  Vector3 origin = transform()->position();
  Quaternion rot = transform()->rotation();
  for (int i = 0; i < count; ++i) {
    float yaw = Random::Range(0.0f, 360.0f);
    float tilt = Random::Range(0.0f, spreadDegrees);
    Vector3 dir = rot * (Quaternion::Euler(0, yaw, 0) * (Quaternion::Euler(tilt, 0, 0) * Vector3::up()));
    Live p;
    p.position = origin;
    p.velocity = dir * Random::Range(speedMin, speedMax);
    p.age = 0;
    p.life = lifetime * Random::Range(0.7f, 1.0f);
    p.size = Random::Range(sizeMin, sizeMax);
    p.rotation = Random::Range(0.0f, 360.0f);
    p.color = palette.empty() ? Color::white()
                              : palette[static_cast<std::size_t>(Random::Range(0, static_cast<int>(palette.size())))];
    particles_.push_back(p);
  }
}

void ParticleSystem::Update() {
  float dt = Time::deltaTime();
  if (playing_ && emissionRate > 0) {
    emitDebt_ += emissionRate * dt;
    int n = static_cast<int>(emitDebt_);
    emitDebt_ -= static_cast<float>(n);
    Emit(n);
  }
  for (auto& p : particles_) {
    p.age += dt;
    p.velocity.y += gravity * dt;
    p.position += p.velocity * dt;
    p.rotation += 90.0f * dt;
  }
  particles_.erase(std::remove_if(particles_.begin(), particles_.end(),
                                  [](const Live& p) { return p.age >= p.life; }),
                   particles_.end());
  if (particles_.empty() && playing_ && loop && emissionRate <= 0) Emit(burstCount);
  if (particles_.empty() && !loop && emissionRate <= 0) playing_ = false;
}

}  // namespace qb
