// Renders small scenes offscreen (SDL's offscreen driver, EGL, no display) and checks what a player
// would see in the pixels read back.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <GLES3/gl3.h>
#include <SDL2/SDL.h>

#include "platform/log/Log.h"
#include "platform/render/GlRenderer.h"
#include "platform/render/Light.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/Png.h"
#include "platform/render/Primitives.h"
#include "platform/render/Texture.h"
#include "platform/render/Window.h"
#include "platform/render/internal/DrawState.h"
#include "support/OffscreenGl.h"
#include "support/TempFolder.h"

namespace qb {
namespace {

constexpr int kWidth = 270;
constexpr int kHeight = 480;

struct Rgb {
  int r, g, b;
  int luma() const { return (r * 3 + g * 6 + b) / 10; }
};

class GlRendererTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    quembly::test::OpenOffscreenGl(kWidth, kHeight, qb::WindowDef{}.msaaSamples, window_, renderer_);
  }
  static void TearDownTestSuite() { quembly::test::CloseOffscreenGl(window_, renderer_); }

  void SetUp() override {
    if (!window_) GTEST_SKIP() << "no OpenGL ES 3.0 context can be created here (SDL offscreen/EGL)";
    ASSERT_NE(renderer_, nullptr) << "the GL renderer did not build its programs";
    frame_.width = window_->drawableWidth();
    frame_.height = window_->drawableHeight();
    frame_.camera.position = {0, 6, -8};
    frame_.camera.rotation = Quaternion::Euler(32, 0, 0);
    frame_.camera.fieldOfView = 60;
    frame_.background = Color::Hex(0x336699);
  }

  // Draws the frame and reads the pixels back (before the swap, as a screenshot does).
  void Draw() {
    renderer_->BeginFrame();
    renderer_->Render(frame_);
    pixels_ = window_->ReadPixels();
    window_->Swap();
  }

  // How many bytes of the last frame drawn differ from the same frame drawn by a new renderer
  // (one that has drawn nothing before it).
  int DifferingFromAFreshRenderer() {
    std::unique_ptr<GlRenderer> fresh = GlRenderer::Create();
    if (!fresh) {
      ADD_FAILURE() << "no renderer";
      return -1;
    }
    fresh->BeginFrame();
    fresh->Render(frame_);
    const std::vector<uint8_t> plain = window_->ReadPixels();
    window_->Swap();
    if (plain.size() != pixels_.size()) {
      ADD_FAILURE() << "frames of different sizes";
      return -1;
    }
    int differing = 0;
    for (size_t p = 0; p < plain.size(); ++p) differing += pixels_[p] != plain[p] ? 1 : 0;
    return differing;
  }

  Rgb At(int x, int y) const {
    const uint8_t* p = &pixels_[(static_cast<size_t>(y) * frame_.width + x) * 4];
    return {p[0], p[1], p[2]};
  }
  // The pixel a world point lands on.
  Rgb AtWorld(Vector3 p) const {
    float aspect = static_cast<float>(frame_.width) / frame_.height;
    Matrix4x4 vp = frame_.camera.ProjectionMatrix(aspect) * frame_.camera.ViewMatrix();
    Vector3 ndc = vp.MultiplyPoint(p);
    int x = static_cast<int>((ndc.x * 0.5f + 0.5f) * frame_.width);
    int y = static_cast<int>((0.5f - ndc.y * 0.5f) * frame_.height);
    EXPECT_TRUE(x >= 0 && y >= 0 && x < frame_.width && y < frame_.height) << "off screen";
    return At(std::clamp(x, 0, frame_.width - 1), std::clamp(y, 0, frame_.height - 1));
  }

  MeshDraw& AddMesh(const std::shared_ptr<Mesh>& mesh, const std::shared_ptr<Material>& material, Vector3 at,
                    Vector3 scale = Vector3::one()) {
    MeshDraw& d = frame_.meshes.emplace_back();
    d.mesh = mesh.get();
    d.material = material.get();
    d.model = Matrix4x4::TRS(at, Quaternion::identity(), scale);
    return d;
  }

  static Window* window_;
  static GlRenderer* renderer_;
  RenderFrame frame_;
  std::vector<uint8_t> pixels_;
};

Window* GlRendererTest::window_ = nullptr;
GlRenderer* GlRendererTest::renderer_ = nullptr;

