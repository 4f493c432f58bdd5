/*
 * Holds the shader bodies for meshes, depth, effects and the overlay, and turns a pair of them
 * into a linked program. The bodies have no version line, because Compile puts it in front
 * together with the caller's defines; that is how one body serves several variants. BuildProgram
 * gives both stages the same defines, which keeps the conditional outputs of the vertex stage in
 * step with the inputs of the fragment stage. The colour shaders write premultiplied colour.
 */
#include "platform/render/internal/GlShaders.h"

#include <algorithm>
#include <vector>

#include <GLES3/gl3.h>

#include "platform/engine/StartTrace.h"
#include "platform/log/Log.h"

namespace qb::GlShaders {

// The hole cut, shared by the lit, unlit and depth programs built with HOLE_CUT (and HOLE_CUTS,
// the number of discs). A disc of radius 0 opens nothing, so the loop needs no count.
#define QB_HOLE_CUT_GLSL                                                      \
  "#ifdef HOLE_CUT\n"                                                         \
  "uniform vec3 u_holeCuts[HOLE_CUTS];  // x, z and radius of each opening\n" \
  "void CutHoles(vec3 world) {\n"                                             \
  "  for (int i = 0; i < HOLE_CUTS; ++i) {\n"                                 \
  "    vec2 d = world.xz - u_holeCuts[i].xy;\n"                               \
  "    if (dot(d, d) < u_holeCuts[i].z * u_holeCuts[i].z) discard;\n"         \
  "  }\n"                                                                     \
  "}\n"                                                                       \
  "#endif\n"

// Without DEPTH_ONLY, SHADOW must be defined, even as 0, since GLSL ES rejects an undefined name
// in #if. The normal stays perpendicular under uneven scale: with scale (2, 1, 1), normal (1, 1,
// 0) becomes (0.25, 1, 0) after the division and (0.5, 1, 0) after the matrix. The 1e-12 floor
// avoids dividing by zero on a flattened axis. v_shadow is passed on without a divide by w, so
// u_shadowMatrix has to be affine and map the covered area to 0..1.
const char* const kMeshVertex = R"(
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec2 a_uv;
layout(location = 3) in vec4 i_model0;
layout(location = 4) in vec4 i_model1;
layout(location = 5) in vec4 i_model2;
layout(location = 6) in vec4 i_model3;
layout(location = 7) in vec4 i_color;
layout(location = 8) in vec4 i_params;
uniform mat4 u_viewProjection;
#if !defined(DEPTH_ONLY) || defined(HOLE_CUT)
out vec3 v_world;
#endif
#ifndef DEPTH_ONLY
uniform mat4 u_shadowMatrix;
uniform float u_normalOffset;
out vec3 v_normal;
out vec2 v_uv;
out vec4 v_color;
out vec2 v_params;
out vec3 v_shadow;
#endif
void main() {
  mat4 model = mat4(i_model0, i_model1, i_model2, i_model3);
  vec4 world = model * vec4(a_position, 1.0);
  gl_Position = u_viewProjection * world;
#if !defined(DEPTH_ONLY) || defined(HOLE_CUT)
  v_world = world.xyz;
#endif
#ifndef DEPTH_ONLY
  // Dividing by the squared axis scales gives the inverse-transpose for any scale and rotation.
  mat3 m = mat3(model);
  vec3 s2 = max(vec3(dot(m[0], m[0]), dot(m[1], m[1]), dot(m[2], m[2])), vec3(1e-12));
  vec3 n = normalize(m * (a_normal / s2));
  v_normal = n;
  v_uv = a_uv;
  v_color = i_color;
  v_params = i_params.xy;
#if SHADOW > 0
  // Looking up the map a little off the surface keeps a face from shadowing itself.
  v_shadow = (u_shadowMatrix * vec4(world.xyz + n * u_normalOffset, 1.0)).xyz;
#else
  v_shadow = vec3(0.0);
#endif
#endif
}
)";

