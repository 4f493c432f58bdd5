#pragma once
// UI-internal: the open fonts of the process (SDL_ttf), regular and bold DejaVu Sans. Main thread
// only. The files are looked for once, on first use; when none is found that is logged once and
// every request returns null, so a headless run without fonts still runs (texts keep their
// strings, they just draw nothing).
#include <string>
#include <vector>

typedef struct _TTF_Font TTF_Font;

namespace qb {

class FontLibrary {
 public:
  static FontLibrary& Get();
  ~FontLibrary();

  // The font set to `pixelSize` and the outline width (0 = none); null when there is no font
  // file. With no bold file, the regular face is emboldened.
  TTF_Font* Font(bool bold, int pixelSize, int outline);
  bool Available();
  const std::string& Path(bool bold);
  // Goes up whenever the set of fonts may have changed, so texts know to render again.
  int generation() const { return generation_; }

  // Folders searched, in order; empty restores the defaults (the source tree's assets/fonts, then
  // the system's DejaVu folder). Closes the fonts open now: the next request searches again.
  void SetDirectories(std::vector<std::string> directories);
  static std::vector<std::string> DefaultDirectories();

 private:
  FontLibrary() = default;
  void Open();
  void Close();

  std::vector<std::string> directories_ = DefaultDirectories();
  bool searched_ = false;
  int generation_ = 0;
  bool ttfReady_ = false;
  TTF_Font* regular_ = nullptr;
  TTF_Font* bold_ = nullptr;
  bool fakeBold_ = false;
  std::string regularPath_, boldPath_;
};

}  // namespace qb