// The scene: a floor, a few boxes, a sphere over the floor casting a shadow, a sprite, and an
// overlay with a half radial fill and a plain rect.
class SceneTest : public GlRendererTest {
 protected:
  void SetUp() override {
    GlRendererTest::SetUp();
    if (IsSkipped()) return;
    floorMat_->specular = 0;  // so lit floor is the same brightness everywhere
    AddMesh(Mesh::Shared(PrimitiveShape::Plane), floorMat_, {0, 0, 2});
    AddMesh(Mesh::Shared(PrimitiveShape::Box), boxMat_, {-2.5f, 0.5f, 0});
    AddMesh(Mesh::Shared(PrimitiveShape::Box), boxMat_, {2.5f, 0.5f, 4});
    AddMesh(Mesh::Shared(PrimitiveShape::RoundedBox), otherMat_, {-2.5f, 0.5f, 5}, {1, 1, 1});
    AddMesh(Mesh::Shared(PrimitiveShape::Sphere), ballMat_, kSphere, {1.5f, 1.5f, 1.5f});
    AddMesh(Mesh::Shared(PrimitiveShape::Cylinder), otherMat_, {2.5f, 1, -1}, {0.6f, 0.5f, 0.6f});

    SpriteDraw& s = frame_.sprites.emplace_back();
    s.model = Matrix4x4::TRS(kSprite, Quaternion::Euler(90, 0, 0), {1.2f, 1.2f, 1});
    s.color = Color(1, 0, 1, 1);

    UiQuad& radial = frame_.ui.emplace_back();
    radial.rect = kRadialRect;
    radial.color = Color(0, 1, 0, 1);
    radial.fill = UiFill::Radial360;
    radial.fillAmount = 0.5f;
    UiQuad& plain = frame_.ui.emplace_back();
    plain.rect = kPlainRect;
    plain.color = Color(1, 0.5f, 0, 1);
  }

  // The sphere's shadow centre on the floor along the light, and floor beside it.
  Vector3 ShadowSpot() const {
    Vector3 d = frame_.light.direction.normalized();
    return kSphere + d * (-kSphere.y / d.y);
  }
  Vector3 LitSpot() const { return ShadowSpot() + Vector3(2.2f, 0, 0); }

  static constexpr Vector3 kSphere{0, 1.6f, 1};
  static constexpr Vector3 kSprite{1.6f, 0.02f, 6.5f};
  static constexpr Rect2D kRadialRect{20, 20, 100, 100};
  static constexpr Rect2D kPlainRect{160, 400, 90, 50};
  std::shared_ptr<Material> floorMat_ = Material::Create(Color::Hex(0xe8e0d0), "floor");
  std::shared_ptr<Material> boxMat_ = Material::Create(Color::Hex(0xf05a5a), "box");
  std::shared_ptr<Material> otherMat_ = Material::Create(Color::Hex(0x5ab4f0), "other");
  std::shared_ptr<Material> ballMat_ = Material::Create(Color::Hex(0xffd23c), "ball");
};

TEST_F(SceneTest, DrawsTheSceneAndWritesAScreenshot) {
  frame_.shadowQuality = 2;
  Draw();
  std::string path = std::string(QUEMBLY_TEST_BINARY_DIR) + "/render_scene.png";
  EXPECT_TRUE(WritePng(path, frame_.width, frame_.height, pixels_));

  // Not one flat colour: count distinct colours.
  std::vector<uint32_t> seen;
  for (size_t i = 0; i < pixels_.size() && seen.size() < 64; i += 4 * 37) {
    uint32_t c = pixels_[i] | pixels_[i + 1] << 8 | pixels_[i + 2] << 16;
    if (std::find(seen.begin(), seen.end(), c) == seen.end()) seen.push_back(c);
  }
  EXPECT_GT(seen.size(), 8u);

  // Sky above the floor's far edge.
  Rgb sky = At(frame_.width / 2, 2);
  EXPECT_EQ(sky.r, 0x33);
  EXPECT_EQ(sky.g, 0x66);
  EXPECT_EQ(sky.b, 0x99);

  // The plain overlay rect, exactly its colour.
  Rgb plain =
      At(static_cast<int>(kPlainRect.x + kPlainRect.width / 2), static_cast<int>(kPlainRect.y + kPlainRect.height / 2));
  EXPECT_NEAR(plain.r, 255, 1);
  EXPECT_NEAR(plain.g, 128, 1);
  EXPECT_NEAR(plain.b, 0, 1);

  // The sprite shows its colour on the floor.
  Rgb sprite = AtWorld(kSprite);
  EXPECT_GT(sprite.r, 200);
  EXPECT_LT(sprite.g, 60);
  EXPECT_GT(sprite.b, 200);
}

TEST_F(SceneTest, RadialFillOfHalfCoversHalfItsRect) {
  Draw();
  int green = 0, total = 0;
  for (int y = static_cast<int>(kRadialRect.y); y < kRadialRect.y + kRadialRect.height; ++y)
    for (int x = static_cast<int>(kRadialRect.x); x < kRadialRect.x + kRadialRect.width; ++x) {
      Rgb c = At(x, y);
      green += c.g > 200 && c.r < 40 && c.b < 40;
      ++total;
    }
  EXPECT_NEAR(static_cast<double>(green) / total, 0.5, 0.03);
  // From the bottom, clockwise: the left half.
  int midY = static_cast<int>(kRadialRect.y + kRadialRect.height / 2);
  EXPECT_GT(At(static_cast<int>(kRadialRect.x + 20), midY).g, 200);
  EXPECT_LT(At(static_cast<int>(kRadialRect.x + kRadialRect.width - 20), midY).g, 200);
}

