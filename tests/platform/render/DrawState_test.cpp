// The draw states a start keeps for the next one: one a line, read back as written, and a file that
// is missing, empty or damaged reads as what it still holds whole (nothing, at worst).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/render/internal/DrawState.h"
#include "support/TempFolder.h"

namespace qb {
namespace {

namespace fs = std::filesystem;

// Checks that a draw state survives the trip through its one-line text and through a file of such
// lines. SomeStates builds a grid of states that feeds both the line test and the file test, while
// the other two tests use fixed states and lines whose exact text is spelled out. States are
// compared by Key() and ToText(), not field by field, because two states with different samplers
// can count as one.
std::vector<DrawState> SomeStates() {
  std::vector<DrawState> states;
  // One sampler for each mix of size words: 1 and 256 are powers of two, while 37 by 16 pairs one
  // side that is not with one that is.
  const SamplerKind white = SamplerKind::Of(1, 1, false, false, false);
  const SamplerKind text = SamplerKind::Of(37, 16, true, false, false);
  const SamplerKind tiled = SamplerKind::Of(256, 256, true, true, true);
  // The depth counter packs two flags: bit 1 is the depth test and bit 0 the depth write, so 2
  // gives "r-" and 3 gives "rw". Value 1, writing without testing, is also the one that turns
  // culling off and clipping on.
  for (int p = 0; p < static_cast<int>(DrawProgram::Count); ++p)
    for (int b = 0; b < static_cast<int>(DrawBlend::Count); ++b)
      for (int depth = 0; depth < 4; ++depth)
        for (const SamplerKind& k : {white, text, tiled})
          states.push_back({static_cast<DrawProgram>(p), static_cast<DrawBlend>(b), (depth & 2) != 0, (depth & 1) != 0,
                            depth != 1, depth == 1, k});
  return states;
}

void WriteText(const fs::path& path, const std::string& text) {
  // Binary mode keeps "\r\n" and stray bytes as given. Opening truncates what an earlier case
  // left, and the stream closes on return, so a read right after sees the whole text.
  std::ofstream out(path, std::ios::binary);
  out << text;
}

TEST(DrawStateTest, EveryStateReadsBackFromItsLineAsTheSameState) {
  for (const DrawState& s : SomeStates()) {
    SCOPED_TRACE(s.ToText());
    std::optional<DrawState> back = DrawState::Parse(s.ToText());
    // Must be an ASSERT: the lines below dereference the optional, which is undefined when it is
    // empty.
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->Key(), s.Key());
    EXPECT_EQ(back->ToText(), s.ToText());
  }
}

TEST(DrawStateTest, TheShadowPassIgnoresTheTextureAndStatesDifferByEveryPart) {
  DrawState a{DrawProgram::Depth, DrawBlend::Off, true, true, true, false, SamplerKind::Of(1, 1, false, false, false)};
  DrawState b = a;
  b.sampler = SamplerKind::Of(3, 3, true, true, true);
  EXPECT_EQ(a.Key(), b.Key()) << "the depth programs read no colour texture";
  EXPECT_EQ(a.ToText(), "depth off rw cull noclip -");

  DrawState lit{DrawProgram::Lit2, DrawBlend::Premultiplied, true, false, true, false,
                SamplerKind::Of(32, 32, true, false, false)};
  EXPECT_EQ(lit.ToText(), "lit2 over r- cull noclip linear-nomip-clamp-pot-pot");
  // Seven copies, each to differ from lit in one part, so a part left out of Key() fails by
  // itself. The third, for example, goes from "r-" to "rw".
  std::vector<DrawState> changed(7, lit);
  changed[0].program = DrawProgram::LitCut2;
  changed[1].blend = DrawBlend::Additive;
  changed[2].depthWrite = true;
  changed[3].cull = false;
  changed[4].scissor = true;
  changed[5].sampler.potWidth = false;
  changed[6].sampler.repeat = true;
  for (const DrawState& c : changed) EXPECT_NE(c.Key(), lit.Key()) << c.ToText();
}

TEST(DrawStateTest, LinesThatAreNotStatesAreRejected) {
  const char* bad[] = {
      "",
      "lit2",
      "lit2 over r- cull noclip",                                     // a word short
      "lit2 over r- cull noclip linear-nomip-clamp-pot-pot extra",    // a word over
      "lit9 over r- cull noclip linear-nomip-clamp-pot-pot",          // no such program
      "lit2 mix r- cull noclip linear-nomip-clamp-pot-pot",           // no such blend
      "lit2 over w- cull noclip linear-nomip-clamp-pot-pot",          // no such depth
      "lit2 over r- culled noclip linear-nomip-clamp-pot-pot",        // no such culling
      "lit2 over r- cull clipped linear-nomip-clamp-pot-pot",         // no such clip
      "lit2 over r- cull noclip linear-nomip-clamp-pot",              // a sampling word short
      "lit2 over r- cull noclip linear-nomip-clamp-pot-pot-pot",      // a sampling word over
      "lit2 over r- cull noclip cubic-nomip-clamp-pot-pot",           // no such filter
      "lit2 over r- cull noclip -",                                   // a colour program needs a sampling
      "depth off rw cull noclip linear-nomip-clamp-pot-pot",          // the shadow pass has none
      "\x01\x02\xff garbage \x7f",
  };
  for (const char* line : bad) EXPECT_FALSE(DrawState::Parse(line).has_value()) << "'" << line << "'";
  // Covers leading and trailing blanks, a tab and a doubled space in one line.
  EXPECT_TRUE(DrawState::Parse("  unlit\toff  rw nocull noclip nearest-nomip-repeat-npot-pot ").has_value())
      << "spaces and tabs between words are words' ends";
}

TEST(DrawStateTest, AFileReadsBackAsWrittenAndADamagedOneAsWhatItHoldsWhole) {
  quembly::test::TempFolder dir("quembly-drawstates");
  ASSERT_FALSE(dir.path().empty());
  const fs::path file = fs::path(dir.path()) / "draw-states.txt";
  const std::vector<DrawState> all = SomeStates();
  // These 20 must have distinct keys, since a repeated state reads back once and the size check
  // below would fail. The three samplers differ only in the last word, so this needs a first
  // program that reads a texture.
  std::vector<DrawState> some(all.begin(), all.begin() + 20);

  ASSERT_TRUE(WriteDrawStates(file.string(), some));
  std::vector<DrawState> back = ReadDrawStates(file.string(), 256);
  ASSERT_EQ(back.size(), some.size());
  for (size_t i = 0; i < some.size(); ++i) EXPECT_EQ(back[i].Key(), some[i].Key()) << i;
  EXPECT_FALSE(fs::exists(file.string() + ".new")) << "the file is written beside and renamed over";

  EXPECT_EQ(ReadDrawStates(file.string(), 5).size(), 5u) << "no more than the limit is read";

  struct Case {
    const char* name;
    // A std::string, not a char pointer, so that a case can hold zero bytes. The garbage case
    // passes the length 16 for the same reason: without it the text would end at the first zero,
    // after 8 bytes.
    std::string text;
    size_t states;
  };
  const std::string one = some[0].ToText(), two = some[1].ToText();
  // The counts follow from whole lines: half of the second state is no state, so the cut file
  // gives 1, and a "\r" before the line end does no harm. The 20000 blank lines hold no states,
  // yet the good line after them is not reached, so reading is bounded by more than the limit of
  // 256 states.
  const Case cases[] = {
      {"empty", "", 0},
      {"garbage", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16) + std::string(3000, '\xee'), 0},
      {"cut short in its last line", one + "\n" + two.substr(0, two.size() / 2), 1},
      {"damaged lines between good ones", one + "\nlit2 over\n\n" + std::string(500, 'x') + "\n" + two + "\r\n", 2},
      {"the same state twice", one + "\n" + one + "\n", 1},
      {"good lines past what is read", std::string(20000, '\n') + one + "\n", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteText(file, c.text);
    EXPECT_EQ(ReadDrawStates(file.string(), 256).size(), c.states);
  }
  EXPECT_TRUE(ReadDrawStates((fs::path(dir.path()) / "none.txt").string(), 256).empty());
  EXPECT_TRUE(ReadDrawStates(dir.path(), 256).empty()) << "a folder where the file should be";
  EXPECT_TRUE(ReadDrawStates("", 256).empty());
  // Writing reports failure by its result and does not make the missing folder.
  EXPECT_FALSE(WriteDrawStates((fs::path(dir.path()) / "no-such-folder" / "f.txt").string(), some));
  EXPECT_FALSE(WriteDrawStates("", some));
}

}  // namespace
}  // namespace qb
