/*
 * Draws texture-mapped triangles by splitting each at its middle vertex into two halves and
 * stepping 16.16 fixed-point edges down the rows. The triangle routine sorts the vertices, derives
 * the edge slopes and passes each half by value to a filler picked from a table. The fillers skip
 * rows above the view and then share one row loop, differing only in a sideways shift for each
 * row. The wave filler also advances a global phase on every call, so its output depends on how
 * often it has run.
 */
#include "effects/raster/textured_triangles.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "effects/raster/raster_spans.h"

namespace zr3 {

using namespace raster;

// The filler argument of DrawTexturedTriangle indexes this table: 0 draws straight, 1 waves.
const std::array<SpanFiller, 2> SpanFillers = {SpanFillTexture, SpanFillTextureWave};
// In radians, shared by all waved triangles; a triangle with two drawn halves advances it twice.
double SpanWavePhase = 0.0;

namespace {

constexpr uint8_t kTransparent = 16;
constexpr double kTurn = 6.283185307;
constexpr double kDegree = 0.0174532925194444;

// Checks that the texel array covers the full power-of-two size. The masks in FillRows then keep
// each index inside it.
bool Usable(const Texture& t) {
  if (t.log2w < 0 || t.log2h < 0 || t.log2w > 15 || t.log2h > 15) return false;
  return t.texels.size() >= (size_t{1} << t.log2w) << t.log2h;
}

// (difference * 65536) / count, truncated toward zero, kept in 32 bits.
int32_t Step(int64_t difference, int64_t count) {
  // The result is 16.16 fixed point: 10 columns over 4 rows gives 163840, which is 2.5 a row.
  // count must not be 0.
  return static_cast<int32_t>(difference * 65536 / count);
}

int64_t Fixed(int32_t value) {
  return int64_t{value} * 65536;
}

// The rows of one half; shift(y) moves both ends of row y sideways.
template <typename Shift>
void FillRows(PixelView dst, const Texture& texture, SpanEdges e, int32_t first, int32_t end,
              Shift shift) {
  const Target t(dst);
  // Each row the span widens by dx_right - dx_left while the texture difference across it grows by
  // du_right - du_left, so their quotient is the step per pixel, constant over the triangle.
  // Growth of 2.0 in u against 4.0 in x gives 32768, half a texel. Callers must rule out equal x
  // slopes.
  const int64_t ux = (int64_t{e.du_right} - e.du_left) * 65536 / (int64_t{e.dx_right} - e.dx_left);
  const int64_t vx = (int64_t{e.dv_right} - e.dv_left) * 65536 / (int64_t{e.dx_right} - e.dx_left);
  const int64_t pixel_u = static_cast<int32_t>(ux);
  const int64_t pixel_v = static_cast<int32_t>(vx);
  const int64_t wmask = (int64_t{1} << texture.log2w) - 1;
  const int64_t hmask = (int64_t{1} << texture.log2h) - 1;
  for (int32_t y = first; y < end; ++y) {
    // Called for hidden rows too, because the wave's amplitude changes with each call.
    const int32_t offset = shift(y);
    int64_t xl = (e.x_left >> 16) + offset;
    const int64_t xr =
        std::min<int64_t>((e.x_right >> 16) + offset, std::min(kViewRight, t.Right()));
    uint8_t* line = t.Line(y);
    if (line != nullptr && xl <= kViewRight && (e.x_right >> 16) + offset >= kViewLeft) {
      int64_t u = e.u;
      int64_t v = e.v;
      // Texture coordinates belong to the unclipped left edge, so they are moved on by the columns
      // cut off.
      if (xl < kViewLeft) {
        u += (kViewLeft - xl) * pixel_u;
        v += (kViewLeft - xl) * pixel_v;
        xl = kViewLeft;
      }
      for (int64_t x = xl; x < xr; ++x) {
        // Masking wraps coordinates beyond the texture, negative ones included, so the texture
        // tiles.
        const uint8_t texel = texture.texels[static_cast<size_t>(
            ((v >> 16) & hmask) << texture.log2w | ((u >> 16) & wmask))];
        if (texel != kTransparent) line[x] = texel;
        u += pixel_u;
        v += pixel_v;
      }
    }
    // The edges advance whether or not the row was drawn.
    e.u += e.du_left;
    e.v += e.dv_left;
    e.x_left += e.dx_left;
    e.x_right += e.dx_right;
  }
}

// Rows before 16 are skipped, the edges advanced past them; false when no row is left.
bool ClipRows(SpanEdges& e, int32_t& first, int32_t& end) {
  first = e.start_row;
  end = std::min(e.end_row, kViewBottom);
  if (first < kViewTop) {
    // A start at row 10 skips 6 rows, so each edge value moves by 6 of its steps.
    const int64_t skipped = kViewTop - first;
    e.u += skipped * e.du_left;
    e.v += skipped * e.dv_left;
    e.x_left += skipped * e.dx_left;
    e.x_right += skipped * e.dx_right;
    first = kViewTop;
  }
  return first < end;
}

}  // namespace

void SpanFillTexture(PixelView dst, const Texture& texture, SpanEdges edges,
                     const int32_t* /*extra*/) {
  if (edges.dx_right == edges.dx_left || !Usable(texture)) return;
  int32_t first = 0, end = 0;
  if (!ClipRows(edges, first, end)) return;
  FillRows(dst, texture, edges, first, end, [](int32_t) { return 0; });
}

void SpanFillTextureWave(PixelView dst, const Texture& texture, SpanEdges edges,
                         const int32_t* extra) {
  // Advanced before the early returns, so a half that draws nothing still moves the wave.
  SpanWavePhase += 0.01;
  if (SpanWavePhase > kTurn) SpanWavePhase -= kTurn;
  if (edges.dx_right == edges.dx_left || !Usable(texture)) return;
  int32_t first = 0, end = 0;
  if (!ClipRows(edges, first, end)) return;
  // Half the number of visible rows, falling by 0.5 a row: over 20 rows the swing shrinks from 10
  // columns to 0.5 at the bottom. Clipping therefore changes it.
  double amplitude = (end - first) / 2.0;
  FillRows(dst, texture, edges, first, end, [&](int32_t y) {
    int32_t offset = 0;
    if (extra != nullptr)
      offset = Trunc(std::sin(y * kDegree + *extra + SpanWavePhase) * amplitude);
    amplitude -= 0.5;
    return offset;
  });
}

void DrawTexturedTriangle(PixelView dst, const Texture& texture, const TexVertex& a,
                          const TexVertex& b, const TexVertex& c, int filler,
                          const int32_t* extra) {
  if (filler < 0 || filler >= static_cast<int>(SpanFillers.size()) || !Usable(texture)) return;
  const TexVertex* top = &a;
  const TexVertex* mid = &b;
  const TexVertex* bot = &c;
  if (mid->y < top->y) std::swap(top, mid);
  if (bot->y < top->y) std::swap(top, bot);
  if (bot->y < mid->y) std::swap(mid, bot);
  const TexVertex& T = *top;
  const TexVertex& M = *mid;
  const TexVertex& B = *bot;
  // Rejecting equal top and bottom rows also keeps h from being 0 in the divisions below.
  if (B.y < kViewTop || T.y >= kViewBottom || B.y == T.y) return;

  const int32_t h = B.y - T.y;
  const int32_t h1 = M.y - T.y;
  const int32_t h2 = B.y - M.y;
  const int32_t du = Step(B.u - T.u, h), dv = Step(B.v - T.v, h), dx = Step(B.x - T.x, h);
  // A half without rows is not drawn, so its steps are never divided out.
  const int32_t du1 = h1 ? Step(M.u - T.u, h1) : 0, dv1 = h1 ? Step(M.v - T.v, h1) : 0;
  const int32_t dx1 = h1 ? Step(M.x - T.x, h1) : 0;
  const int32_t du2 = h2 ? Step(B.u - M.u, h2) : 0, dv2 = h2 ? Step(B.v - M.v, h2) : 0;
  const int32_t dx2 = h2 ? Step(B.x - M.x, h2) : 0;
  // The sign tells on which side of the long edge T-B the middle vertex lies. T (10, 0), M (0,
  // 10), B (10, 20) gives -100 - 100 = -200: M is on the left, so the long edge bounds the right.
  // Zero means the three are in line.
  const int64_t s = int64_t{M.x - T.x} * h2 - int64_t{B.x - M.x} * h1;
  const bool long_right = s < 1;
  const SpanFiller fill = SpanFillers[static_cast<size_t>(filler)];

  if (M.y > 15 && h1 != 0) {
    SpanEdges e;
    e.u = Fixed(T.u);
    e.v = Fixed(T.v);
    e.x_left = e.x_right = Fixed(T.x);
    e.start_row = T.y;
    e.end_row = M.y;
    if (long_right) {
      e.du_left = du1, e.dv_left = dv1, e.dx_left = dx1;
      e.du_right = du, e.dv_right = dv, e.dx_right = dx;
    } else {
      e.du_left = du, e.dv_left = dv, e.dx_left = dx;
      e.du_right = du1, e.dv_right = dv1, e.dx_right = dx1;
    }
    fill(dst, texture, e, extra);
  }
  if (B.y > 15 && h2 != 0) {
    SpanEdges e;
    e.start_row = M.y;
    e.end_row = B.y;
    if (long_right) {
      e.du_left = du2, e.dv_left = dv2, e.dx_left = dx2;
      e.du_right = du, e.dv_right = dv, e.dx_right = dx;
      e.u = Fixed(M.u);
      e.v = Fixed(M.v);
      e.x_left = Fixed(M.x);
      // The long edge is carried on by h1 of its own steps from T, so it continues exactly where
      // the upper half left it.
      e.x_right = Fixed(T.x) + int64_t{h1} * dx;
    } else {
      e.du_left = du, e.dv_left = dv, e.dx_left = dx;
      e.du_right = du2, e.dv_right = dv2, e.dx_right = dx2;
      // u and v follow the left edge, which here is the long one, so they too are advanced from T
      // instead of starting at M.
      e.u = Fixed(T.u) + int64_t{h1} * du;
      e.v = Fixed(T.v) + int64_t{h1} * dv;
      e.x_left = Fixed(T.x) + int64_t{h1} * dx;
      e.x_right = Fixed(M.x);
    }
    fill(dst, texture, e, extra);
  }
}

}  // namespace zr3