TEST_F(SceneTest, SphereShadowDarkensTheFloorOnlyWhenShadowsAreOn) {
  struct Case {
    int quality;
    bool shadowed;
  };
  for (Case c : {Case{0, false}, Case{1, true}, Case{2, true}}) {
    SCOPED_TRACE(testing::Message() << "shadow quality " << c.quality);
    frame_.shadowQuality = c.quality;
    Draw();
    Rgb inShadow = AtWorld(ShadowSpot());
    Rgb lit = AtWorld(LitSpot());
    if (c.shadowed) {
      EXPECT_LT(inShadow.luma() + 40, lit.luma()) << "shadow " << inShadow.luma() << " lit " << lit.luma();
    } else {
      EXPECT_NEAR(inShadow.luma(), lit.luma(), 3);
    }
  }
}

// Before the first frame with meshes the renderer draws the play frame's states ahead, as many a
// frame as its budget allows. Those frames show only their own background, and the scene drawn
// after them is the same, pixel for pixel, as a renderer that drew nothing ahead draws it.
TEST_F(SceneTest, DrawingAheadShowsNothingAndLeavesTheNextFramesAsTheyWere) {
  QualitySettings::SetShadows(2);
  frame_.shadowQuality = 2;
  RenderFrame empty;
  empty.width = frame_.width;
  empty.height = frame_.height;
  empty.background = frame_.background;
  int stray = 0;
  for (int i = 0; i < 40; ++i) {
    renderer_->BeginFrame();
    renderer_->Render(empty);
    std::vector<uint8_t> shown = window_->ReadPixels();
    window_->Swap();
    for (size_t p = 0; p < shown.size(); p += 4)
      if (shown[p] != 0x33 || shown[p + 1] != 0x66 || shown[p + 2] != 0x99) ++stray;
  }
  EXPECT_EQ(stray, 0) << "pixels other than the background in the frames drawn ahead";
  Draw();
  EXPECT_EQ(DifferingFromAFreshRenderer(), 0);
}

// Frames with no meshes (a loader's) on `r`: the states it drew ahead in them, and the pixels
// they showed other than the background.
struct AheadFrames {
  std::set<std::string> states;
  int stray = 0;
};
AheadFrames DrawEmptyFrames(GlRenderer& r, Window& w, const RenderFrame& like, int count) {
  RenderFrame empty;
  empty.width = like.width;
  empty.height = like.height;
  empty.background = Color::Hex(0x336699);
  AheadFrames seen;
  for (int i = 0; i < count; ++i) {
    r.BeginFrame();
    r.Render(empty);
    for (const FirstDraw& d : r.FirstDraws())
      if (d.ahead) seen.states.insert(d.state);
    std::vector<uint8_t> shown = w.ReadPixels();
    w.Swap();
    for (size_t p = 0; p < shown.size(); p += 4)
      if (shown[p] != 0x33 || shown[p + 1] != 0x66 || shown[p + 2] != 0x99) ++seen.stray;
  }
  return seen;
}

// The loader's empty frames on `r` draw exactly the `known` states ahead and show nothing of them;
// then one frame of `frame` is drawn.
void ExpectKnownAheadThenAFrame(GlRenderer& r, Window& w, const RenderFrame& frame, const std::set<std::string>& known) {
  AheadFrames ahead = DrawEmptyFrames(r, w, frame, 60);
  EXPECT_EQ(ahead.states, known);
  EXPECT_EQ(ahead.stray, 0);
  r.BeginFrame();
  r.Render(frame);
  w.Swap();
}

std::set<std::string> FirstDrawsOf(const GlRenderer& r) {
  std::set<std::string> states;
  for (const FirstDraw& d : r.FirstDraws())
    if (!d.again) states.insert(d.state);
  return states;
}

