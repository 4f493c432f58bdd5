// The play scene: camera and light, the start platform, the hole, the finish line, the score
// volume, the trail, the sound player, the theme colours, the level builder and the game
// controller with its panels. The track itself is laid by the level builder as the scene starts.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "audio/SoundManager.h"
#include "common/Tags.h"
#include "content/AdPanels.h"
#include "content/CameraFraming.h"
#include "content/CameraShake.h"
#include "content/Catalogue.h"
#include "content/PitTumble.h"
#include "content/PlayUi.h"
#include "content/RunEndFeedback.h"
#include "content/Scenes.h"
#include "content/SwallowFeedback.h"
#include "gameplay/BallController.h"
#include "gameplay/Force_Down_Obstacle.h"
#include "gameplay/GameManager.h"
#include "gameplay/HoleController.h"
#include "gameplay/HoleController_Tutorial.h"
#include "gameplay/ScoreCheck.h"
#include "level/CameraController.h"
#include "level/ChangeMaterial.h"
#include "level/PrefabSpawner.h"
#include "level/TrackStreamer.h"
#include "platform/audio/AudioSource.h"
#include "platform/engine/GameObject.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/render/Camera.h"
#include "platform/render/HoleCut.h"
#include "platform/render/Light.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshData.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/Texture.h"
#include "platform/render/TrailRenderer.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace quembly {

