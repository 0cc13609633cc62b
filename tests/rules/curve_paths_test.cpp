/*
 * Checks the parametric curves kept in the sixteen spline slots of CurrentState. SetSplinePoints
 * turns a list of points into parameters from 0 to 1 and curve coefficients inside a slot, and
 * EvalSpline reads them back to give a position. ReferenceSpline works out the same curve
 * independently, and the tests compare both positions and stored bytes with it. The remaining
 * tests cover degenerate points, bad counts and indices, and the taking and freeing of slots,
 * which is separate from setting points.
 */
#include "rules/curve_paths.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <limits>
#include <vector>

#include "state/game_state.h"
#include "tests/support/field_actors.h"
#include "tests/support/saved_globals.h"

namespace zr3 {
namespace {

using GS = GameState;

struct Point {
  double x;
  double y;
};

// A natural cubic spline by the textbook route, apart from the code under test: chord-length
// parameters, the second derivatives M from the full linear system (solved by Gaussian
// elimination with pivoting) and the usual two-sided evaluation.
class ReferenceSpline {
 public:
  // The parameters must be ready before SecondDerivatives runs, as it reads its interval lengths
  // from p_. Neighbouring points must differ, because those lengths are divisors, so the tests
  // with repeated points do not use this class.
  explicit ReferenceSpline(const std::vector<Point>& points) : n_(points.size()) {
    for (const Point& p : points) {
      xs_.push_back(p.x);
      ys_.push_back(p.y);
    }
    p_.assign(n_, 0.0);
    for (size_t i = 1; i < n_; ++i)
      p_[i] = p_[i - 1] + std::hypot(xs_[i] - xs_[i - 1], ys_[i] - ys_[i - 1]);
    // For (0,0), (30,40), (100,10) the chords are 50 and about 76.16, so the middle parameter is
    // 50 / 126.16, about 0.396.
    const double total = p_[n_ - 1];
    for (double& p : p_) p /= total;
    mx_ = SecondDerivatives(xs_);
    my_ = SecondDerivatives(ys_);
  }

  const std::vector<double>& Params() const { return p_; }
  const std::vector<double>& Mx() const { return mx_; }
  const std::vector<double>& My() const { return my_; }

  Point At(double t) const {
    // Finds the piece that holds t. The bound i + 2 < n_ stops at the last piece, so Eval can read
    // entry i + 1; this needs at least two points.
    size_t i = 0;
    while (i + 2 < n_ && t > p_[i + 1]) ++i;
    return {Eval(xs_, mx_, i, t), Eval(ys_, my_, i, t)};
  }

 private:
  // Solves for the second derivative at each inner point. The two ends stay 0, which is what makes
  // the spline natural, so n_ points give n_ - 2 unknowns, and with fewer than three points there
  // is nothing to solve.
  std::vector<double> SecondDerivatives(const std::vector<double>& v) const {
    std::vector<double> m(n_, 0.0);
    if (n_ < 3) return m;
    const size_t k = n_ - 2;
    // One row per inner point; the extra column k holds the right-hand side.
    std::vector<std::vector<double>> a(k, std::vector<double>(k + 1, 0.0));
    for (size_t r = 0; r < k; ++r) {
      const size_t i = r + 1;
      const double h0 = p_[i] - p_[i - 1];
      const double h1 = p_[i + 1] - p_[i];
      // The first and last rows leave out their end neighbour, whose second derivative is 0.
      if (r > 0) a[r][r - 1] = h0;
      a[r][r] = 2 * (h0 + h1);
      if (r + 1 < k) a[r][r + 1] = h1;
      a[r][k] = 6 * ((v[i + 1] - v[i]) / h1 - (v[i] - v[i - 1]) / h0);
    }
    for (size_t c = 0; c < k; ++c) {
      size_t pivot = c;
      for (size_t r = c + 1; r < k; ++r) {
        if (std::abs(a[r][c]) > std::abs(a[pivot][c])) pivot = r;
      }
      std::swap(a[c], a[pivot]);
      // Clears the column above the pivot as well as below it, so no back substitution is needed
      // and each unknown is one division at the end.
      for (size_t r = 0; r < k; ++r) {
        if (r == c) continue;
        const double f = a[r][c] / a[c][c];
        // Starting at c is enough, since earlier columns of the pivot row are already zero.
        for (size_t j = c; j <= k; ++j) a[r][j] -= f * a[c][j];
      }
    }
    for (size_t r = 0; r < k; ++r) m[r + 1] = a[r][k] / a[r][r];
    return m;
  }