// A renderer given a file keeps there the states its frames drew; the next one, given the same
// file, draws those ahead (and only those), so that the scene's own first frame meets none for the
// first time.
TEST_F(SceneTest, TheStatesAFrameDrewAreKeptAndDrawnAheadByTheNextRenderer) {
  QualitySettings::SetShadows(2);
  frame_.shadowQuality = 2;
  TextureDef tiled;
  tiled.wrap = TextureWrap::Repeat;
  tiled.mipmaps = true;
  // A texture of a sampling no known play state has: learnt only from this frame.
  auto checker = Texture::FromPixels(64, 64, std::vector<uint8_t>(64 * 64 * 4, 200), tiled);
  auto checkered = Material::Create(Color::white(), "checkered");
  checkered->texture = checker;
  AddMesh(Mesh::Shared(PrimitiveShape::Box), checkered, {0, 0.5f, 7});
  quembly::test::TempFolder dir("quembly-drawstates");
  ASSERT_FALSE(dir.path().empty());
  GlRendererDef def;
  def.drawStatesFile = (std::filesystem::path(dir.path()) / "draw-states.txt").string();

  std::set<std::string> drawn;
  {
    std::unique_ptr<GlRenderer> first = GlRenderer::Create(def);
    ASSERT_NE(first, nullptr);
    DrawEmptyFrames(*first, *window_, frame_, 60);
    first->BeginFrame();
    first->Render(frame_);
    window_->Swap();
    drawn = FirstDrawsOf(*first);
    EXPECT_TRUE(drawn.count("lit2 off rw cull noclip linear-mip-repeat-pot-pot"))
        << "the checkered box is met by the scene's frame, not drawn ahead";
  }
  std::ifstream kept(def.drawStatesFile);
  ASSERT_TRUE(kept.good()) << "the states met are kept when the renderer goes";
  std::set<std::string> lines;
  for (std::string line; std::getline(kept, line);) lines.insert(line);
  for (const std::string& s : drawn) EXPECT_TRUE(lines.count(s)) << s;

  std::unique_ptr<GlRenderer> next = GlRenderer::Create(def);
  ASSERT_NE(next, nullptr);
  AheadFrames ahead = DrawEmptyFrames(*next, *window_, frame_, 60);
  EXPECT_EQ(ahead.stray, 0);
  EXPECT_TRUE(ahead.states.count("lit2 off rw cull noclip linear-mip-repeat-pot-pot"));
  EXPECT_FALSE(ahead.states.count("effects add r- nocull noclip linear-mip-clamp-pot-pot"))
      << "a state of the known list that no frame drew is not drawn ahead once states are kept";
  next->BeginFrame();
  next->Render(frame_);
  window_->Swap();
  EXPECT_TRUE(FirstDrawsOf(*next).empty()) << "the scene's frame met a state for the first time";
}

// A file that is missing, empty or not a list of states at all leaves the renderer drawing ahead
// what it draws ahead with no file, and showing nothing while it does; the file is written anew
// with the states the frames drew.
TEST_F(SceneTest, AMissingEmptyOrDamagedStatesFileFallsBackToTheKnownPlayStates) {
  QualitySettings::SetShadows(2);
  frame_.shadowQuality = 2;
  std::set<std::string> known;
  {
    std::unique_ptr<GlRenderer> plain = GlRenderer::Create();
    ASSERT_NE(plain, nullptr);
    known = DrawEmptyFrames(*plain, *window_, frame_, 60).states;
  }
  EXPECT_TRUE(known.count("depth off rw cull noclip -"));
  EXPECT_TRUE(known.count("lit2 off rw cull noclip nearest-nomip-clamp-pot-pot"));
  EXPECT_TRUE(known.count("effects add r- nocull noclip linear-nomip-clamp-pot-pot"));

  struct Case {
    const char* name;
    const char* text;  // null: no file
  };
  const Case cases[] = {
      {"missing", nullptr},
      {"empty", ""},
      {"garbage", "\x89PNG\r\n\x1a\n\xff\xfe lit2 over\nnot a state at all\n\x01\x02\x03"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    quembly::test::TempFolder dir("quembly-drawstates");
    ASSERT_FALSE(dir.path().empty());
    GlRendererDef def;
    def.drawStatesFile = (std::filesystem::path(dir.path()) / "draw-states.txt").string();
    if (c.text) std::ofstream(def.drawStatesFile, std::ios::binary) << c.text;
    {
      std::unique_ptr<GlRenderer> r = GlRenderer::Create(def);
      ASSERT_NE(r, nullptr);
      ExpectKnownAheadThenAFrame(*r, *window_, frame_, known);
    }
    std::ifstream kept(def.drawStatesFile);
    std::vector<std::string> lines;
    for (std::string line; std::getline(kept, line);) lines.push_back(line);
    EXPECT_NE(std::find(lines.begin(), lines.end(), "lit2 off rw cull noclip nearest-nomip-clamp-pot-pot"), lines.end());
    for (const std::string& line : lines) EXPECT_TRUE(DrawState::Parse(line).has_value()) << line;
  }
}

// Frames with no meshes on `r` until it has drawn `want` ahead, or a generous bound has passed
// (the renderer waits for its worker, whose compiles take their time on a loaded machine).
AheadFrames DrawEmptyFramesUntil(GlRenderer& r, Window& w, const RenderFrame& like, const std::set<std::string>& want) {
  AheadFrames seen;
  const auto bound = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  while (seen.states != want && std::chrono::steady_clock::now() < bound) {
    AheadFrames more = DrawEmptyFrames(r, w, like, 1);
    seen.states.insert(more.states.begin(), more.states.end());
    seen.stray += more.stray;
    if (more.states.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return seen;
}

// What a renderer without a worker draws ahead over a loader's frames.
std::set<std::string> KnownAheadStates(Window& w, const RenderFrame& like) {
  std::unique_ptr<GlRenderer> plain = GlRenderer::Create();
  if (!plain) {
    ADD_FAILURE() << "no renderer";
    return {};
  }
  return DrawEmptyFrames(*plain, w, like, 60).states;
}

int ThreadsOfThisProcess() {
  int n = 0;
  for ([[maybe_unused]] const auto& t : std::filesystem::directory_iterator("/proc/self/task")) ++n;
  return n;
}

// A renderer whose worker draws the states first draws the same ones ahead itself, once the worker
// has, showing nothing meanwhile; and the scene after them is the picture a renderer without a
// worker draws.
TEST_F(SceneTest, AWorkerDrawingFirstLeavesThePictureAsARendererWithoutOneDrawsIt) {
  QualitySettings::SetShadows(2);
  frame_.shadowQuality = 2;
  const std::set<std::string> known = KnownAheadStates(*window_, frame_);
  LogCapture log;
  GlRendererDef def;
  def.aheadOnWorker = true;
  std::unique_ptr<GlRenderer> r = GlRenderer::Create(def);
  ASSERT_NE(r, nullptr);
  AheadFrames ahead = DrawEmptyFramesUntil(*r, *window_, frame_, known);
  EXPECT_EQ(ahead.states, known);
  EXPECT_EQ(ahead.stray, 0);
  EXPECT_FALSE(log.Contains("draws every state ahead itself")) << "the worker did not run";
  r->BeginFrame();
  r->Render(frame_);
  pixels_ = window_->ReadPixels();
  window_->Swap();
  EXPECT_EQ(DifferingFromAFreshRenderer(), 0);
}

// A worker that cannot make its GL context (here: asked for a GL ES version no driver has) says so
// once, and the renderer draws every state ahead itself, as one without a worker does.
TEST_F(SceneTest, AWorkerWithNoContextLeavesTheDrawingAheadToTheRenderer) {
  QualitySettings::SetShadows(2);
  frame_.shadowQuality = 2;
  const std::set<std::string> known = KnownAheadStates(*window_, frame_);
  int major = 0;
  ASSERT_EQ(SDL_GL_GetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, &major), 0);
  LogCapture log;
  GlRendererDef def;
  def.aheadOnWorker = true;
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 9);
  {
    std::unique_ptr<GlRenderer> r = GlRenderer::Create(def);
    ASSERT_NE(r, nullptr);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, major);
    ExpectKnownAheadThenAFrame(*r, *window_, frame_, known);
  }
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, major);
  EXPECT_EQ(log.Count("no second GL context"), 1);
  EXPECT_EQ(log.Count("draws every state ahead itself"), 1);
}