namespace {

using qb::GameObject;
using qb::Vector3;

// The camera rides behind and above the runner, looking down the track; the runner pushes it.
// Its numbers, and why, are in CameraFraming.h.
constexpr Vector3 kCameraOffset = content::CameraOffset();
// Where the hole waits before play: well inside its band ahead of the camera.
constexpr float kHoleStartAhead = 12.5f;
// Until the level builder moves it to the end of the track.
constexpr float kFinishParkedZ = 400;
// The hole's mouth: what enters this radius is taken, and the track is opened out to it.
constexpr float kHoleRadius = 0.85f;
// How far the throat reaches ahead of the mouth (see BuildHole).
constexpr float kThroatAhead = 0.15f;
// How far down the well's wall is drawn. From the camera's 45 degrees the eye meets the far wall
// no deeper than the mouth is wide, so this is never seen to end.
constexpr float kWellDepth = 3.0f;
constexpr int kWellSegments = 40;
// Below the mouth everything fades to black over this depth: a block just under the surface is
// still plainly seen, one a unit down is a shadow. The play camera looks down only 36 degrees, so
// the eye meets the far wall through the mouth's middle about 0.6 down: already dim there.
constexpr float kPitDarkDepth = 1.6f;

GameObject* Child(GameObject* parent, const char* name, Vector3 local) {
  GameObject* go = GameObject::Create(name, parent->transform());
  go->transform()->SetLocalPosition(local);
  return go;
}

GameObject* Block(GameObject* parent, const char* name, Vector3 local, Vector3 size,
                  const std::shared_ptr<qb::Material>& mat, qb::PrimitiveShape shape = qb::PrimitiveShape::Box) {
  GameObject* go = Child(parent, name, local);
  go->transform()->SetLocalScale(size);
  go->AddComponent<qb::MeshRenderer>(qb::Mesh::Shared(shape), mat);
  return go;
}

// Child 0 is the soft drift of light specks shown on devices with memory to spare.
GameObject* BuildCamera() {
  GameObject* cam = GameObject::Create("Main Camera");
  cam->tag = tags::MainCamera;
  cam->transform()->SetPosition(content::kRunnerStart + kCameraOffset);
  cam->transform()->SetEulerAngles({content::kCameraFraming.pitch, 0, 0});
  auto* camera = cam->AddComponent<qb::Camera>();
  camera->fieldOfView = content::kCameraFraming.fieldOfView;
  cam->AddComponent<content::KeepFrameWidth>();
  camera->farClipPlane = 160;
  camera->backgroundColor = content::SkyColors()[0];
  cam->AddComponent<CameraShake>();
  GameObject* specks = Child(cam, "Specks", {0, -4, 22});
  auto* ps = specks->AddComponent<qb::ParticleSystem>();
  ps->loop = true;
  ps->burstCount = 12;
  ps->emissionRate = 7;
  ps->lifetime = 5;
  ps->speedMin = 0.2f;
  ps->speedMax = 0.7f;
  ps->spreadDegrees = 180;
  ps->gravity = 0.08f;
  ps->sizeMin = 0.06f;
  ps->sizeMax = 0.16f;
  ps->palette = {qb::Color(1, 1, 1, 0.55f), qb::Color(1, 0.95f, 0.8f, 0.45f), qb::Color(0.85f, 0.95f, 1, 0.5f)};
  ps->additive = true;
  return cam;
}

void BuildLight() {
  GameObject* sun = GameObject::Create("Directional Light");
  sun->transform()->SetEulerAngles({52, -28, 0});
  auto* light = sun->AddComponent<qb::Light>();
  light->intensity = 0.95f;
  light->ambient = qb::Color(0.46f, 0.47f, 0.55f);
}

void BuildStartPlatform() {
  GameObject* start = GameObject::Create("StartPlatform");
  start->transform()->SetPosition({0, 0.5f, -24});
  content::BuildStraight(*start, 44);  // ends at z = 20, where the first piece goes
}

// The well under the hole's mouth: an open tube facing inward, a cap at its foot, and a texture
// running from the lip's dusk to black down the wall. v runs down the wall (0 at the lip).
const std::shared_ptr<qb::Mesh>& WellMesh() {
  static const std::shared_ptr<qb::Mesh> mesh = [] {
    qb::MeshData d;
    const float kTau = 2.0f * qb::kPi;
    for (int i = 0; i <= kWellSegments; ++i) {
      float a = kTau * static_cast<float>(i) / kWellSegments;
      float c = std::cos(a), sn = std::sin(a);
      // A unit radius and height; the object's scale makes it the mouth's size.
      for (int k = 0; k < 2; ++k) {
        d.positions.push_back({c, -static_cast<float>(k), sn});
        d.normals.push_back({-c, 0, -sn});
        d.uvs.push_back({static_cast<float>(i) / kWellSegments, static_cast<float>(k) * 0.98f});
      }
    }
    for (std::uint32_t i = 0; i < kWellSegments; ++i) {
      std::uint32_t top = i * 2, bottom = top + 1, nextTop = top + 2, nextBottom = top + 3;
      // Wound so the inside is the front face: only the far wall is drawn, seen through the mouth.
      d.indices.insert(d.indices.end(), {top, bottom, nextTop, bottom, nextBottom, nextTop});
    }
    std::uint32_t centre = static_cast<std::uint32_t>(d.positions.size());
    d.positions.push_back({0, -1, 0});
    d.normals.push_back({0, 1, 0});
    d.uvs.push_back({0.5f, 1});
    for (int i = 0; i <= kWellSegments; ++i) {
      float a = kTau * static_cast<float>(i) / kWellSegments;
      d.positions.push_back({std::cos(a), -1, std::sin(a)});
      d.normals.push_back({0, 1, 0});
      d.uvs.push_back({0.5f, 1});
    }
    for (std::uint32_t i = 0; i < kWellSegments; ++i)
      d.indices.insert(d.indices.end(), {centre, centre + 2 + i, centre + 1 + i});
    return qb::Mesh::Create(std::move(d));
  }();
  return mesh;
}

// The wall's own face: a dusky stone, ringed every few tenths of a unit and ribbed round, so the
// eye reads its slant and depth. The dark comes from the opening itself (HoleCut::darkenDepth):
// the wall and whatever falls past it fade alike.
const std::shared_ptr<qb::Material>& WellMaterial() {
  static const std::shared_ptr<qb::Material> mat = [] {
    const int w = 64, h = 64;
    std::vector<std::uint8_t> px;
    const float kTau = 2.0f * qb::kPi;
    for (int y = 0; y < h; ++y) {
      float v = static_cast<float>(y) / (h - 1);  // 0 at the lip, 1 at the foot
      // Rings: a thin dark groove every 1/12 of the depth.
      float ring = std::fmod(v * 12, 1.0f) < 0.14f ? 0.72f : 1.0f;
      for (int x = 0; x < w; ++x) {
        float u = static_cast<float>(x) / w;
        float rib = 0.9f + 0.1f * std::cos(u * kTau * 16);
        // A pale band at the very lip, where the track's edge turns down into the wall.
        float lip = v < 0.03f ? 1.25f : 1.0f;
        const float stone[3] = {0.46f, 0.45f, 0.58f};
        for (int k = 0; k < 3; ++k)
          px.push_back(
              static_cast<std::uint8_t>(std::lround(std::clamp(stone[k] * ring * rib * lip, 0.0f, 1.0f) * 255)));
        px.push_back(255);
      }
    }
    auto m = qb::Material::Create(qb::Color::white(), "well");
    m->texture = qb::Texture::FromPixels(w, h, std::move(px));
    m->unlit = true;
    m->specular = 0;
    return m;
  }();
  return mat;
}

// A soft ring of light around the rim: clear in the middle, so the well is not washed over.
std::shared_ptr<qb::Sprite> RimGlowSprite() {
  static const std::shared_ptr<qb::Sprite> sprite = [] {
    constexpr int n = 256;
    // Painted when first shown: devices without memory to spare never show it.
    auto paint = [] {
      std::vector<std::uint8_t> px(static_cast<std::size_t>(n * n * 4));
      for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
          float dx = (x + 0.5f) / n * 2 - 1, dy = (y + 0.5f) / n * 2 - 1;
          float r = std::sqrt(dx * dx + dy * dy);
          // Peaks just outside the rim (0.6 of this picture's half size) and fades out to its edge.
          float a = r < 0.6f ? std::clamp((r - 0.45f) / 0.15f, 0.0f, 1.0f) : std::clamp((1 - r) / 0.4f, 0.0f, 1.0f);
          a = a * a;
          std::size_t i = static_cast<std::size_t>((y * n + x) * 4);
          px[i] = px[i + 1] = px[i + 2] = 255;
          px[i + 3] = static_cast<std::uint8_t>(std::lround(a * 255));
        }
      return px;
    };
    qb::TextureDef def;
    def.mipmaps = true;
    return qb::Sprite::FromTexture(qb::Texture::Painted(n, n, paint, def), "HoleGlow",
                                   n / content::kHoleDiameter);
  }();
  return sprite;
}

