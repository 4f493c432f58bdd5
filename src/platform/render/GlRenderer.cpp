#include "platform/render/GlRenderer.h"

#include <algorithm>
#include <atomic>
#include <cassert>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <ctime>
#include <string>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include <GLES3/gl3.h>
#ifdef __GLIBC__
#include <malloc.h>
#endif

#include "platform/log/Log.h"
#include "platform/render/Light.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/Texture.h"
#include "platform/render/internal/DrawPlanner.h"
#include "platform/render/internal/DrawState.h"
#include "platform/render/internal/EffectGeometry.h"
#include "platform/render/internal/GlShaders.h"
#include "platform/render/internal/UiGeometry.h"
#include "platform/render/internal/WorkerContext.h"

namespace qb {
namespace {

constexpr GLuint kInstanceAttrib = 3;  // model columns 3..6, colour 7, parameters 8
constexpr int kShadowUnit = 1;
// The shadow pass's depth offset, against a caster's own surface shadowing itself.
constexpr float kShadowOffsetFactor = 1.5f, kShadowOffsetUnits = 2.0f;

struct MeshVertex {
  float position[3];
  float normal[3];
  float uv[2];
};

struct MeshProgram {
  GLuint id = 0;
  GLint viewProjection = -1, shadowMatrix = -1, normalOffset = -1, texture = -1, shadowMap = -1, toLight = -1,
        lightColor = -1, ambient = -1, cameraPosition = -1, shadowTexel = -1, shadowStrength = -1, holeCuts = -1,
        pits = -1, pitDepths = -1;

  // What Build makes; set once at the renderer's start.
  const char* name = "";
  std::string defines;
  const char* fragment = nullptr;
  bool tried = false;
  uint64_t uniformsFrame = 0;  // the frame its uniforms were last set for
  uint32_t stateKey = 0;       // the one draw state it serves (DrawState::Key), 0 until it has one

  void Describe(const char* n, std::string d, const char* f) {
    name = n;
    defines = std::move(d);
    fragment = f;
  }

  // Builds the program at its first call (a failure is logged once; its draws are skipped).
  // Compiling is the costly part of a software driver's first frames, so the renderer builds
  // only what a frame uses, spread one program a frame ahead of their use.
  bool Ready() {
    if (!tried) {
      tried = true;
      Build();
    }
    return id != 0;
  }

  bool Build() {
    id = GlShaders::BuildProgram(name, defines, GlShaders::kMeshVertex, fragment);
    if (!id) return false;
    viewProjection = glGetUniformLocation(id, "u_viewProjection");
    shadowMatrix = glGetUniformLocation(id, "u_shadowMatrix");
    normalOffset = glGetUniformLocation(id, "u_normalOffset");
    texture = glGetUniformLocation(id, "u_texture");
    shadowMap = glGetUniformLocation(id, "u_shadowMap");
    toLight = glGetUniformLocation(id, "u_toLight");
    lightColor = glGetUniformLocation(id, "u_lightColor");
    ambient = glGetUniformLocation(id, "u_ambient");
    cameraPosition = glGetUniformLocation(id, "u_cameraPosition");
    shadowTexel = glGetUniformLocation(id, "u_shadowTexel");
    shadowStrength = glGetUniformLocation(id, "u_shadowStrength");
    holeCuts = glGetUniformLocation(id, "u_holeCuts");
    pits = glGetUniformLocation(id, "u_pits");
    pitDepths = glGetUniformLocation(id, "u_pitDepths");
    glUseProgram(id);
    if (texture >= 0) glUniform1i(texture, 0);
    if (shadowMap >= 0) glUniform1i(shadowMap, kShadowUnit);
    return true;
  }
};

enum class Blend { Off, Premultiplied, Additive };

// The calling thread's CPU time: what a frame costs whatever else the machine runs. The wall clock
// where there is no such clock.
double ThreadCpuMs() {
  timespec ts{};
  if (clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts) == 0)
    return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) * 1e-6;
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// A draw of a state met before that takes longer than this (a software driver's compile).
constexpr double kSlowDrawMs = 4.0;

// States beyond this many in the kept file are not read (a real run meets a few dozen).
constexpr size_t kMostKeptStates = 256;

// Light colours are authored like surface colours; squared, they add up in linear light.
Vector3 LinearRgb(const Color& c, float scale = 1.0f) {
  return {c.r * c.r * scale, c.g * c.g * scale, c.b * c.b * scale};
}

// The play frame's states drawn first on a worker thread (GlRendererDef::aheadOnWorker): the plan
// and what the worker's own renderer is made with, set before it starts and only read after; how
// many of the plan it has drawn, whether it is to stop, whether it has ended.
struct AheadWork {
  std::vector<DrawState> plan;
  int quality = 0;
  GlRendererDef def;
  std::atomic<size_t> drawn{0};
  std::atomic<bool> stop{false};
  std::atomic<bool> ended{false};
};

// The software driver compiles a state's variant on the thread that draws in it, for 40 to 250 ms;
// and it keeps what it compiled in its disk cache, named by the variant and the program's shaders
// alone, so that a draw in the same state by another context of the process finds it there (1 to
// 14 ms). The worker is such a context, on a thread of its own: it draws the plan (as PlanWarmUps
// makes it, less the overlay's states, which the renderer draws as it is made) first, in order,
// each state in a program object of its own as the renderer's draws are; the renderer draws each
// ahead only once the worker has, one on a light frame, so that its own draws read the cache. A
// second context and its compiles cost the process megabytes while they live: the worker's
// renderer, context and window go as soon as it is done, and what it freed is given back.
struct AheadWorker {
  std::shared_ptr<AheadWork> work = std::make_shared<AheadWork>();
  std::unique_ptr<WorkerContext> context;
  std::thread thread;
  std::unordered_map<uint32_t, size_t> order;  // where in the plan each state stands

  // Stops it after the draw it is in (a compile cannot be cut short), and lets its window go.
  ~AheadWorker() {
    work->stop.store(true);
    if (thread.joinable()) thread.join();
    context.reset();
  }
};

}  // namespace

struct GlRenderer::Impl {
  GlRendererDef def;
  RenderStats stats;
  std::shared_ptr<GpuReleaseQueue> releases = std::make_shared<GpuReleaseQueue>();

  // The hole-cut twins discard the pixels inside the frame's cut discs. Only cutByHole surfaces
  // use them, so every other draw keeps a shader without discard (and early depth rejection).
  MeshProgram lit[3], litCut[3];  // by shadow quality
  MeshProgram unlit, unlitCut;
  MeshProgram depth, depthCut;
  // The mesh programs' further objects, one a draw state (see VariantOf), by the state's key; and
  // which program each of them is.
  std::unordered_map<uint32_t, MeshProgram> variants;
  std::unordered_map<GLuint, DrawProgram> variantKind;
  uint64_t frames = 0;  // frames rendered, for the programs' uniforms set once a frame
  GLuint effectProgram = 0, uiProgram = 0;
  GLint effectViewProjection = -1, uiScreenSize = -1;

  GLuint shadowFramebuffer = 0, shadowTexture = 0;
  int shadowFilterQuality = -1;
  GLuint instanceBuffer = 0;
  GLuint effectVao = 0, effectVertices = 0, effectIndices = 0;
  GLuint uiVao = 0, uiVertices = 0, uiIndices = 0;
  GLuint whiteTexture = 0, dotTexture = 0;
  GLuint mipTexture = 0;  // a tiny trilinear one, standing for the mipmapped sprites in warm-ups

  // Draw states drawn once ahead (see PlanWarmUps), under a CPU budget a frame while no meshes
  // are drawn.
  std::vector<DrawState> warmUps;
  size_t warmedUp = 0;
  int warmQuality = -1;
  bool meshesDrawn = false;  // the scene the warm-ups were for has come
  std::shared_ptr<Mesh> warmMesh;
  std::unordered_map<uint8_t, GLuint> standIns;  // small textures of each sampling, for warm-ups

