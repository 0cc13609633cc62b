/*
 * Fills the four tables through one builder during static initialisation, so another file's static
 * initialiser must not count on them.
 */
#include "effects/raster/fx_tables.h"

#include <cmath>

namespace zr3 {

namespace {

constexpr double kFxStep = 0.02454296875;
constexpr double kSceneStep = 0.024543692605468688;

FxTable Build(double (*wave)(double), double step) {
  FxTable t{};
  for (size_t k = 0; k < t.size(); ++k) {
    // The cast drops the fraction: index 64 gives 255 in FxSin but 256 in SinTable.
    t[k] = static_cast<int32_t>(256.0 * wave(static_cast<double>(k) * step));
  }
  return t;
}

double Cos(double a) {
  return std::cos(a);
}
double Sin(double a) {
  return std::sin(a);
}

}  // namespace

const FxTable FxCos = Build(Cos, kFxStep);
const FxTable FxSin = Build(Sin, kFxStep);
const FxTable CosTable = Build(Cos, kSceneStep);
const FxTable SinTable = Build(Sin, kSceneStep);

}  // namespace zr3