// The texel is un-premultiplied before tinting, because squaring needs the plain colour; alpha is
// multiplied back in at the end. PitLight keeps the darkest overlapping opening: 1 below the
// surface of a pit 2 deep gives t = 0.5 and light 0.25. A radius of 0 darkens nothing, but PITS
// must be at least 1 for the arrays to be legal. Points outside the shadow map count as lit;
// SHADOW 1 takes one lookup, higher values average nine. v_params.x scales the highlight and
// v_params.y the shadow. Back faces flip their normal, so both sides are lit.
const char* const kMeshFragment = R"(
precision highp float;
precision highp sampler2DShadow;
in vec3 v_world;
in vec3 v_normal;
in vec2 v_uv;
in vec4 v_color;
in vec2 v_params;
in vec3 v_shadow;
uniform sampler2D u_texture;
uniform sampler2DShadow u_shadowMap;
uniform vec3 u_toLight;
uniform vec3 u_lightColor;
uniform vec3 u_ambient;
uniform vec3 u_cameraPosition;
uniform vec2 u_shadowTexel;
uniform float u_shadowStrength;
uniform vec4 u_pits[PITS];  // x, z, radius and surface height of each opening that darkens
uniform float u_pitDepths[PITS];
out vec4 o_color;
)" QB_HOLE_CUT_GLSL R"(

// How much light is left this far down inside an opening: 1 at its surface, 0 at its depth.
float PitLight(vec3 world) {
  float light = 1.0;
  for (int i = 0; i < PITS; ++i) {
    vec2 d = world.xz - u_pits[i].xy;
    float down = u_pits[i].w - world.y;
    if (down > 0.0 && dot(d, d) < u_pits[i].z * u_pits[i].z) {
      float t = clamp(1.0 - down / max(u_pitDepths[i], 1e-4), 0.0, 1.0);
      light = min(light, t * t);
    }
  }
  return light;
}

float DirectLight() {
#if SHADOW == 0
  return 1.0;
#else
  vec3 p = v_shadow;
  if (p.z >= 1.0 || p.x <= 0.0 || p.y <= 0.0 || p.x >= 1.0 || p.y >= 1.0) return 1.0;
#if SHADOW == 1
  float lit = texture(u_shadowMap, p);
#else
  float lit = 0.0;
  for (int y = -1; y <= 1; ++y)
    for (int x = -1; x <= 1; ++x)
      lit += texture(u_shadowMap, vec3(p.xy + vec2(float(x), float(y)) * u_shadowTexel, p.z));
  lit *= 1.0 / 9.0;
#endif
  return mix(1.0, lit, v_params.y * u_shadowStrength);
#endif
}

void main() {
#ifdef HOLE_CUT
  CutHoles(v_world);
#endif
  vec4 t = texture(u_texture, v_uv);  // premultiplied
  float alpha = t.a * v_color.a;
  vec3 rgb = t.rgb / max(t.a, 1e-4) * v_color.rgb;
  float pit = PitLight(v_world);
#ifdef UNLIT
  o_color = vec4(rgb * pit * alpha, alpha);
#else
  // Light adds up in linear space; squaring and the square root stand in for the display curve.
  vec3 albedo = rgb * rgb;
  vec3 n = normalize(v_normal);
  if (!gl_FrontFacing) n = -n;
  float ndl = max(dot(n, u_toLight), 0.0);
  float direct = DirectLight() * ndl;
  vec3 h = normalize(u_toLight + normalize(u_cameraPosition - v_world));
  float highlight = pow(max(dot(n, h), 0.0), 24.0) * v_params.x * direct;
  vec3 ambient = u_ambient * (0.85 + 0.15 * n.y);
  vec3 lit = albedo * (ambient + u_lightColor * direct) + u_lightColor * highlight;
  o_color = vec4(sqrt(min(lit, vec3(1.0))) * pit * alpha, alpha);
#endif
}
)";

// Has no colour output: the depth comes from the rasterizer, and the shader's only work is
// discarding pixels inside the holes. The vertex stage supplies v_world under DEPTH_ONLY only when
// HOLE_CUT is defined as well.
const char* const kDepthFragment = R"(
#ifdef HOLE_CUT
precision highp float;  // world positions along a long track need the bits
in vec3 v_world;
#else
precision mediump float;
#endif
)" QB_HOLE_CUT_GLSL R"(
void main() {
#ifdef HOLE_CUT
  CutHoles(v_world);
#endif
}
)";
#undef QB_HOLE_CUT_GLSL

const char* const kEffectVertex = R"(
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec2 a_uv;
layout(location = 2) in vec4 a_color;
uniform mat4 u_viewProjection;
out vec2 v_uv;
out vec4 v_color;
void main() {
  v_uv = a_uv;
  v_color = a_color;
  gl_Position = u_viewProjection * vec4(a_position, 1.0);
}
)";

// Texture and vertex colour are both premultiplied, so a plain product stays premultiplied.
const char* const kEffectFragment = R"(
precision mediump float;
in vec2 v_uv;
in vec4 v_color;
uniform sampler2D u_texture;
out vec4 o_color;
void main() { o_color = texture(u_texture, v_uv) * v_color; }
)";

