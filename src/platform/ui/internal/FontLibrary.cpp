/*
 * Finds the regular and bold font files, opens them through SDL_ttf and hands out a face set up
 * for each request. Font() and Path() lead to Open() on first use, and its result, good or bad,
 * stands until SetDirectories() closes the faces and lets the next request search again. Both
 * faces are shared by all requests of a library, so a returned font keeps its settings only until
 * the next Font() call that picks the same face.
 */
#include "platform/ui/internal/FontLibrary.h"

#include <filesystem>
#include <mutex>

#include <SDL2/SDL_ttf.h>

#include "platform/log/Log.h"

namespace qb {
namespace {

constexpr const char* kRegularFile = "DejaVuSans.ttf";
constexpr const char* kBoldFile = "DejaVuSans-Bold.ttf";

// The earliest folder holding the file wins, and an empty string means none does. With the error
// code passed, a folder that cannot be read counts as a miss instead of throwing.
std::string FindIn(const std::vector<std::string>& dirs, const char* file) {
  for (const std::string& d : dirs) {
    std::error_code ec;
    std::filesystem::path p = std::filesystem::path(d) / file;
    if (std::filesystem::is_regular_file(p, ec)) return p.string();
  }
  return {};
}

// SDL_ttf's start and end, and faces opened or closed, by one library at a time. Never destroyed:
// the process's own library closes its faces at exit, after function statics made later are gone.
std::mutex& FaceLock() {
  static auto* lock = new std::mutex;
  return *lock;
}

}  // namespace

FontLibrary& FontLibrary::Get() {
  static FontLibrary library;
  return library;
}

FontLibrary::FontLibrary(std::vector<std::string> directories) : directories_(std::move(directories)) {}

FontLibrary::~FontLibrary() {
  // Must come before the lock: Close() takes the same non-recursive mutex. The faces also have to
  // be gone before TTF_Quit.
  Close();
  std::lock_guard<std::mutex> lock(FaceLock());
  if (ttfReady_) TTF_Quit();
}

std::vector<std::string> FontLibrary::DefaultDirectories() {
  return {std::string(QUEMBLY_SOURCE_DIR) + "/assets/fonts", "assets/fonts", "/usr/share/fonts/truetype/dejavu"};
}

void FontLibrary::SetDirectories(std::vector<std::string> directories) {
  Close();
  directories_ = directories.empty() ? DefaultDirectories() : std::move(directories);
  searched_ = false;
  ++generation_;
}

void FontLibrary::Close() {
  std::lock_guard<std::mutex> lock(FaceLock());
  // After a fallback in Open() both pointers can hold one face, which must be closed only once.
  if (bold_ && bold_ != regular_) TTF_CloseFont(bold_);
  if (regular_) TTF_CloseFont(regular_);
  regular_ = bold_ = nullptr;
  fakeBold_ = false;
  regularPath_.clear();
  boldPath_.clear();
}

void FontLibrary::Open() {
  // Set before anything can fail, so a failed search is not repeated and logged at every request.
  searched_ = true;
  std::lock_guard<std::mutex> lock(FaceLock());
  if (!ttfReady_) {
    if (TTF_Init() != 0) {
      Log::Errorf("UI text: SDL_ttf does not start ({}); texts will not be drawn", TTF_GetError());
      return;
    }
    ttfReady_ = true;
  }
  regularPath_ = FindIn(directories_, kRegularFile);
  boldPath_ = FindIn(directories_, kBoldFile);
  if (regularPath_.empty() && boldPath_.empty()) {
    std::string where;
    for (const auto& d : directories_) where += (where.empty() ? "" : ", ") + d;
    Log::Errorf("UI text: no {} found (looked in {}); texts will not be drawn", kRegularFile, where);
    return;
  }
  // Any size will do here: every request sets its own.
  if (!regularPath_.empty()) {
    regular_ = TTF_OpenFont(regularPath_.c_str(), 32);
    if (!regular_) Log::Errorf("UI text: cannot open {}: {}", regularPath_, TTF_GetError());
  }
  if (!boldPath_.empty()) {
    bold_ = TTF_OpenFont(boldPath_.c_str(), 32);
    if (!bold_) Log::Errorf("UI text: cannot open {}: {}", boldPath_, TTF_GetError());
  }
  for (TTF_Font* f : {regular_, bold_})
    if (f) TTF_SetFontHinting(f, TTF_HINTING_LIGHT);
  // From here both pointers are set or both are null, which is why Available() tests only one.
  if (!regular_) regular_ = bold_;
  if (!bold_ && regular_) {
    bold_ = regular_;
    fakeBold_ = true;
  }
  if (regular_)
    Log::Infof("UI text: fonts {} and {}", regularPath_.empty() ? boldPath_ : regularPath_,
               fakeBold_ ? "an emboldened regular face" : boldPath_);
}

bool FontLibrary::Available() {
  if (!searched_) Open();
  return regular_ != nullptr;
}

const std::string& FontLibrary::Path(bool bold) {
  if (!searched_) Open();
  return bold && !fakeBold_ ? boldPath_ : regularPath_;
}

TTF_Font* FontLibrary::Font(bool bold, int pixelSize, int outline) {
  if (!Available()) return nullptr;
  TTF_Font* f = bold ? bold_ : regular_;
  if (TTF_SetFontSize(f, pixelSize < 1 ? 1 : pixelSize) != 0) {
    Log::Errorf("UI text: cannot set the font size {}: {}", pixelSize, TTF_GetError());
    return nullptr;
  }
  // Style and outline stay on the face between calls, so each request sets them again, even to
  // plain. Font(true, 0, -1) with an emboldened regular face gives size 1, bold style, outline 0.
  TTF_SetFontStyle(f, bold && fakeBold_ ? TTF_STYLE_BOLD : TTF_STYLE_NORMAL);
  TTF_SetFontOutline(f, outline < 0 ? 0 : outline);
  return f;
}

}  // namespace qb