// The hole. Children: 0 its picture (a rim round a clear middle), 1 the throat that pulls what
// it swallows down through the track, 2 a glow around the rim (an extra for devices with memory
// to spare), 3 the well's wall, seen through the opening the hole cuts in the track.
GameObject* BuildHole(qb::SpriteRenderer*& picture) {
  GameObject* hole = GameObject::Create("Hole");
  hole->tag = tags::Hole;
  Vector3 start = content::kRunnerStart + kCameraOffset;
  hole->transform()->SetPosition({0, 0, start.z + kHoleStartAhead});
  // Tall, so a stack standing over the hole is taken whole.
  hole->AddComponent<qb::CapsuleCollider>(kHoleRadius, 3.2f, qb::CapsuleCollider::Direction::Y, Vector3{0, 1.4f, 0})
      ->SetTrigger(true);
  hole->AddComponent<HoleController>();
  hole->AddComponent<HoleController_Tutorial>()->SetEnabled(false);  // the tutorial switches it on
  hole->AddComponent<qb::HoleCut>(kHoleRadius)->darkenDepth = kPitDarkDepth;
  GameObject* sprite = Child(hole, "Picture", {0, 0.02f, 0});
  sprite->transform()->SetLocalEulerAngles({90, 0, 0});
  picture = sprite->AddComponent<qb::SpriteRenderer>();
  picture->sprite = content::HoleSprites()[0];
  picture->sortingOrder = 1;

  // The throat pulls down whatever the hole lets go of. It first pulls one step after an obstacle
  // comes in (a stay, not the entry), and by then the hole's forward push has carried the
  // obstacle 0.12 on: one taken at the front edge of the mouth would leave a throat of the same
  // footprint, still solid, and slide ahead of the hole into the runner's way. So the throat sits
  // a little further forward than the mouth. Its pull is gentle enough that what goes down is
  // seen sinking into the well for a few frames.
  GameObject* throat = Child(hole, "Throat", {});
  throat
      ->AddComponent<qb::CapsuleCollider>(kHoleRadius, 3.2f, qb::CapsuleCollider::Direction::Y,
                                          Vector3{0, 1.4f, kThroatAhead})
      ->SetTrigger(true);
  auto* pull = throat->AddComponent<Force_Down_Obstacle>();
  pull->force_value = 0.8f;
  pull->_is_trigger_ture = true;
  throat->AddComponent<PitTumble>();

  GameObject* glow = Child(hole, "Glow", {0, 0.015f, 0});
  glow->transform()->SetLocalEulerAngles({90, 0, 0});
  glow->transform()->SetLocalScale({1.55f, 1.55f, 1});
  auto* halo = glow->AddComponent<qb::SpriteRenderer>();
  halo->sprite = RimGlowSprite();
  halo->color = qb::Color(0.3f, 0.95f, 1, 0.35f);
  halo->sortingOrder = 0;

  // Just under the surface, so its lip never shows above the track at the cut's edge.
  GameObject* well = Child(hole, "Well", {0, -0.005f, 0});
  well->transform()->SetLocalScale({kHoleRadius, kWellDepth, kHoleRadius});
  auto* wall = well->AddComponent<qb::MeshRenderer>(WellMesh(), WellMaterial());
  wall->castShadows = false;
  wall->receiveShadows = false;
  return hole;
}