// A renderer that goes while its worker draws (a window closed in the loader) stops the worker
// after the draw it is in, and leaves no thread of it behind.
TEST_F(SceneTest, ARendererGoingWhileItsWorkerDrawsStopsIt) {
  QualitySettings::SetShadows(2);
  const int threads = ThreadsOfThisProcess();
  LogCapture log;
  {
    GlRendererDef def;
    def.aheadOnWorker = true;
    std::unique_ptr<GlRenderer> r = GlRenderer::Create(def);
    ASSERT_NE(r, nullptr);
    DrawEmptyFrames(*r, *window_, frame_, 1);
  }
  EXPECT_EQ(ThreadsOfThisProcess(), threads);
  EXPECT_TRUE(log.Contains("the worker drew")) << "the worker ended before its renderer went";
}

// Meshes of one program drawn in several states (opaque and blended, a linear texture, a hole
// cut) are drawn by a program object for each state, each given the frame's light and openings:
// a frame after a change of light and openings shows what a renderer that never saw the first
// light shows, pixel for pixel.
TEST_F(SceneTest, EveryDrawStateOfAProgramFollowsTheFramesLight) {
  QualitySettings::SetShadows(2);
  frame_.shadowQuality = 2;
  auto glass = Material::Create(Color(0.9f, 0.8f, 0.3f, 0.6f), "glass");
  glass->transparent = true;
  auto painted = Material::Create(Color::white(), "painted");
  painted->texture = Texture::FromPixels(4, 4, std::vector<uint8_t>(4 * 4 * 4, 180), TextureDef{});
  auto cut = Material::Create(Color::Hex(0x80c080), "cut");
  cut->cutByHole = true;
  AddMesh(Mesh::Shared(PrimitiveShape::Box), glass, {0.5f, 0.5f, 3});
  AddMesh(Mesh::Shared(PrimitiveShape::Box), painted, {-1, 0.5f, 2});
  AddMesh(Mesh::Shared(PrimitiveShape::Plane), cut, {0, 0.05f, 6}, {0.4f, 1, 0.4f});
  Draw();

  frame_.light.direction = Vector3(0.5f, -0.6f, 0.3f);
  frame_.light.color = Color::Hex(0xffd0a0);
  frame_.light.ambient = Color(0.2f, 0.25f, 0.3f);
  frame_.holeCutCount = 1;
  frame_.holeCuts[0] = {0.5f, 6, 0.8f, 0.05f, 0};
  Draw();
  EXPECT_EQ(DifferingFromAFreshRenderer(), 0);
}

