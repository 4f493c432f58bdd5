#pragma once
// The saved level number only ever moves forward.

namespace quembly {

// Moves "Current_Level" on by one, for a win or a skip. At the largest stored value it stays
// there: the level never wraps round to a negative number.
void AdvanceSavedLevel();

}  // namespace quembly