  // At t = p_[i], a is h and b is 0: the cubic term m[i] * h * h / 6 cancels against the linear
  // part and leaves v[i], so the curve meets its points.
  double Eval(const std::vector<double>& v, const std::vector<double>& m, size_t i,
              double t) const {
    const double h = p_[i + 1] - p_[i];
    const double a = p_[i + 1] - t;
    const double b = t - p_[i];
    return m[i] * a * a * a / (6 * h) + m[i + 1] * b * b * b / (6 * h) +
           (v[i] / h - m[i] * h / 6) * a + (v[i + 1] / h - m[i + 1] * h / 6) * b;
  }

  size_t n_;
  std::vector<double> xs_, ys_, p_, mx_, my_;
};

void SetPoints(int32_t slot, const std::vector<Point>& points) {
  std::vector<double> xs;
  std::vector<double> ys;
  for (const Point& p : points) {
    xs.push_back(p.x);
    ys.push_back(p.y);
  }
  SetSplinePoints(slot, xs.data(), ys.data(), static_cast<int32_t>(points.size()));
}

Point Eval(int32_t slot, double t) {
  // Starts as not-a-number so that an evaluation that writes nothing fails the comparisons instead
  // of passing by chance.
  Point p{std::nan(""), std::nan("")};
  EvalSpline(slot, t, &p.x, &p.y);
  return p;
}

class CurvePathsTest : public ::testing::Test {
  SavedGlobal<GameState> saved_state_{CurrentState};

