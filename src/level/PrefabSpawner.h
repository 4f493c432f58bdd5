#pragma once
// The level builder: places the level number on the track and lays the track out, one piece a
// frame, from the level's script line or from a generated layout that is stored until the level
// is won. When the last piece is down it moves the finish line to the end and starts what the
// play scene asked for (the runner's progress routine).
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Routine.h"
#include "platform/engine/Template.h"

namespace qb {
class GameObject;
}

namespace quembly {

class PrefabSpawner : public qb::Component {
 public:
  // Fields in the game's declaration order.
  static qb::Ref<PrefabSpawner> Instance;
  qb::Ref<qb::GameObject> FinishLine;
  std::vector<const qb::Template*> Level_No_Prefabs;          // the figure of digit d at index d
  std::vector<const qb::Template*> Platform_Prefabs;          // every piece of all four themes
  std::vector<const qb::Template*> Generated_Platform;        // this level's theme, in Platform_Prefabs order
  std::vector<qb::Ref<qb::GameObject>> Generated_Platform_1;  // pieces placed, in order
  qb::Ref<qb::GameObject> Prev_Obj;
  static int starting_platform;  // carried over
  int level_no = 0;
  int dynamic_total_part = 0;
  bool _is_dynamic_level = false;
  // Set by the play scene, which knows the game above the level: whether this is a continued
  // level (it shows no number), and what starts once the last piece is down (the runner's
  // progress routine, hosted by this builder).
  bool continuedLevel = false;
  std::function<void(PrefabSpawner&)> onTrackLaid;

  // The whole set-up: level number, theme, digits, and the build routine's first piece.
  void Start() override;

  // Fills Generated_Platform with the templates of this level's theme.
  void Make_Separete_Platform();
  // Places the digits of level_no across the track at z = 16 (not on a continued level).
  void Generate_Level_No();

  // The build routine. A layout entry that is not a number or names no template stops the
  // build there (logged with the level and the entry): the pieces placed stay, the finish line
  // stays where it is and the progress routine does not start. A script line whose first entry
  // lays no piece makes the level a generated one, and a stored layout that does not read as
  // pieces of the theme is deleted and drawn afresh (an error line each).
  qb::Routine Generate_Platform();
};

}  // namespace quembly
