#include "level/PrefabSpawner.h"

#include <algorithm>
#include <optional>
#include <string>

#include "common/GameSettings.h"
#include "common/PreferenceKeys.h"
#include "level/LevelScript.h"
#include "level/TrackStreamer.h"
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

// The entries of a layout line, no more than `cap` of them: the rest of a longer line is not
// even split (a line of megabytes would cost that much again in entries). `cut` tells whether
// there was more.
std::vector<std::string> Entries(std::string_view line, std::size_t cap, bool& cut) {
  std::string_view rest = levelscript::TrimTrailingSpaces(line);
  std::vector<std::string> out;
  cut = false;
  for (;;) {
    if (out.size() >= cap) {
      cut = true;
      return out;
    }
    std::size_t sp = rest.find(' ');
    out.emplace_back(rest.substr(0, sp));
    if (sp == std::string_view::npos) return out;
    rest.remove_prefix(sp + 1);
  }
}

bool NamesAPiece(const std::string& entry, const std::vector<const qb::Template*>& list) {
  std::optional<int> index = levelscript::ParseEntry(entry);
  return index && *index >= 0 && static_cast<std::size_t>(*index) < list.size() && list[*index];
}

// Outside text for one log line: at most 80 bytes of it.
std::string Shortened(std::string_view text) {
  constexpr std::size_t kShown = 80;
  return text.size() <= kShown ? std::string(text) : std::string(text.substr(0, kShown)) + "...";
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
  const std::size_t cap = std::max<std::size_t>(1, GameSettings::Current().maxLevelPieces);
  const std::vector<std::string_view> lines = levelscript::SplitLines(script);
  std::vector<std::string> entries;
  bool cut = false;
  bool scripted = level_no >= 0 && static_cast<std::size_t>(level_no) < lines.size();
  if (scripted) {
    std::string_view line = lines[static_cast<std::size_t>(level_no)];
    entries = Entries(line, cap, cut);
    // A line cut at the cap is shown by its start only.
    qb::Log::Info("Static Level === " + (cut ? Shortened(line) : std::string(line)));
    // A line that lays not even its first piece would leave a level of nothing but the run to
    // a finish line where the scene put it: such a level is played as a generated one.
    if (!NamesAPiece(entries.front(), Platform_Prefabs)) {
      qb::Log::Errorf("level {}: its script line lays no platform piece ('{}'); the level is generated instead",
                      level_no, Shortened(entries.front()));
      scripted = false;
      entries.clear();
      cut = false;
    }
  }
  if (!scripted) {
    _is_dynamic_level = true;
    std::string stored = qb::PlayerPrefs::GetString(keys::incomplete_level, "");
    if (!stored.empty()) {
      entries = Entries(stored, cap, cut);
      // The game writes only layouts of valid indices: one with anything else did not come
      // from us, and kept it would spoil this level at every start until it was won.
      bool valid = !cut && std::all_of(entries.begin(), entries.end(),
                                       [&](const std::string& e) { return NamesAPiece(e, Generated_Platform); });
      if (!valid) {
        qb::Log::Errorf(
            "level {}: the stored layout '{}' does not read as pieces of its theme: deleted, a fresh "
            "one is made",
            level_no, Shortened(stored));
        qb::PlayerPrefs::DeleteKey(keys::incomplete_level);
        stored.clear();
        entries.clear();
        cut = false;
      }
    }
    if (stored.empty()) {
      std::vector<int> drawn;
      for (int k = 0; k < dynamic_total_part; ++k)
        drawn.push_back(qb::Random::Range(5, static_cast<int>(Generated_Platform.size())));
      stored = levelscript::JoinLayout(drawn);
      qb::PlayerPrefs::SetString(keys::incomplete_level, stored);
      qb::Log::Info("====================== " + stored);
      entries = Entries(stored, cap, cut);
    }
    qb::Log::Info("Dynamic Level === " + qb::PlayerPrefs::GetString(keys::incomplete_level));
  }
  if (cut)
    qb::Log::Errorf("level {}: the layout has more than {} pieces; only the first {} are laid", level_no, cap, cap);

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
    const qb::Template* shape = list[static_cast<std::size_t>(*index)];
    const TrackStreamer* streamer = GetComponent<TrackStreamer>();
    qb::GameObject* piece = streamer && streamer->Beyond(z) ? qb::InstantiateInactive(shape, {0, kPieceY, z})
                                                            : qb::Instantiate(shape, {0, kPieceY, z});
    Prev_Obj = piece;
    Generated_Platform_1.emplace_back(piece);
    qb::Transform* end = piece->transform()->Find("end");
    if (!end) {
      qb::Log::Errorf("level {}: platform piece '{}' has no 'end' child; the track ends here", level_no, piece->name);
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