  // What this context has drawn in which state: met holds every state drawn (ahead or not),
  // drawn those a frame's own content drew, in the order first met; learned, the states the
  // last runs kept in def.drawStatesFile.
  std::unordered_map<GLuint, uint8_t> samplerOf;  // SamplerKind bits by texture name
  std::unordered_set<uint32_t> met, drawnKeys;
  std::vector<DrawState> drawn, learned;
  std::vector<FirstDraw> firstDraws;  // of the frame being drawn
  bool drawingAhead = false;
  double lastFrameDrawnCpuMs = -1;  // the main thread's CPU clock when the last frame was drawn

  std::unique_ptr<AheadWorker> worker;  // until it is done

  DrawPlanner planner;
  FramePlan plan;
  EffectGeometry effects;
  UiGeometry ui;

  // What is bound, so repeated binds are skipped and real switches counted.
  GLuint boundProgram = 0, boundVao = 0, boundTexture = 0;
  Blend blend = Blend::Off;
  bool depthTest = true, depthWrite = true, cull = true, scissor = false;

  ~Impl() {
    EndWorker();
    DrawRestAhead();
    KeepDrawStates();
    for (const auto& [bits, name] : standIns) glDeleteTextures(1, &name);
    ReleaseDead();
    for (MeshProgram* p :
         {&lit[0], &lit[1], &lit[2], &litCut[0], &litCut[1], &litCut[2], &unlit, &unlitCut, &depth, &depthCut})
      if (p->id) glDeleteProgram(p->id);
    for (const auto& [key, p] : variants)
      if (p.id) glDeleteProgram(p.id);
    if (effectProgram) glDeleteProgram(effectProgram);
    if (uiProgram) glDeleteProgram(uiProgram);
    GLuint textures[] = {shadowTexture, whiteTexture, dotTexture, mipTexture};
    glDeleteTextures(4, textures);
    if (shadowFramebuffer) glDeleteFramebuffers(1, &shadowFramebuffer);
    GLuint buffers[] = {instanceBuffer, effectVertices, effectIndices, uiVertices, uiIndices};
    glDeleteBuffers(5, buffers);
    GLuint arrays[] = {effectVao, uiVao};
    glDeleteVertexArrays(2, arrays);
    // Meshes and textures still alive keep names of this context; the expired queue stops them from
    // deleting those later, and the context frees them when it goes.
  }

