/*
 * Computes smooth paths through up to sixteen points and keeps them in the spline slots of
 * CurrentState. SetSplinePoints does the costly part once, storing the points, their chord
 * parameters and the solved coefficients of both axes; EvalSpline then loads these and evaluates
 * one interval. A slot should be given points after it is allocated and before it is evaluated,
 * because allocation only sets the in-use flag and leaves the old contents in place. The flag
 * matters to allocation alone: setting and evaluating do not check it.
 */
#include "rules/curve_paths.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>

#include "engine/ui/debug_mess.h"
#include "engine/ui/sjis.h"
#include "state/game_state.h"

namespace zr3 {

namespace {

using GS = GameState;
using Values = std::array<double, SplineWork::kMaxPoints>;

const SjisLiteral kPoolFullText("スプラインワークの空きがないぞ！");

bool ValidSlot(int32_t index) {
  return index >= 0 && static_cast<size_t>(index) < GS::kSplineSlots;
}

size_t Slot(int32_t index) {
  return GS::Spline(static_cast<size_t>(index));
}

// Entries from n on stay 0. The caller must keep n within kMaxPoints, as the array has no room for
// more.
Values LoadValues(size_t at, int32_t n) {
  Values values{};
  for (int32_t i = 0; i < n; ++i) values[i] = CurrentState.F64(at + 8 * static_cast<size_t>(i));
  return values;
}

void StoreValues(size_t at, const double* values, int32_t n) {
  for (int32_t i = 0; i < n; ++i) CurrentState.SetF64(at + 8 * static_cast<size_t>(i), values[i]);
}

// Needs n of at least 1. A single point counts as all equal, so it never reaches the solver.
bool AllPointsEqual(const double* xs, const double* ys, int32_t n) {
  return std::all_of(xs + 1, xs + n, [&](double x) { return x == xs[0]; }) &&
         std::all_of(ys + 1, ys + n, [&](double y) { return y == ys[0]; });
}

// Cumulative chord length, scaled so that the last point lies at exactly 1.
Values ChordParameters(const double* xs, const double* ys, int32_t n) {
  Values p{};
  for (int32_t i = 1; i < n; ++i) {
    const double dx = xs[i] - xs[i - 1];
    const double dy = ys[i] - ys[i - 1];
    p[i] = p[i - 1] + std::sqrt(dx * dx + dy * dy);
  }
  // SetSplinePoints leaves before this when all points are equal, since a total of 0 would turn
  // the parameters into NaN. The points (0,0), (3,4), (3,9) have lengths 0, 5, 10 and so
  // parameters 0, 0.5, 1.
  const double total = p[n - 1];
  for (int32_t i = 1; i < n; ++i) p[i] /= total;
  return p;
}

// One sixth of the second derivatives of a natural spline through v at parameters p: a
// tridiagonal system solved by elimination. Equal neighbouring points give an interval of width
// 0, whose slope counts as 0 and whose zero pivots leave their unknowns at 0.
Values SolveAxis(const Values& p, const double* v, int32_t n) {
  // The first and last entries stay 0, which is the natural end condition. With two points nothing
  // is left to solve and the curve is a straight line.
  Values sigma{};
  if (n < 3) return sigma;
  Values h{};
  Values slope{};
  for (int32_t i = 0; i + 1 < n; ++i) h[i] = p[i + 1] - p[i];
  for (int32_t i = 1; i < n; ++i) slope[i] = h[i - 1] != 0 ? (v[i] - v[i - 1]) / h[i - 1] : 0;
  Values d{};
  Values r{};
  // With p = 0, 0.5, 1 and v = 0, 1, 0 the slopes are 2 and -2, so d[1] = 2, r[1] = -4 and
  // sigma[1] = -2.
  d[1] = 2 * (p[2] - p[0]);
  r[1] = slope[2] - slope[1];
  for (int32_t i = 1; i <= n - 3; ++i) {
    const double m = d[i] != 0 ? h[i] / d[i] : 0;
    r[i + 1] = (slope[i + 2] - slope[i + 1]) - m * r[i];
    d[i + 1] = 2 * (p[i + 2] - p[i]) - m * h[i];
  }
  // Back substitution runs from the last inner point down, because each unknown needs the one
  // after it; the first step uses the 0 at the end point.
  for (int32_t k = n - 2; k >= 1; --k) {
    sigma[k] = d[k] != 0 ? (r[k] - h[k] * sigma[k + 1]) / d[k] : 0;
  }
  return sigma;
}

// The interval that holds u: a parameter on an inner point belongs to the interval ending there.
int32_t FindInterval(const Values& p, int32_t n, double u) {
  // Searches for the first parameter not below u and steps back one. For p = 0, 0.5, 1, u = 0.5
  // gives interval 0 and u = 0.75 gives interval 1. With n of at least 2 the result is at most n -
  // 2, so EvalAxis can read entry i + 1.
  int32_t lo = 0;
  int32_t hi = n - 1;
  while (lo < hi) {
    const int32_t mid = (lo + hi) / 2;
    if (p[mid] < u) {
      lo = mid + 1;
    } else {
      hi = mid;
    }
  }
  return lo == 0 ? 0 : lo - 1;
}

double EvalAxis(const Values& p, const Values& v, const Values& sigma, int32_t i, double u) {
  const double h = p[i + 1] - p[i];
  // Happens at u = 0 when the first two points coincide; the division below would fail on a width
  // of 0.
  if (h == 0) return v[i];
  const double w = u - p[i];
  const double b = (v[i + 1] - v[i]) / h - h * (2 * sigma[i] + sigma[i + 1]);
  return v[i] + w * (b + w * (3 * sigma[i] + w * (sigma[i + 1] - sigma[i]) / h));
}

}  // namespace

void ResetSplineWorks() {
  for (int32_t k = 0; static_cast<size_t>(k) < GS::kSplineSlots; ++k) FreeSplineWork(k);
}

int32_t AllocSplineWork() {
  for (int32_t k = 0; static_cast<size_t>(k) < GS::kSplineSlots; ++k) {
    if (CurrentState.U8(Slot(k) + SplineWork::kInUse) == 0) {
      CurrentState.SetU8(Slot(k) + SplineWork::kInUse, 1);
      return k;
    }
  }
  DebugMess(kPoolFullText);
  return -1;
}

void SetSplinePoints(int32_t index, const double* xs, const double* ys, int32_t count) {
  if (!ValidSlot(index) || count < 1) return;
  const int32_t n = std::min(count, SplineWork::kMaxPoints);
  const size_t slot = Slot(index);
  const bool all_equal = AllPointsEqual(xs, ys, n);
  CurrentState.SetU32(slot + SplineWork::kAllEqual, all_equal ? 1 : 0);
  CurrentState.SetI32(slot + SplineWork::kCount, n);
  StoreValues(slot + SplineWork::kXs, xs, n);
  StoreValues(slot + SplineWork::kYs, ys, n);
  // The parameters and coefficients of an earlier curve may remain in the slot; EvalSpline tests
  // the all-equal flag before it would read them.
  if (all_equal) return;
  const Values p = ChordParameters(xs, ys, n);
  StoreValues(slot + SplineWork::kParams, p.data(), n);
  StoreValues(slot + SplineWork::kSx, SolveAxis(p, xs, n).data(), n);
  StoreValues(slot + SplineWork::kSy, SolveAxis(p, ys, n).data(), n);
}

void EvalSpline(int32_t index, double t, double* x, double* y) {
  if (!ValidSlot(index)) return;
  const size_t slot = Slot(index);
  // A slot read from a save file may hold any count.
  const int32_t n =
      std::clamp(CurrentState.I32(slot + SplineWork::kCount), 1, SplineWork::kMaxPoints);
  const Values xs = LoadValues(slot + SplineWork::kXs, n);
  const Values ys = LoadValues(slot + SplineWork::kYs, n);
  if (CurrentState.U32(slot + SplineWork::kAllEqual) != 0 || n < 2) {
    *x = xs[0];
    *y = ys[0];
    return;
  }
  const double u = t > 1 ? 1.0 : t >= 0 ? t : 0.0;
  const Values p = LoadValues(slot + SplineWork::kParams, n);
  const int32_t i = FindInterval(p, n, u);
  *x = EvalAxis(p, xs, LoadValues(slot + SplineWork::kSx, n), i, u);
  *y = EvalAxis(p, ys, LoadValues(slot + SplineWork::kSy, n), i, u);
}

void FreeSplineWork(int32_t index) {
  if (ValidSlot(index)) CurrentState.SetU8(Slot(index) + SplineWork::kInUse, 0);
}

}  // namespace zr3