qb::ParticleSystem* Confetti(GameObject* parent, const char* name, float x) {
  GameObject* go = Child(parent, name, {x, 3.4f, 0});
  auto* ps = go->AddComponent<qb::ParticleSystem>();
  ps->burstCount = 140;
  ps->emissionRate = 25;
  ps->loop = true;
  ps->lifetime = 2.2f;
  ps->speedMin = 5;
  ps->speedMax = 9;
  ps->spreadDegrees = 32;
  ps->sizeMin = 0.25f;
  ps->sizeMax = 0.45f;
  go->SetActive(false);
  return ps;
}

// The chequers painted on the finish floor: the banner's colours, opened by the hole as the track is.
std::shared_ptr<qb::Material> FloorPaint(const std::shared_ptr<qb::Material>& banner) {
  auto m = std::make_shared<qb::Material>(*banner);
  m->name += " floor";
  m->cutByHole = true;
  return m;
}

// The finish line. Children: 0 the arch, 1 the floor beyond the end of the track, 2 and 3 the
// confetti shown at a win.
GameObject* BuildFinishLine() {
  const content::Materials& m = content::SharedMaterials();
  GameObject* finish = GameObject::Create("FinishLine");
  finish->tag = tags::FinishLine;
  finish->transform()->SetPosition({0, 0, kFinishParkedZ});
  finish->AddComponent<qb::BoxCollider>(Vector3{content::kTrackHalfWidth * 2, 3, 0.6f}, Vector3{0, 1.5f, 0})
      ->SetTrigger(true);

  GameObject* arch = Child(finish, "Arch", {});
  for (int side = -1; side <= 1; side += 2)
    Block(arch, "Post", {side * 4.3f, 1.8f, 0}, {0.45f, 1.8f, 0.45f}, m.arch, qb::PrimitiveShape::Cylinder);
  Block(arch, "Banner", {0, 3.55f, 0}, {9.1f, 0.9f, 0.25f}, m.arch);
  // A chequered band across the banner and across the floor.
  for (int i = 0; i < 16; ++i) {
    float x = -3.75f + 0.5f * i;
    const auto& mat = (i % 2 == 0) ? m.finishLight : m.finishDark;
    Block(arch, "Check", {x, 3.55f, -0.14f}, {0.5f, 0.5f, 0.04f}, mat);
  }

  static const std::shared_ptr<qb::Material> floorLight = FloorPaint(m.finishLight);
  static const std::shared_ptr<qb::Material> floorDark = FloorPaint(m.finishDark);
  GameObject* floor = Child(finish, "Floor", {});
  Block(floor, "Surface", {0, -0.5f, 8}, {content::kTrackHalfWidth * 2, 1, 30}, m.ground)
      ->GetComponent<qb::MeshRenderer>()
      ->castShadows = false;
  for (int row = 0; row < 2; ++row)
    for (int i = 0; i < 16; ++i) {
      const auto& mat = ((i + row) % 2 == 0) ? floorLight : floorDark;
      Block(floor, "Check", {-3.75f + 0.5f * i, 0.005f, -0.25f + 0.5f * row}, {0.5f, 0.01f, 0.5f}, mat)
          ->GetComponent<qb::MeshRenderer>()
          ->castShadows = false;
    }
  for (int side = -1; side <= 1; side += 2)
    Block(floor, "Rail", {side * (content::kTrackHalfWidth + 0.15f), content::kRailHeight * 0.5f, 8},
          {0.3f, content::kRailHeight, 30}, m.rail);

  Confetti(finish, "ConfettiL", -4.3f);
  Confetti(finish, "ConfettiR", 4.3f);
  return finish;
}

