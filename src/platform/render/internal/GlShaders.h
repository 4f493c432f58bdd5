#pragma once
// Renderer-internal: the GLSL ES 3.00 programs and how they are built.
#include <cstdint>
#include <string>

namespace qb::GlShaders {

// Mesh programs: instanced, with the instance attributes at locations 3..8 (model matrix columns,
// colour, parameters). `defines` is placed after the version line ("#define SHADOW 2\n", ...).
// With HOLE_CUT (and HOLE_CUTS, the disc count) the programs discard the pixels of a surface that
// fall inside one of the discs of `uniform vec3 u_holeCuts[HOLE_CUTS]` (x, z, radius). With PITS
// (the same count) the lit and unlit programs darken what lies below an opening's surface inside
// its disc, by `u_pits` (x, z, radius, surface height) and `u_pitDepths` (depth to black).
extern const char* const kMeshVertex;
extern const char* const kMeshFragment;
extern const char* const kDepthFragment;
// Sprites, trails and particles: premultiplied colour, position/uv/colour per vertex.
extern const char* const kEffectVertex;
extern const char* const kEffectFragment;
// The overlay: screen pixels, with rounded corners and radial fills per pixel.
extern const char* const kUiVertex;
extern const char* const kUiFragment;

// Compiles and links; 0 (the log written with `name`) on failure.
uint32_t BuildProgram(const char* name, const std::string& defines, const char* vertex, const char* fragment);

}  // namespace qb::GlShaders
