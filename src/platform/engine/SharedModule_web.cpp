// The web build links everything into one program: there is no module to load.
#include "platform/engine/SharedModule.h"

namespace qb {

SharedModule::SharedModule(std::string path) : path_(std::move(path)) {}

SharedModule::~SharedModule() = default;

std::string SharedModule::BesideProgram(const std::string& fileName) { return {}; }

void* SharedModule::Find(const char* symbol, std::string* error) {
  if (error) *error = "no loadable modules in the browser";
  return nullptr;
}

void SharedModule::LoadSoon() {}

}  // namespace qb
