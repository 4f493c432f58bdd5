/*
 * Checks what cameras, meshes, lights, trails, particles and sprites add to the frame handed to
 * the renderer, reading that frame as data rather than as pixels. A test builds objects, steps the
 * fixture's engine with Frame, then looks at system.frame() or at the component itself. Each look
 * at system.frame() follows a Frame call made after the last change. The camera lookup, projection
 * and seeded burst tests step no frames and read their results directly.
 */
#include <gtest/gtest.h>

#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Random.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/NullRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/TrailRenderer.h"

using namespace qb;

namespace {

struct RenderScene : ::testing::Test {
  Engine engine;
  NullRenderer renderer;
  // Built from the two members above, so it stays below them: members are constructed in this
  // order and destroyed in reverse.
  RenderSystem system{engine, renderer};

  // Camera::main() goes by the tag set here. The rotation is left as created, so the camera looks
  // along +z.
  Camera* MakeCamera(Vector3 at) {
    auto* go = GameObject::Create("Main Camera");
    go->tag = "MainCamera";
    go->transform()->SetPosition(at);
    return go->AddComponent<Camera>();
  }
};

}  // namespace

TEST_F(RenderScene, FrameListsWhatIsActiveAndEnabled) {
  MakeCamera({0, 5, -10})->backgroundColor = Color::Hex(0x123456);
  auto mat = Material::Create(Color::Hex(0xff0000));
  auto* a = GameObject::Create("a");
  a->AddComponent<MeshRenderer>(Mesh::Shared(PrimitiveShape::Box), mat);
  auto* b = GameObject::Create("b");
  auto* rb = b->AddComponent<MeshRenderer>(Mesh::Shared(PrimitiveShape::Sphere), mat);
  auto* hidden = GameObject::Create("hidden");
  hidden->AddComponent<MeshRenderer>(Mesh::Shared(PrimitiveShape::Box), mat);
  hidden->SetActive(false);
  engine.Frame(0.02f);
  EXPECT_EQ(system.frame().meshes.size(), 2u);
  EXPECT_EQ(system.frame().background, Color::Hex(0x123456));

  // This switches off the component alone; object b stays active, and the count still drops from 2
  // to 1.
  rb->SetEnabled(false);
  engine.Frame(0.02f);
  EXPECT_EQ(system.frame().meshes.size(), 1u);

  Destroy(a);
  engine.Frame(0.02f);  // destroyed at the end of this frame
  engine.Frame(0.02f);
  EXPECT_EQ(system.frame().meshes.size(), 0u);
}

TEST_F(RenderScene, MainCameraIsTheTaggedOne) {
  auto* other = GameObject::Create("Other")->AddComponent<Camera>();
  Camera* main = MakeCamera({0, 0, 0});
  // The untagged camera was created first, so the tag decides here, not the order of creation.
  EXPECT_EQ(Camera::main(), main);
  main->gameObject()->SetActive(false);
  // An inactive tagged camera is passed over, and the untagged one takes its place.
  EXPECT_EQ(Camera::main(), other);
}

TEST_F(RenderScene, WorldToScreenPointHasItsOriginBottomLeft) {
  Camera* cam = MakeCamera({0, 0, -10});  // looking along +z
  Vector3 centre = cam->WorldToScreenPoint({0, 0, 0});
  // A point on the view axis lands mid-screen, so the screen is 540 x 960 here; z is the distance
  // ahead, 0 - (-10) = 10.
  EXPECT_NEAR(centre.x, 270, 0.5f);
  EXPECT_NEAR(centre.y, 480, 0.5f);
  EXPECT_NEAR(centre.z, 10, 1e-3f);
  Vector3 up = cam->WorldToScreenPoint({0, 1, 0});
  Vector3 right = cam->WorldToScreenPoint({1, 0, 0});
  EXPECT_GT(up.y, centre.y);                             // world up is screen up
  EXPECT_GT(right.x, centre.x);                          // world +x is screen right
  EXPECT_LT(cam->WorldToScreenPoint({0, 0, -20}).z, 0);  // behind the camera
}

TEST_F(RenderScene, LightShadowsFollowTheQualitySetting) {
  MakeCamera({0, 0, -10});
  auto* light = GameObject::Create("Light")->AddComponent<Light>();
  light->transform()->SetEulerAngles({50, -30, 0});
  for (int q : {0, 1, 2}) {
    QualitySettings::SetShadows(q);
    engine.Frame(0.02f);
    EXPECT_EQ(system.frame().shadowQuality, q);
  }
  light->shadows = false;
  engine.Frame(0.02f);
  // The quality is still 2 from the loop's last pass, so this 0 comes from the light's own switch.
  EXPECT_EQ(system.frame().shadowQuality, 0);
  Vector3 d = system.frame().light.direction;
  Vector3 f = light->transform()->forward();
  EXPECT_NEAR(d.x, f.x, 1e-5f);
  EXPECT_NEAR(d.y, f.y, 1e-5f);
}

