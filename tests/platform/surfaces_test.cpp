// The shared software surfaces: pitch, locks, copies, stretch, fill, flip, palette and loss.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <numeric>
#include <random>
#include <vector>

#include "platform/display.h"
#include "platform/events.h"
#include "platform/headless/headless.h"
#include "tests/support/headless_backend.h"

namespace {

using platform::Rect;

constexpr Rect kScreen{0, 0, platform::kScreenWidth, platform::kScreenHeight};

class Surfaces : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(StartHeadless());
    ASSERT_TRUE(platform::OpenDisplay());
  }

  static uint8_t At(int id, int x, int y) {
    const auto lock = platform::Lock(id);
    return lock ? lock->bits[y * lock->pitch + x] : 0;
  }

  // Writes rows of pixels at (x, y).
  static void Draw(int id, int x, int y, const std::vector<std::vector<uint8_t>>& rows) {
    const auto lock = platform::Lock(id);
    ASSERT_TRUE(lock);
    for (size_t r = 0; r < rows.size(); ++r) {
      std::memcpy(lock->bits + (y + r) * lock->pitch + x, rows[r].data(), rows[r].size());
    }
    platform::Unlock(id);
  }

  static std::vector<std::vector<uint8_t>> Read(int id, Rect r) {
    std::vector<std::vector<uint8_t>> rows;
    for (int y = r.top; y < r.bottom; ++y) {
      rows.emplace_back();
      for (int x = r.left; x < r.right; ++x) rows.back().push_back(At(id, x, y));
    }
    return rows;
  }

  // Every byte of a surface, padding included, so stray writes show.
  static std::vector<uint8_t> Bytes(int id) {
    const auto lock = platform::Lock(id);
    return lock ? std::vector<uint8_t>(lock->bits, lock->bits + lock->pitch * lock->height)
                : std::vector<uint8_t>();
  }
};

TEST_F(Surfaces, RowsArePaddedPastTheWidth) {
  struct Case {
    int width;
    int height;
    int pitch;
  };
  const Case cases[] = {{1, 1, 128}, {64, 3, 128}, {65, 2, 192}, {100, 7, 192}};
  int expected_id = platform::kFixedSurfaces;
  for (const Case& c : cases) {
    const int id = platform::CreateSurface(c.width, c.height);
    EXPECT_EQ(id, expected_id++);
    const auto lock = platform::Lock(id);
    ASSERT_TRUE(lock);
    EXPECT_EQ(lock->pitch, c.pitch) << c.width;
    EXPECT_EQ(lock->width, c.width);
    EXPECT_EQ(lock->height, c.height);
  }
  for (int id = 0; id < platform::kFixedSurfaces; ++id) {
    const auto lock = platform::Lock(id);
    ASSERT_TRUE(lock) << id;
    EXPECT_EQ(lock->pitch, 704);
    EXPECT_EQ(lock->width, 640);
    EXPECT_EQ(lock->height, 480);
  }
  for (auto [w, h] : {std::pair{0, 5}, {5, -1}, {100000, 1}}) {
    EXPECT_EQ(platform::CreateSurface(w, h), 0) << w << "x" << h;
  }
  EXPECT_FALSE(platform::Lock(99));
  platform::CloseDisplay();
  EXPECT_FALSE(platform::Lock(1));
  EXPECT_EQ(platform::CreateSurface(8, 8), 0);
}

