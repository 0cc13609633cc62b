/*
 * Converts Japanese literals from UTF-8 to CP932 and caches the result. Each literal enters a
 * shared list when constructed and leaves it when destroyed. The accessors convert on first use,
 * and ConvertSjisLiterals walks the list to do the same for all of them at once. The cached bytes
 * do not change afterwards, so pointers to them last as long as the literal.
 */
#include "engine/ui/sjis.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <vector>

#include "platform/text_encoding.h"

namespace zr3 {

namespace {

std::vector<SjisLiteral*>& Registry() {
  // Created on first use, so literals in any source file's static initialisation find it, and
  // never deleted, so destructors can still reach it at exit.
  static auto* literals = new std::vector<SjisLiteral*>;
  return *literals;
}

}  // namespace

SjisLiteral::SjisLiteral(const char* utf8) : utf8_(utf8) {
  Registry().push_back(this);
}

SjisLiteral::~SjisLiteral() {
  std::vector<SjisLiteral*>& literals = Registry();
  literals.erase(std::remove(literals.begin(), literals.end(), this), literals.end());
}

void SjisLiteral::Convert() const {
  converted_ = true;
  const std::optional<std::string> cp932 = platform::Utf8ToCp932(utf8_);
  valid_ = cp932.has_value();
  if (!valid_) std::fprintf(stderr, "zr3: the text \"%s\" has no CP932 form\n", utf8_);
  cp932_ = cp932.value_or("");
}

const uint8_t* SjisLiteral::bytes() const {
  if (!converted_) Convert();
  return reinterpret_cast<const uint8_t*>(cp932_.c_str());
}

size_t SjisLiteral::size() const {
  if (!converted_) Convert();
  return cp932_.size();
}

bool SjisLiteral::valid() const {
  if (!converted_) Convert();
  return valid_;
}

bool ConvertSjisLiterals() {
  bool ok = true;
  // valid() stands first so that literals after a failed one are still converted.
  for (const SjisLiteral* literal : Registry()) ok = literal->valid() && ok;
  return ok;
}

std::span<SjisLiteral* const> AllSjisLiterals() {
  return Registry();
}

const SjisLiteral KatakanaTable(
    "。「」、・ヲァィゥェォャュョッー"
    "アイウエオカキクケコサシスセソタチツテトナニヌネノハヒフヘホマミムメモヤユヨラリルレロワン");
const SjisLiteral HiraganaTable(
    "。「」、・をぁぃぅぇぉゃゅょっー"
    "あいうえおかきくけこさしすせそたちつてとなにぬねのはひふへほまみむめもやゆよらりるれろわん");
const SjisLiteral KanaPreloadText(
    "あいうえおかきくけこさしすせそたちつてとなにぬねのはひふへほまみむめもやゆよらりるれろわをん"
    "ぁぃぅぇぉゃゅょがぎぐげござじずぜぞだぢづでどばびぶべぼぱぴぷぺぽ"
    "アイウエオカキクケコサシスセソタチツテトナニヌネノハヒフヘホマミムメモヤユヨラリルレロワヲン"
    "ァィゥェォャュョガギグゲゴザジズゼゾダヂヅデドバビブベボパピプペポ"
    "。、～？－ー＞");
const SjisLiteral GothicFaceName("ＭＳ ゴシック");
const SjisLiteral MinchoFaceName("ＭＳ 明朝");
const SjisLiteral FontProbeChar("の");

}  // namespace zr3
