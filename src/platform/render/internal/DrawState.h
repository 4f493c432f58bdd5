#pragma once
// Renderer-internal: a draw state as a software driver tells its shader variants apart (the
// program, blending, depth test and writes, the texture's filter, mipmaps, wrap and whether its
// sides are powers of two), with a line of text for each, so that the states a run met can be
// kept in a small file and drawn ahead by the next start.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qb {

enum class DrawProgram : uint8_t {
  Lit0, Lit1, Lit2,           // lit, by shadow quality
  LitCut0, LitCut1, LitCut2,  // their hole-cut twins
  Unlit, UnlitCut,
  Depth, DepthCut,  // the shadow pass
  Effects,          // sprites, trails and particles
  Overlay,
  Count
};

enum class DrawBlend : uint8_t { Off, Premultiplied, Additive, Count };

// The sampling of the texture a draw reads, in the terms a variant depends on.
struct SamplerKind {
  bool linear = false;
  bool mipmaps = false;
  bool repeat = false;
  bool potWidth = true;
  bool potHeight = true;

  uint8_t Bits() const;
  static SamplerKind FromBits(uint8_t bits);
  static SamplerKind Of(int width, int height, bool linear, bool mipmaps, bool repeat);
  bool operator==(const SamplerKind&) const = default;
};

struct DrawState {
  DrawProgram program = DrawProgram::Lit0;
  DrawBlend blend = DrawBlend::Off;
  bool depthTest = true;
  bool depthWrite = true;
  bool cull = true;
  bool scissor = false;
  SamplerKind sampler;  // ignored by the shadow pass's programs, which read no colour texture

  // One number for sets and comparisons; the shadow pass's states carry no sampler in it.
  uint32_t Key() const;
  bool operator==(const DrawState& o) const { return Key() == o.Key(); }

  // "lit2 over r- cull noclip linear-mip-repeat-pot-npot": what ToText writes and Parse reads.
  std::string ToText() const;
  static std::optional<DrawState> Parse(std::string_view line);
};

// The shadow quality a program belongs to (0, 1 or 2), or -1 for those of every quality.
int QualityOf(DrawProgram p);
bool ReadsColourTexture(DrawProgram p);

// A file of states, one a line. Lines that do not parse are skipped, so a damaged file costs
// only the lines it lost; a missing or unreadable one reads as empty. At most `limit` states are
// read, duplicates dropped.
std::vector<DrawState> ReadDrawStates(const std::string& path, std::size_t limit);
// Written whole to a file beside `path` and renamed over it, so a reader never meets half a
// file. False (nothing changed) when it cannot be written.
bool WriteDrawStates(const std::string& path, const std::vector<DrawState>& states);

}  // namespace qb