  bool Init() {
    if (!glGetString(GL_VERSION)) {
      Log::Error("GlRenderer: no current GL context");
      return false;
    }
    learned = ReadDrawStates(def.drawStatesFile, kMostKeptStates);
    const std::string cut = "#define HOLE_CUT 1\n#define HOLE_CUTS " + std::to_string(RenderFrame::kMaxHoleCuts) + "\n";
    const std::string pits = "#define PITS " + std::to_string(RenderFrame::kMaxHoleCuts) + "\n";
    lit[0].Describe("lit", pits + "#define SHADOW 0\n", GlShaders::kMeshFragment);
    lit[1].Describe("lit, hard shadows", pits + "#define SHADOW 1\n", GlShaders::kMeshFragment);
    lit[2].Describe("lit, soft shadows", pits + "#define SHADOW 2\n", GlShaders::kMeshFragment);
    unlit.Describe("unlit", pits + "#define SHADOW 0\n#define UNLIT 1\n", GlShaders::kMeshFragment);
    depth.Describe("shadow depth", "#define DEPTH_ONLY 1\n", GlShaders::kDepthFragment);
    litCut[0].Describe("lit, hole cut", pits + "#define SHADOW 0\n" + cut, GlShaders::kMeshFragment);
    litCut[1].Describe("lit, hard shadows, hole cut", pits + "#define SHADOW 1\n" + cut, GlShaders::kMeshFragment);
    litCut[2].Describe("lit, soft shadows, hole cut", pits + "#define SHADOW 2\n" + cut, GlShaders::kMeshFragment);
    unlitCut.Describe("unlit, hole cut", pits + "#define SHADOW 0\n#define UNLIT 1\n" + cut, GlShaders::kMeshFragment);
    depthCut.Describe("shadow depth, hole cut", "#define DEPTH_ONLY 1\n" + cut, GlShaders::kDepthFragment);
    effectProgram = GlShaders::BuildProgram("effects", "", GlShaders::kEffectVertex, GlShaders::kEffectFragment);
    uiProgram = GlShaders::BuildProgram("overlay", "", GlShaders::kUiVertex, GlShaders::kUiFragment);
    if (!effectProgram || !uiProgram) return false;
    effectViewProjection = glGetUniformLocation(effectProgram, "u_viewProjection");
    uiScreenSize = glGetUniformLocation(uiProgram, "u_screenSize");
    for (GLuint p : {effectProgram, uiProgram}) {
      glUseProgram(p);
      glUniform1i(glGetUniformLocation(p, "u_texture"), 0);
    }
    glUseProgram(0);

    glGenBuffers(1, &instanceBuffer);
    MakeStream(effectVao, effectVertices, effectIndices, [] {
      glEnableVertexAttribArray(0);
      glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(EffectVertex),
                            reinterpret_cast<void*>(offsetof(EffectVertex, position)));
      glEnableVertexAttribArray(1);
      glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(EffectVertex),
                            reinterpret_cast<void*>(offsetof(EffectVertex, uv)));
      glEnableVertexAttribArray(2);
      glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(EffectVertex),
                            reinterpret_cast<void*>(offsetof(EffectVertex, color)));
    });
    MakeStream(uiVao, uiVertices, uiIndices, [] {
      auto attrib = [](GLuint loc, GLint n, GLenum type, GLboolean norm, size_t offset) {
        glEnableVertexAttribArray(loc);
        glVertexAttribPointer(loc, n, type, norm, sizeof(UiVertex), reinterpret_cast<void*>(offset));
      };
      attrib(0, 2, GL_FLOAT, GL_FALSE, offsetof(UiVertex, position));
      attrib(1, 2, GL_FLOAT, GL_FALSE, offsetof(UiVertex, uv));
      attrib(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, offsetof(UiVertex, color));
      attrib(3, 2, GL_FLOAT, GL_FALSE, offsetof(UiVertex, local));
      attrib(4, 4, GL_FLOAT, GL_FALSE, offsetof(UiVertex, shape));
      attrib(5, 4, GL_FLOAT, GL_FALSE, offsetof(UiVertex, fill));
    });

    const uint8_t white[4] = {255, 255, 255, 255};
    whiteTexture = MakeTexture(1, 1, white, GL_NEAREST, GL_CLAMP_TO_EDGE, false);
    // A soft round dot for particles that bring no texture of their own (premultiplied white).
    constexpr int kDot = 32;
    std::vector<uint8_t> dot(kDot * kDot * 4);
    for (int y = 0; y < kDot; ++y)
      for (int x = 0; x < kDot; ++x) {
        float dx = (x + 0.5f) / kDot * 2 - 1, dy = (y + 0.5f) / kDot * 2 - 1;
        float a = Mathf::Clamp01(1.0f - std::sqrt(dx * dx + dy * dy));
        a = a * a * (3 - 2 * a);
        uint8_t v = static_cast<uint8_t>(a * 255 + 0.5f);
        uint8_t* p = &dot[(y * kDot + x) * 4];
        p[0] = p[1] = p[2] = p[3] = v;
      }
    dotTexture = MakeTexture(kDot, kDot, dot.data(), GL_LINEAR, GL_CLAMP_TO_EDGE, false);
    const uint8_t clear[16] = {};
    mipTexture = MakeTexture(2, 2, clear, GL_LINEAR, GL_CLAMP_TO_EDGE, true);
    // A triangle of no area: the driver readies the draw's shaders, and no pixel is covered.
    MeshData point;
    point.positions.assign(3, Vector3(0, 0, 0));
    point.normals.assign(3, Vector3(0, 1, 0));
    point.uvs.assign(3, Vector2(0, 0));
    point.indices = {0, 1, 2};
    warmMesh = Mesh::Create(std::move(point));

    int size = std::max(16, def.shadowMapSize);
    def.shadowMapSize = size;
    glGenTextures(1, &shadowTexture);
    glBindTexture(GL_TEXTURE_2D, shadowTexture);
    // 16 bits of depth: half the memory of 24 (which is kept in 32), and over the light's box of
    // some 86 units a step of 1.3 mm, well inside the offset the casters are drawn with.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT16, size, size, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT,
                 nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    SetShadowFilter(1);
    glGenFramebuffers(1, &shadowFramebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFramebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTexture, 0);
    GLenum none = GL_NONE;
    glDrawBuffers(1, &none);
    glReadBuffer(GL_NONE);
    GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glBindTexture(GL_TEXTURE_2D, 0);
    if (status != GL_FRAMEBUFFER_COMPLETE) {
      Log::Errorf("GlRenderer: the {0}x{0} shadow map framebuffer is incomplete (0x{1:x})", size, status);
      return false;
    }
    return true;
  }

  // The first frame of all (the loader's) draws the overlay at once, in three states the software
  // driver compiles a shader variant for (plain, a power-of-two picture, a text's odd-sized one):
  // 5 to 10 ms of that frame from the driver's disk cache, 60 to 110 ms each without. Drawn here on
  // a triangle of no area, they are paid while the window opens, before any frame is shown.
  void DrawOverlayAhead() {
    const uint8_t clear[3 * 3 * 4] = {};
    GLuint odd = MakeTexture(3, 3, clear, GL_LINEAR, GL_CLAMP_TO_EDGE, false);
    ResetState();
    drawingAhead = true;
    UseProgram(uiProgram);
    Upload(uiVao, uiVertices, uiIndices, std::vector<UiVertex>(3), std::vector<uint32_t>{0, 1, 2});
    SetCull(false);
    SetDepth(false, false);
    SetBlend(Blend::Premultiplied);
    for (GLuint t : {whiteTexture, dotTexture, odd}) {
      BindTexture(t);
      Draw([] { glDrawElements(GL_TRIANGLES, 3, GL_UNSIGNED_INT, nullptr); });
    }
    drawingAhead = false;
    ResetState();
    glDeleteTextures(1, &odd);
  }

  template <typename F>
  void MakeStream(GLuint& vao, GLuint& vertices, GLuint& indices, F layout) {
    glGenVertexArrays(1, &vao);
    glGenBuffers(1, &vertices);
    glGenBuffers(1, &indices);
    glBindVertexArray(vao);
    glBindBuffer(GL_ARRAY_BUFFER, vertices);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indices);
    layout();
    glBindVertexArray(0);
  }

  GLuint MakeTexture(int w, int h, const uint8_t* pixels, GLint filter, GLint wrap, bool mipmaps) {
    GLuint t = 0;
    glGenTextures(1, &t);
    glBindTexture(GL_TEXTURE_2D, t);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
                    mipmaps ? (filter == GL_LINEAR ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_NEAREST) : filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    if (mipmaps) UploadMipChain(w, h, pixels);
    boundTexture = t;
    samplerOf[t] = SamplerKind::Of(w, h, filter == GL_LINEAR, mipmaps, wrap == GL_REPEAT).Bits();
    return t;
  }

  // The smaller levels, each the 2x2 average of the one above (premultiplied colour averages as
  // it should). Made here rather than by glGenerateMipmap: the software driver does that with a
  // blit per level whose shaders it compiles on the spot, 70 to 90 ms on the frame that first
  // shows such a texture; this loop takes well under a millisecond for a 256x256 picture.
  void UploadMipChain(int w, int h, const uint8_t* pixels) {
    std::vector<uint8_t> above(pixels, pixels + static_cast<size_t>(w) * h * 4), below;
    for (int level = 1; w > 1 || h > 1; ++level) {
      const int nw = std::max(1, w / 2), nh = std::max(1, h / 2);
      below.assign(static_cast<size_t>(nw) * nh * 4, 0);
      for (int y = 0; y < nh; ++y) {
        const int y0 = std::min(2 * y, h - 1), y1 = std::min(2 * y + 1, h - 1);
        for (int x = 0; x < nw; ++x) {
          const int x0 = std::min(2 * x, w - 1), x1 = std::min(2 * x + 1, w - 1);
          const uint8_t* a = &above[(static_cast<size_t>(y0) * w + x0) * 4];
          const uint8_t* b = &above[(static_cast<size_t>(y0) * w + x1) * 4];
          const uint8_t* c = &above[(static_cast<size_t>(y1) * w + x0) * 4];
          const uint8_t* d = &above[(static_cast<size_t>(y1) * w + x1) * 4];
          uint8_t* out = &below[(static_cast<size_t>(y) * nw + x) * 4];
          for (int k = 0; k < 4; ++k) out[k] = static_cast<uint8_t>((a[k] + b[k] + c[k] + d[k] + 2) / 4);
        }
      }
      glTexImage2D(GL_TEXTURE_2D, level, GL_RGBA8, nw, nh, 0, GL_RGBA, GL_UNSIGNED_BYTE, below.data());
      above.swap(below);
      w = nw;
      h = nh;
    }
  }

  void SetShadowFilter(int quality) {
    if (quality == shadowFilterQuality) return;
    shadowFilterQuality = quality;
    // Soft shadows let the hardware blend four compares per tap; hard ones take the nearest texel.
    // On the shadow map's own unit, so the colour unit's bind cache stays true.
    GLint f = quality >= 2 ? GL_LINEAR : GL_NEAREST;
    glActiveTexture(GL_TEXTURE0 + kShadowUnit);
    glBindTexture(GL_TEXTURE_2D, shadowTexture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, f);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, f);
    glBindTexture(GL_TEXTURE_2D, 0);
    glActiveTexture(GL_TEXTURE0);
  }

  void ReleaseDead() {
    GpuReleaseQueue& q = *releases;
    if (!q.buffers.empty()) glDeleteBuffers(static_cast<GLsizei>(q.buffers.size()), q.buffers.data());
    if (!q.vertexArrays.empty()) {
      for (GLuint v : q.vertexArrays)
        if (v == boundVao) boundVao = 0;
      glDeleteVertexArrays(static_cast<GLsizei>(q.vertexArrays.size()), q.vertexArrays.data());
    }
    if (!q.textures.empty()) glDeleteTextures(static_cast<GLsizei>(q.textures.size()), q.textures.data());
    q.buffers.clear();
    q.vertexArrays.clear();
    q.textures.clear();
  }

  // --- drawing ahead ---
  // Programs first, those of the chosen shadow quality in the order a play frame uses them: by
  // the first frame with meshes they are built. Then, while frames draw no meshes, the play
  // frame's draw states (PlanWarmUps). Each frame takes them until it has spent its budget.
  void BuildAhead() {
    // The window's first frame builds its own scene and draws its own states first.
    if (lastFrameDrawnCpuMs < 0) return;
    const int q = std::clamp(QualitySettings::shadows(), 0, 2);
    const double began = ThreadCpuMs();
    // The frame's work so far, its own draws included (and the last one's swap): what it has left
    // of the budget.
    const double before = std::max(0.0, began - lastFrameDrawnCpuMs);
    double last = 0;  // the cost of the last step, taken as the next one's
    for (int steps = 0;; ++steps) {
      const double spent = before + (ThreadCpuMs() - began);
      if (steps > 0 ? spent + last > def.aheadBudgetMs : spent > def.aheadBudgetMs) return;
      const double stepBegan = ThreadCpuMs();
      if (!AheadStep(q)) return;
      last = ThreadCpuMs() - stepBegan;
    }
  }

  // One program built or one state drawn ahead; false when none is left for now.
  bool AheadStep(int q) {
    MeshProgram* order[] = {
        &unlit, &lit[q], &litCut[q], &unlitCut, q > 0 ? &depth : nullptr, q > 0 ? &depthCut : nullptr};
    for (MeshProgram* p : order)
      if (p && !p->tried) {
        p->Ready();
        return true;
      }
    if (meshesDrawn) return false;
    if (q != warmQuality) PlanWarmUps(q);
    while (warmedUp < warmUps.size()) {
      const DrawState& s = warmUps[warmedUp];
      if (met.count(s.Key())) {  // a frame drew it since the plan was made
        ++warmedUp;
        continue;
      }
      // Not before the worker has: this thread's draw then reads the driver's cache.
      if (WorkerOwes(s)) return false;
      ++warmedUp;
      DrawAhead(s, q);
      return true;
    }
    return false;
  }

  // --- the worker (AheadWorker) ---
  void StartWorker(int shadowQuality) {
#ifdef __EMSCRIPTEN__
    return;  // the page's GL has no second context, nor threads to draw from
#endif
    std::string why;
    auto w = std::make_unique<AheadWorker>();
    w->context = WorkerContext::Open(why);
    if (!w->context) {
      Log::Infof("GlRenderer: no worker draws ahead ({}); the main thread draws every state ahead itself", why);
      return;
    }
    AheadWork& work = *w->work;
    work.quality = std::clamp(shadowQuality, 0, 2);
    for (const DrawState& s : PlanFor(learned, work.quality, {}))
      if (s.program != DrawProgram::Overlay) work.plan.push_back(s);
    for (size_t i = 0; i < work.plan.size(); ++i) w->order.emplace(work.plan[i].Key(), i);
    work.def = def;
    work.def.drawStatesFile.clear();  // the shown renderer keeps what its frames met
    work.def.closingAheadBudgetMs = 0;
    work.def.aheadOnWorker = false;
    // Sizes are no part of a variant: the depth map only has to be of the same kind.
    work.def.shadowMapSize = 16;
    w->thread = std::thread(RunWorker, w->work, w->context.get());
    worker = std::move(w);
  }

  // Whether the worker is yet to draw `s`, which it will.
  bool WorkerOwes(const DrawState& s) {
    if (!worker) return false;
    if (worker->work->ended.load(std::memory_order_acquire)) {
      EndWorker();
      return false;
    }
    const auto it = worker->order.find(s.Key());
    return it != worker->order.end() && worker->work->drawn.load(std::memory_order_acquire) <= it->second;
  }

  void EndWorker() {
    if (!worker) return;
    worker.reset();
    // What the worker's context held, freed on the worker, lies in this thread's heap.
    GiveBackFreed();
  }

  static void RunWorker(std::shared_ptr<AheadWork> work, WorkerContext* context) {
    std::string why;
    if (!context->Bind(why)) {
      Log::Infof("GlRenderer: {}; the main thread draws every state ahead itself", why);
      work->ended.store(true, std::memory_order_release);
      return;
    }
    {
      Impl r;
      r.def = work->def;
      if (r.Init()) {
        GiveBackFreed();
        size_t i = 0;
        for (; i < work->plan.size() && !work->stop.load(); ++i) {
          r.DrawAhead(work->plan[i], work->quality);
          r.DropProgramOf(work->plan[i]);
          work->drawn.store(i + 1, std::memory_order_release);
          GiveBackFreed();
        }
        Log::Infof("GlRenderer: the worker drew {} of the {} states planned{}", i, work->plan.size(),
                   i < work->plan.size() ? ", and was stopped" : "");
      } else {
        Log::Info("GlRenderer: the worker's renderer could not be made; the main thread draws every state ahead itself");
      }
    }
    context->Unbind();
    GiveBackFreed();
    work->ended.store(true, std::memory_order_release);
  }

  // A state's compile and load churn through some megabytes that are free again once it is drawn,
  // but held by the worker's own heap until given back; held, they would add up over the plan on
  // top of what the process holds while the loader shows.
  static void GiveBackFreed() {
#ifdef __GLIBC__
    malloc_trim(0);
#endif
  }

  // The worker's program object of a mesh state, once drawn in it: let go at once, and the
  // variant with it (the effects' program serves all their states and is kept).
  void DropProgramOf(const DrawState& s) {
    MeshProgram* family = MeshProgramOf(s.program);
    if (!family) return;
    ResetState();
    const uint32_t key = VariantKey(s.program, s.blend, s.depthTest, s.depthWrite, s.sampler);
    if (!ReadsColourTexture(s.program) || family->stateKey == key) {
      if (family->id) glDeleteProgram(family->id);
      family->id = 0;
    } else if (auto it = variants.find(key); it != variants.end()) {
      variantKind.erase(it->second.id);
      if (it->second.id) glDeleteProgram(it->second.id);
      variants.erase(it);
    }
    glFinish();
  }

  // The software driver compiles a variant of a program for each draw state at its first draw
  // (blend, depth writes, the texture's filter, wrap and mipmaps, the target): 5 to 10 ms each
  // from its disk cache, 40 to 130 ms without, and the play scene's opening frame met a dozen of
  // them at once. Drawn ahead, the play scene finds them compiled: the states the last runs'
  // frames met, as they met them, or with none kept (a first start, a lost or damaged file)
  // those a play frame is known to draw, those of its opening frame first. A state a frame meets
  // that neither holds is compiled there once, and kept for the next start.
  void PlanWarmUps(int q) {
    warmQuality = q;
    warmedUp = 0;
    warmUps = PlanFor(learned, q, met);
  }

  static std::vector<DrawState> PlanFor(const std::vector<DrawState>& learned, int q,
                                        const std::unordered_set<uint32_t>& met) {
    std::vector<DrawState> plan;
    std::unordered_set<uint32_t> planned;
    auto want = [&](const DrawState& s) {
      const int quality = QualityOf(s.program);
      if (quality > 0 && quality != q) return;  // the unshadowed ones serve frames without shadows too
      if (q == 0 && !ReadsColourTexture(s.program)) return;  // no shadow pass
      if (met.count(s.Key()) || !planned.insert(s.Key()).second) return;
      plan.push_back(s);
    };
    for (const DrawState& s : learned) want(s);
    if (learned.empty())
      for (const DrawState& s : KnownPlayStates(q)) want(s);
    return plan;
  }

  // What a play frame is known to draw in (taken from level 1); `rarer`: the mesh states some
  // play frames draw in that level 1's do not. Each mesh state drawn has a program object of its
  // own (VariantOf), which a loader holds from then on: those are left to the renderer's end
  // (DrawRestAhead), for the driver's cache.
  static std::vector<DrawState> KnownPlayStates(int q, bool rarer = false) {
    using P = DrawProgram;
    const DrawBlend off = DrawBlend::Off, over = DrawBlend::Premultiplied, add = DrawBlend::Additive;
    const SamplerKind white = SamplerKind::Of(1, 1, false, false, false);
    const SamplerKind dot = SamplerKind::Of(32, 32, true, false, false);
    const SamplerKind mip = SamplerKind::Of(2, 2, true, true, false);
    const P l = static_cast<P>(static_cast<int>(P::Lit0) + q), lc = static_cast<P>(static_cast<int>(P::LitCut0) + q);
    // Meshes: depth writes only when opaque, culled; effects: depth tested, never written, both
    // faces; the shadow pass: depth only.
    auto mesh = [](P p, DrawBlend b, SamplerKind k) { return DrawState{p, b, true, b == DrawBlend::Off, true, false, k}; };
    auto effect = [](DrawBlend b, SamplerKind k) { return DrawState{P::Effects, b, true, false, false, false, k}; };
    if (rarer)
      return {mesh(P::Unlit, off, white), mesh(P::UnlitCut, off, dot), mesh(P::UnlitCut, off, white),
              mesh(l, off, dot),          mesh(lc, off, dot),          mesh(l, over, dot),
              mesh(P::Unlit, over, white)};
    std::vector<DrawState> states;
    if (q > 0) {
      states.push_back(mesh(P::Depth, off, {}));
      states.push_back(mesh(P::DepthCut, off, {}));
    }
    const DrawState order[] = {
        mesh(l, off, white),   mesh(P::Unlit, off, dot), mesh(lc, off, white),  mesh(lc, over, white),
        mesh(l, over, white),  effect(over, mip),        effect(add, dot),      effect(over, white),
        effect(over, dot),     effect(add, white),       effect(add, mip),
    };
    states.insert(states.end(), std::begin(order), std::end(order));
    return states;
  }

  // A small texture of the sampling asked for (its content is never seen).
  GLuint StandIn(SamplerKind k) {
    const uint8_t bits = k.Bits();
    for (GLuint t : {whiteTexture, dotTexture, mipTexture})
      if (samplerOf[t] == bits) return t;
    if (auto it = standIns.find(bits); it != standIns.end()) return it->second;
    const int w = k.potWidth ? 2 : 3, h = k.potHeight ? 2 : 3;
    const uint8_t clear[3 * 3 * 4] = {};
    GLuint t = MakeTexture(w, h, clear, k.linear ? GL_LINEAR : GL_NEAREST, k.repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE,
                           k.mipmaps);
    standIns[bits] = t;
    return t;
  }

  // The software driver names a compiled variant in its disk cache by the variant's key and the
  // program's shader as it stands, and building a variant rewrites that shader in place, so the
  // name of a program's second and later variants hangs on what the process built before them: a
  // second start, drawing the same states in the same order as the first, found every program's
  // first variant in the cache and none of the later ones. A program object that only ever has
  // one variant is named alike in every start; so each draw state a mesh family draws in gets a
  // program object of its own (the same sources linked once more for each state), and the vertex
  // layout stays one (EnsureUploaded). The shadow pass's programs draw in one state each. Null
  // when the program does not build (its draws are skipped).
  // Culling and clipping make no variant: left out of the key.
  static uint32_t VariantKey(DrawProgram kind, DrawBlend blend, bool depthTest, bool depthWrite, SamplerKind k) {
    return DrawState{kind, blend, depthTest, depthWrite, true, false, k}.Key();
  }

  MeshProgram* VariantOf(DrawProgram kind, DrawBlend blend, bool depthTest, bool depthWrite, SamplerKind k) {
    MeshProgram* family = MeshProgramOf(kind);
    assert(family && "a mesh program");
    if (!ReadsColourTexture(kind)) return family->Ready() ? family : nullptr;
    const uint32_t key = VariantKey(kind, blend, depthTest, depthWrite, k);
    if (family->stateKey == 0 || family->stateKey == key) {
      family->stateKey = key;  // the family's own object serves the first state it meets
      return family->Ready() ? family : nullptr;
    }
    auto [it, added] = variants.try_emplace(key);
    MeshProgram& v = it->second;
    if (added) {
      v.Describe(family->name, family->defines, family->fragment);
      v.stateKey = key;
    }
    if (!v.tried && v.Ready()) variantKind[v.id] = kind;
    return v.id ? &v : nullptr;
  }

  MeshProgram* MeshProgramOf(DrawProgram p) {
    switch (p) {
      case DrawProgram::Lit0:
      case DrawProgram::Lit1:
      case DrawProgram::Lit2:
        return &lit[static_cast<int>(p) - static_cast<int>(DrawProgram::Lit0)];
      case DrawProgram::LitCut0:
      case DrawProgram::LitCut1:
      case DrawProgram::LitCut2:
        return &litCut[static_cast<int>(p) - static_cast<int>(DrawProgram::LitCut0)];
      case DrawProgram::Unlit:
        return &unlit;
      case DrawProgram::UnlitCut:
        return &unlitCut;
      case DrawProgram::Depth:
        return &depth;
      case DrawProgram::DepthCut:
        return &depthCut;
      default:
        return nullptr;
    }
  }

  // One warm-up draw on a triangle of no area, in the state the frame's own draw of it sets
  // (DrawBatches, ShadowPass, DrawEffects, DrawOverlay); the next frame's ResetState starts from
  // known state again.
  void DrawAhead(const DrawState& s, int q) {
    ResetState();
    drawingAhead = true;
    const bool shadowPass = !ReadsColourTexture(s.program);
    const bool samplesShadow = q > 0 && QualityOf(s.program) == q;
    const bool mesh = MeshProgramOf(s.program) != nullptr;
    MeshProgram* program = mesh ? VariantOf(s.program, s.blend, s.depthTest, s.depthWrite, s.sampler) : nullptr;
    if (mesh && !program) {
      drawingAhead = false;
      return;
    }
    if (shadowPass) {
      glBindFramebuffer(GL_FRAMEBUFFER, shadowFramebuffer);
      glEnable(GL_POLYGON_OFFSET_FILL);
      glPolygonOffset(kShadowOffsetFactor, kShadowOffsetUnits);  // the driver's set-up code is keyed by it
    } else if (samplesShadow) {
      SetShadowFilter(q);
      glActiveTexture(GL_TEXTURE0 + kShadowUnit);
      glBindTexture(GL_TEXTURE_2D, shadowTexture);
      glActiveTexture(GL_TEXTURE0);
    }
    if (s.program == DrawProgram::Effects) {
      UseProgram(effectProgram);
      Upload(effectVao, effectVertices, effectIndices, std::vector<EffectVertex>(3), std::vector<uint32_t>{0, 1, 2});
    } else if (s.program == DrawProgram::Overlay) {
      UseProgram(uiProgram);
      Upload(uiVao, uiVertices, uiIndices, std::vector<UiVertex>(3), std::vector<uint32_t>{0, 1, 2});
    } else {
      const Mesh& mesh = *warmMesh;
      EnsureUploaded(mesh);
      UseProgram(program->id);
      BindVao(mesh.gpu().vertexArray);
      InstanceData two[2]{};
      glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer);
      glBufferData(GL_ARRAY_BUFFER, sizeof two, two, GL_STREAM_DRAW);
      PointInstances(0);
    }
    if (!shadowPass) BindTexture(StandIn(s.sampler));
    SetBlend(static_cast<Blend>(s.blend));
    SetDepth(s.depthTest, s.depthWrite);
    SetCull(s.cull);
    if (s.scissor) SetScissor(true, Rect2D{0, 0, 1, 1}, 1);
    if (program) {
      Draw([] { glDrawElementsInstanced(GL_TRIANGLES, 3, GL_UNSIGNED_SHORT, nullptr, 1); });
    } else {
      Draw([] { glDrawElements(GL_TRIANGLES, 3, GL_UNSIGNED_INT, nullptr); });
    }
    drawingAhead = false;
    if (s.scissor) SetScissor(false, {}, 1);
    if (shadowPass) {
      glDisable(GL_POLYGON_OFFSET_FILL);
      glBindFramebuffer(GL_FRAMEBUFFER, 0);
    } else if (samplesShadow) {
      glActiveTexture(GL_TEXTURE0 + kShadowUnit);
      glBindTexture(GL_TEXTURE_2D, 0);
      glActiveTexture(GL_TEXTURE0);
    }
  }

  // The state the next draw is made in, from what is bound.
  DrawState Current() const {
    DrawState s;
    s.program = DrawProgram::Overlay;
    for (int i = 0; i < 3; ++i) {
      if (boundProgram == lit[i].id) s.program = static_cast<DrawProgram>(static_cast<int>(DrawProgram::Lit0) + i);
      if (boundProgram == litCut[i].id)
        s.program = static_cast<DrawProgram>(static_cast<int>(DrawProgram::LitCut0) + i);
    }
    if (boundProgram == unlit.id) s.program = DrawProgram::Unlit;
    if (boundProgram == unlitCut.id) s.program = DrawProgram::UnlitCut;
    if (boundProgram == depth.id) s.program = DrawProgram::Depth;
    if (boundProgram == depthCut.id) s.program = DrawProgram::DepthCut;
    if (boundProgram == effectProgram) s.program = DrawProgram::Effects;
    if (auto it = variantKind.find(boundProgram); it != variantKind.end()) s.program = it->second;
    s.blend = static_cast<DrawBlend>(blend);
    s.depthTest = depthTest;
    s.depthWrite = depthWrite;
    s.cull = cull;
    s.scissor = scissor;
    if (auto it = samplerOf.find(boundTexture); it != samplerOf.end()) s.sampler = SamplerKind::FromBits(it->second);
    return s;
  }

  // Every draw goes through here: a state met for the first time is noted with what it cost.
  template <typename F>
  void Draw(F draw) {
    const DrawState s = Current();
    const uint32_t key = s.Key();
    if (!drawingAhead && drawnKeys.insert(key).second) drawn.push_back(s);
    const bool first = met.insert(key).second;
    const double began = ThreadCpuMs();
    draw();
    const double took = ThreadCpuMs() - began;
    // A known state's draw this slow had the driver compile again: its variants are told apart by
    // more than this key (the vertex layout, or its own cache's history).
    if (first || took > kSlowDrawMs) firstDraws.push_back({s.ToText(), took, drawingAhead, !first});
  }

  // The states planned ahead that the loader's frames did not reach (a first start compiles each
  // for tens of milliseconds), then the rarer known ones, drawn as the renderer goes, under their
  // own budget: the next start finds them in the driver's disk cache, whichever of them its frames
  // meet. A program object made here for one of them goes again at once.
  void DrawRestAhead() {
    if (def.closingAheadBudgetMs <= 0 || !meshesDrawn || warmQuality < 0) return;
    const double began = ThreadCpuMs();
    std::vector<DrawState> rest(warmUps.begin() + static_cast<std::ptrdiff_t>(warmedUp), warmUps.end());
    warmedUp = warmUps.size();
    for (const DrawState& s : KnownPlayStates(warmQuality, true)) rest.push_back(s);
    for (const DrawState& s : rest) {
      if (ThreadCpuMs() - began >= def.closingAheadBudgetMs) break;
      if (met.count(s.Key())) continue;  // drawn, by a frame or ahead (so a second time here too)
      // A program object the draw makes (VariantOf) is one of the variants it did not have.
      const uint32_t key = VariantKey(s.program, s.blend, s.depthTest, s.depthWrite, s.sampler);
      const bool had = variants.count(key) > 0;
      DrawAhead(s, warmQuality);
      if (auto it = variants.find(key); !had && it != variants.end()) {
        variantKind.erase(it->second.id);
        if (it->second.id) glDeleteProgram(it->second.id);
        variants.erase(it);
        glFinish();  // so the driver lets the variant go before the next is made
      }
    }
    ResetState();
  }

  // The kept file gains the states this run's frames met that it did not have.
  void KeepDrawStates() {
    if (def.drawStatesFile.empty()) return;
    std::unordered_set<uint32_t> kept;
    std::vector<DrawState> states = learned;
    for (const DrawState& s : states) kept.insert(s.Key());
    for (const DrawState& s : drawn)
      if (states.size() < kMostKeptStates && kept.insert(s.Key()).second) states.push_back(s);
    if (states.size() == learned.size()) return;
    if (!WriteDrawStates(def.drawStatesFile, states))
      Log::Infof("GlRenderer: the draw states met could not be kept in {}", def.drawStatesFile);
  }

  // --- state, counted ---
  // The instance attributes at the slice of the instance buffer from `first` on.
  void PointInstances(uint32_t first) {
    size_t base = static_cast<size_t>(first) * sizeof(InstanceData);
    for (GLuint k = 0; k < 4; ++k)
      glVertexAttribPointer(kInstanceAttrib + k, 4, GL_FLOAT, GL_FALSE, sizeof(InstanceData),
                            reinterpret_cast<void*>(base + offsetof(InstanceData, model) + k * 16));
    glVertexAttribPointer(kInstanceAttrib + 4, 4, GL_FLOAT, GL_FALSE, sizeof(InstanceData),
                          reinterpret_cast<void*>(base + offsetof(InstanceData, color)));
    glVertexAttribPointer(kInstanceAttrib + 5, 4, GL_FLOAT, GL_FALSE, sizeof(InstanceData),
                          reinterpret_cast<void*>(base + offsetof(InstanceData, params)));
  }

  void UseProgram(GLuint p) {
    if (p == boundProgram) return;
    glUseProgram(p);
    boundProgram = p;
    ++stats.stateChanges;
  }
  void BindVao(GLuint v) {
    if (v == boundVao) return;
    glBindVertexArray(v);
    boundVao = v;
    ++stats.stateChanges;
  }
  void BindTexture(GLuint t) {
    if (t == boundTexture) return;
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, t);
    boundTexture = t;
    ++stats.stateChanges;
  }
  void SetBlend(Blend b) {
    if (b == blend) return;
    if (b == Blend::Off) {
      glDisable(GL_BLEND);
    } else {
      if (blend == Blend::Off) glEnable(GL_BLEND);
      glBlendFunc(GL_ONE, b == Blend::Additive ? GL_ONE : GL_ONE_MINUS_SRC_ALPHA);
    }
    blend = b;
    ++stats.stateChanges;
  }
  void SetDepth(bool test, bool write) {
    if (test != depthTest) {
      test ? glEnable(GL_DEPTH_TEST) : glDisable(GL_DEPTH_TEST);
      depthTest = test;
      ++stats.stateChanges;
    }
    if (write != depthWrite) {
      glDepthMask(write ? GL_TRUE : GL_FALSE);
      depthWrite = write;
      ++stats.stateChanges;
    }
  }
  void SetCull(bool on) {
    if (on == cull) return;
    on ? glEnable(GL_CULL_FACE) : glDisable(GL_CULL_FACE);
    cull = on;
    ++stats.stateChanges;
  }
  void SetScissor(bool on, const Rect2D& r, int targetHeight) {
    if (on) {
      int x = static_cast<int>(std::floor(r.x)), y = static_cast<int>(std::floor(r.y));
      int w = static_cast<int>(std::ceil(r.x + r.width)) - x, h = static_cast<int>(std::ceil(r.y + r.height)) - y;
      glScissor(x, targetHeight - (y + h), std::max(w, 0), std::max(h, 0));
    }
    if (on != scissor) {
      on ? glEnable(GL_SCISSOR_TEST) : glDisable(GL_SCISSOR_TEST);
      scissor = on;
    }
    ++stats.stateChanges;
  }
  // GL state is not ours between frames (a screenshot read, another library): start each frame from
  // a known state.
  void ResetState() {
    glUseProgram(0);
    glBindVertexArray(0);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, 0);
    glDisable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_TRUE);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    // The game's world is left-handed (x right, y up, z ahead); seen through a GL view its
    // outward faces wind clockwise.
    glFrontFace(GL_CW);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_POLYGON_OFFSET_FILL);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    boundProgram = boundVao = boundTexture = 0;
    blend = Blend::Off;
    depthTest = depthWrite = cull = true;
    scissor = false;
  }

  // --- resources ---
  void EnsureUploaded(const Mesh& mesh) {
    GpuBinding& g = mesh.gpu();
    if (g.OwnedBy(releases)) return;
    const double began = ThreadCpuMs();
    const MeshData& d = mesh.data();
    std::vector<MeshVertex> vertices(d.vertexCount());
    for (size_t i = 0; i < vertices.size(); ++i) {
      MeshVertex& v = vertices[i];
      v.position[0] = d.positions[i].x;
      v.position[1] = d.positions[i].y;
      v.position[2] = d.positions[i].z;
      v.normal[0] = d.normals[i].x;
      v.normal[1] = d.normals[i].y;
      v.normal[2] = d.normals[i].z;
      v.uv[0] = d.uvs[i].x;
      v.uv[1] = d.uvs[i].y;
    }
    glGenVertexArrays(1, &g.vertexArray);
    glGenBuffers(1, &g.vertexBuffer);
    glGenBuffers(1, &g.indexBuffer);
    BindVao(g.vertexArray);
    glBindBuffer(GL_ARRAY_BUFFER, g.vertexBuffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(MeshVertex)), vertices.data(),
                 GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                          reinterpret_cast<void*>(offsetof(MeshVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                          reinterpret_cast<void*>(offsetof(MeshVertex, normal)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                          reinterpret_cast<void*>(offsetof(MeshVertex, uv)));
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.indexBuffer);
    if (d.vertexCount() <= 0xffff) {
      std::vector<uint16_t> small(d.indices.begin(), d.indices.end());
      glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(small.size() * 2), small.data(), GL_STATIC_DRAW);
    } else {
      glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(d.indices.size() * 4), d.indices.data(),
                   GL_STATIC_DRAW);
    }
    for (GLuint k = 0; k < 6; ++k) {
      glEnableVertexAttribArray(kInstanceAttrib + k);
      glVertexAttribDivisor(kInstanceAttrib + k, 1);
    }
    // The instance attributes are pointed anew at every batch, and after a few draws so pointed
    // the GL hands the software driver another vertex layout (one buffer per attribute), which it
    // compiles a vertex shader variant of its own for. Pointed a few times here around draws of
    // nothing (which compile nothing), the array has that layout from its first real draw on, so
    // every draw of a program meets one layout only.
    glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer);
    if (boundProgram == 0) UseProgram(uiProgram);  // a draw of nothing still wants a program
    constexpr uint32_t kPointings = 6;
    for (uint32_t i = 0; i < kPointings; ++i) {
      PointInstances(i & 1);
      glDrawElementsInstanced(GL_TRIANGLES, 0, GL_UNSIGNED_SHORT, nullptr, 1);
    }
    g.owner = releases;
    g.uploadedVersion = 1;
    ++stats.uploads;
    stats.uploadCpuMs += ThreadCpuMs() - began;
  }

  GLuint TextureName(const Texture* t, GLuint fallback) {
    if (!t) return fallback;
    GpuBinding& g = t->gpu();
    if (g.OwnedBy(releases) && g.uploadedVersion == t->version()) return g.texture;
    if (g.OwnedBy(releases) && g.texture) {
      GLuint old = g.texture;
      if (old == boundTexture) boundTexture = 0;
      glDeleteTextures(1, &old);
    }
    const double began = ThreadCpuMs();
    const TextureDef& d = t->def();
    g.texture = MakeTexture(t->width(), t->height(), t->pixels().data(),
                            d.filter == TextureFilter::Linear ? GL_LINEAR : GL_NEAREST,
                            d.wrap == TextureWrap::Repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE, d.mipmaps);
    // The GL holds the picture now; one painted in code can be painted again if it is ever wanted.
    t->DropPainted();
    g.owner = releases;
    g.uploadedVersion = t->version();
    ++stats.stateChanges;
    ++stats.uploads;
    stats.uploadCpuMs += ThreadCpuMs() - began;
    return g.texture;
  }

  // --- drawing ---
  // `forLit` and `forLitCut`: the lit programs of this frame's shadow quality; `f` and
  // `shadowMatrix`, what their uniforms are set from. All unused in the shadow pass.
  void DrawBatches(const std::vector<DrawBatch>& batches, DrawProgram forLit, DrawProgram forLitCut, bool shadowPass,
                   const RenderFrame* f = nullptr, const Matrix4x4* shadowMatrix = nullptr) {
    for (const DrawBatch& b : batches) {
      EnsureUploaded(*b.mesh);
      const bool cut = (b.flags & kBatchHoleCut) != 0;
      if (shadowPass) {
        GLuint id = cut ? depthCut.id : depth.id;
        if (!id) continue;
        UseProgram(id);
      } else {
        const DrawProgram kind =
            (b.flags & kBatchUnlit) ? (cut ? DrawProgram::UnlitCut : DrawProgram::Unlit) : (cut ? forLitCut : forLit);
        const GLuint texture = TextureName(b.texture, whiteTexture);
        const auto sampling = samplerOf.find(texture);
        const SamplerKind k = SamplerKind::FromBits(sampling != samplerOf.end() ? sampling->second : 0);
        MeshProgram* p = VariantOf(kind, static_cast<DrawBlend>(blend), depthTest, depthWrite, k);
        if (!p) continue;
        if (p->uniformsFrame != frames) {
          SetMeshUniforms(*p, *f, *shadowMatrix);
          p->uniformsFrame = frames;
        }
        UseProgram(p->id);
        BindTexture(texture);
      }
      SetCull(!(b.flags & kBatchDoubleSided));
      const GpuBinding& g = b.mesh->gpu();
      BindVao(g.vertexArray);
      // The instance attributes point at this batch's slice of the frame's instance buffer.
      glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer);
      PointInstances(b.firstInstance);
      const MeshData& d = b.mesh->data();
      Draw([&] {
        glDrawElementsInstanced(GL_TRIANGLES, static_cast<GLsizei>(d.indices.size()),
                                d.vertexCount() <= 0xffff ? GL_UNSIGNED_SHORT : GL_UNSIGNED_INT, nullptr,
                                static_cast<GLsizei>(b.instanceCount));
      });
      ++stats.drawCalls;
      if (shadowPass) ++stats.shadowDrawCalls;
      stats.triangles += static_cast<int64_t>(d.triangleCount()) * b.instanceCount;
    }
  }

  void SetMeshUniforms(const MeshProgram& p, const RenderFrame& f, const Matrix4x4& shadowMatrix) {
    UseProgram(p.id);
    glUniformMatrix4fv(p.viewProjection, 1, GL_FALSE, plan.viewProjection.m);
    Vector3 toLight = (-f.light.direction).normalized();
    if (toLight.sqrMagnitude() == 0) toLight = Vector3::up();
    glUniform3f(p.toLight, toLight.x, toLight.y, toLight.z);
    Vector3 lc = LinearRgb(f.light.color, std::max(f.light.intensity, 0.0f));
    glUniform3f(p.lightColor, lc.x, lc.y, lc.z);
    Vector3 am = LinearRgb(f.light.ambient);
    glUniform3f(p.ambient, am.x, am.y, am.z);
    glUniform3f(p.cameraPosition, plan.cameraPosition.x, plan.cameraPosition.y, plan.cameraPosition.z);
    if (p.shadowMatrix >= 0) glUniformMatrix4fv(p.shadowMatrix, 1, GL_FALSE, shadowMatrix.m);
    if (p.normalOffset >= 0) glUniform1f(p.normalOffset, plan.shadow.texelSize * 1.5f);
    float texel = 1.0f / def.shadowMapSize;
    if (p.shadowTexel >= 0) glUniform2f(p.shadowTexel, texel, texel);
    if (p.shadowStrength >= 0) glUniform1f(p.shadowStrength, Mathf::Clamp01(f.shadowStrength));
    SetHoleCuts(p, f);
    SetPits(p, f);
  }

  // Unused discs get radius 0, which opens nothing.
  void SetHoleCuts(const MeshProgram& p, const RenderFrame& f) {
    if (p.holeCuts < 0) return;
    float discs[RenderFrame::kMaxHoleCuts * 3] = {};
    int n = std::clamp(f.holeCutCount, 0, RenderFrame::kMaxHoleCuts);
    for (int i = 0; i < n; ++i) {
      discs[i * 3 + 0] = f.holeCuts[i].x;
      discs[i * 3 + 1] = f.holeCuts[i].z;
      discs[i * 3 + 2] = std::max(f.holeCuts[i].radius, 0.0f);
    }
    glUniform3fv(p.holeCuts, RenderFrame::kMaxHoleCuts, discs);
  }

  // The darkening below each opening: x, z, radius and surface height, then the depth it takes
  // to reach black. An unused or plain opening gets radius 0, which darkens nothing.
  void SetPits(const MeshProgram& p, const RenderFrame& f) {
    if (p.pits < 0) return;
    float pits[RenderFrame::kMaxHoleCuts * 4] = {};
    float depths[RenderFrame::kMaxHoleCuts] = {};
    int n = std::clamp(f.holeCutCount, 0, RenderFrame::kMaxHoleCuts);
    for (int i = 0; i < n; ++i) {
      const HoleCutDisc& d = f.holeCuts[i];
      if (d.darkenDepth <= 0 || d.radius <= 0) continue;
      pits[i * 4 + 0] = d.x;
      pits[i * 4 + 1] = d.z;
      pits[i * 4 + 2] = d.radius * 1.05f;  // a little past the cut's edge, so no seam shows there
      pits[i * 4 + 3] = d.y;
      depths[i] = d.darkenDepth;
    }
    glUniform4fv(p.pits, RenderFrame::kMaxHoleCuts, pits);
    glUniform1fv(p.pitDepths, RenderFrame::kMaxHoleCuts, depths);
  }

  void ShadowPass(const RenderFrame& f) {
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFramebuffer);
    glViewport(0, 0, def.shadowMapSize, def.shadowMapSize);
    SetDepth(true, true);
    glClear(GL_DEPTH_BUFFER_BIT);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(kShadowOffsetFactor, kShadowOffsetUnits);
    if (plan.holeCutDrawn && depthCut.Ready()) {
      UseProgram(depthCut.id);
      glUniformMatrix4fv(depthCut.viewProjection, 1, GL_FALSE, plan.shadow.viewProjection.m);
      SetHoleCuts(depthCut, f);
    }
    if (depth.Ready()) UseProgram(depth.id);
    glUniformMatrix4fv(depth.viewProjection, 1, GL_FALSE, plan.shadow.viewProjection.m);
    DrawBatches(plan.casters, DrawProgram::Depth, DrawProgram::DepthCut, true);
    glDisable(GL_POLYGON_OFFSET_FILL);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    ++stats.stateChanges;
  }

  template <typename V>
  void Upload(GLuint vao, GLuint vertices, GLuint indices, const std::vector<V>& v, const std::vector<uint32_t>& i) {
    BindVao(vao);
    glBindBuffer(GL_ARRAY_BUFFER, vertices);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(v.size() * sizeof(V)), v.data(), GL_STREAM_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indices);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(i.size() * 4), i.data(), GL_STREAM_DRAW);
  }

  void DrawEffects(const RenderFrame& f) {
    effects.Build(f, plan.view);
    if (effects.runs().empty()) return;
    UseProgram(effectProgram);
    glUniformMatrix4fv(effectViewProjection, 1, GL_FALSE, plan.viewProjection.m);
    Upload(effectVao, effectVertices, effectIndices, effects.vertices(), effects.indices());
    SetCull(false);
    for (const EffectRun& r : effects.runs()) {
      SetBlend(r.additive ? Blend::Additive : Blend::Premultiplied);
      SetDepth(r.depthTest, false);
      BindTexture(TextureName(r.texture, r.particles ? dotTexture : whiteTexture));
      Draw([&] {
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(r.indexCount), GL_UNSIGNED_INT,
                       reinterpret_cast<void*>(static_cast<size_t>(r.firstIndex) * 4));
      });
      ++stats.drawCalls;
      stats.triangles += r.indexCount / 3;
    }
  }

  void DrawOverlay(const RenderFrame& f) {
    ui.Build(f.ui);
    if (ui.runs().empty()) return;
    UseProgram(uiProgram);
    glUniform2f(uiScreenSize, static_cast<float>(f.width), static_cast<float>(f.height));
    Upload(uiVao, uiVertices, uiIndices, ui.vertices(), ui.indices());
    SetCull(false);
    SetDepth(false, false);
    SetBlend(Blend::Premultiplied);
    bool clipped = false;
    Rect2D clip;
    for (const UiRun& r : ui.runs()) {
      if (r.clipped != clipped || (r.clipped && !(r.clip == clip))) {
        SetScissor(r.clipped, r.clip, f.height);
        clipped = r.clipped;
        clip = r.clip;
      }
      BindTexture(TextureName(r.texture, whiteTexture));
      Draw([&] {
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(r.indexCount), GL_UNSIGNED_INT,
                       reinterpret_cast<void*>(static_cast<size_t>(r.firstIndex) * 4));
      });
      ++stats.drawCalls;
      stats.triangles += r.indexCount / 3;
    }
    if (clipped) SetScissor(false, {}, f.height);
  }

  void Render(const RenderFrame& f) {
    assert(f.width > 0 && f.height > 0 && "a frame needs its target size");
    if (f.width <= 0 || f.height <= 0) return;
    const double began = ThreadCpuMs();
    ++frames;
    ReleaseDead();
    if (worker && worker->work->ended.load(std::memory_order_acquire)) EndWorker();
    planner.Plan(f, def.shadowMapSize, plan, def.shadowCasterReach);
    // The frame that brings the meshes draws nothing ahead: its own first draws cost enough.
    if (!plan.opaque.empty() || !plan.transparent.empty()) meshesDrawn = true;
    ResetState();
    stats.meshDraws = static_cast<int>(f.meshes.size());
    stats.culled = plan.culled;
    stats.instances = plan.visible;
    stats.shadowCasters = plan.casterInstances;
    stats.sprites = static_cast<int>(f.sprites.size());
    stats.trails = static_cast<int>(f.trails.size());
    stats.particles = static_cast<int>(f.particles.size());
    stats.uiQuads = static_cast<int>(f.ui.size());

    if (!plan.instances.empty()) {
      glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer);
      glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(plan.instances.size() * sizeof(InstanceData)),
                   plan.instances.data(), GL_STREAM_DRAW);
    }
    int quality = std::clamp(f.shadowQuality, 0, 2);
    bool shadows = plan.shadows && quality > 0;
    if (shadows) ShadowPass(f);

    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, f.width, f.height);
    SetDepth(true, true);
    if (f.clearBackground) {
      glClearColor(f.background.r, f.background.g, f.background.b, 1.0f);
      glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    } else {
      glClear(GL_DEPTH_BUFFER_BIT);
    }

    // Maps the light's clip space onto the map's 0..1 texture and depth range.
    Matrix4x4 bias = Matrix4x4::TRS({0.5f, 0.5f, 0.5f}, Quaternion::identity(), {0.5f, 0.5f, 0.5f});
    Matrix4x4 shadowMatrix = bias * plan.shadow.viewProjection;
    const int litQuality = shadows ? quality : 0;
    const auto litProgram = static_cast<DrawProgram>(static_cast<int>(DrawProgram::Lit0) + litQuality);
    const auto litCutProgram = static_cast<DrawProgram>(static_cast<int>(DrawProgram::LitCut0) + litQuality);
    if (shadows) {
      SetShadowFilter(quality);
      glActiveTexture(GL_TEXTURE0 + kShadowUnit);
      glBindTexture(GL_TEXTURE_2D, shadowTexture);
      glActiveTexture(GL_TEXTURE0);
      ++stats.stateChanges;
    }
    DrawBatches(plan.opaque, litProgram, litCutProgram, false, &f, &shadowMatrix);
    if (!plan.transparent.empty()) {
      SetBlend(Blend::Premultiplied);
      SetDepth(true, false);
      DrawBatches(plan.transparent, litProgram, litCutProgram, false, &f, &shadowMatrix);
    }
    DrawEffects(f);
    DrawOverlay(f);
    // After the frame's own draws, so that what they cost (their own first draws too) is known
    // before anything is drawn ahead.
    BuildAhead();

    SetDepth(true, true);
    SetBlend(Blend::Off);
    BindVao(0);
    if (shadows) {
      // Leave no depth texture bound where a later sampler might read it.
      glActiveTexture(GL_TEXTURE0 + kShadowUnit);
      glBindTexture(GL_TEXTURE_2D, 0);
      glActiveTexture(GL_TEXTURE0);
    }