// Maps pixels to clip space and flips y: on a screen 800 wide x = 200 becomes -0.5, and y = 0
// becomes 1, the top. The flat outputs take one vertex's value for a whole triangle, so all
// corners of a quad must carry the same shape and fill.
const char* const kUiVertex = R"(
layout(location = 0) in vec2 a_position;
layout(location = 1) in vec2 a_uv;
layout(location = 2) in vec4 a_color;
layout(location = 3) in vec2 a_local;
layout(location = 4) in vec4 a_shape;
layout(location = 5) in vec4 a_fill;
uniform vec2 u_screenSize;
out vec2 v_uv;
out vec4 v_color;
out vec2 v_local;
flat out vec4 v_shape;
flat out vec4 v_fill;
void main() {
  v_uv = a_uv;
  v_color = a_color;
  v_local = a_local;
  v_shape = a_shape;
  v_fill = a_fill;
  gl_Position = vec4(a_position.x / u_screenSize.x * 2.0 - 1.0, 1.0 - a_position.y / u_screenSize.y * 2.0, 0.0, 1.0);
}
)";

// With half size 50 by 20 and radius 10, the pixel at local (50, 0) has q = (10, -10) and d = 0,
// so coverage 0.5; the corner (50, 20) has d of about 4.1 and vanishes. Radial origins 0 to 3 are
// bottom, right, top and left, as v_local has y up. Negative angles gain a full turn to lie in
// 0..2 pi: clockwise from the bottom, left is at 1.57 and right at 4.71, so a 0.3 fill (1.88)
// keeps left and drops right. Coverage scales all four channels because the colour is
// premultiplied.
const char* const kUiFragment = R"(
precision highp float;
in vec2 v_uv;
in vec4 v_color;
in vec2 v_local;
flat in vec4 v_shape;
flat in vec4 v_fill;
uniform sampler2D u_texture;
out vec4 o_color;
void main() {
  float coverage = 1.0;
  if (v_shape.z > 0.0) {
    // Distance to the rounded rectangle's edge, in pixels; one pixel of soft edge.
    vec2 q = abs(v_local) - v_shape.xy + v_shape.z;
    float d = length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - v_shape.z;
    coverage = clamp(0.5 - d, 0.0, 1.0);
  }
  if (v_fill.x > 0.5) {
    int o = int(v_fill.z + 0.5);
    vec2 start = o == 0 ? vec2(0.0, -1.0) : (o == 1 ? vec2(1.0, 0.0) : (o == 2 ? vec2(0.0, 1.0) : vec2(-1.0, 0.0)));
    // Angle from the start direction, growing the way the fill sweeps.
    float across = (v_local.x * start.y - v_local.y * start.x) * v_fill.w;
    float angle = atan(across, dot(v_local, start));
    if (angle < 0.0) angle += 6.28318531;
    if (angle > v_fill.y) discard;
  }
  o_color = texture(u_texture, v_uv) * v_color * coverage;
}
)";

namespace {

GLuint Compile(const char* name, GLenum type, const std::string& defines, const char* body) {
  // GLSL ES wants the version directive first, so the defines can only follow it.
  std::string source = "#version 300 es\n" + defines + body;
  const char* text = source.c_str();
  GLuint s = glCreateShader(type);
  glShaderSource(s, 1, &text, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    GLint len = 0;
    glGetShaderiv(s, GL_INFO_LOG_LENGTH, &len);
    // At least one zeroed byte, so the log prints as an empty string when the driver reports no
    // length.
    std::vector<char> log(static_cast<size_t>(std::max(len, 1)));
    glGetShaderInfoLog(s, len, nullptr, log.data());
    Log::Errorf("GlRenderer: {} {} shader does not compile: {}", name, type == GL_VERTEX_SHADER ? "vertex" : "fragment",
                log.data());
    glDeleteShader(s);
    return 0;
  }
  return s;
}

}  // namespace

// Needs a current GL context. The caller owns the returned program; each failure path deletes what
// was created before returning 0.
uint32_t BuildProgram(const char* name, const std::string& defines, const char* vertex, const char* fragment) {
  GLuint vs = Compile(name, GL_VERTEX_SHADER, defines, vertex);
  // The fragment stage is not tried after a vertex failure, so in the branch below only vs can
  // still need deleting.
  GLuint fs = vs ? Compile(name, GL_FRAGMENT_SHADER, defines, fragment) : 0;
  if (!vs || !fs) {
    if (vs) glDeleteShader(vs);
    return 0;
  }
  GLuint p = glCreateProgram();
  glAttachShader(p, vs);
  glAttachShader(p, fs);
  glLinkProgram(p);
  // GL only marks an attached shader for deletion; it goes when the program does.
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = 0;
  glGetProgramiv(p, GL_LINK_STATUS, &ok);
  if (!ok) {
    GLint len = 0;
    glGetProgramiv(p, GL_INFO_LOG_LENGTH, &len);
    std::vector<char> log(static_cast<size_t>(std::max(len, 1)));
    glGetProgramInfoLog(p, len, nullptr, log.data());
    Log::Errorf("GlRenderer: {} program does not link: {}", name, log.data());
    glDeleteProgram(p);
    return 0;
  }
  if (StartTrace::On()) StartTrace::Mark(fmt::format("program '{}' built", name));
  return p;
}

}  // namespace qb::GlShaders
