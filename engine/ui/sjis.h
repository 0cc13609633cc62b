// Japanese texts of the program, written as UTF-8 in the source and turned into CP932 (the
// encoding of every game text) once, at start-up.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace zr3 {

// A literal defined at namespace scope registers itself, so ConvertSjisLiterals and the
// round-trip test reach every literal linked into the program.
class SjisLiteral {
 public:
  explicit SjisLiteral(const char* utf8);
  // Leaves the registry, so that a literal that is not static is never converted after its end.
  ~SjisLiteral();
  SjisLiteral(const SjisLiteral&) = delete;
  SjisLiteral& operator=(const SjisLiteral&) = delete;

  const char* utf8() const { return utf8_; }
  // CP932 bytes with a terminating zero; converted on first use if start-up has not yet done it.
  const uint8_t* bytes() const;
  const char* c_str() const { return reinterpret_cast<const char*>(bytes()); }
  size_t size() const;  // without the terminating zero
  // False when the text has no CP932 form (its bytes are then empty).
  bool valid() const;

 private:
  void Convert() const;

  const char* utf8_;
  mutable std::string cp932_;
  mutable bool converted_ = false;
  mutable bool valid_ = false;
};

// Converts every registered literal; false, with a line on stderr for each, when a literal has
// no CP932 form (its bytes are then empty).
bool ConvertSjisLiterals();
std::span<SjisLiteral* const> AllSjisLiterals();

// Kana and punctuation that stand for the single bytes 0xA1..0xDD (the half-width katakana
// positions), in byte order: full-width katakana, and the same with hiragana.
extern const SjisLiteral KatakanaTable;
extern const SjisLiteral HiraganaTable;
// The 165 kana and marks that GothicFont keeps resident.
extern const SjisLiteral KanaPreloadText;
// The face names of the two fonts, and the character whose ink chooses the emboldening side.
extern const SjisLiteral GothicFaceName;
extern const SjisLiteral MinchoFaceName;
extern const SjisLiteral FontProbeChar;

}  // namespace zr3
