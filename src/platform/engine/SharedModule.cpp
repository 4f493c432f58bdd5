#include "platform/engine/SharedModule.h"

#include <dlfcn.h>

#include <filesystem>
#include <system_error>

namespace qb {

SharedModule::SharedModule(std::string path) : path_(std::move(path)) {}

SharedModule::~SharedModule() {
  if (loader_.joinable()) loader_.join();
}

std::string SharedModule::BesideProgram(const std::string& fileName) {
  std::error_code ec;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec || program.empty()) return {};
  return (program.parent_path() / fileName).string();
}

void SharedModule::Open() {
  if (tried_) return;
  tried_ = true;
  if (path_.empty() || !std::filesystem::path(path_).is_absolute()) {
    // dlopen would search the library path for a bare name: only a full path is ours.
    openError_ = "module '" + path_ + "' is not a full path";
    return;
  }
  // Every symbol bound now, so a module that does not fit fails here and not mid-game.
  handle_ = dlopen(path_.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle_) {
    const char* why = dlerror();
    std::string text = why ? why : "unknown error";
    // The loader's message names the file almost always; name it where it does not.
    openError_ = "cannot load " + (text.find(path_) == std::string::npos ? path_ + ": " + text : text);
  }
}

void* SharedModule::Find(const char* symbol, std::string* error) {
  std::lock_guard lock(mutex_);
  Open();
  if (!handle_) {
    if (error) *error = openError_;
    return nullptr;
  }
  dlerror();
  void* address = dlsym(handle_, symbol);
  if (!address && error) *error = path_ + " has no " + symbol;
  return address;
}

void SharedModule::LoadSoon() {
  std::lock_guard lock(mutex_);
  if (tried_ || loader_.joinable()) return;
  loader_ = std::thread([this] {
    std::lock_guard held(mutex_);
    Open();
  });
}

}  // namespace qb
