#pragma once
// UI-internal: the open fonts of the process (SDL_ttf), regular and bold DejaVu Sans. Main thread
// only. The files are looked for once, on first use; when none is found that is logged once and
// every request returns null, so a headless run without fonts still runs (texts keep their
// strings, they just draw nothing).
//
// A worker that paints texts makes a library of its own (a face is not safe to share across
// threads) from the same folders: its faces are opened the same way, so they give the same pixels.
// Faces are opened and closed one library at a time (FreeType asks that of faces made from its
// one library object); glyphs of different faces may be drawn at once.
#include <string>
#include <vector>

typedef struct _TTF_Font TTF_Font;

namespace qb {

class FontLibrary {
 public:
  static FontLibrary& Get();
  // A library of the calling thread's own, looking in `directories` (Get().directories()).
  explicit FontLibrary(std::vector<std::string> directories);
  ~FontLibrary();
  FontLibrary(const FontLibrary&) = delete;
  FontLibrary& operator=(const FontLibrary&) = delete;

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
  const std::vector<std::string>& directories() const { return directories_; }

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