TEST_F(RenderScene, TrailKeepsRecentPointsOnly) {
  auto* go = GameObject::Create("ball");
  auto* trail = go->AddComponent<TrailRenderer>();
  trail->time = 0.2f;
  // 50 frames make 1 s, five times the trail's 0.2 s, so without trimming far more than twelve
  // points would be left.
  for (int i = 0; i < 50; ++i) {
    go->transform()->Translate(0, 0, 0.5f, Space::World);
    engine.Frame(0.02f);
  }
  // 0.2 s at 0.02 s a frame: about ten points stay, the head at the object.
  EXPECT_GE(trail->pointCount(), 9u);
  EXPECT_LE(trail->pointCount(), 12u);
  // The front point is the newest, and it matches exactly only if it is taken after this frame's
  // move.
  EXPECT_EQ(trail->points().front().position, go->transform()->position());
  EXPECT_EQ(system.frame().trails.size(), 1u);
}

TEST_F(RenderScene, ParticleBurstRisesFallsAndEnds) {
  auto* go = GameObject::Create("confetti");
  go->SetActive(false);  // configured before its OnEnable plays the burst
  auto* ps = go->AddComponent<ParticleSystem>();
  ps->burstCount = 40;
  ps->lifetime = 0.5f;
  go->SetActive(true);
  engine.Frame(0.02f);
  EXPECT_EQ(ps->particleCount(), 40u);
  EXPECT_EQ(system.frame().particles.size(), 40u);
  engine.RunFrames(30);
  EXPECT_EQ(ps->particleCount(), 0u);
  EXPECT_FALSE(ps->isPlaying());
}

// A burst with a seed of its own is the same every time and leaves the shared generator where it
// was; one without draws from the shared generator, as before.
TEST_F(RenderScene, ASeededBurstLeavesTheSharedGeneratorAlone) {
  auto burst = [](std::uint32_t seed) {
    auto* go = GameObject::Create("burst");
    go->SetActive(false);  // configured before its OnEnable plays the burst
    auto* ps = go->AddComponent<ParticleSystem>();
    ps->seed = seed;
    ps->burstCount = 25;
    go->SetActive(true);
    EXPECT_EQ(ps->particleCount(), 25u);
    return ps->particles().back().velocity;
  };
  Random::Seed(7);
  // The first value after this seed: reading it again after a burst shows whether the burst drew
  // from the shared generator.
  const float expected = Random::value();
  Random::Seed(7);
  Vector3 first = burst(42);
  EXPECT_EQ(Random::value(), expected);
  Random::Seed(7);
  EXPECT_EQ(burst(42), first) << "the same seed, the same burst";
  Random::Seed(7);
  // Seed 0 means no seed of its own, so these draws move the shared generator on.
  burst(0);
  EXPECT_NE(Random::value(), expected);
}

// A view offset moves what is drawn and projected, never the camera's own transform.
TEST_F(RenderScene, AViewOffsetMovesTheViewNotTheCamera) {
  Camera* cam = MakeCamera({0, 5, -10});
  cam->viewOffset = {0.25f, -0.1f, 0};
  engine.Frame(0.02f);
  // The unrotated camera's axes match the world's, so the offset simply adds: 0 + 0.25, 5 - 0.1,
  // -10 + 0.
  EXPECT_EQ(system.frame().camera.position, (Vector3{0.25f, 4.9f, -10}));
  EXPECT_EQ(cam->transform()->position(), (Vector3{0, 5, -10}));
  cam->viewOffset = {};
  engine.Frame(0.02f);
  EXPECT_EQ(system.frame().camera.position, (Vector3{0, 5, -10}));
}

TEST_F(RenderScene, SpriteIsSizedByPixelsPerUnit) {
  MakeCamera({0, 0, -10});
  auto* go = GameObject::Create("hole");
  auto* sr = go->AddComponent<SpriteRenderer>();
  sr->sprite = Sprite::FromTexture(Texture::Solid(255, 255, 255), "white", 0.5f);  // 1 px = 2 units
  engine.Frame(0.02f);
  ASSERT_EQ(system.frame().sprites.size(), 1u);
  const Matrix4x4& m = system.frame().sprites[0].model;
  // MultiplyVector leaves the translation out, so this is the drawn width of the one-pixel sprite:
  // 1 / 0.5 = 2 units.
  EXPECT_NEAR(m.MultiplyVector({1, 0, 0}).x, 2.0f, 1e-5f);
}
