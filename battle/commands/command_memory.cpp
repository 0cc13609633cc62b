/*
 * Storage for the remembered commands and list positions, zero at program start.
 */
#include "battle/commands/command_memory.h"

namespace zr3 {

std::array<CommandMemoryRecord, 6> CommandMemory{};

}  // namespace zr3