 protected:
  // Every test starts from a fresh state; the pool test counts on all slots being free and others
  // on unused bytes being 0.
  void SetUp() override { CurrentState = GameState(); }
};

TEST_F(CurvePathsTest, FollowsTheNaturalCubicThroughThreeFourAndSixPoints) {
  const std::vector<std::vector<Point>> sets = {
      {{0, 0}, {30, 40}, {100, 10}},
      {{10, 200}, {80, 120}, {160, 150}, {300, 40}},
      {{0, 0}, {16, 64}, {-20, 100}, {50, 150}, {200, 120}, {210, 10}},
      {{5, 0}, {5, 40}, {5, 100}, {5, 30}},  // all x equal: a vertical path, solved normally
  };
  for (const auto& points : sets) {
    // The same slot takes every set in turn, so a shorter or longer list must fully replace the
    // one before.
    SetPoints(3, points);
    const ReferenceSpline reference(points);
    for (int k = 0; k <= 20; ++k) {
      const double t = k / 20.0;
      const Point got = Eval(3, t);
      const Point want = reference.At(t);
      EXPECT_NEAR(got.x, want.x, 1e-9) << points.size() << " points, t = " << t;
      EXPECT_NEAR(got.y, want.y, 1e-9) << points.size() << " points, t = " << t;
    }
    // The curve passes through every point at its own parameter.
    for (size_t i = 0; i < points.size(); ++i) {
      const Point at = Eval(3, reference.Params()[i]);
      EXPECT_NEAR(at.x, points[i].x, 1e-9) << "point " << i;
      EXPECT_NEAR(at.y, points[i].y, 1e-9) << "point " << i;
    }
  }
}

TEST_F(CurvePathsTest, ASlotIsSixHundredFiftySixBytesInTheGameState) {
  constexpr uint8_t kUntouched = 0xAB;
  // Marks slots 4, 5 and 6, so that a stray write inside the slot or into either neighbour shows.
  for (size_t b = GS::Spline(4); b < GS::Spline(7); ++b) CurrentState.SetU8(b, kUntouched);
  const std::vector<Point> points = {{10, 200}, {80, 120}, {160, 150}, {300, 40}};
  SetPoints(5, points);
  const ReferenceSpline reference(points);

  // Offsets are written out as numbers to pin the stored layout: a 16-byte header and five arrays
  // of sixteen doubles, 16 + 5 * 128 = 656.
  const size_t slot = GS::kSplineWorks + 5 * 656;
  EXPECT_EQ(CurrentState.U8(slot + 0x000), kUntouched) << "the points leave the in-use byte";
  EXPECT_EQ(CurrentState.U32(slot + 0x004), 0u);
  EXPECT_EQ(CurrentState.I32(slot + 0x008), 4);
  EXPECT_EQ(CurrentState.U32(slot + 0x00C), 0xABABABABu);
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(CurrentState.F64(slot + 0x010 + 8 * i), points[i].x);
    EXPECT_EQ(CurrentState.F64(slot + 0x090 + 8 * i), points[i].y);
    EXPECT_NEAR(CurrentState.F64(slot + 0x110 + 8 * i), reference.Params()[i], 1e-15);
    // The slot stores the second derivatives already divided by 6.
    EXPECT_NEAR(CurrentState.F64(slot + 0x190 + 8 * i), reference.Mx()[i] / 6, 1e-9);
    EXPECT_NEAR(CurrentState.F64(slot + 0x210 + 8 * i), reference.My()[i] / 6, 1e-9);
  }
  EXPECT_EQ(CurrentState.F64(slot + 0x110), 0.0);
  EXPECT_EQ(CurrentState.F64(slot + 0x110 + 8 * 3), 1.0) << "the last parameter is exactly 1";
  EXPECT_EQ(CurrentState.F64(slot + 0x190), 0.0) << "natural ends";
  EXPECT_EQ(CurrentState.F64(slot + 0x190 + 8 * 3), 0.0);
  // Entries past the fourth, and the neighbouring slots, keep what they held.
  for (size_t array : {0x010u, 0x090u, 0x110u, 0x190u, 0x210u}) {
    // Four doubles fill the first 32 bytes of each 128-byte array.
    for (size_t b = slot + array + 32; b < slot + array + 128; ++b) {
      ASSERT_EQ(CurrentState.U8(b), kUntouched) << "byte " << b - slot;
    }
  }
  for (size_t b = GS::Spline(4); b < GS::Spline(5); ++b) ASSERT_EQ(CurrentState.U8(b), kUntouched);
  for (size_t b = GS::Spline(6); b < GS::Spline(7); ++b) ASSERT_EQ(CurrentState.U8(b), kUntouched);
}

TEST_F(CurvePathsTest, StraightPathsAndTheEndsOfTheParameter) {
  SetPoints(0, {{0, 0}, {10, 0}, {20, 0}});
  EXPECT_EQ(CurrentState.F64(GS::Spline(0) + SplineWork::kParams + 8), 0.5);
  for (int k = 0; k <= 20; ++k) {
    const Point p = Eval(0, k / 20.0);
    EXPECT_NEAR(p.x, k, 1e-12);
    EXPECT_EQ(p.y, 0.0);
  }
  SetPoints(1, {{4, 8}, {24, -12}});  // two points: the segment between them
  // A quarter of the way: x = 4 + 0.25 * 20 = 9 and y = 8 - 0.25 * 20 = 3.
  const Point quarter = Eval(1, 0.25);
  EXPECT_NEAR(quarter.x, 9, 1e-12);
  EXPECT_NEAR(quarter.y, 3, 1e-12);

  SetPoints(2, {{0, 0}, {30, 40}, {100, 10}});
  struct Case {
    double t;
    Point want;
  };
  // A parameter below 0 or above 1 gives the nearer end, and not-a-number gives the first point.
  const Case cases[] = {
      {-0.5, {0, 0}},
      {2, {100, 10}},
      {std::numeric_limits<double>::quiet_NaN(), {0, 0}},
      {CurrentState.F64(GS::Spline(2) + SplineWork::kParams + 8), {30, 40}},
  };
  for (const Case& c : cases) {
    const Point p = Eval(2, c.t);
    EXPECT_NEAR(p.x, c.want.x, 1e-12) << "t = " << c.t;
    EXPECT_NEAR(p.y, c.want.y, 1e-12) << "t = " << c.t;
  }
}

// With every chord 0 the parameters would be 0 / 0, so the slot carries a flag instead and
// evaluation ignores t. A single point counts as this case too.
TEST_F(CurvePathsTest, PointsThatAreAllOneGiveThatPointEverywhere) {
  const std::vector<std::vector<Point>> sets = {{{7, -3}, {7, -3}, {7, -3}}, {{7, -3}}};
  for (const auto& points : sets) {
    SetPoints(4, points);
    EXPECT_EQ(CurrentState.U32(GS::Spline(4) + SplineWork::kAllEqual), 1u);
    EXPECT_EQ(CurrentState.I32(GS::Spline(4) + SplineWork::kCount),
              static_cast<int32_t>(points.size()));
    for (double t : {-1.0, 0.0, 0.3, 1.0, 5.0}) {
      const Point p = Eval(4, t);
      EXPECT_EQ(p.x, 7);
      EXPECT_EQ(p.y, -3);
    }
  }
  SetPoints(4, {{7, -3}, {7, -3}, {7, 9}});  // the y values differ: a curve again
  EXPECT_EQ(CurrentState.U32(GS::Spline(4) + SplineWork::kAllEqual), 0u);
  EXPECT_NEAR(Eval(4, 1).y, 9, 1e-12);
}

TEST_F(CurvePathsTest, EqualNeighbouringPointsGiveNoNotANumber) {
  const std::vector<std::vector<Point>> sets = {
      {{0, 0}, {10, 0}, {10, 0}, {20, 5}},
      {{0, 0}, {0, 0}, {0, 0}, {20, 5}},
      {{3, 3}, {3, 3}, {9, 1}},
  };
  for (const auto& points : sets) {
    SetPoints(6, points);
    // Reads the whole slot as doubles, header and unused entries included.
    for (size_t b = GS::Spline(6); b < GS::Spline(7); b += 8) {
      ASSERT_FALSE(std::isnan(CurrentState.F64(b))) << "stored byte " << b - GS::Spline(6);
    }
    // Runs from -0.1 to 1.1, a little past both ends.
    for (int k = -2; k <= 22; ++k) {
      const Point p = Eval(6, k / 20.0);
      ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y)) << "t = " << k / 20.0;
    }
    const Point first = Eval(6, 0);
    const Point last = Eval(6, 1);
    EXPECT_EQ(first.x, points.front().x);
    EXPECT_EQ(first.y, points.front().y);
    EXPECT_NEAR(last.x, points.back().x, 1e-12);
    EXPECT_NEAR(last.y, points.back().y, 1e-12);
  }
}

