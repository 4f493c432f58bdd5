#pragma once
// Application-wide facts and requests: data folder, focus, quitting, screen size.
#include <string>

namespace qb {

class Application {
 public:
  static const std::string& persistentDataPath();
  static bool isFocused();
  // Asks the loop to stop after the current frame.
  static void Quit();
  static bool quitRequested();
  static int targetFrameRate();
  static void SetTargetFrameRate(int fps);
};

class Screen {
 public:
  static int width();
  static int height();
};

}  // namespace qb
