// The bad-entry screen: what the archive loader shows when an entry cannot be read or fails its
// check.
#pragma once

#include <cstdint>

namespace zr3 {

// Says in the top band, in Japanese and in English, which archive and entry cannot be read and
// why (what), and draws five numbers as four hexadecimal digits (their low 16 bits) at the left
// edge of the back buffer in 8 x 8 cells, cell rows 29 to 33: the entry id, its archive number,
// its index plus one, its offset in the archive and its size. Then presents, waits for one left
// click and presents again, so that the caller can try once more. When the same entry fails
// again right after its box, the game stops: ProgramExitStatus 1 and a thrown quit (its stderr
// line has been written by the loader each time). A quit that ends the wait instead (the window
// closed) before StartUpFinished also leaves ProgramExitStatus 1.
void ShowBadEntry(int32_t id, uint32_t offset, uint32_t size, const char* what);
// A read of id succeeded: a later failure of it shows the box again.
void ForgetBadEntry(int32_t id);
// A run of the game starts with no entry that failed before it.
void ForgetLastBadEntry();

}  // namespace zr3
