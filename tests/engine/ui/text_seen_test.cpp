// Draws Japanese text from the real fonts into a headless frame and records it as
// build-*/seen/text.png for a person to look at.
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/display.h"
#include "engine/ui/sjis.h"
#include "engine/ui/text_renderer.h"
#include "platform/backend.h"
#include "platform/display.h"
#include "platform/headless/headless.h"
#include "tests/support/headless_backend.h"
#include "tests/support/ui_fixture.h"

namespace zr3 {
namespace {

const SjisLiteral kTitle("\x15ゾルテア Ⅲ　\x14文字の試験\x15 ABC 123 ｱｲｳ ￥");
const SjisLiteral kPacked("\x13Lv%.%d2 %$16%s\x15所持金 %l Ｇ %cです");
const SjisLiteral kName("アレン");
// Half-width kana bytes draw full-width kana; ｢ and ｣ switch to katakana and back, | to
// half-width glyphs.
const SjisLiteral kKana("｢ｱｲｳ｣ｱｲｳ |ｱｲｳ｣ \x0E小さい文字 ABC\x0B 戻る");
const SjisLiteral kCaption("霧の向こうに城が見える");

std::vector<platform::PaletteEntry> TextPalette() {
  std::vector<platform::PaletteEntry> palette(256, platform::PaletteEntry{0, 0, 0, 0});
  palette[0] = {16, 24, 64, 0};
  for (int i = 117; i <= 127; ++i) {
    const uint8_t v = static_cast<uint8_t>(90 + (i - 117) * 16);
    palette[i] = {v, v, static_cast<uint8_t>(v / 2 + 100), 0};
  }
  for (int i = 208; i <= 255; ++i) {
    const uint8_t v = static_cast<uint8_t>(140 + (i - 208) * 2);
    palette[i] = {255, v, static_cast<uint8_t>(v / 2), 0};  // warm text shades
  }
  palette[245] = palette[255] = {255, 255, 255, 0};
  palette[244] = {255, 230, 90, 0};
  palette[243] = {120, 220, 255, 0};
  return palette;
}

TEST(TextSeen, JapaneseFromTheRealFontsInARecordedFrame) {
  const SavedFonts saved_fonts;
  if (!std::filesystem::exists("/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf") ||
      !std::filesystem::exists("/usr/share/fonts/opentype/ipafont-mincho/ipam.ttf")) {
    GTEST_SKIP() << "IPA fonts are not installed (scripts/deps.sh installs them)";
  }
  ASSERT_TRUE(StartHeadless());
  ASSERT_TRUE(InitDraw());
  ASSERT_TRUE(InitFonts());
  const std::vector<platform::PaletteEntry> palette = TextPalette();
  platform::SetPalette(0, palette);

  ClearSurface(1);
  LockSurface(1);
  ASSERT_NE(LockedBits, nullptr);
  ScreenText.DrawText(LockedPen(32, 32), kTitle);
  uint8_t packed[128];
  const TextArg args[] = {7, StringArg(kName.bytes()), 123456, 0xA082};
  ScreenText.DrawText(LockedPen(32, 60), PackText(packed, sizeof packed, kPacked.bytes(), args, 4));
  ScreenText.DrawText(LockedPen(32, 88), kKana);
  ScreenText.SetColor(0x14);
  ScreenText.SetFontSize(1);
  ScreenText.DrawText(LockedPen(32, 120), kCaption);
  ScreenText.SetFontSize(0);
  ScreenText.SetColor(0x15);
  for (uint32_t band = 0; band < 32; ++band) {
    CaptionText.DrawTextBand(LockedPen(32, 170), kCaption.bytes(), band);
  }
  UnlockSurface();
  Present();

  ASSERT_FALSE(platform::headless::Presents().empty());
  const platform::headless::PresentRecord& frame = platform::headless::Presents().back();
  int inked = 0;
  for (uint8_t p : frame.pixels) inked += p != 0;
  EXPECT_GT(inked, 3000);

  // Written under a name of this process's own and renamed into place, so that two copies of
  // the binary running at once never leave a file that mixes both.
  const std::string dir = std::string(ZR3_BINARY_DIR) + "/seen";
  std::filesystem::create_directories(dir);
  const std::string own = dir + "/text.png." + std::to_string(getpid());
  EXPECT_TRUE(platform::headless::WriteFramePng(frame, own));
  std::error_code error;
  std::filesystem::rename(own, dir + "/text.png", error);
  EXPECT_FALSE(error) << error.message();
  ReleaseDraw();
  platform::StopBackend();
}

}  // namespace
}  // namespace zr3
