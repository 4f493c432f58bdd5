/*
 * Passes the arguments after the program name to the parser, then reports an error with exit code
 * 2, prints the help or serves.
 */
#include <cstdio>
#include <string>
#include <vector>

#include "DevServer.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  std::string error;
  auto options = devserver::ParseOptions(args, error);
  if (!options) {
    std::fprintf(stderr, "quembly_devserver: %s\n", error.c_str());
    return 2;
  }
  if (options->help) {
    std::fputs(devserver::Usage().c_str(), stdout);
    return 0;
  }
  return devserver::Serve(*options);
}