TEST_F(Surfaces, KeyedCopiesSkipTheSourceKey) {
  const int src = platform::CreateSurface(3, 2);
  Draw(src, 0, 0, {{1, 16, 2}, {16, 3, 7}});
  platform::Fill(2, kScreen, 9);
  const Rect src_rect{0, 0, 3, 2};

  ASSERT_TRUE(platform::Copy(2, {10, 20, 13, 22}, src, src_rect, true));
  EXPECT_EQ(Read(2, {9, 19, 14, 23}), (std::vector<std::vector<uint8_t>>{
                                          {9, 9, 9, 9, 9},
                                          {9, 1, 9, 2, 9},
                                          {9, 9, 3, 7, 9},
                                          {9, 9, 9, 9, 9},
                                      }));
  ASSERT_TRUE(platform::Copy(2, {10, 20, 13, 22}, src, src_rect, false));
  EXPECT_EQ(Read(2, {10, 20, 13, 22}), (std::vector<std::vector<uint8_t>>{{1, 16, 2}, {16, 3, 7}}));

  platform::SetColorKey(src, 7);  // the key belongs to the source
  platform::Fill(3, kScreen, 9);
  ASSERT_TRUE(platform::Copy(3, {0, 0, 3, 2}, src, src_rect, true));
  EXPECT_EQ(Read(3, {0, 0, 3, 2}), (std::vector<std::vector<uint8_t>>{{1, 16, 2}, {16, 3, 9}}));
}

TEST_F(Surfaces, DifferentRectanglesStretchByNearestNeighbour) {
  const int src = platform::CreateSurface(4, 2);
  Draw(src, 0, 0, {{1, 2, 3, 4}, {5, 6, 16, 8}});

  ASSERT_TRUE(platform::Copy(2, {0, 0, 8, 4}, src, {0, 0, 4, 2}, false));
  EXPECT_EQ(Read(2, {0, 0, 8, 4}), (std::vector<std::vector<uint8_t>>{
                                       {1, 1, 2, 2, 3, 3, 4, 4},
                                       {1, 1, 2, 2, 3, 3, 4, 4},
                                       {5, 5, 6, 6, 16, 16, 8, 8},
                                       {5, 5, 6, 6, 16, 16, 8, 8},
                                   }));
  platform::Fill(3, kScreen, 0);
  ASSERT_TRUE(platform::Copy(3, {0, 0, 2, 1}, src, {0, 0, 4, 2}, false));
  EXPECT_EQ(Read(3, {0, 0, 3, 1}), (std::vector<std::vector<uint8_t>>{{1, 3, 0}}));
  // Stretching honours the key too.
  platform::Fill(3, kScreen, 9);
  ASSERT_TRUE(platform::Copy(3, {0, 0, 3, 1}, src, {1, 1, 4, 2}, true));
  EXPECT_EQ(Read(3, {0, 0, 3, 1}), (std::vector<std::vector<uint8_t>>{{6, 9, 8}}));
}

TEST_F(Surfaces, OverlappingCopyWithinOneSurfaceReadsTheOriginal) {
  Draw(2, 0, 0, {{1, 2, 3, 4, 5}});
  ASSERT_TRUE(platform::Copy(2, {1, 0, 5, 1}, 2, {0, 0, 4, 1}, false));
  EXPECT_EQ(Read(2, {0, 0, 5, 1}), (std::vector<std::vector<uint8_t>>{{1, 1, 2, 3, 4}}));
}

TEST_F(Surfaces, BadRectanglesAreRefusedAndWriteNothing) {
  const Rect bad[] = {
      {10, 10, 10, 20},   // empty
      {10, 10, 20, 10},   // empty
      {20, 10, 10, 20},   // inverted
      {10, 20, 20, 10},   // inverted
      {-1, 0, 10, 10},    // off the left
      {0, -1, 10, 10},    // off the top
      {630, 0, 641, 10},  // off the right
      {0, 470, 10, 481},  // off the bottom
  };
  const Rect good{0, 0, 10, 10};
  platform::Fill(3, kScreen, 5);
  const std::vector<uint8_t> before = Bytes(2);
  for (const Rect& r : bad) {
    EXPECT_FALSE(platform::Fill(2, r, 1));
    EXPECT_FALSE(platform::Copy(2, r, 3, good, false));
    EXPECT_FALSE(platform::Copy(2, good, 3, r, false));
    EXPECT_FALSE(platform::Copy(2, r, 3, r, true));
  }
  EXPECT_FALSE(platform::Copy(2, good, 77, good, false));  // unknown surface
  EXPECT_EQ(Bytes(2), before);
  EXPECT_TRUE(platform::headless::Presents().empty());

  ASSERT_TRUE(platform::Fill(2, {630, 470, 640, 480}, 4));  // the last pixels are inside
  EXPECT_EQ(At(2, 639, 479), 4);
  EXPECT_EQ(At(2, 629, 479), 0);
}

