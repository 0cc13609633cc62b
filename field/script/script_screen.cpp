/*
 * Carries out the script opcodes that act on the picture, the sound and a few system switches.
 * Each handler takes its operands from the ScriptContext in the order the script stores them, then
 * calls the engine or writes a word of CurrentState, the state they share. Handlers that start
 * music also record the track in kMusicTrack. Only the music-end test hands a result back, through
 * ctx.value.
 */
#include "field/script/script_screen.h"

#include "engine/display.h"
#include "engine/game_mode.h"
#include "engine/loaders.h"
#include "engine/palette.h"
#include "engine/screen_picture.h"
#include "engine/timers.h"
#include "engine/ui/pointer.h"
#include "engine/wipe.h"
#include "field/game/save_files.h"
#include "field/map/place_names.h"
#include "field/menus/camp_menu.h"
#include "field/view/status_panels.h"
#include "sound/bgm.h"
#include "sound/sound_effects.h"
#include "state/game_state.h"
#include "state/little_endian.h"

namespace zr3 {

namespace {

using GS = GameState;

constexpr int kScriptWipePatterns = 8;  // scripts name patterns from 8 on
constexpr int32_t kMusicChangeFadeMs = 1000;
constexpr int32_t kMusicStopStepMs = 100;
constexpr int kSceneFirst = 16;
constexpr int kSceneCount = 192;
constexpr int kFullLevel = 16;
constexpr uint32_t kFieldMode = 1;
constexpr size_t kMapMusicField = 0x04;  // of the map script header
constexpr uint32_t kSystemFlagShift = 8;
constexpr uint8_t kLoopingBit = 0x01;
constexpr uint8_t kLoadOnlyBit = 0x02;
constexpr uint8_t kNoDuplicateBit = 0x04;

// Colour operands: blue, red, green.
Colour ReadColour(ScriptContext& ctx) {
  // Three statements keep the reads in script order; as arguments of one call they could run in
  // any order.
  const uint8_t blue = ScrReadByte(ctx);
  const uint8_t red = ScrReadByte(ctx);
  const uint8_t green = ScrReadByte(ctx);
  return Rgb(red, green, blue);
}

// A byte-variable operand: flag number n names the event-flag byte that holds it.
uint8_t ReadByteVariable(ScriptContext& ctx) {
  // Flags 16 to 23 all name byte 2, so the script may give any flag of the byte it wants.
  return CurrentState.U8(GS::kEventFlags + ScrReadByte(ctx) / 8);
}

// The music track of the map's script block.
int32_t MapMusic() {
  const std::span<const uint8_t> block = MapScriptBuffer();
  // The track is two bytes at offset 4, so a block shorter than 6 bytes gives track 0.
  return block.size() >= kMapMusicField + 2 ? LoadLe16(block.data() + kMapMusicField) : 0;
}

// A fade of another track first; a running fade always ends before the track is asked for.
void ChangeMusic(int32_t track) {
  CurrentState.SetU32(GS::kMusicTrack, static_cast<uint32_t>(track));
  if (GetBgmNo() != track) FadeOutBgm(-1, kMusicChangeFadeMs);
  // The wait runs even when the track is unchanged, since an earlier ScrOpStopMusic may have left
  // a fade running.
  WaitBgmFade();
  PlayBgm(track);
}

// s != 0: the high byte of SystemFlags; s = 0: a second byte of EngineSwitches bits.
void ChangeBits(ScriptContext& ctx, bool set) {
  const uint8_t s = ScrReadByte(ctx);
  size_t word = GS::kSystemFlags;
  // s = 0x02 gives the mask 0x200, so only bits 8 to 15 of the word can be reached. The zero case
  // has to read its second byte for both setting and clearing, or the next opcode would be read
  // from the wrong place.
  uint32_t bits = uint32_t{s} << kSystemFlagShift;
  if (s == 0) {
    word = GS::kEngineSwitches;
    bits = ScrReadByte(ctx);
  }
  const uint32_t value = CurrentState.U32(word);
  CurrentState.SetU32(word, set ? value | bits : value & ~bits);
}

bool IsEffect(int32_t e) {
  return e >= 0 && e < kSeCount;
}

}  // namespace

// ---- Screen

void ScrOpWipeOut(ScriptContext& ctx) {
  const uint8_t pattern = ScrReadByte(ctx);
  const uint8_t frames = ScrReadByte(ctx);
  WipeOut(pattern + kScriptWipePatterns, frames);
}

void ScrOpWipeIn(ScriptContext& ctx) {
  const uint8_t pattern = ScrReadByte(ctx);
  const uint8_t frames = ScrReadByte(ctx);
  WipeIn(pattern + kScriptWipePatterns, frames);
  ViewMode = 0;
}

void ScrOpFlashWhiteIn(ScriptContext&) {
  FlashWhiteIn();
}

void ScrOpFlashWhiteOut(ScriptContext&) {
  FlashWhiteOut();
}

void ScrOpFlashColour(ScriptContext& ctx) {
  FlashToColor(ReadColour(ctx));
}

void ScrOpTint(ScriptContext& ctx) {
  SetTintTarget(ReadColour(ctx));
}

void ScrOpFloatTint(ScriptContext& ctx) {
  const Colour colour = ReadColour(ctx);
  // Maps the byte 0..255 onto 0.0..1.0; 51 gives 0.2.
  const double f = ReadByteVariable(ctx) / 255.0;
  TintPaletteRangeFloat(kSceneFirst, kSceneCount, f, colour, Rgb(0, 0, 0));
  CurrentState.SetU32(GS::kSystemFlags,
                      CurrentState.U32(GS::kSystemFlags) | SystemFlag::kPaletteChanged);
}

void ScrOpPaletteReset(ScriptContext&) {
  FadePaletteRange(kSceneFirst, kSceneCount, kFullLevel);
  PaletteLevel = kFullLevel;
  PaletteCountdown = 0;
  UpdatePalette();
}

// The panels go onto both display pages.
void ScrOpDrawPanels(ScriptContext&) {
  if (GameMode != kFieldMode) return;
  for (int page = 0; page < 2; ++page) {
    RestoreMouseCursor(1);
    DrawPartyStatus();
    Present();
  }
}

void ScrOpPlaceName(ScriptContext& ctx) {
  ShowPlaceNameBox(ScrReadByte(ctx));
}

// ---- Music and sound

void ScrOpChangeMusic(ScriptContext& ctx) {
  ChangeMusic(ScrReadWord(ctx));
}

void ScrOpMapMusic(ScriptContext&) {
  ChangeMusic(MapMusic());
}

void ScrOpPlayMusic(ScriptContext& ctx) {
  const uint16_t track = ScrReadWord(ctx);
  // Records the track like ChangeMusic, but starts it without fading the old one or waiting for a
  // fade.
  CurrentState.SetU32(GS::kMusicTrack, track);
  PlayBgm(track);
}

void ScrOpStopMusic(ScriptContext& ctx) {
  const uint8_t n = ScrReadByte(ctx);
  if (n == 0) {
    StopBgm();
  } else {
    // n counts steps of 100 ms, so 25 fades for 2.5 seconds. kMusicTrack keeps the old number
    // either way.
    FadeOutBgm(-1, n * kMusicStopStepMs);
  }
}

void ScrOpMusicEnded(ScriptContext& ctx) {
  ctx.value = IsBgmEnd() ? 1 : 0;
}

void ScrOpMusicFadeLevel(ScriptContext& ctx) {
  SetBgmFadeLevel(ReadByteVariable(ctx));
}

// An effect number outside the table leaves the play flags alone; PlaySE refuses it.
void ScrOpPlayEffect(ScriptContext& ctx) {
  const uint16_t e = ScrReadWord(ctx);
  const uint8_t f = ScrReadByte(ctx);
  const uint8_t n = ScrReadByte(ctx);
  // Here 0 means no variable, so byte 0 has to be named by one of the flags 1 to 7.
  const int attenuation = n != 0 ? CurrentState.U8(GS::kEventFlags + n / 8) : 0;
  // Written on a one-shot play too, so the looping mark of an earlier play is cleared.
  if (IsEffect(e)) SePlayFlags[e] = (f & kLoopingBit) != 0 ? kLoopingBit : 0;
  PlaySE(e, (f & kNoDuplicateBit) == 0, (f & kLoadOnlyBit) != 0, attenuation);
}

void ScrOpStopEffect(ScriptContext& ctx) {
  StopSE(ScrReadWord(ctx));
}

void ScrOpEffectVolume(ScriptContext& ctx) {
  // Read into a local first so that the word is taken before the variable's byte.
  const uint16_t e = ScrReadWord(ctx);
  SetSEVolume(e, ReadByteVariable(ctx));
}

// ---- Timers, switches and system

void ScrOpStartTimerG(ScriptContext& ctx) {
  StartTimerG(ScrReadWord(ctx));
}

void ScrOpClearBits(ScriptContext& ctx) {
  ChangeBits(ctx, false);
}

void ScrOpSetBits(ScriptContext& ctx) {
  ChangeBits(ctx, true);
}

void ScrOpSuspend(ScriptContext&) {
  WriteSuspendData(true);
}

void ScrOpCloseCamp(ScriptContext&) {
  CloseCampMenu = 1;
}

}  // namespace zr3