// Where the swallowed obstacles land: a wide volume under the track that follows the hole.
ScoreCheck* BuildScoreVolume(GameObject* hole) {
  GameObject* volume = GameObject::Create("ScoreCheck");
  Vector3 below{0, -4, 0};
  volume->transform()->SetPosition(hole->transform()->position() + below);
  volume->AddComponent<qb::BoxCollider>(Vector3{30, 2, 60})->SetTrigger(true);
  auto* follow = volume->AddComponent<CameraController>();
  follow->target = hole->transform();
  follow->offset = below;
  follow->smoothSpeed = 0.5f;
  return volume->AddComponent<ScoreCheck>();
}

GameObject* BuildTrail() {
  GameObject* trail = GameObject::Create("Trail");
  trail->transform()->SetPosition(content::kRunnerStart);
  GameObject* ribbon = Child(trail, "Ribbon", {0, 0.32f, 0});
  auto* tr = ribbon->AddComponent<qb::TrailRenderer>();
  tr->time = 0.35f;
  tr->startWidth = 0.75f;
  tr->endWidth = 0.05f;
  tr->startColor = qb::Color(1, 1, 1, 0.55f);
  tr->endColor = qb::Color(1, 1, 1, 0);
  return trail;
}

void BuildSoundPlayer() {
  GameObject* go = GameObject::Create("SoundManager");
  go->AddComponent<qb::AudioSource>();  // 0: controls and prompts
  go->AddComponent<qb::AudioSource>();  // 1: play
  auto* sound = go->AddComponent<SoundManager>();
  sound->Btn_Click = content::SoundClip("Btn_Click");
  sound->Obj_Get = content::SoundClip("Obj_Get");
  sound->Win = content::SoundClip("Win");
  sound->Loose1 = content::SoundClip("Loose1");
  sound->Rate = content::SoundClip("Rate");
}

void BuildThemeColours() {
  auto* theme = GameObject::Create("ChangeMaterial")->AddComponent<ChangeMaterial>();
  theme->Ground_Mat = content::SharedMaterials().ground;
  for (const auto& m : content::SharedMaterials().obstacles) theme->colors.push_back(m->color);
  theme->Platform_Colors.assign(content::GroundColors().begin(), content::GroundColors().end());
  theme->Sky_Colors.assign(content::SkyColors().begin(), content::SkyColors().end());
}

