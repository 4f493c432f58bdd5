#include "common/PreferenceKeys.h"
// Keys are compile-time constants; this unit keeps the game library non-empty on its own.
