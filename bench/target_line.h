// The target lines of the benchmark programs. Each target prints two lines:
//   NAME: MEASURED UNIT (target: at least / at most TARGET UNIT)
//   NAME ratio=X goal=1
// where X is how far the measured figure is from its target, oriented so that
// the target holds exactly when X >= 1: measured / target for a figure where
// more is better, target / measured for a time. bench/run collects the
// second kind of line.
#pragma once

#include <cstdio>

namespace bench {

// A figure where more is better (a throughput, a multiple of real time).
inline void PrintTargetAtLeast(const char* name, double measured, double target, const char* unit) {
  std::printf("%s: %.3f %s (target: at least %.3f %s)\n", name, measured, unit, target, unit);
  std::printf("%s ratio=%.3f goal=1\n", name, target > 0 ? measured / target : 0.0);
}

// A figure where less is better (a time).
inline void PrintTargetAtMost(const char* name, double measured, double target, const char* unit) {
  std::printf("%s: %.3f %s (target: at most %.3f %s)\n", name, measured, unit, target, unit);
  std::printf("%s ratio=%.3f goal=1\n", name, measured > 0 ? target / measured : 0.0);
}

}  // namespace bench