TEST_F(Surfaces, FlipExchangesPagesSoTheBackHoldsTheFrameOfTwoPresentsAgo) {
  platform::Fill(1, kScreen, 1);
  platform::Flip();
  platform::Fill(1, kScreen, 2);
  platform::Flip();
  EXPECT_EQ(At(0, 639, 479), 2);
  EXPECT_EQ(At(1, 639, 479), 1);

  // Redrawing part of the back buffer and flipping shows a mix of two frames.
  platform::Fill(1, {0, 0, 10, 10}, 3);
  platform::Flip();
  EXPECT_EQ(At(0, 0, 0), 3);
  EXPECT_EQ(At(0, 10, 10), 1);

  const auto& presents = platform::headless::Presents();
  ASSERT_EQ(presents.size(), 3u);
  for (const auto& p : presents) ASSERT_EQ(p.pixels.size(), 640u * 480u);
  EXPECT_EQ(presents[0].pixels[640 * 480 - 1], 1);
  EXPECT_EQ(presents[1].pixels[640 * 480 - 1], 2);
  // Recorded rows carry no padding: pixel (9, 9) then (10, 9) at 9 * 640 + 9 and + 10.
  EXPECT_EQ(presents[2].pixels[9 * 640 + 9], 3);
  EXPECT_EQ(presents[2].pixels[9 * 640 + 10], 1);

  // Fills and unlocks of the shown page show it without being presents.
  platform::Fill(0, kScreen, 4);
  platform::Unlock(0);
  EXPECT_EQ(presents.size(), 3u);
  ASSERT_TRUE(platform::Copy(0, kScreen, 2, kScreen, false));
  EXPECT_EQ(presents.size(), 4u);
}