TEST_F(SceneTest, ReceiveShadowsOffKeepsTheFloorLit) {
  frame_.shadowQuality = 2;
  frame_.meshes[0].receiveShadows = false;
  Draw();
  EXPECT_NEAR(AtWorld(ShadowSpot()).luma(), AtWorld(LitSpot()).luma(), 3);
}

TEST_F(GlRendererTest, ChangingAMaterialColourRecoloursEveryUser) {
  auto shared = Material::Create(Color(1, 0, 0), "shared");
  auto other = Material::Create(Color(0, 1, 0), "other");
  const Vector3 spots[] = {{-2, 1, 2}, {2, 1, 2}, {0, 1, 5}};
  AddMesh(Mesh::Shared(PrimitiveShape::Box), shared, spots[0]);
  AddMesh(Mesh::Shared(PrimitiveShape::Box), shared, spots[1]);
  AddMesh(Mesh::Shared(PrimitiveShape::Box), other, spots[2]);
  // Look at the faces toward the camera.
  auto face = [](Vector3 p) { return p + Vector3(0, 0, -0.5f); };

  Draw();
  for (int i = 0; i < 2; ++i) EXPECT_GT(AtWorld(face(spots[i])).r, 150) << "box " << i;
  shared->color = Color(0, 0, 1);
  Draw();
  for (int i = 0; i < 2; ++i) {
    Rgb c = AtWorld(face(spots[i]));
    EXPECT_GT(c.b, 150) << "box " << i;
    EXPECT_LT(c.r, 40) << "box " << i;
  }
  Rgb untouched = AtWorld(face(spots[2]));
  EXPECT_GT(untouched.g, 150);
  EXPECT_LT(untouched.b, 40);
}

TEST_F(GlRendererTest, ThreeHundredBoxesSharingMeshAndMaterialTakeFewDrawCalls) {
  auto mat = Material::Create(Color::Hex(0x7ac74f));
  for (int i = 0; i < 300; ++i)
    AddMesh(Mesh::Shared(PrimitiveShape::Box), mat, {(i % 15 - 7) * 0.8f, 0.3f, (i / 15) * 0.8f}, {0.5f, 0.5f, 0.5f});
  for (int quality : {0, 2}) {
    SCOPED_TRACE(testing::Message() << "shadow quality " << quality);
    frame_.shadowQuality = quality;
    Draw();
    const RenderStats& s = renderer_->Stats();
    EXPECT_EQ(s.meshDraws, 300);
    EXPECT_EQ(s.instances + s.culled, 300);
    EXPECT_GT(s.instances, 200);
    EXPECT_LE(s.drawCalls, 10);
    if (quality > 0) {
      EXPECT_GT(s.shadowCasters, 200);
      EXPECT_GE(s.shadowDrawCalls, 1);
    }
  }
}

TEST_F(GlRendererTest, BoxesBehindTheCameraAreCulled) {
  auto mat = Material::Create(Color::Hex(0x7ac74f));
  for (int i = 0; i < 50; ++i)
    AddMesh(Mesh::Shared(PrimitiveShape::Box), mat, {(i % 10 - 5) * 1.5f, 1, -20.0f - i / 10});
  for (int i = 0; i < 10; ++i) AddMesh(Mesh::Shared(PrimitiveShape::Box), mat, {(i - 5) * 0.9f, 0.5f, 4});
  Draw();
  const RenderStats& s = renderer_->Stats();
  EXPECT_EQ(s.culled, 50);
  EXPECT_EQ(s.instances, 10);
  EXPECT_EQ(s.triangles, 10 * 12);
  EXPECT_GT(AtWorld({0.4f, 0.5f, 3.5f}).g, AtWorld({0.4f, 0.5f, 3.5f}).b) << "the boxes in front show";
}

TEST_F(GlRendererTest, ReadPixelsPutsTheSkyOnTopAndTheFloorBelow) {
  frame_.camera.position = {0, 1, -10};
  frame_.camera.rotation = Quaternion::identity();
  auto ground = Material::Create(Color(0.9f, 0.2f, 0.1f));
  ground->unlit = true;
  AddMesh(Mesh::Shared(PrimitiveShape::Plane), ground, {0, 0, 40}, {20, 1, 20});
  Draw();
  Rgb top = At(frame_.width / 2, 0), bottom = At(frame_.width / 2, frame_.height - 1);
  EXPECT_EQ(top.b, 0x99);
  EXPECT_NEAR(bottom.r, 230, 2);
  EXPECT_NEAR(bottom.b, 26, 2);
}

