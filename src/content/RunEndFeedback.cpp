#include "content/RunEndFeedback.h"

#include "common/PreferenceKeys.h"
#include "content/CameraShake.h"
#include "content/Catalogue.h"
#include "gameplay/BallController.h"
#include "gameplay/GameManager.h"
#include "platform/audio/AudioSource.h"
#include "platform/engine/GameObject.h"
#include "platform/prefs/PlayerPrefs.h"
#include "platform/render/Camera.h"
#include "platform/render/ParticleSystem.h"

namespace quembly {

namespace {

// A one-shot burst at `at`, on an object kept inactive until it is set up: an active one would
// play its default burst the moment the system is added. Its own generator keeps the shared one
// untouched: a burst is for show and must not change what comes next. Go() sets it off.
qb::ParticleSystem* Burst(const char* name, qb::Vector3 at, std::uint32_t seed) {
  qb::GameObject* go = qb::GameObject::Create(name);
  go->SetActive(false);
  go->transform()->SetPosition(at);
  auto* ps = go->AddComponent<qb::ParticleSystem>();
  ps->seed = seed;
  return ps;
}

void Go(qb::ParticleSystem* ps, float removeAfter) {
  ps->gameObject()->SetActive(true);  // plays on enable
  qb::Destroy(ps->gameObject(), removeAfter);
}

}  // namespace

void RunEndFeedback::Start() {
  GameManager* gm = GameManager::Instance.get();
  ended_ = gm && gm->GameEnded;
}

void RunEndFeedback::LateUpdate() {
  GameManager* gm = GameManager::Instance.get();
  if (!gm || ended_ || !gm->GameEnded) return;
  ended_ = true;
  // A loss opens the death screen's flag at once; a win does not.
  if (gm->Isdiepanelopen)
    Hit();
  else
    Celebrate();
}

void RunEndFeedback::Sound(const std::shared_ptr<qb::AudioClip>& clip, int semitones) {
  // Behind the same setting as every other sound of the game.
  if (!voice || !clip || qb::PlayerPrefs::GetInt(keys::Sound, 1) != 1) return;
  voice->SetClipPitch(clip, semitones);
  voice->PlayClip(clip);
}

void RunEndFeedback::Hit() {
  hit_ = true;
  Sound(hitSound);
  if (qb::Camera* camera = qb::Camera::main())
    if (auto* shake = camera->GetComponent<CameraShake>()) shake->Shake(shakeAmplitude, shakeSeconds);
  BallController* runner = BallController::Instance.get();
  if (!runner) return;
  qb::ParticleSystem* ps = Burst("HitBurst", runner->transform()->position() + qb::Vector3{0, 0.7f, 0.1f}, 16);
  ps->burstCount = burstCount;
  ps->lifetime = 0.8f;
  ps->speedMin = 3.5f;
  ps->speedMax = 8;
  ps->spreadDegrees = 85;
  ps->gravity = -14;
  ps->sizeMin = 0.2f;
  ps->sizeMax = 0.42f;
  ps->palette.clear();
  for (const auto& m : content::SharedMaterials().obstacles) ps->palette.push_back(m->color);
  ps->palette.push_back(qb::Color::white());
  Go(ps, 1.2f);
}

void RunEndFeedback::Celebrate() {
  won_ = true;
  StartCoroutine("Fireworks", Fireworks());
}

qb::Routine RunEndFeedback::Fireworks() {
  static const std::vector<qb::Color> kSparks = {qb::Color::Hex(0xffd23f), qb::Color::Hex(0xff5fa2),
                                                 qb::Color::Hex(0x3df2ff), qb::Color::Hex(0x7dff6a),
                                                 qb::Color::Hex(0xffffff)};
  for (int i = 0; i < fireworkCount; ++i) {
    qb::Vector3 base = finish ? finish->position() : transform()->position();
    // Left, right and middle in turn, over the track just past the arch: high enough to be over
    // the runner, low enough to burst in the open middle of the view rather than under the HUD.
    const float across[] = {-2.6f, 2.6f, 0.0f, -1.5f, 1.5f};
    qb::Vector3 at = base + qb::Vector3{across[i % 5], 4.0f + 0.8f * static_cast<float>(i % 2), 2.0f};
    qb::ParticleSystem* ps = Burst("Firework", at, 100u + static_cast<std::uint32_t>(i));
    ps->burstCount = 70;
    ps->lifetime = 1.3f;
    ps->speedMin = 3.5f;
    ps->speedMax = 6.5f;
    ps->spreadDegrees = 180;
    ps->gravity = -3;
    ps->sizeMin = 0.16f;
    ps->sizeMax = 0.32f;
    // Blended, not added: added light washes out to white over the pale track.
    ps->additive = false;
    ps->palette = {kSparks[static_cast<std::size_t>(i) % kSparks.size()], qb::Color::white()};
    Go(ps, 1.6f);
    Sound(fireworkSound,
          fireworkPitches.empty() ? 0 : fireworkPitches[static_cast<std::size_t>(i) % fireworkPitches.size()]);
    co_await qb::WaitForSeconds(fireworkEvery);
  }
}

}  // namespace quembly
