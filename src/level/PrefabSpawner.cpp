#include "level/PrefabSpawner.h"

#include <string>

#include "common/PreferenceKeys.h"
#include "level/LevelScript.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Random.h"
#include "platform/log/Log.h"
#include "platform/prefs/PlayerPrefs.h"

namespace quembly {

qb::Ref<PrefabSpawner> PrefabSpawner::Instance;
int PrefabSpawner::starting_platform = 0;

namespace {
// Where the track begins, and how far past the last piece the finish line stands.
constexpr float kTrackStartZ = 20.0f;
constexpr float kFinishBeyondEnd = 7.0f;
constexpr float kPieceY = 0.5f;
constexpr float kDigitY = 0.5f;
constexpr float kDigitZ = 16.0f;

std::vector<std::string> Entries(std::string_view line) {
  std::vector<std::string> out;
  for (std::string_view e : levelscript::SplitEntries(levelscript::TrimTrailingSpaces(line))) out.emplace_back(e);
  return out;
}
}  // namespace

void PrefabSpawner::Start() {
  Instance = this;
  level_no = qb::PlayerPrefs::GetInt(keys::Current_Level, 1);
  dynamic_total_part = levelscript::GeneratedLevelSize(level_no);
  Make_Separete_Platform();
  Generate_Level_No();
  StartCoroutine("Generate_Platform", Generate_Platform());
}

void PrefabSpawner::Make_Separete_Platform() {
  int theme = levelscript::ThemeOf(level_no);
  for (const qb::Template* t : Platform_Prefabs)
    if (t && levelscript::NameInTheme(t->name(), theme)) Generated_Platform.push_back(t);
}

void PrefabSpawner::Generate_Level_No() {
  if (continuedLevel) return;
  std::string digits = std::to_string(level_no);
  std::vector<float> xs = levelscript::DigitPositions(static_cast<int>(digits.size()));
  for (std::size_t k = 0; k < digits.size(); ++k) {
    int d = digits[k] - '0';
    if (d < 0 || d > 9 || static_cast<std::size_t>(d) >= Level_No_Prefabs.size()) continue;  // a minus sign
    qb::Instantiate(Level_No_Prefabs[static_cast<std::size_t>(d)], {xs[k], kDigitY, kDigitZ});
  }
}

qb::Routine PrefabSpawner::Generate_Platform() {
  const std::string script = qb::PlayerPrefs::GetString(keys::All_level_Txt, "");
  const std::vector<std::string_view> lines = levelscript::SplitLines(script);
  std::vector<std::string> entries;
  if (level_no >= 0 && static_cast<std::size_t>(level_no) < lines.size()) {
    std::string_view line = lines[static_cast<std::size_t>(level_no)];
    qb::Log::Info("Static Level === " + std::string(line));
    entries = Entries(line);
  } else {
    _is_dynamic_level = true;
    std::string stored = qb::PlayerPrefs::GetString(keys::incomplete_level, "");
    if (!stored.empty()) {
      entries = Entries(stored);
    } else {
      std::vector<int> drawn;
      for (int k = 0; k < dynamic_total_part; ++k)
        drawn.push_back(qb::Random::Range(5, static_cast<int>(Generated_Platform.size())));
      stored = levelscript::JoinLayout(drawn);
      qb::PlayerPrefs::SetString(keys::incomplete_level, stored);
      qb::Log::Info("====================== " + stored);
      entries = Entries(stored);
    }
    qb::Log::Info("Dynamic Level === " + qb::PlayerPrefs::GetString(keys::incomplete_level));
  }

  float z = kTrackStartZ;
  const std::vector<const qb::Template*>& list = _is_dynamic_level ? Generated_Platform : Platform_Prefabs;
  for (int i = starting_platform; i >= 0 && static_cast<std::size_t>(i) < entries.size(); ++i) {
    const std::string& entry = entries[static_cast<std::size_t>(i)];
    qb::Log::Info(std::to_string(i) + " = " + entry);
    std::optional<int> index = levelscript::ParseEntry(entry);
    if (!index || *index < 0 || static_cast<std::size_t>(*index) >= list.size() || !list[*index]) {
      qb::Log::Errorf("level {}: layout entry {} ('{}') names no platform piece of the {} list; the track ends here",
                      level_no, i, entry, _is_dynamic_level ? "theme" : "full");
      co_return;
    }
    qb::GameObject* piece = qb::Instantiate(list[static_cast<std::size_t>(*index)], {0, kPieceY, z});
    Prev_Obj = piece;
    Generated_Platform_1.emplace_back(piece);
    qb::Transform* end = piece->transform()->Find("end");
    if (!end) {
      qb::Log::Errorf("level {}: platform piece '{}' has no 'end' child; the track ends here", level_no,
                      piece->name);
      co_return;
    }
    z = end->position().z;
    if (static_cast<std::size_t>(i) + 1 == entries.size()) {
      if (FinishLine) {
        qb::Vector3 at = FinishLine->transform()->position();
        FinishLine->transform()->SetPosition({at.x, at.y, z + kFinishBeyondEnd});
      }
      if (onTrackLaid) onTrackLaid(*this);
      co_return;
    }
    co_await qb::WaitForEndOfFrame();
  }
}

}  // namespace quembly