// A present exchanges the pages instead of copying when it can, and the back buffer then fetches
// lazily what it still shares with the shown page. Whatever the order of presents, copies (keyed,
// stretched, within a surface), fills, locks and flips on the two pages and another surface, every
// present and every read must show what plain copies give; a lock of an area must show it there.
TEST_F(Surfaces, PresentsAndReadsMatchPlainCopiesInAnyOrder) {
  constexpr int kW = platform::kScreenWidth, kH = platform::kScreenHeight;
  using Page = std::vector<uint8_t>;
  std::array<Page, 3> model;  // surfaces 0, 1 and 2, row by row without padding
  std::mt19937 rng(11);
  const auto below = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  for (int id = 0; id < 3; ++id) {
    model[id].resize(kW * kH);
    for (uint8_t& p : model[id]) p = static_cast<uint8_t>(below(32));  // the key 16 among them
    Draw(id, 0, 0, [&] {
      std::vector<std::vector<uint8_t>> rows(kH);
      for (int y = 0; y < kH; ++y) rows[y].assign(&model[id][y * kW], &model[id][y * kW + kW]);
      return rows;
    }());
  }
  const auto random_rect = [&] {
    // Mostly the play view or a band of it, at times a box anywhere or reaching the right edge
    // (rows whose owed pixels run on into the next row), seldom the whole screen (after which a
    // present copies).
    const int kind = below(16);
    if (kind < 6) return Rect{32, 16, 608, 368};
    if (kind < 11) {
      const int x = 32 + below(500), y = 16 + below(300);
      return Rect{x, y, std::min(608, x + 1 + below(200)), std::min(368, y + 1 + below(60))};
    }
    if (kind == 11) return kScreen;
    const int x = below(kW - 1), y = below(kH - 1);
    if (kind < 14) return Rect{x, y, kW, y + 1 + below(kH - y)};  // to the right edge
    return Rect{x, y, x + 1 + below(kW - x), y + 1 + below(kH - y)};
  };
  const auto model_copy = [&](int dst, Rect d, int src, Rect r, bool keyed) {
    const Page snapshot = src == dst ? model[src] : Page();
    const Page& from = src == dst ? snapshot : model[src];
    for (int dy = 0; dy < d.Height(); ++dy) {
      const int sy = r.top + dy * r.Height() / d.Height();
      for (int dx = 0; dx < d.Width(); ++dx) {
        const uint8_t v = from[sy * kW + r.left + dx * r.Width() / d.Width()];
        if (!keyed || v != 16) model[dst][(d.top + dy) * kW + d.left + dx] = v;
      }
    }
  };
  const auto& presents = platform::headless::Presents();
  for (int step = 0; step < 600; ++step) {
    const int op = below(10);
    // Mostly what a frame does: surface 2 (a layer) onto the back buffer.
    const bool frame_like = below(3) != 0;
    const int id = frame_like ? 1 : below(3);
    if (op <= 2) {  // a present
      ASSERT_TRUE(platform::Copy(0, kScreen, 1, kScreen, false));
      model[0] = model[1];
      ASSERT_EQ(presents.back().pixels, model[0]) << "present at step " << step;
    } else if (op <= 5) {  // a copy of the same size or stretched, keyed or not
      const Rect d = random_rect();
      const int x = below(kW - d.Width() + 1), y = below(kH - d.Height() + 1);
      const Rect from = below(4) != 0 ? Rect{x, y, x + d.Width(), y + d.Height()} : random_rect();
      const int src = frame_like ? 2 : below(3);
      const bool keyed = below(2) != 0;
      ASSERT_TRUE(platform::Copy(id, d, src, from, keyed));
      model_copy(id, d, src, from, keyed);
    } else if (op == 6) {
      const Rect d = random_rect();
      const auto colour = static_cast<uint8_t>(below(32));
      ASSERT_TRUE(platform::Fill(id, d, colour));
      for (int y = d.top; y < d.bottom; ++y) {
        std::fill_n(&model[id][y * kW + d.left], d.Width(), colour);
      }
    } else if (op == 7 && below(3) == 0) {  // a lock that draws a few pixels
      const auto lock = platform::Lock(id);
      ASSERT_TRUE(lock);
      for (int k = 0; k < 20; ++k) {
        const int x = below(kW), y = below(kH);
        const auto v = static_cast<uint8_t>(below(32));
        lock->bits[y * lock->pitch + x] = v;
        model[id][y * kW + x] = v;
      }
      platform::Unlock(id);
    } else if (op == 7) {  // a pointer-sized lock, at times over an edge: read, then draw
      const int left = below(kW + 40) - 40, top = below(kH + 40) - 40;
      const Rect area{left, top, left + 36, top + 32};
      const auto lock = platform::Lock(id, area);
      ASSERT_TRUE(lock);
      const int x0 = std::max(left, 0), x1 = std::min(area.right, kW);
      for (int y = std::max(top, 0); y < std::min(area.bottom, kH); ++y) {
        if (x1 <= x0) break;
        ASSERT_EQ(std::memcmp(lock->bits + y * lock->pitch + x0, &model[id][y * kW + x0], x1 - x0),
                  0)
            << "surface " << id << ", row " << y << " of an area lock at step " << step;
        const int x = x0 + below(x1 - x0);
        const auto v = static_cast<uint8_t>(below(32));
        lock->bits[y * lock->pitch + x] = v;
        model[id][y * kW + x] = v;
      }
      platform::Unlock(id);
    } else if (op == 8 && below(4) == 0) {
      platform::Flip();
      std::swap(model[0], model[1]);
      ASSERT_EQ(presents.back().pixels, model[0]) << "flip at step " << step;
    } else if (op == 9 && below(8) == 0) {  // every surface read back
      for (int s = 0; s < 3; ++s) {
        const auto lock = platform::Lock(s);
        ASSERT_TRUE(lock);
        for (int y = 0; y < kH; ++y) {
          ASSERT_EQ(std::memcmp(lock->bits + y * lock->pitch, &model[s][y * kW], kW), 0)
              << "surface " << s << ", row " << y << " at step " << step;
        }
        platform::Unlock(s);
      }
    }
  }
}