#ifndef NDEBUG
    if (GLenum err = glGetError(); err != GL_NO_ERROR) Log::Errorf("GlRenderer: GL error 0x{:x} in a frame", err);
#endif
    lastFrameDrawnCpuMs = ThreadCpuMs();
    stats.cpuMs = lastFrameDrawnCpuMs - began;
  }
};

std::unique_ptr<GlRenderer> GlRenderer::Create(const GlRendererDef& def) {
  auto impl = std::make_unique<Impl>();
  impl->def = def;
  // The worker starts before the overlay's own states are drawn ahead here, so that its first
  // compiles run beside those.
  if (!impl->Init()) return nullptr;
  if (def.aheadOnWorker) impl->StartWorker(QualitySettings::shadows());
  impl->DrawOverlayAhead();
  if (GLenum err = glGetError(); err != GL_NO_ERROR) Log::Errorf("GlRenderer: GL error 0x{:x} while setting up", err);
  return std::unique_ptr<GlRenderer>(new GlRenderer(std::move(impl)));
}

GlRenderer::GlRenderer(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
GlRenderer::~GlRenderer() = default;

void GlRenderer::BeginFrame() {
  impl_->stats = {};
  impl_->firstDraws.clear();
  impl_->ReleaseDead();
}

void GlRenderer::Render(const RenderFrame& frame) { impl_->Render(frame); }

const RenderStats& GlRenderer::Stats() const { return impl_->stats; }

const std::vector<FirstDraw>& GlRenderer::FirstDraws() const { return impl_->firstDraws; }

}  // namespace qb
