// The arguments of one drawing pass, stated here apart from the pass itself:
// the figure angle starts at 0, advances by an extended 0.05 stored as a
// double and wraps past 1440; each ring's first corner is the angle plus
// the ring's offset and each further corner the first plus 72 k, all
// extended sums stored as doubles. The caller says how a sum is stored.
#pragma once

#include <cstddef>
#include <vector>

#include "figure/pass_shape.h"

struct PolarCall {
  double radius;
  double angle;
};

struct PassArguments {
  std::vector<double> figureAngles;  // one per step
  std::vector<PolarCall> polar;      // thirty per step
};

// `store(x, y)` gives the double that the sum x + y is stored as.
template <class Store>
PassArguments WalkAPass(Store store) {
  constexpr double kRadii[] = {450, 300, 180, 100, 60};
  PassArguments pass;
  pass.figureAngles.reserve(static_cast<std::size_t>(kStepsPerPass));
  pass.polar.reserve(kLinesPerPass);
  double a = 0;
  for (int step = 1; step <= kStepsPerPass; ++step) {
    pass.figureAngles.push_back(a);
    for (int ring = 0; ring < 5; ++ring) {
      const double first = store(a, 40 * ring);
      pass.polar.push_back({kRadii[ring], first});
      for (int k = 1; k <= 5; ++k) pass.polar.push_back({kRadii[ring], store(first, 72 * k)});
    }
    a = store(a, 0.05L);
    if (a > 1440) a = 0;
  }
  return pass;
}