TEST_F(GlRendererTest, UnlitMaterialShowsItsColourUntouchedByLight) {
  auto flat = Material::Create(Color(0.2f, 0.8f, 0.4f));
  flat->unlit = true;
  AddMesh(Mesh::Shared(PrimitiveShape::Box), flat, {0, 1, 2}, {2, 2, 2});
  frame_.shadowQuality = 2;
  Draw();
  for (Vector3 p : {Vector3{0, 1, 1}, Vector3{0, 2, 2}}) {  // front face and top face
    Rgb c = AtWorld(p);
    EXPECT_NEAR(c.r, 51, 2);
    EXPECT_NEAR(c.g, 204, 2);
    EXPECT_NEAR(c.b, 102, 2);
  }
}

TEST_F(GlRendererTest, LitFacesShadeByTheirAngleToTheLight) {
  auto white = Material::Create(Color(0.8f, 0.8f, 0.8f));
  white->specular = 0;
  AddMesh(Mesh::Shared(PrimitiveShape::Box), white, {0, 1, 2}, {2, 2, 2});
  Draw();
  // The light comes from above, behind the camera and from the right: the top face is brightest,
  // the face toward the camera next, and neither is black.
  int top = AtWorld({0, 2, 2}).luma(), front = AtWorld({0, 1, 1}).luma();
  EXPECT_GT(top, front + 10);
  EXPECT_GT(front, 90);
}

TEST_F(GlRendererTest, OverlayTexturesShowUprightAndUpdateAfterSetPixels) {
  TextureDef nearest;
  nearest.filter = TextureFilter::Nearest;
  auto tex = Texture::FromPixels(2, 2, {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255}, nearest);
  UiQuad& q = frame_.ui.emplace_back();
  q.rect = {0, 0, 100, 100};
  q.texture = tex.get();
  Draw();
  struct Case {
    int x, y, r, g, b;
  };
  for (Case c :
       {Case{25, 25, 255, 0, 0}, Case{75, 25, 0, 255, 0}, Case{25, 75, 0, 0, 255}, Case{75, 75, 255, 255, 255}}) {
    Rgb p = At(c.x, c.y);
    EXPECT_EQ(p.r, c.r) << c.x << "," << c.y;
    EXPECT_EQ(p.g, c.g) << c.x << "," << c.y;
    EXPECT_EQ(p.b, c.b) << c.x << "," << c.y;
  }
  tex->SetPixels(1, 1, {255, 255, 0, 255});
  Draw();
  Rgb p = At(25, 25);
  EXPECT_EQ(p.r, 255);
  EXPECT_EQ(p.g, 255);
  EXPECT_EQ(p.b, 0);
}

TEST_F(GlRendererTest, APaintedTextureIsPaintedWhenFirstDrawnAndHeldOnlyByTheGlAfter) {
  int paints = 0;
  auto tex = Texture::Painted(1, 1, [&paints] {
    ++paints;
    return std::vector<uint8_t>{0, 255, 0, 255};
  });
  EXPECT_EQ(paints, 0) << "nothing is painted before it is wanted";
  UiQuad& q = frame_.ui.emplace_back();
  q.rect = {0, 0, 100, 100};
  q.texture = tex.get();
  Draw();
  EXPECT_EQ(paints, 1);
  EXPECT_FALSE(tex->holdsPixels()) << "once uploaded the CPU copy is let go";
  Rgb p = At(50, 50);
  EXPECT_EQ(p.r, 0);
  EXPECT_EQ(p.g, 255);
  Draw();
  EXPECT_EQ(paints, 1) << "an uploaded picture is not painted again";
  EXPECT_EQ(At(50, 50).g, 255);
  // Read back, it is painted again, the same.
  EXPECT_EQ(tex->pixels(), (std::vector<uint8_t>{0, 255, 0, 255}));
  EXPECT_EQ(paints, 2);
}

// A one-texel checker seen at a quarter of its size reads as the average of its texels: the
// smaller levels are there and hold the averages (a missing level leaves the texture unusable,
// which samples black).
TEST_F(GlRendererTest, AMipmappedTextureSeenSmallShowsTheAverageOfItsTexels) {
  constexpr int kSide = 64;
  std::vector<uint8_t> checker(kSide * kSide * 4);
  for (int y = 0; y < kSide; ++y)
    for (int x = 0; x < kSide; ++x) {
      uint8_t* p = &checker[(y * kSide + x) * 4];
      p[0] = p[1] = p[2] = (x + y) % 2 ? 255 : 0;
      p[3] = 255;
    }
  TextureDef mipmapped;
  mipmapped.mipmaps = true;
  auto tex = Texture::FromPixels(kSide, kSide, std::move(checker), mipmapped);
  UiQuad& q = frame_.ui.emplace_back();
  q.rect = {40, 40, kSide / 4, kSide / 4};
  q.texture = tex.get();
  Draw();
  for (int y = 42; y < 40 + kSide / 4 - 2; y += 4)
    for (int x = 42; x < 40 + kSide / 4 - 2; x += 4) {
      Rgb p = At(x, y);
      EXPECT_NEAR(p.r, 128, 3) << x << "," << y;
      EXPECT_EQ(p.r, p.b) << x << "," << y;
    }
}

