// The level builder in the real play scene: what it places, in which order, where, and what it
// remembers of a generated level.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "common/GameSettings.h"
#include "common/PreferenceKeys.h"
#include "content/Catalogue.h"
#include "gameplay/BallController.h"
#include "gameplay/GameManager.h"
#include "level/LevelScript.h"
#include "level/PrefabSpawner.h"
#include "platform/engine/World.h"
#include "platform/log/Log.h"
#include "platform/prefs/PlayerPrefs.h"
#include "platform/render/Camera.h"
#include "platform/ui/Image.h"
#include "support/GameHarness.h"

namespace quembly {
namespace {

using test::GameHarness;

// Runs the frames the builder needs to lay `pieces` pieces (one per frame after the first).
void LetItBuild(GameHarness& game, int pieces) { game.Frames(pieces + 2); }

// A piece whose reference has gone empty is listed as "<gone>" instead of being left out, so the
// list keeps one name per placed piece and its positions still line up with the layout's entries.
std::vector<std::string> PlacedNames() {
  std::vector<std::string> names;
  for (const auto& p : PrefabSpawner::Instance->Generated_Platform_1) names.push_back(p ? p->name : "<gone>");
  return names;
}

// Takes an index into the whole catalogue, not a slot within a theme; a slot from a stored layout
// has to go through content::PieceIndex first.
std::string NameOf(int index) { return content::PlatformTemplates()[static_cast<std::size_t>(index)]->name(); }

// Reads a stored layout back into numbers: "5 6" gives {5, 6}. Each parsed entry is dereferenced
// unchecked, so pass only text whose entries all read, such as a layout the builder has just
// stored.
std::vector<int> Layout(const std::string& stored) {
  std::vector<int> out;
  for (std::string_view e : levelscript::SplitEntries(stored)) out.push_back(*levelscript::ParseEntry(e));
  return out;
}

// The scene puts the finish line at z = 400 and the builder moves it only once the layout has
// ended. The tests therefore take 400 as "not finished" and anything less as "laid to the end".
float FinishZ() { return GameManager::Instance->Finishline->position().z; }

// Each test gets its own harness and capture, but the tests that loop over cases share one of each
// between the cases. Log lines and stored layouts carry over from case to case unless the loop
// clears them.
class LevelBuilder : public ::testing::Test {
 protected:
  GameHarness game;
  qb::LogCapture log;
};

TEST_F(LevelBuilder, AScriptedLineIsLaidOutPieceByPieceAndTheFinishMovesToItsEnd) {
  // Slots 1, 3, 0 are out of catalogue order on purpose, so the names can match only if the
  // builder follows the script's order.
  const std::vector<int> line = {content::PieceIndex(0, 1), content::PieceIndex(0, 3), content::PieceIndex(0, 0)};
  game.OpenPlay("title\n" + levelscript::JoinLayout(line), 1);
  // The first piece is placed during the builder's set-up, the next at the end of that frame,
  // and each further one at the end of the frame after.
  EXPECT_EQ(PlacedNames(), (std::vector<std::string>{NameOf(line[0]), NameOf(line[1])}));
  // Two of the three pieces are down, so the layout has not ended and the finish line has not
  // moved yet.
  EXPECT_EQ(FinishZ(), 400);
  game.Frame();
  EXPECT_EQ(PlacedNames(), (std::vector<std::string>{NameOf(line[0]), NameOf(line[1]), NameOf(line[2])}));

  // Back to back from z = 20; the finish line 7 past the end of the last piece.
  float z = 20;
  // z carries the end of one piece over as the expected start of the next, so a gap or an overlap
  // fails at the piece where it occurs. After the loop it holds the end of the whole track.
  for (const auto& piece : PrefabSpawner::Instance->Generated_Platform_1) {
    EXPECT_FLOAT_EQ(piece->transform()->position().z, z);
    EXPECT_FLOAT_EQ(piece->transform()->position().y, 0.5f);
    z = piece->transform()->Find("end")->position().z;
  }
  EXPECT_FLOAT_EQ(FinishZ(), z + 7);
  // A scripted level is rebuilt from its script, so it must leave no stored layout behind for a
  // generated level to pick up.
  EXPECT_FALSE(PrefabSpawner::Instance->_is_dynamic_level);
  EXPECT_FALSE(qb::PlayerPrefs::HasKey(keys::incomplete_level));

  EXPECT_TRUE(log.Contains("Static Level === " + levelscript::JoinLayout(line)));
  for (std::size_t i = 0; i < line.size(); ++i)
    EXPECT_TRUE(log.Contains(std::to_string(i) + " = " + std::to_string(line[i])));
}

TEST_F(LevelBuilder, LineEndingsAndTrailingSpacesReadLikePlainLines) {
  struct Case {
    const char* name;
    std::string script;
  };
  // Kept as text because the scripts are put together from them; the check below turns them back
  // into indexes for NameOf.
  const std::string a = std::to_string(content::PieceIndex(0, 1)), b = std::to_string(content::PieceIndex(0, 2));
  const Case cases[] = {
      {"line feeds", "title\n" + a + " " + b + "\nrest"},
      {"carriage returns", "title\r\n" + a + " " + b + "\r\nrest\r\n"},
      {"trailing spaces", "title\n" + a + " " + b + "   \nrest"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    game.OpenPlay(c.script, 1);
    LetItBuild(game, 2);
    EXPECT_EQ(PlacedNames(), (std::vector<std::string>{NameOf(std::stoi(a)), NameOf(std::stoi(b))}));
    // The names alone would also match if the build had stopped on a stray entry after the second
    // piece. Only a moved finish line shows that nothing was read past the last one.
    EXPECT_LT(FinishZ(), 400);
  }
}

TEST_F(LevelBuilder, AMalformedLineStopsTheBuildAtTheBadEntry) {
  const std::string a = std::to_string(content::PieceIndex(0, 1)), b = std::to_string(content::PieceIndex(0, 2));
  struct Case {
    const char* name;
    std::string line;
    // Also the zero-based index of the bad entry, which the logged error names: in "a  b" the
    // double space makes an empty entry 1, after one piece has been laid.
    std::size_t placed;  // pieces laid before the bad entry
  };
  // A carriage return straight after the last entry is harmless, but with a space before it, it
  // becomes an entry of its own, here entry 2. The index in the last case is the first one past
  // the catalogue, themes times pieces per theme.
  const Case cases[] = {
      {"double space", a + "  " + b, 1},
      {"space before a carriage return", a + " " + b + " \r", 2},
      {"letters", a + " x" + b, 1},
      {"index past the list", a + " " + std::to_string(content::kThemeCount * content::kPiecesPerTheme), 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    log.Clear();
    game.OpenPlay("title\n" + c.line + "\nnext", 1);
    LetItBuild(game, 3);
    EXPECT_EQ(PlacedNames().size(), c.placed);
    EXPECT_EQ(FinishZ(), 400) << "the finish line stays where the scene put it";
    EXPECT_EQ(BallController::Instance->Original_Distance, 0) << "the progress routine never ran";
    EXPECT_EQ(GameManager::Instance->DistenceTipFill->fillAmount.value(), 0);
    EXPECT_TRUE(log.Contains(qb::LogLevel::Error, "level 1: layout entry " + std::to_string(c.placed)));
  }
}

// Whether the level is laid as a generated one of `pieces` pieces from its stored layout, with the
// finish line at its end.
void ExpectAGeneratedTrack(std::size_t pieces) {
  // Call this only after enough frames for all the pieces: the flag and the stored layout are
  // there early, but the finish line and the runner's distance follow the last piece.
  EXPECT_TRUE(PrefabSpawner::Instance->_is_dynamic_level);
  std::vector<int> layout = Layout(qb::PlayerPrefs::GetString(keys::incomplete_level));
  EXPECT_EQ(layout.size(), pieces);
  EXPECT_EQ(PlacedNames().size(), pieces);
  EXPECT_LT(FinishZ(), 400) << "the finish line stands at the end of the track";
  EXPECT_GT(BallController::Instance->Original_Distance, 0) << "the progress routine runs";
}

// Here the very first entry fails, where in the malformed lines above at least one piece is laid
// first. With no track at all the level falls back to a generated one instead of stopping. A tab
// does not separate entries, so the two numbers around it read as one bad entry.
TEST_F(LevelBuilder, AScriptLineThatLaysNoPieceIsPlayedAsAGeneratedLevel) {
  const std::string a = std::to_string(content::PieceIndex(0, 1)), b = std::to_string(content::PieceIndex(0, 2));
  // The last two are spelled out as std::string because a braced list in a range-for needs
  // elements of one type.
  for (const std::string& line : {" " + a + " " + b, "-1 " + a, a + "\t" + b, std::string("abc"), std::string()}) {
    SCOPED_TRACE("line '" + line + "'");
    // Without this, the second case would rebuild the layout stored by the first and would no
    // longer test a fresh draw.
    qb::PlayerPrefs::DeleteKey(keys::incomplete_level);
    log.Clear();
    game.OpenPlay("title\n" + line + "\nnext", 1);
    LetItBuild(game, 2);
    ExpectAGeneratedTrack(2);
    EXPECT_EQ(log.Count("its script line lays no platform piece"), 1);
  }
}

// A stored layout is dropped whole: "5 x" is thrown away although its first entry is good, whereas
// a script line keeps the pieces before its bad entry.
TEST_F(LevelBuilder, AStoredLayoutThatDoesNotReadIsDeletedAndDrawnAfresh) {
  const std::string script = "title\n1 2\n13 14";  // level 3 on is generated: two pieces
  struct Case {
    const char* name;
    std::string stored;
    // Whether deleting the layout is logged. An empty text counts as no layout stored, so a new
    // one is drawn without complaint.
    bool error;
  };
  const Case cases[] = {
      {"letters", "abc", true},        {"a letter later on", "5 x", true}, {"past the theme", "5 99", true},
      {"leading space", " 5 6", true}, {"empty: no layout", "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Stored before the level opens, because the builder reads it while the scene is being set up.
    qb::PlayerPrefs::SetString(keys::incomplete_level, c.stored);
    log.Clear();
    game.OpenPlay(script, 3);
    LetItBuild(game, 2);
    ExpectAGeneratedTrack(2);
    EXPECT_TRUE(log.Contains("====================== ")) << "a fresh layout is drawn";
    EXPECT_EQ(log.Count("does not read as pieces of its theme: deleted"), c.error ? 1 : 0);
  }
}

TEST_F(LevelBuilder, ALevelLaysAtMostItsCapOfPieces) {
  const std::string a = std::to_string(content::PieceIndex(0, 0));
  std::string line = a;
  while (line.size() < (1u << 20)) line += " " + a;  // a megabyte of entries
  // The game's own cap, and one raised as the benchmarks raise it.
  const std::size_t table[] = {GameSettings{}.maxLevelPieces, 700};
  EXPECT_EQ(table[0], 500u);
  for (std::size_t cap : table) {
    SCOPED_TRACE(cap);
    GameSettings::Current().maxLevelPieces = cap;
    log.Clear();
    game.OpenPlay("title\n" + line, 1);
    // One piece is laid per frame, so the frames to run grow with the cap, not with the length of
    // the script.
    LetItBuild(game, static_cast<int>(cap));
    EXPECT_EQ(PlacedNames().size(), cap);
    // The finish line stands 7 past the last piece, so 8 leaves one unit to spare. It must follow
    // the last piece laid, not the many entries that were cut off.
    EXPECT_LT(FinishZ(),
              PrefabSpawner::Instance->Generated_Platform_1.back()->transform()->Find("end")->position().z + 8);
    EXPECT_EQ(log.Count("only the first " + std::to_string(cap) + " are laid"), 1);
    // The script is over a million characters long, so a message that quoted its line would break
    // this bound at once.
    for (const qb::LogLine& l : log.Lines()) EXPECT_LT(l.text.size(), 1000u) << "no line carries the whole script";
  }
}

TEST_F(LevelBuilder, GeneratedLevelSizesFollowTheTableAtEveryBound) {
  // Pairs of level and piece count, taken on both sides of a step: level 10 still has 2 pieces and
  // level 11 has 3.
  const std::pair<int, int> table[] = {{10, 2},  {11, 3},   {30, 3},   {31, 4},   {300, 8},  {301, 9},
                                       {350, 9}, {351, 10}, {400, 10}, {401, 11}, {500, 11}, {501, 12}};
  for (auto [level, pieces] : table) {
    SCOPED_TRACE("level " + std::to_string(level));
    // A stored layout is reused whatever level it was drawn for, so the one from the previous row
    // would give the wrong number of pieces.
    qb::PlayerPrefs::DeleteKey(keys::incomplete_level);
    game.OpenPlay("", level);  // an empty script: every level is generated
    LetItBuild(game, pieces);
    EXPECT_EQ(PrefabSpawner::Instance->dynamic_total_part, pieces);
    std::vector<int> layout = Layout(qb::PlayerPrefs::GetString(keys::incomplete_level));
    ASSERT_EQ(layout.size(), static_cast<std::size_t>(pieces));
    EXPECT_EQ(PlacedNames().size(), layout.size());
    // The stored numbers are slots within a theme, and the level supplies the theme. Slot 5 on
    // level 7, whose theme is 2, is the catalogue's PieceIndex(2, 5).
    int theme = levelscript::ThemeOf(level);
    for (std::size_t i = 0; i < layout.size(); ++i) {
      // Generated levels draw from slot 5 upwards; the slots below it appear only where a script
      // asks for them.
      EXPECT_GE(layout[i], 5);
      EXPECT_LT(layout[i], content::kPiecesPerTheme);
      EXPECT_EQ(PlacedNames()[i], NameOf(content::PieceIndex(theme, layout[i])));
    }
  }
}

TEST_F(LevelBuilder, EachLevelTakesItsThemesPiecesInCatalogueOrder) {
  // Four themes take turns, so level 5 is included to show the return to theme 0.
  for (int level : {1, 2, 3, 4, 5}) {
    SCOPED_TRACE("level " + std::to_string(level));
    game.OpenPlay("title", level);
    const auto& themed = PrefabSpawner::Instance->Generated_Platform;
    int theme = (level - 1) % 4;
    ASSERT_EQ(themed.size(), static_cast<std::size_t>(content::kPiecesPerTheme));
    // Compares pointers: the builder must list the catalogue's own templates, in their order, not
    // equal copies.
    for (int s = 0; s < content::kPiecesPerTheme; ++s)
      EXPECT_EQ(themed[static_cast<std::size_t>(s)], content::PlatformTemplates()[content::PieceIndex(theme, s)]);
  }
}

TEST_F(LevelBuilder, TheThemeSplitIsASubstringTestOnTheName) {
  game.OpenPlay("title", 2);
  PrefabSpawner* builder = PrefabSpawner::Instance.get();
  // The names tell a substring test from a looser or stricter one. Theme 1 takes "Piece_12" as
  // well as "Piece_1_2", since both contain "_1"; theme 2 leaves "Piece_12" out, because its 2 has
  // no underscore before it.
  qb::Template a("Piece_12", [](qb::GameObject&) {}), b("Piece_2", [](qb::GameObject&) {}),
      c("Piece_1_2", [](qb::GameObject&) {}), d("Plain", [](qb::GameObject&) {});
  builder->Platform_Prefabs = {&a, &b, &c, &d};
  // Emptied before each call, so that the comparison sees only what that call selected.
  builder->Generated_Platform.clear();
  builder->level_no = 2;  // theme 1
  builder->Make_Separete_Platform();
  EXPECT_EQ(builder->Generated_Platform, (std::vector<const qb::Template*>{&a, &c}));
  builder->Generated_Platform.clear();
  builder->level_no = 3;  // theme 2
  builder->Make_Separete_Platform();
  EXPECT_EQ(builder->Generated_Platform, (std::vector<const qb::Template*>{&b, &c}));
  builder->Generated_Platform.clear();
  builder->level_no = 0;  // no theme at all
  builder->Make_Separete_Platform();
  EXPECT_TRUE(builder->Generated_Platform.empty());
}

// The digits placed for a level, left to right: (digit, x).
std::vector<std::pair<char, float>> Digits() {
  std::vector<std::pair<char, float>> out;
  for (qb::GameObject* go : qb::World::Current().Objects()) {
    // rfind with position 0 is a starts-with test. Objects with a parent are skipped, so only
    // digits standing free in the scene are counted.
    if (go->destroyed() || go->name.rfind("Digit_", 0) != 0 || go->transform()->parent()) continue;
    qb::Vector3 p = go->transform()->position();
    EXPECT_FLOAT_EQ(p.y, 0.5f);
    EXPECT_FLOAT_EQ(p.z, 16);
    out.push_back({go->name.back(), p.x});
  }
  // The world's object list promises no left-to-right order, so the digits are sorted by x before
  // they are read as a number.
  std::sort(out.begin(), out.end(), [](auto& l, auto& r) { return l.second < r.second; });
  return out;
}

TEST_F(LevelBuilder, TheLevelNumberStandsCentredOnTheTrack) {
  struct Case {
    int level;
    std::vector<std::pair<char, float>> digits;
  };
  // Digits stand 1.4 apart around x = 0, so digit i of n is at (i - (n - 1) / 2) * 1.4. For 12
  // that gives -0.7 and 0.7; for 105 it gives -1.4, 0 and 1.4.
  const Case cases[] = {
      {7, {{'7', 0.0f}}},
      {12, {{'1', -0.7f}, {'2', 0.7f}}},
      {105, {{'1', -1.4f}, {'0', 0.0f}, {'5', 1.4f}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("level " + std::to_string(c.level));
    game.OpenPlay("title", c.level);
    auto digits = Digits();
    ASSERT_EQ(digits.size(), c.digits.size());
    for (std::size_t i = 0; i < digits.size(); ++i) {
      EXPECT_EQ(digits[i].first, c.digits[i].first);
      EXPECT_NEAR(digits[i].second, c.digits[i].second, 1e-5f);
    }
  }
}

TEST_F(LevelBuilder, AContinuedLevelIsRebuiltFromItsStartingPlatformWithoutTheNumber) {
  const std::vector<int> line = {content::PieceIndex(2, 1), content::PieceIndex(2, 2), content::PieceIndex(2, 3),
                                 content::PieceIndex(2, 4)};
  // Both of these are static, so they can be set before the scene exists; the builder and the
  // panels read them as the level opens.
  GameManager::_is_incomplete_level = true;
  PrefabSpawner::starting_platform = 2;
  // The two empty lines stand for levels 1 and 2, which puts the layout on the line that level 3
  // reads.
  game.OpenPlay("title\n\n\n" + levelscript::JoinLayout(line), 3);
  LetItBuild(game, 2);
  EXPECT_EQ(PlacedNames(), (std::vector<std::string>{NameOf(line[2]), NameOf(line[3])}));
  // The track starts at z = 20 again: the two skipped pieces leave no gap in front of the runner.
  EXPECT_FLOAT_EQ(PrefabSpawner::Instance->Generated_Platform_1[0]->transform()->position().z, 20);
  EXPECT_TRUE(Digits().empty());
  // The log keeps the entry's index in the full line, so the first piece laid is reported as 2,
  // not 0.
  EXPECT_TRUE(log.Contains("2 = " + std::to_string(line[2])));
  EXPECT_FALSE(log.Contains("0 = " + std::to_string(line[0])));
  EXPECT_TRUE(GameManager::Instance->ContinuePanel->activeSelf());
  EXPECT_FALSE(GameManager::Instance->StartPanel->activeSelf());
}

TEST_F(LevelBuilder, ASingleEntryEndsTheLayoutDuringTheSetUp) {
  game.OpenPlay("title\n" + std::to_string(content::PieceIndex(0, 2)), 1);
  // Same frame as the scene's load: the finish line has moved and the progress routine waits only
  // for the runner's own set-up, which ran in that frame too.
  EXPECT_LT(FinishZ(), 400);
  game.Frame();
  EXPECT_GT(BallController::Instance->Original_Distance, 0);
}

// The two log lines tell the cases apart: the row of equals signs appears only when a layout is
// drawn, "Dynamic Level" whenever a generated level is built, from a new layout or a stored one.
TEST_F(LevelBuilder, AGeneratedLayoutIsKeptThroughRetriesUntilAWinDeletesIt) {
  // Three lines: levels 1 and 2 are scripted, level 3 is generated.
  const std::string script = "title\n1 2\n13 14";
  game.OpenPlay(script, 3);
  LetItBuild(game, 2);
  const std::string first = qb::PlayerPrefs::GetString(keys::incomplete_level);
  ASSERT_FALSE(first.empty());
  EXPECT_TRUE(PrefabSpawner::Instance->_is_dynamic_level);
  EXPECT_TRUE(log.Contains("====================== " + first));
  EXPECT_TRUE(log.Contains("Dynamic Level === " + first));
  std::vector<std::string> placed = PlacedNames();

  // A retry builds the same pieces from the stored layout, without drawing a new one.
  log.Clear();
  GameManager::Instance->Retry();
  game.Frame();
  LetItBuild(game, 2);
  EXPECT_EQ(qb::PlayerPrefs::GetString(keys::incomplete_level), first);
  EXPECT_EQ(PlacedNames(), placed);
  EXPECT_FALSE(log.Contains("======================"));
  EXPECT_TRUE(log.Contains("Dynamic Level === " + first));

  // The stored layout is used whatever level it is built for, even the empty text counts as none.
  qb::PlayerPrefs::SetString(keys::incomplete_level, "5 6");
  game.OpenPlay(script, 7);
  LetItBuild(game, 2);
  EXPECT_EQ(PlacedNames(),
            (std::vector<std::string>{NameOf(content::PieceIndex(2, 5)), NameOf(content::PieceIndex(2, 6))}));

  // A win deletes it: the next generated level draws and stores a new one.
  GameManager::Instance->Game_Over(true);
  EXPECT_FALSE(qb::PlayerPrefs::HasKey(keys::incomplete_level));
  EXPECT_EQ(qb::PlayerPrefs::GetInt(keys::Current_Level), 8);
  // Cleared so that the row of equals signs found below can only come from the level after the
  // win.
  log.Clear();
  GameManager::Instance->LoadNextLevel();
  game.Frame();
  LetItBuild(game, 2);
  EXPECT_TRUE(log.Contains("====================== "));
  EXPECT_FALSE(qb::PlayerPrefs::GetString(keys::incomplete_level).empty());

  // A scripted level neither reads nor writes it.
  qb::PlayerPrefs::SetString(keys::incomplete_level, "9 9");
  game.OpenPlay(script, 1);
  EXPECT_EQ(qb::PlayerPrefs::GetString(keys::incomplete_level), "9 9");
  EXPECT_FALSE(PrefabSpawner::Instance->_is_dynamic_level);
}

// No frames are run after opening, because the layout is drawn and stored during the builder's
// set-up, before most of its pieces are laid.
TEST_F(LevelBuilder, AnEmptyScriptMakesEveryLevelGenerated) {
  for (int level : {1, 2, 60}) {
    qb::PlayerPrefs::DeleteKey(keys::incomplete_level);
    game.OpenPlay("", level);
    EXPECT_TRUE(PrefabSpawner::Instance->_is_dynamic_level) << level;
    EXPECT_FALSE(qb::PlayerPrefs::GetString(keys::incomplete_level).empty()) << level;
  }
}

}  // namespace
}  // namespace quembly

namespace quembly {
namespace {

TEST(TrackStreaming, OnlyTheStretchAroundTheCameraIsAliveAndPiecesKeepTheirPlaces) {
  GameHarness game;
  // The tutorial belongs to the first two plays, so play number 3 lets the runner go without a
  // step holding it.
  qb::PlayerPrefs::SetInt(keys::tutorial, 3);
  std::vector<int> line(30, content::PieceIndex(0, 0));  // 30 empty runways, 16 units each
  game.OpenPlay("title\n" + levelscript::JoinLayout(line), 1);
  game.Frames(32);
  const auto& pieces = PrefabSpawner::Instance->Generated_Platform_1;
  ASSERT_EQ(pieces.size(), 30u);
  EXPECT_TRUE(pieces[0]->activeSelf());
  EXPECT_FALSE(pieces[29]->activeSelf()) << "far ahead";
  // A sleeping piece still has its place in the world: number 29 starts at 20 + 16 * 29 = 484.
  EXPECT_FLOAT_EQ(pieces[29]->transform()->position().z, 20 + 16 * 29);
  // The finish line is not a piece: it stays, so the runner can always reach it.
  EXPECT_TRUE(GameManager::Instance->Finishline->gameObject()->activeInHierarchy());

  // Carry the camera (and the runner with it) along: pieces come alive ahead and go behind.
  GameManager::Instance->GamePlay();
  game.Frames(50 * 60);  // a minute of running: about 156 units
  float cam = qb::Camera::main()->transform()->position().z;
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    float start = pieces[i]->transform()->position().z, end = start + 16;
    // A piece is alive while any part of it lies between 12 behind the camera and 75 ahead. With
    // the camera at 150 that is 138 to 225: piece 7 (132 to 148) is still awake, piece 6 (116 to
    // 132) is asleep, and piece 13, starting at 228, has yet to wake.
    bool near = end >= cam - 12 && start <= cam + 75;
    EXPECT_EQ(pieces[i]->activeSelf(), near) << "piece " << i << " at " << start << ", camera at " << cam;
  }
  EXPECT_FALSE(pieces[0]->activeSelf()) << "long behind";
}

}  // namespace
}  // namespace quembly
