// main() of every benchmark program. Plain runs print Google Benchmark's table; with
// --json-lines each run prints as one JSON object on its own line (what scripts/bench collects):
//   {"program":"frame","name":"BM_Play/12","iterations":1,"real_ms":...,"cpu_ms":...,<counters>}
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Control characters are dropped rather than escaped, so a line break in an error message can't
// split the one-line object.
std::string Escaped(const std::string& s) {
  std::string out;
  for (char c : s) {
    if (c == '"' || c == '\\') out += '\\';
    // Without the cast, UTF-8 bytes would be negative where char is signed, and would be dropped
    // too.
    if (static_cast<unsigned char>(c) < 0x20) continue;
    out += c;
  }
  return out;
}

std::string Number(double v) {
  // JSON has no NaN or infinity.
  if (!std::isfinite(v)) return "null";
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.6g", v);
  return buf;
}

// The library reports times in the unit each benchmark chose; this brings them to one scale, so
// 250 in microseconds becomes 0.25.
double ToMs(double value, benchmark::TimeUnit unit) {
  switch (unit) {
    case benchmark::kNanosecond:
      return value * 1e-6;
    case benchmark::kMicrosecond:
      return value * 1e-3;
    case benchmark::kMillisecond:
      return value;
    case benchmark::kSecond:
      return value * 1e3;
  }
  return value;
}

class JsonLinesReporter : public benchmark::BenchmarkReporter {
 public:
  explicit JsonLinesReporter(std::string program) : program_(std::move(program)) {}
  bool ReportContext(const Context&) override { return true; }
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs) {
      std::string line = "{\"program\":\"" + Escaped(program_) + "\",\"name\":\"" + Escaped(r.benchmark_name()) + "\"";
      // A failed run carries only its message: no times and no counters.
      if (r.error_occurred) {
        line += ",\"error\":\"" + Escaped(r.error_message) + "\"}";
      } else {
        line += ",\"iterations\":" + Number(static_cast<double>(r.iterations));
        line += ",\"real_ms\":" + Number(ToMs(r.GetAdjustedRealTime(), r.time_unit));
        line += ",\"cpu_ms\":" + Number(ToMs(r.GetAdjustedCPUTime(), r.time_unit));
        for (const auto& [name, counter] : r.counters) line += ",\"" + Escaped(name) + "\":" + Number(counter.value);
        line += "}";
      }
      std::printf("%s\n", line.c_str());
      // Sends each result out as soon as it is known, even into a pipe, so a crash in a later
      // benchmark doesn't lose it.
      std::fflush(stdout);
    }
  }

 private:
  std::string program_;
};

}  // namespace

int main(int argc, char** argv) {
  bool jsonLines = false;
  std::vector<char*> args;
  for (int i = 0; i < argc; ++i) {
    // Kept out of the list given to the library, which would otherwise report the flag as
    // unrecognized and end the program.
    if (i > 0 && std::strcmp(argv[i], "--json-lines") == 0) {
      jsonLines = true;
      continue;
    }
    args.push_back(argv[i]);
  }
  int n = static_cast<int>(args.size());
  benchmark::Initialize(&n, args.data());
  if (benchmark::ReportUnrecognizedArguments(n, args.data())) return 1;
  std::string program = argc > 0 ? argv[0] : "bench";
  // "build/bench_frame" becomes "bench_frame" here and "frame" on the next line, where 6 is the
  // length of the prefix.
  if (auto slash = program.rfind('/'); slash != std::string::npos) program = program.substr(slash + 1);
  if (program.rfind("bench_", 0) == 0) program = program.substr(6);
  if (jsonLines) {
    JsonLinesReporter reporter(program);
    benchmark::RunSpecifiedBenchmarks(&reporter);
  } else {
    benchmark::RunSpecifiedBenchmarks();
  }
  benchmark::Shutdown();
  return 0;
}
