// Helpers of the cut-scene script reader that its tests and the fixture builders share.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zr3 {

constexpr size_t kDemoTokenLimit = 254;
constexpr size_t kDemoObjectNameLimit = 29;

// A number operand of the text form: an optional sign, then decimal digits up to the first other
// character (0 when there is none); values beyond 32 bits saturate.
int32_t DemoNumber(std::string_view text);

// Object j's name by a script's printf-style format: text, "%%", and exactly one integer
// conversion (flags "-+ #0", a width and a precision of at most two digits, one of "diuoxX").
// nullopt for any other format, or when the name is longer than an object name may be.
std::optional<std::string> FormatDemoObjectName(std::string_view format, int32_t j);

namespace detail {
// Refuses a script whose tracks, fills and group moves make or write more than this many frame
// values in all (0: no limit): the fuzzer's guard against scripts whose baking takes minutes,
// for the format bounds a script's frames and tracks but not its commands. The game sets no
// limit.
void LimitDemoScriptWork(uint64_t values);
}  // namespace detail

}  // namespace zr3
