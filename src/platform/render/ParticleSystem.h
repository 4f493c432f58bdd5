#pragma once
// Simple particles: bursts or a steady rate from the object's position, with gravity and a colour
// that fades over each particle's life. Enough for a finish-line celebration.
#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"
#include "platform/render/Texture.h"

namespace qb {

class ParticleSystem : public Component {
 public:
  float lifetime = 1.5f;
  float speedMin = 3.0f, speedMax = 7.0f;
  float spreadDegrees = 35.0f;  // cone around the object's up axis
  float sizeMin = 0.12f, sizeMax = 0.25f;
  float gravity = -9.81f;
  float emissionRate = 0;  // particles per second while playing
  int burstCount = 60;     // emitted at Play
  std::vector<Color> palette{Color::Hex(0xff5a5a), Color::Hex(0xffd23f), Color::Hex(0x3ec1ff), Color::Hex(0x7dff6a),
                             Color::Hex(0xff8ef0)};
  bool playOnEnable = true;
  bool loop = false;
  std::shared_ptr<Texture> texture;
  bool additive = false;
  // Non-zero: the particles are drawn from a generator of this system's own, seeded with this,
  // so a burst for show leaves the shared generator (and all it decides) as it was.
  std::uint32_t seed = 0;

  void Play();
  void Stop();
  bool isPlaying() const { return playing_; }
  std::size_t particleCount() const { return particles_.size(); }

  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

  struct Live {
    Vector3 position, velocity;
    float age, life, size, rotation;
    Color color;
  };
  const std::vector<Live>& particles() const { return particles_; }

 private:
  void Emit(int count);
  float Draw(float min, float max);
  int Draw(int min, int max);
  std::vector<Live> particles_;
  bool playing_ = false;
  float emitDebt_ = 0;
  std::minstd_rand own_;
  bool ownSeeded_ = false;
};

}  // namespace qb
