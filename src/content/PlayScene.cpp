// The play scene: camera and light, the start platform, the hole, the finish line, the score
// volume, the trail, the sound player, the theme colours, the level builder and the game
// controller with its panels. The track itself is laid by the level builder as the scene starts.
#include <algorithm>

#include "audio/SoundManager.h"
#include "content/Catalogue.h"
#include "content/PlayUi.h"
#include "content/Scenes.h"
#include "gameplay/Force_Down_Obstacle.h"
#include "gameplay/GameManager.h"
#include "gameplay/HoleController.h"
#include "gameplay/ScoreCheck.h"
#include "gameplay/Tags.h"
#include "level/CameraController.h"
#include "level/ChangeMaterial.h"
#include "level/PrefabSpawner.h"
#include "level/TrackStreamer.h"
#include "platform/audio/AudioSource.h"
#include "platform/engine/GameObject.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/TrailRenderer.h"
#include "platform/ui/Image.h"
#include "platform/ui/Shapes.h"
#include "platform/ui/Text.h"

namespace quembly {

namespace {

using qb::GameObject;
using qb::Vector3;

// The camera rides behind and above the runner, looking down the track; the runner pushes it.
constexpr Vector3 kCameraOffset{0, 10.0f, -7.5f};
constexpr float kCameraPitch = 45;
// Where the hole waits before play: well inside its band ahead of the camera.
constexpr float kHoleStartAhead = 12.5f;
// Until the level builder moves it to the end of the track.
constexpr float kFinishParkedZ = 400;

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
  cam->transform()->SetEulerAngles({kCameraPitch, 0, 0});
  auto* camera = cam->AddComponent<qb::Camera>();
  camera->fieldOfView = 60;
  camera->farClipPlane = 160;
  camera->backgroundColor = content::SkyColors()[0];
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

// The hole. Children: 0 its picture, 1 the throat that pulls what it swallows down through the
// track, 2 a glow around the rim (an extra for devices with memory to spare).
GameObject* BuildHole(qb::SpriteRenderer*& picture) {
  GameObject* hole = GameObject::Create("Hole");
  hole->tag = tags::Hole;
  Vector3 start = content::kRunnerStart + kCameraOffset;
  hole->transform()->SetPosition({0, 0, start.z + kHoleStartAhead});
  // Tall, so a stack standing over the hole is taken whole.
  hole->AddComponent<qb::CapsuleCollider>(0.85f, 3.2f, qb::CapsuleCollider::Direction::Y, Vector3{0, 1.4f, 0})
      ->SetTrigger(true);
  hole->AddComponent<HoleController>();
  GameObject* sprite = Child(hole, "Picture", {0, 0.02f, 0});
  sprite->transform()->SetLocalEulerAngles({90, 0, 0});
  picture = sprite->AddComponent<qb::SpriteRenderer>();
  picture->sprite = content::HoleSprites()[0];
  picture->sortingOrder = 1;

  // The throat has the mouth's footprint: whatever the hole lets go of is pulled down at the next
  // physics step, before its push can carry it away over the track.
  GameObject* throat = Child(hole, "Throat", {});
  throat->AddComponent<qb::CapsuleCollider>(0.85f, 3.2f, qb::CapsuleCollider::Direction::Y, Vector3{0, 1.4f, 0})
      ->SetTrigger(true);
  auto* pull = throat->AddComponent<Force_Down_Obstacle>();
  pull->force_value = 1.2f;
  pull->_is_trigger_ture = true;

  GameObject* glow = Child(hole, "Glow", {0, 0.015f, 0});
  glow->transform()->SetLocalEulerAngles({90, 0, 0});
  glow->transform()->SetLocalScale({1.55f, 1.55f, 1});
  auto* halo = glow->AddComponent<qb::SpriteRenderer>();
  halo->sprite = qb::Shapes::Glow(256);
  halo->sprite = std::make_shared<qb::Sprite>(*halo->sprite);
  halo->sprite->pixelsPerUnit = 256 / content::kHoleDiameter;
  halo->color = qb::Color(0.3f, 0.95f, 1, 0.35f);
  halo->sortingOrder = 0;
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

  GameObject* floor = Child(finish, "Floor", {});
  Block(floor, "Surface", {0, -0.5f, 8}, {content::kTrackHalfWidth * 2, 1, 30}, m.ground)
      ->GetComponent<qb::MeshRenderer>()
      ->castShadows = false;
  for (int row = 0; row < 2; ++row)
    for (int i = 0; i < 16; ++i) {
      const auto& mat = ((i + row) % 2 == 0) ? m.finishLight : m.finishDark;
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

  GameObject* controller = GameObject::Create("GameManager");
  auto* gm = controller->AddComponent<GameManager>();
  gm->All_Players = content::RunnerTemplates();
  gm->All_Hole_Sprites = content::HoleSprites();
  gm->HoleSpriteRender = holePicture;
  gm->Trail = trail;
  gm->scoreCheck = score;

  PlayUi ui = BuildPlayUi(gm);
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

}  // namespace quembly
