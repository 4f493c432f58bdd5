#pragma once
// A shared library of our own that the game opens the first time it needs it and keeps open to the
// end of the process. The heavy libraries (video decoding, the mixer) sit behind one each, so a
// process that never plays a video or a sound never maps them, nor the dozens they pull in.
//
// A module is opened by its full path only: never found through the library search path, the
// current folder or the environment. The game's modules live beside its program.
#include <mutex>
#include <string>
#include <thread>

namespace qb {

class SharedModule {
 public:
  explicit SharedModule(std::string path);
  // Waits for a load LoadSoon started. The library stays open: what it made may outlive this.
  ~SharedModule();
  SharedModule(const SharedModule&) = delete;
  SharedModule& operator=(const SharedModule&) = delete;

  // `fileName` in the folder of the running program (/proc/self/exe); empty when that folder
  // cannot be read.
  static std::string BesideProgram(const std::string& fileName);

  // The address of `symbol`, the module opened on the first call. A module that fails to open is
  // not tried again; null with `error` set (why, naming the module) when it or the symbol is
  // missing. Safe from any thread.
  void* Find(const char* symbol, std::string* error = nullptr);
  // Starts opening the module on a thread of its own, for a Find that will come: loading a large
  // module (and what it links) takes tens of milliseconds that a frame should not wait for. Find
  // waits only for what is left of it. Does nothing once the module has been tried.
  void LoadSoon();

  const std::string& path() const { return path_; }

 private:
  void Open();  // with mutex_ held

  const std::string path_;
  std::thread loader_;
  std::mutex mutex_;
  bool tried_ = false;
  void* handle_ = nullptr;
  std::string openError_;
};

}  // namespace qb
