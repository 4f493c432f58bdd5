#pragma once
// The engine's one entry point into drawing, with a GL backend (GlRenderer) and a headless one
// (NullRenderer) behind it.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/render/RenderFrame.h"

namespace qb {

// Counts for the last frame drawn (reset by BeginFrame).
struct RenderStats {
  int drawCalls = 0;        // every GL draw, shadow pass and overlay included
  int shadowDrawCalls = 0;  // the part of drawCalls spent on the shadow map
  int stateChanges = 0;     // program, vertex array, texture, blend, depth and scissor switches
  int64_t triangles = 0;    // triangles submitted, instances and shadow pass included
  int meshDraws = 0;        // MeshDraws handed in
  int culled = 0;           // MeshDraws outside the camera's view, not drawn
  int instances = 0;        // mesh instances drawn in the camera's view
  int shadowCasters = 0;    // mesh instances drawn into the shadow map
  int sprites = 0;
  int trails = 0;
  int particles = 0;
  int uiQuads = 0;
  int uploads = 0;         // textures (painted first, where they are) and meshes handed to the GL
  double uploadCpuMs = 0;  // the main thread's CPU time those took
  double cpuMs = 0;        // the main thread's CPU time Render took, uploads and drawing ahead included
};

// A draw state met for the first time in a run, in the frame just drawn: a software driver
// compiles the state's shader variant at such a draw. `ahead`: drawn ahead of its use, on
// nothing, rather than by the frame's own content. `again`: a state met before whose draw was
// as slow as a compile (the driver told it apart by something the state does not hold).
struct FirstDraw {
  std::string state;
  double cpuMs = 0;  // the main thread's CPU time the draw took
  bool ahead = false;
  bool again = false;
};

class Renderer {
 public:
  virtual ~Renderer() = default;
  // Starts a frame: resets the stats and frees what dead resources gave back.
  virtual void BeginFrame() = 0;
  // Draws the frame into the current target (the window's back buffer). Call once per frame,
  // after BeginFrame; the caller swaps.
  virtual void Render(const RenderFrame& frame) = 0;
  virtual const RenderStats& Stats() const = 0;
  // True when nothing reaches a screen (headless runs).
  virtual bool IsNull() const = 0;
  // The first draws of the last frame (none for a renderer that draws nothing).
  virtual const std::vector<FirstDraw>& FirstDraws() const {
    static const std::vector<FirstDraw> none;
    return none;
  }
};

}  // namespace qb