TEST_F(GlRendererTest, OverlayBlendsRoundsAndClips) {
  UiQuad& half = frame_.ui.emplace_back();
  half.rect = {0, 0, 60, 60};
  half.color = Color(1, 1, 1, 0.5f);
  UiQuad& round = frame_.ui.emplace_back();
  round.rect = {100, 0, 100, 100};
  round.color = Color(1, 1, 1, 1);
  round.cornerRadius = 30;
  UiQuad& clipped = frame_.ui.emplace_back();
  clipped.rect = {0, 200, 270, 200};
  clipped.color = Color(1, 0, 0, 1);
  clipped.clipped = true;
  clipped.clip = {10, 210, 20, 20};
  Draw();
  Rgb veil = At(30, 30);  // half white over the sky
  EXPECT_NEAR(veil.r, 128 + 0x33 * 127 / 255, 2);
  EXPECT_NEAR(veil.g, 128 + 0x66 * 127 / 255, 2);
  EXPECT_NEAR(veil.b, 128 + 0x99 * 127 / 255, 2);
  EXPECT_EQ(At(101, 1).b, 0x99) << "the rounded corner is cut away";
  EXPECT_EQ(At(150, 50).r, 255);
  EXPECT_EQ(At(150, 1).r, 255) << "the straight edge is kept";
  EXPECT_EQ(At(15, 215).r, 255);
  EXPECT_EQ(At(100, 300).r, 0x33) << "outside the clip nothing is drawn";
}

TEST_F(GlRendererTest, TrailsAndParticlesShowInTheWorld) {
  const Vector3 trail[] = {{-1, 0.1f, 2}, {-1, 0.1f, 4}, {-1, 0.1f, 6}};
  TrailDraw style;
  style.headWidth = 0.8f;
  style.tailWidth = 0.8f;
  style.headColor = Color(1, 0, 0, 1);
  style.tailColor = Color(1, 0, 0, 1);
  frame_.AddTrail(trail, 3, style);
  frame_.BeginParticles();
  Particle p;
  p.position = {1.5f, 1, 3};
  p.size = 1.5f;
  p.color = Color(0, 0, 1, 1);
  frame_.particles.push_back(p);
  frame_.EndParticles();
  Draw();
  Rgb t = AtWorld({-1, 0.1f, 3});
  EXPECT_GT(t.r, 200);
  EXPECT_LT(t.b, 40);
  Rgb dot = AtWorld(p.position);
  EXPECT_GT(dot.b, 200);
  EXPECT_LT(dot.r, 20);
  EXPECT_EQ(renderer_->Stats().trails, 1);
  EXPECT_EQ(renderer_->Stats().particles, 1);
}

TEST_F(GlRendererTest, MeshesOutliveARendererAndAreUploadedAgainByTheNext) {
  auto mat = Material::Create(Color(1, 0, 0));
  mat->unlit = true;
  AddMesh(Mesh::Shared(PrimitiveShape::Box), mat, {0, 1, 2}, {2, 2, 2});
  Draw();  // uploaded by the suite's renderer
  {
    auto other = GlRenderer::Create();
    ASSERT_NE(other, nullptr);
    other->BeginFrame();
    other->Render(frame_);
    std::vector<uint8_t> px = window_->ReadPixels();
    window_->Swap();
    size_t at = (static_cast<size_t>(frame_.height / 2) * frame_.width + frame_.width / 2) * 4;
    EXPECT_EQ(px[at], 255) << "the second renderer draws the box with buffers of its own";
  }
  // The second renderer is gone; the first still draws the same mesh.
  Draw();
  EXPECT_EQ(At(frame_.width / 2, frame_.height / 2).r, 255);
}

TEST_F(GlRendererTest, ADestroyedMeshGivesItsBuffersBack) {
  auto mesh = Mesh::Create(Primitives::Sphere());
  auto mat = Material::Create();
  AddMesh(mesh, mat, {0, 1, 2});
  Draw();
  GLuint buffer = mesh->gpu().vertexBuffer;
  ASSERT_NE(buffer, 0u);
  EXPECT_TRUE(glIsBuffer(buffer));
  frame_.Clear();
  mesh.reset();
  renderer_->BeginFrame();
  EXPECT_FALSE(glIsBuffer(buffer));
}

}  // namespace
}  // namespace qb