TEST_F(Surfaces, PaletteUploadsAreClippedAndRecorded) {
  std::array<platform::PaletteEntry, 10> colours;
  for (size_t i = 0; i < colours.size(); ++i) {
    colours[i] = {static_cast<uint8_t>(i + 1), static_cast<uint8_t>(2 * i), 255, 0};
  }
  platform::headless::SetClock(500);
  platform::SetPalette(250, colours);  // only 250..255 exist
  platform::SetPalette(-1, colours);   // refused
  platform::SetPalette(256, colours);  // refused

  std::array<platform::PaletteEntry, 256> all{};
  platform::GetPalette(0, all);
  EXPECT_EQ(all[249].red, 0);
  EXPECT_EQ(all[250].red, 1);
  EXPECT_EQ(all[255].red, 6);
  EXPECT_EQ(all[0].blue, 0);

  const auto& uploads = platform::headless::PaletteUploads();
  ASSERT_EQ(uploads.size(), 1u);
  EXPECT_EQ(uploads[0].time_ms, 500u);
  EXPECT_EQ(uploads[0].first, 250);
  ASSERT_EQ(uploads[0].entries.size(), 6u);
  EXPECT_EQ(uploads[0].entries[5].green, 10);

  platform::Flip();
  ASSERT_EQ(platform::headless::Presents().size(), 1u);
  const auto& shown = platform::headless::Presents()[0].palette;
  ASSERT_EQ(shown.size(), 256u);
  EXPECT_EQ(shown[255].red, 6);

  platform::headless::ClearRecords();
  EXPECT_TRUE(platform::headless::Presents().empty());
  EXPECT_TRUE(platform::headless::PaletteUploads().empty());
}

TEST_F(Surfaces, ALostDisplayRefusesDrawingUntilRegainedAndRestored) {
  const int offscreen = platform::CreateSurface(16, 16);
  platform::Fill(1, kScreen, 6);
  platform::headless::LoseDisplay();

  EXPECT_TRUE(platform::IsLost(0));
  EXPECT_TRUE(platform::IsLost(4));
  EXPECT_FALSE(platform::Lock(1));
  EXPECT_FALSE(platform::Fill(1, kScreen, 1));
  EXPECT_FALSE(platform::Copy(0, kScreen, 1, kScreen, false));
  platform::Flip();
  EXPECT_TRUE(platform::headless::Presents().empty());
  EXPECT_FALSE(platform::Restore(0));  // still away
  EXPECT_TRUE(platform::Lock(offscreen));

  platform::Event event;
  EXPECT_FALSE(platform::PollEvent(&event));
  platform::headless::RegainDisplay();
  ASSERT_TRUE(platform::PollEvent(&event));
  EXPECT_EQ(event.type, platform::EventType::Paint);
  EXPECT_TRUE(platform::IsLost(0));  // until restored

  ASSERT_TRUE(platform::Restore(0));
  EXPECT_FALSE(platform::IsLost(0));
  EXPECT_FALSE(platform::IsLost(1));  // comes back with the shown page
  EXPECT_TRUE(platform::IsLost(2));
  EXPECT_FALSE(platform::Lock(2));
  ASSERT_TRUE(platform::Restore(2));
  EXPECT_TRUE(platform::Lock(2));
  EXPECT_TRUE(platform::Fill(1, kScreen, 1));
  // Unknown surfaces are not lost, so waiting for the display before it opens cannot hang.
  EXPECT_FALSE(platform::IsLost(42));
}

}  // namespace