void BuildLevelBuilder(GameObject* finish) {
  GameObject* go = GameObject::Create("PrefabSpawner");
  auto* builder = go->AddComponent<PrefabSpawner>();
  go->AddComponent<TrackStreamer>();
  builder->FinishLine = finish;
  builder->Level_No_Prefabs = content::DigitTemplates();
  builder->Platform_Prefabs = content::PlatformTemplates();
  builder->continuedLevel = GameManager::_is_incomplete_level;
  builder->onTrackLaid = [](PrefabSpawner& laid) {
    if (BallController* runner = BallController::Instance.get())
      laid.StartCoroutine("Calculate_Fill_Amount", runner->Calculate_Fill_Amount());
  };
}

// The answers to swallows, hits and the finish. Their labels have a canvas of their own, drawn
// under the play UI, so the HUD and every panel stay on top of them.
void BuildFeedback(GameObject* hole, GameObject* finish) {
  GameObject* canvas = GameObject::Create("FeedbackCanvas");
  canvas->AddComponent<qb::Canvas>()->sortOrder = -1;
  canvas->AddComponent<qb::RectTransform>();
  GameObject* go = GameObject::Create("Feedback");
  auto* voice = go->AddComponent<qb::AudioSource>();
  auto* swallows = go->AddComponent<SwallowFeedback>();
  swallows->layer = canvas;
  swallows->hole = hole->transform();
  swallows->voice = voice;
  swallows->comboSound = content::SoundClip("Combo");
  auto* ends = go->AddComponent<RunEndFeedback>();
  ends->finish = finish->transform();
  ends->voice = voice;
  ends->hitSound = content::SoundClip("Hit");
  ends->fireworkSound = content::SoundClip("Firework");
}

}  // namespace

void BuildPlayScene() {
  BuildCamera();
  BuildLight();
  BuildStartPlatform();
  qb::SpriteRenderer* holePicture = nullptr;
  GameObject* hole = BuildHole(holePicture);
  GameObject* finish = BuildFinishLine();
  ScoreCheck* score = BuildScoreVolume(hole);
  GameObject* trail = BuildTrail();
  BuildSoundPlayer();
  BuildThemeColours();
  BuildLevelBuilder(finish);
  BuildFeedback(hole, finish);

  GameObject* controller = GameObject::Create("GameManager");
  auto* gm = controller->AddComponent<GameManager>();
  gm->All_Players = content::RunnerTemplates();
  gm->All_Hole_Sprites = content::HoleSprites();
  gm->HoleSpriteRender = holePicture;
  gm->Trail = trail;
  gm->scoreCheck = score;

  PlayUi ui = BuildPlayUi(gm);
  BuildAdPanels(ui);
  gm->StartPanel = ui.StartPanel;
  gm->ContinuePanel = ui.ContinuePanel;
  gm->PlayPanel = ui.PlayPanel;
  gm->TutorialPanel = ui.TutorialPanel;
  gm->TutorialPanel1 = ui.TutorialPanel1;
  gm->skipbtn = ui.skipbtn;
  gm->skipbtn1 = ui.skipbtn1;
  gm->winPanel = ui.winPanel;
  gm->settingPanel = ui.settingPanel;
  gm->skinPanel = ui.skinPanel;
  gm->diePanel = ui.diePanel;
  gm->NoThanksButton = ui.NoThanksButton;
  gm->NoInetenet = ui.NoInetenet;
  gm->RatePanel = ui.RatePanel;
  gm->DistenceTipFill = ui.DistenceTipFill;
  gm->RoundFillImage = ui.RoundFillImage;
  gm->To = ui.To;
  gm->From = ui.From;
  gm->TimeGoBackNumber = ui.TimeGoBackNumber;
  gm->UI_text = ui.UI_text;
  gm->UI_text2 = ui.UI_text2;
  score->ScoreText = ui.ScoreText;
  score->BestScoreText = ui.BestScoreText;
}

void PaintOpeningPictures(int holeSkin) {
  const auto& rims = content::HoleSprites();
  if (holeSkin < 0 || static_cast<std::size_t>(holeSkin) >= rims.size()) holeSkin = 0;
  for (const std::shared_ptr<qb::Sprite>& picture : {rims[static_cast<std::size_t>(holeSkin)], RimGlowSprite()})
    if (picture && picture->texture) picture->texture->Paint();
}

}  // namespace quembly
