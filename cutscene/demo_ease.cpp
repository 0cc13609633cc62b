#include "cutscene/demo_ease.h"

#include <cmath>

namespace zr3 {

namespace {

// The steps of a constant-speed segment: b every d frames from p0, held at p1.
int32_t ConstantSpeed(int64_t d, int32_t f0, int32_t p0, int32_t p1, int32_t f, int32_t b) {
  if (d == 0) d = 1;
  const int64_t r = p0 + (int64_t{f} - f0) * b / d;
  if ((b > 0 && r > p1) || (b < 0 && r < p1)) return p1;
  return static_cast<int32_t>(r);
}

// Truncation toward zero; a value outside the 32-bit range gives the processor's indefinite
// integer, as the conversion instruction does.
int32_t TruncateToI32(double value) {
  if (!(value > -2147483649.0 && value < 2147483648.0)) return INT32_MIN;
  return static_cast<int32_t>(value);
}

}  // namespace

int32_t DemoLinear(int32_t f0, int32_t f1, int32_t p0, int32_t p1, int32_t k) {
  if (f1 == f0) return p1;
  const int64_t change = int64_t{p1} - p0;
  return static_cast<int32_t>(p0 + (change * k - change * f0) / (int64_t{f1} - f0));
}

int32_t DemoEase(int32_t f0, int32_t f1, int32_t p0, int32_t p1, int32_t f, int32_t a, int32_t b) {
  // A segment of one frame holds its end value, whatever the way it eases.
  if (f1 == f0) return p1;
  if (a <= -1000) return ConstantSpeed(-int64_t{a} / 1000 / 100, f0, p0, p1, f, b);
  if (a >= 1000) return ConstantSpeed(a / 1000 % 100, f0, p0, p1, f, b);
  if (a == 100 && b == 100) {
    return static_cast<int32_t>(p0 + (int64_t{f} - f0) * (int64_t{p1} - p0) / (int64_t{f1} - f0));
  }
  const double t = static_cast<double>(int64_t{f} - f0) / static_cast<double>(int64_t{f1} - f0);
  const double u = 1.0 - t;
  const double h = t * t * (3.0 - 2.0 * t) + (a / 100.0) * t * u * u - (b / 100.0) * t * t * u;
  return static_cast<int32_t>(p0 + int64_t{TruncateToI32(std::trunc((int64_t{p1} - p0) * h))});
}

}  // namespace zr3