TEST_F(CurvePathsTest, SixteenPointsAtMostAndFewerThanOneChangeNothing) {
  std::vector<double> xs(20);
  std::vector<double> ys(20);
  for (size_t i = 0; i < 20; ++i) {
    xs[i] = 10.0 * static_cast<double>(i);
    ys[i] = static_cast<double>(i % 3);
  }
  // A count below 1 must be refused before anything is written, so the whole state is compared.
  const GameState before = CurrentState;
  SetSplinePoints(2, xs.data(), ys.data(), 0);
  SetSplinePoints(2, xs.data(), ys.data(), -3);
  EXPECT_TRUE(CurrentState == before);
  SetSplinePoints(2, xs.data(), ys.data(), 20);
  EXPECT_EQ(CurrentState.I32(GS::Spline(2) + SplineWork::kCount), 16);
  EXPECT_NEAR(Eval(2, 1).x, 150, 1e-9) << "the sixteenth point ends the curve";
  // A seventeenth entry in the slot's last array would begin at 0x210 + 128 = 656, the first byte
  // of slot 3.
  EXPECT_EQ(CurrentState.U8(GS::Spline(3)), 0) << "the next slot is untouched";

  // A count out of range in a loaded save is read within the slot.
  CurrentState.SetI32(GS::Spline(2) + SplineWork::kCount, 1000);
  EXPECT_TRUE(std::isfinite(Eval(2, 0.5).x));
  CurrentState.SetI32(GS::Spline(2) + SplineWork::kCount, -5);
  EXPECT_EQ(Eval(2, 0.5).x, 0) << "read as the first point";
}

TEST_F(CurvePathsTest, TheSlotPoolTakesTheFirstFreeSlot) {
  SpendDiagnosticBox();
  for (int32_t k = 0; k < 16; ++k) EXPECT_EQ(AllocSplineWork(), k);
  EXPECT_EQ(AllocSplineWork(), -1) << "all sixteen taken";
  FreeSplineWork(9);
  EXPECT_EQ(AllocSplineWork(), 9);
  ResetSplineWorks();
  for (size_t k = 0; k < 16; ++k) EXPECT_EQ(CurrentState.U8(GS::Spline(k)), 0);
  EXPECT_EQ(AllocSplineWork(), 0);

  // Taking a slot clears nothing else; a freed slot still gives its last curve.
  SetPoints(1, {{0, 0}, {10, 0}, {20, 0}});
  // Slot 0 is taken, so 1 is the first free one: setting points did not mark it as in use.
  EXPECT_EQ(AllocSplineWork(), 1);
  FreeSplineWork(1);
  FreeSplineWork(1);  // a second free is harmless
  EXPECT_EQ(CurrentState.U8(GS::Spline(1)), 0);
  EXPECT_NEAR(Eval(1, 0.5).x, 10, 1e-12);
}

TEST_F(CurvePathsTest, AnIndexOutsideTheSlotsTouchesNothing) {
  const double xs[] = {1, 2, 3};
  const double ys[] = {4, 5, 6};
  // Marks the last slot as taken, so that a free of index 16 or 1000 wrongly clamped to 15 would
  // change the state.
  CurrentState.SetU8(GS::Spline(15), 1);
  const GameState before = CurrentState;
  for (int32_t index : {-1, 16, 1000}) {
    SetSplinePoints(index, xs, ys, 3);
    FreeSplineWork(index);
    // Values no curve here would give, to show that the outputs are left alone.
    double x = 77;
    double y = 88;
    EvalSpline(index, 0.5, &x, &y);
    EXPECT_EQ(x, 77) << index;
    EXPECT_EQ(y, 88) << index;
  }
  EXPECT_TRUE(CurrentState == before);
}

}  // namespace
}  // namespace zr3
