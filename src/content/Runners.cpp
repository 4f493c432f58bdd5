// The runner skins: rolling balls in several looks and little characters built from boxes. Every
// runner faces +z; the camera sees its back, so the characters carry their details there too.
//
// Layout each template keeps (the runner's code relies on it): the root is tagged "Ball" and
// carries the runner, a trigger collider and a kinematic body; child 0 is the body ("Body") that
// rolls for a ball and holds the limbs of a character; the body is also what blinks at death;
// "Protect" is the bubble the runner stands in until play starts.
#include <string>

#include "common/Tags.h"
#include "content/Catalogue.h"
#include "content/CharacterClips.h"
#include "gameplay/BallController.h"
#include "gameplay/TemplatePose.h"
#include "platform/anim/Animation.h"
#include "platform/anim/Animator.h"
#include "platform/engine/GameObject.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"

namespace quembly::content {

namespace {

using qb::GameObject;
using qb::PrimitiveShape;
using qb::Vector3;

// Every call makes a new material, so it is called once per colour of a look at registration,
// never inside a builder. The balls pass a higher specular than the default the characters use.
std::shared_ptr<qb::Material> Paint(std::uint32_t hex, float specular = 0.35f) {
  auto m = qb::Material::Create(qb::Color::Hex(hex), "runner");
  m->specular = specular;
  return m;
}

// Position, angles and scale are all local to the parent. The scale sits on the part itself, so
// anything hung under a part would be stretched with it; moving groups hang under a Pivot instead.
// Meshes are shared by shape, and only the material differs.
GameObject* Part(GameObject& parent, const char* name, PrimitiveShape shape, Vector3 at, Vector3 scale,
                 const std::shared_ptr<qb::Material>& mat, Vector3 euler = {}) {
  GameObject* go = GameObject::Create(name, parent.transform());
  go->transform()->SetLocalPosition(at);
  go->transform()->SetLocalEulerAngles(euler);
  go->transform()->SetLocalScale(scale);
  go->AddComponent<qb::MeshRenderer>(qb::Mesh::Shared(shape), mat);
  return go;
}

// An empty, unscaled node: turning it swings whatever hangs below about this point, without
// distorting it.
GameObject* Pivot(GameObject& parent, const char* name, Vector3 at) {
  GameObject* go = GameObject::Create(name, parent.transform());
  go->transform()->SetLocalPosition(at);
  return go;
}

// Root set-up shared by every runner; returns the controller for the caller to finish.
BallController* RunnerRoot(GameObject& root, bool character) {
  root.tag = tags::Ball;
  if (character) {
    root.AddComponent<qb::CapsuleCollider>(0.34f, 1.3f, qb::CapsuleCollider::Direction::Y, Vector3{0, 0.7f, 0})
        ->SetTrigger(true);
  } else {
    // Radius 0.45 centred at 0.5 covers heights 0.05 to 0.95, slightly inside the drawn ball, so a
    // near miss does not count as a touch. It sits on the root, so the rolling body does not turn
    // it.
    root.AddComponent<qb::SphereCollider>(0.45f, Vector3{0, 0.5f, 0})->SetTrigger(true);
  }
  auto* rb = root.AddComponent<qb::Rigidbody>();
  // Kinematic and without gravity: the physics step does not push the runner or make it fall, so
  // its movement has to come from code.
  rb->SetKinematic(true);
  rb->SetUseGravity(false);
  return root.AddComponent<BallController>();
}

// Call this after the body exists: the body must stay child 0. The bubble is sized from the
// runner's height: 1.0 gives a centre at 0.55 and a width of 1.25, 1.4 gives 0.75 and 1.75.
void AddProtect(GameObject& root, BallController* runner, float height) {
  GameObject* bubble = Part(root, "Protect", PrimitiveShape::Sphere, {0, height * 0.5f + 0.05f, 0},
                            {height * 1.25f, height * 1.25f, height * 1.25f}, SharedMaterials().shield);
  // A shadow from the bubble would darken the runner inside it and the track below as if it were
  // solid.
  bubble->GetComponent<qb::MeshRenderer>()->castShadows = false;
  runner->Protect = bubble;
}

// --- balls ---

struct BallLook {
  std::uint32_t shell;
  std::uint32_t accent;
  enum Pattern { Plain, Band, TwoBands, Cross, Dots } pattern;
};

// A look's paints are made once and shared by every copy of its runner.
struct BallPaints {
  std::shared_ptr<qb::Material> shell, accent;
};

void BuildBall(GameObject& root, const BallLook& look, const BallPaints& paints) {
  BallController* runner = RunnerRoot(root, false);
  const auto& shell = paints.shell;
  const auto& accent = paints.accent;
  // The pivot is at the ball's centre, half a unit up, so rolling spins it in place while the root
  // stays at ground level. It is created first to be child 0.
  GameObject* body = Pivot(root, "Body", {0, 0.5f, 0});
  Part(*body, "Shell", PrimitiveShape::Sphere, {}, {1, 1, 1}, shell);
  // A band is a thin wide drum around the ball: seen rolling, it turns over the top.
  auto band = [&](Vector3 euler, const std::shared_ptr<qb::Material>& m) {
    // The drum is 1.03 wide against the shell's 1, so its rim stands just proud of the surface
    // instead of being hidden in it.
    Part(*body, "Band", PrimitiveShape::Cylinder, {}, {1.03f, 0.07f, 1.03f}, m, euler);
  };
  switch (look.pattern) {
    case BallLook::Plain:
      break;
    case BallLook::Band:
      band({0, 0, 90}, accent);
      break;
    case BallLook::TwoBands:
      // Opposite turns of 20 degrees make the two bands cross instead of lying on top of each
      // other.
      band({0, 20, 90}, accent);
      band({0, -20, 90}, accent);
      break;
    case BallLook::Cross:
      band({0, 0, 90}, accent);
      band({90, 0, 0}, accent);
      band({0, 90, 90}, shell);
      break;
    case BallLook::Dots: {
      // Six directions along the axes and four towards alternate corners. 0.58 is about 1/√3, so
      // the corner directions also have a length close to 1 and all ten dots sink equally deep.
      const Vector3 dirs[] = {{0, 1, 0},
                              {0, -1, 0},
                              {1, 0, 0},
                              {-1, 0, 0},
                              {0, 0, 1},
                              {0, 0, -1},
                              {0.58f, 0.58f, 0.58f},
                              {-0.58f, -0.58f, 0.58f},
                              {0.58f, -0.58f, -0.58f},
                              {-0.58f, 0.58f, -0.58f}};
      for (Vector3 d : dirs) Part(*body, "Dot", PrimitiveShape::Sphere, d * 0.43f, {0.24f, 0.24f, 0.24f}, accent);
      break;
    }
  }
  // The pivot is handed over, not the shell, so bands and dots go along with whatever is done to
  // the body.
  runner->render = body;
  AddProtect(root, runner, 1.0f);
}

// --- characters ---

struct CharacterLook {
  std::uint32_t body;
  std::uint32_t limbs;
  std::uint32_t accent;
  bool useAnimator;  // an Animator with the bool "run" rather than a clip player with "Run"
  enum Extra { Antenna, Headband, Tuft, Plume } extra;
};

struct CharacterPaints {
  std::shared_ptr<qb::Material> body, limbs, accent;
};

void BuildCharacter(GameObject& root, const CharacterLook& look, const CharacterPaints& paints) {
  BallController* runner = RunnerRoot(root, true);
  const auto& body = paints.body;
  const auto& limbs = paints.limbs;
  const auto& accent = paints.accent;

  // Unlike a ball's, this pivot is at the feet, so all heights below are measured from the ground.
  GameObject* figure = Pivot(root, "Body", {0, 0, 0});
  // The boxes stack without gaps: the torso covers 0.53 to 1.03, the head starts at 1.03, and the
  // legs hang from 0.53.
  Part(*figure, "Torso", PrimitiveShape::Box, {0, 0.78f, 0}, {0.52f, 0.5f, 0.34f}, body);
  Part(*figure, "Head", PrimitiveShape::Box, {0, 1.22f, 0}, {0.42f, 0.38f, 0.38f}, body);
  Part(*figure, "Belt", PrimitiveShape::Box, {0, 0.56f, 0}, {0.54f, 0.08f, 0.36f}, accent);
  // Two passes, -1 for left and 1 for right. All looks get the same pivot names, because one run
  // clip and one controller serve them all.
  for (int side = -1; side <= 1; side += 2) {
    GameObject* leg = Pivot(*figure, side < 0 ? "LegL" : "LegR", {side * 0.13f, 0.53f, 0});
    // Centred 0.25 below the pivot and 0.5 tall, the box has its top exactly at the hip, so the
    // leg swings from there and not about its middle.
    Part(*leg, "Leg", PrimitiveShape::Box, {0, -0.25f, 0}, {0.18f, 0.5f, 0.2f}, limbs);
    GameObject* arm = Pivot(*figure, side < 0 ? "ArmL" : "ArmR", {side * 0.34f, 0.98f, 0});
    Part(*arm, "Arm", PrimitiveShape::Box, {0, -0.2f, 0}, {0.14f, 0.42f, 0.16f}, limbs);
  }
  switch (look.extra) {
    case CharacterLook::Antenna:
      Part(*figure, "Antenna", PrimitiveShape::Box, {0, 1.5f, 0}, {0.04f, 0.2f, 0.04f}, limbs);
      Part(*figure, "Bulb", PrimitiveShape::Sphere, {0, 1.62f, 0}, {0.1f, 0.1f, 0.1f}, accent);
      // Negative z is the runner's back. The torso's back face is at -0.17 and the pack starts at
      // -0.16, so it is sunk in slightly and leaves no gap.
      Part(*figure, "Pack", PrimitiveShape::Box, {0, 0.82f, -0.22f}, {0.36f, 0.34f, 0.12f}, accent);
      break;
    case CharacterLook::Headband:
      Part(*figure, "Band", PrimitiveShape::Box, {0, 1.28f, 0}, {0.44f, 0.07f, 0.4f}, accent);
      Part(*figure, "Tail", PrimitiveShape::Box, {0.06f, 1.22f, -0.26f}, {0.06f, 0.16f, 0.14f}, accent, {30, 0, 15});
      break;
    case CharacterLook::Tuft:
      Part(*figure, "Tuft", PrimitiveShape::Box, {0, 1.45f, 0.02f}, {0.1f, 0.12f, 0.1f}, accent, {0, 45, 0});
      Part(*figure, "TailFeather", PrimitiveShape::Box, {0, 0.62f, -0.22f}, {0.2f, 0.12f, 0.1f}, accent, {-25, 0, 0});
      break;
    case CharacterLook::Plume:
      Part(*figure, "Helm", PrimitiveShape::Box, {0, 1.25f, 0}, {0.46f, 0.3f, 0.42f}, limbs);
      Part(*figure, "Plume", PrimitiveShape::Box, {0, 1.5f, -0.05f}, {0.08f, 0.22f, 0.34f}, accent);
      Part(*figure, "Cape", PrimitiveShape::Box, {0, 0.8f, -0.2f}, {0.46f, 0.5f, 0.04f}, accent, {-8, 0, 0});
      break;
  }
  // One run clip and one controller serve every character.
  static const qb::SharedClip run = MakeRunClip();
  static const qb::SharedController controller = MakeRunController();
  // Just one of the controller's two animation fields is set here, so code that drives the run
  // must handle either kind.
  if (look.useAnimator) {
    runner->animator = figure->AddComponent<qb::Animator>(controller);
  } else {
    runner->animation = figure->AddComponent<qb::Animation>(run, false);
  }
  runner->render = figure;
  AddProtect(root, runner, 1.4f);
}

}  // namespace

// The first call registers the templates; later calls return the same list, so no name is
// registered twice.
const std::vector<const qb::Template*>& RunnerTemplates() {
  static const std::vector<const qb::Template*> runners = [] {
    struct Entry {
      const char* name;
      bool character;
      BallLook ball;
      CharacterLook figure;
    };
    // A runner's row is also its index in the returned list: row 4 is the ninja. Each row fills
    // one look and leaves the other empty, and the character flag decides which is read. Keep the
    // rows in step with kRunnerCount, since a missing row would leave a null name.
    const Entry entries[kRunnerCount] = {
        {"Runner_0_Classic", false, {0xff5a5f, 0xffffff, BallLook::Band}, {}},
        {"Runner_1_Stripes", false, {0xffd23f, 0x3d7bff, BallLook::TwoBands}, {}},
        {"Runner_2_Robot", true, {}, {0xb8c4d6, 0x5b6b82, 0x3df2ff, false, CharacterLook::Antenna}},
        {"Runner_3_Beach", false, {0xffffff, 0xff4d5e, BallLook::Cross}, {}},
        {"Runner_4_Ninja", true, {}, {0x2b2d42, 0x1b1c2b, 0xff3b3b, true, CharacterLook::Headband}},
        {"Runner_5_Dots", false, {0x3ddc97, 0xffffff, BallLook::Dots}, {}},
        {"Runner_6_Chick", true, {}, {0xffd23f, 0xff9f1c, 0xff7a00, false, CharacterLook::Tuft}},
        {"Runner_7_Knight", true, {}, {0xd9dde5, 0x8d99ae, 0x3a86ff, true, CharacterLook::Plume}},
        {"Runner_8_Gold", false, {0xf5c542, 0x7a4b00, BallLook::Band}, {}},
    };
    std::vector<const qb::Template*> out;
    for (const Entry& e : entries) {
      const qb::Template* t = nullptr;
      if (e.character) {
        // Made outside the builder so that all copies share them; changing one of these materials
        // at run time would therefore show on every copy. The builder takes the look and paints by
        // value because it runs long after this table is gone.
        CharacterPaints paints{Paint(e.figure.body), Paint(e.figure.limbs), Paint(e.figure.accent)};
        t = qb::Template::Register(e.name,
                                   [look = e.figure, paints](GameObject& root) { BuildCharacter(root, look, paints); });
      } else {
        BallPaints paints{Paint(e.ball.shell, 0.5f), Paint(e.ball.accent, 0.4f)};
        t = qb::Template::Register(e.name,
                                   [look = e.ball, paints](GameObject& root) { BuildBall(root, look, paints); });
      }
      SetTemplatePose(t, {kRunnerStart, {}});
      out.push_back(t);
    }
    return out;
  }();
  return runners;
}

}  // namespace quembly::content
