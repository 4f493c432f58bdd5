#pragma once
// Where a start's time goes: with QUEMBLY_START_TRACE set in the environment, each step of the
// program's start and every frame up to the first drawn frame of the second scene write an info
// line "start: <step> at 0.123 s" (seconds since the process started). Off, a mark costs a test.
#include <string_view>

namespace qb {

// Seconds since the kernel started this process where it keeps that record (exec and the loading
// of shared libraries included), else since the engine library's static initialisation.
double SecondsSinceProcessStart();

namespace StartTrace {

bool On();
// The step just done.
void Mark(std::string_view step);
// Ends the trace (the start is over); later marks write nothing.
void Stop();

}  // namespace StartTrace

}  // namespace qb
