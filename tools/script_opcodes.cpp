/*
 * Holds the script language as constant tables and answers lookups over them. An opcode row pairs
 * a number and a name with a span of operand kinds, and that span tells a decoder how to read what
 * follows the opcode. Operator names are found by index, opcodes and control codes by linear
 * search, by number or by name. The tables are constant and static, so the pointers and spans
 * returned into them stay valid for the whole run, and the lookups can be called in any order.
 */
#include "tools/script_opcodes.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <string>

namespace zr3::tools {

namespace {

using K = OperandKind;

// These lists give the operands in the order they stand after the opcode byte. Opcode rows share
// them, so changing one changes the decoding of every opcode that points to it; an opcode whose
// operands differ needs a list of its own.
constexpr K kB[] = {K::Byte};
constexpr K kBB[] = {K::Byte, K::Byte};
constexpr K kBBB[] = {K::Byte, K::Byte, K::Byte};
constexpr K kBBBBB[] = {K::Byte, K::Byte, K::Byte, K::Byte, K::Byte};
constexpr K kBBBBBB[] = {K::Byte, K::Byte, K::Byte, K::Byte, K::Byte, K::Byte};
constexpr K kNineBytes[] = {K::Byte, K::Byte, K::Byte, K::Byte, K::Byte,
                            K::Byte, K::Byte, K::Byte, K::Byte};
constexpr K kW[] = {K::Word};
constexpr K kWW[] = {K::Word, K::Word};
constexpr K kWWWW[] = {K::Word, K::Word, K::Word, K::Word};
constexpr K kWB[] = {K::Word, K::Byte};
constexpr K kWBB[] = {K::Word, K::Byte, K::Byte};
constexpr K kWBW[] = {K::Word, K::Byte, K::Word};
constexpr K kBWBB[] = {K::Byte, K::Word, K::Byte, K::Byte};
constexpr K kBWWWW[] = {K::Byte, K::Word, K::Word, K::Word, K::Word};
constexpr K kBBW[] = {K::Byte, K::Byte, K::Word};
constexpr K kBWW[] = {K::Byte, K::Word, K::Word};
constexpr K kT[] = {K::Target};
constexpr K kO[] = {K::Offset};
constexpr K kBOB[] = {K::Byte, K::Offset, K::Byte};
constexpr K kE[] = {K::Expr};
// The expression ends itself with an end or assignment operator, so the target has no fixed
// position: it starts right after that token.
constexpr K kET[] = {K::Expr, K::Target};
constexpr K kESwitch[] = {K::Expr, K::Switch};
constexpr K kWE[] = {K::Word, K::Expr};
constexpr K kBBE[] = {K::Byte, K::Byte, K::Expr};
// One token with no end operator after it; an expression kind in its place would read on into the
// next operand or instruction.
constexpr K kK[] = {K::Token};
constexpr K kKWB[] = {K::Token, K::Word, K::Byte};
constexpr K kKKWB[] = {K::Token, K::Token, K::Word, K::Byte};
constexpr K kA[] = {K::Actor};
constexpr K kAA[] = {K::Actor, K::Actor};
constexpr K kAB[] = {K::Actor, K::Byte};
constexpr K kABBBB[] = {K::Actor, K::Byte, K::Byte, K::Byte, K::Byte};
constexpr K kABBBBBB[] = {K::Actor, K::Byte, K::Byte, K::Byte, K::Byte, K::Byte, K::Byte};
constexpr K kAWB[] = {K::Actor, K::Word, K::Byte};
constexpr K kAWBW[] = {K::Actor, K::Word, K::Byte, K::Word};
constexpr K kAEE[] = {K::Actor, K::Expr, K::Expr};
constexpr K kC[] = {K::Colour};
constexpr K kCB[] = {K::Colour, K::Byte};
constexpr K kMessage[] = {K::Message};
constexpr K kLine[] = {K::Line};
constexpr K kCaption[] = {K::Caption};
constexpr K kChoiceMenu[] = {K::Byte, K::Byte, K::Byte, K::Byte, K::Choices};
constexpr K kFlagBits[] = {K::FlagBits};
// Slot, member word, a byte, HP, maximum HP, MP, maximum MP, eight stat bytes, two words, a
// word nobody reads, the kind, four equipment slots.
constexpr K kMemberDefinition[] = {K::Byte, K::Word, K::Byte, K::Word, K::Word, K::Word,
                                   K::Word, K::Byte, K::Byte, K::Byte, K::Byte, K::Byte,
                                   K::Byte, K::Byte, K::Byte, K::Word, K::Word, K::Word,
                                   K::Word, K::Word, K::Word, K::Word, K::Word};
// An empty list: the instruction is its opcode byte alone, and the operand loop of the
// disassembler does not run.
constexpr std::span<const K> kNone;

// Rows stand in rising opcode order, which AllOpcodes passes on to its callers. The numbers start
// at 1 and skip 149 and 150, so the position of a row is not its opcode and lookups compare the
// opcode field instead. A number may stand only once, since a search stops at the first match.
const OpcodeInfo kOpcodes[] = {
    {1, "If", kET},
    {2, "Goto", kT},
    {3, "Switch", kESwitch},
    {4, "Expr", kE},
    {5, "LocalExpr", kWE},
    {6, "SkipWord", kW},
    {7, "Call", kT},
    {8, "Wait", kK},
    {9, "Redraw", kNone},
    {10, "TestClearFlag", kK},
    {11, "TestSetFlag", kK},
    {12, "TalkCheck", kNone},
    {13, "EventAreaCheck", kNone},
    {14, "RedrawCall", kT},
    {15, "Message", kMessage},
    {16, "CloseMessageKey", kNone},
    {17, "WaitKey", kNone},
    {18, "MapSpeaker", kB},
    {19, "CharSpeaker", kB},
    {20, "ChangeMap", kBWBB},
    {21, "MessageLine", kLine},
    {22, "ActorPattern", kAB},
    {23, "YesNo", kB},
    {24, "WipeOut", kBB},
    {25, "WipeIn", kBB},
    {26, "FieldTick", kNone},
    {27, "FadeToMusic", kW},
    {28, "MusicEnded", kNone},
    {29, "ActorFlagsOr", kAB},
    {30, "ObjectPattern", kB},
    {31, "ActorFlagsAnd", kAB},
    {32, "ObjectFlagsAnd", kB},
    {33, "CallWithLeader", kT},
    {34, "ActorFlagsSet", kAB},
    {35, "CameraStep", kBBB},
    {36, "RouteTest", kABBBB},
    {37, "RouteStep", kABBBB},
    {38, "ActorOnScreen", kA},
    {39, "Door", kBBBBB},
    {40, "Yield", kNone},
    {41, "FlashWhiteIn", kNone},
    {42, "FlashWhiteOut", kNone},
    {43, "CloseMessage", kNone},
    {44, "StartTimerG", kW},
    {45, "ChooseShownMember", kNone},
    {46, "ActorSprite", kAWB},
    {47, "PlaceActor", kABBBBBB},
    {48, "Battle", kKWB},
    {49, "ClearMessage", kNone},
    {50, "Random", kB},
    {51, "ActorDistance", kAA},
    {52, "ActorFineX", kAB},
    {53, "ActorFineY", kAB},
    {54, "RandomFlag", kK},
    {55, "Shop", kB},
    {56, "LoadMapBlock", kWB},
    {57, "CameraToLeader", kB},
    {58, "FormationMenu", kNone},
    {59, "Choice", kChoiceMenu},
    {60, "AddItem", kW},
    {61, "TakeItem", kW},
    {62, "InParty", kB},
    {63, "HasItem", kW},
    {64, "PayGold", kW},
    {65, "AddGold", kW},
    {66, "PlaySound", kWBB},
    {67, "PayR", kW},
    {68, "AddR", kW},
    {69, "RestoreParty", kNone},
    {70, "PlayMusicNow", kW},
    {71, "SetLeaderChosen", kNone},
    {72, "SetLeaderSlot", kB},
    {73, "TilePatch", kNineBytes},
    {74, "DrawPanels", kNone},
    {75, "SetFollower", kB},
    {76, "DefineMember", kMemberDefinition},
    {77, "JoinParty", kBB},
    {78, "LeaveParty", kBB},
    {79, "RedrawOnce", kNone},
    {80, "Effect", kB},
    {81, "JoinLevelled", kBBB},
    {82, "ActorFace", kAA},
    {83, "SetMemberPoints", kBB},
    {84, "ClearSystemBits", kFlagBits},
    {85, "SetSystemBits", kFlagBits},
    {86, "WriteSuspend", kNone},
    {87, "FormationWalk", kB},
    {88, "FormationMusic", kNone},
    {89, "FormationRegroup", kB},
    {90, "StopMusic", kB},
    {91, "BattleOnce", kKKWB},
    {92, "RouteTestAt", kAEE},
    {93, "RouteStepAt", kAEE},
    {94, "ActorFlagsTest", kAB},
    {95, "External", kW},
    {96, "BlockFineX", kBB},
    {97, "BlockFineY", kBB},
    {98, "CameraSnap", kNone},
    {99, "CurvePath", kWWWW},
    {100, "JumpSetup", kWW},
    {101, "ActorSpriteBank", kAWBW},
    {102, "PlaceName", kB},
    {103, "MessagePos", kBB},
    {104, "StopSound", kW},
    {105, "FlashColour", kC},
    {106, "CloseCampMenu", kNone},
    {107, "ShowHex", kBBE},
    {108, "ClearArrivals", kNone},
    {109, "ClearWander", kNone},
    {110, "ShowHex", kBBE},
    {111, "Caption", kCaption},
    {112, "MoveCommand", kB},
    {113, "WalkTo", kBBBBB},
    {114, "MusicLevel", kB},
    {115, "StepDirection", kBB},
    {116, "SoundLevel", kWB},
    {117, "Wander", kBBBBBB},
    {118, "ObjectFace", kA},
    {119, "WalkToKeepFacing", kBBBBB},
    {120, "TimerGDone", kNone},
    {121, "WalkToX", kBBB},
    {122, "WalkToY", kBBB},
    {123, "PictureScene", kB},
    {124, "CellAttribute", kA},
    {125, "StepToward", kAB},
    {126, "TintLevel", kCB},
    {127, "WalkToActorX", kAB},
    {128, "WalkToActorY", kAB},
    {129, "RestorePalette", kNone},
    {130, "Tint", kC},
    {131, "ObjectFlagsOr", kB},
    {132, "StepDirectionCount", kBB},
    {133, "ChoiceList", kChoiceMenu},
    {134, "Equip", kBWWWW},
    {135, "ClearArc", kNone},
    {136, "ObjectSpriteBank", kWBW},
    {137, "ObjectSprite", kWB},
    {138, "ObjectFlagsSet", kB},
    {139, "GemHolder", kB},
    {140, "PlayMapMusic", kNone},
    {141, "DamageMember", kBB},
    {142, "PayMp", kBB},
    {143, "SetFlagBlock", kNone},
    {144, "SetBattleActor", kBOB},
    {145, "SetBattleObject", kO},
    {146, "CopyBattleObject", kB},
    {147, "Skip3", kBBB},
    {148, "AddEnemyName", kO},
    {151, "SetSpecialActor", kBBW},
    {152, "SetObjectField", kBB},
    {153, "SetScriptedBattle", kB},
    {154, "SetActorMode", kBWW},
};

// Indexed by operator number, the token byte less 0x60, so the order must follow ExprOp: token
// 0x62 gives entry 2, ==. The 32 entries cover tokens 0x60 to 0x7F. Operators 28 to 31 share one
// name, so a listing does not tell them apart.
constexpr std::string_view kOperatorNames[32] = {
    "end", "flag", "==", "!=", "<",  ">",    "!",     "&&",   "&",    "|",   "+",
    "-",   "neg",  "^",  "*",  "/",  "%",    "local", ":=",   "*=",   "=/",  "=%",
    "+=",  "-=",   "&=", "^=", "|=", "call", "drop",  "drop", "drop", "drop"};

struct NamedCode {
  uint8_t code;
  std::string_view name;
};
// Code 0 has no row because it ends a text. size3 is 14 and not 13, so the code of a size cannot
// be had by adding to that of size0.
constexpr NamedCode kControlCodes[] = {
    {1, "nl"},     {2, "page"},   {3, "home"},  {4, "clear"},  {5, "clearnext"},
    {6, "item"},   {7, "gold"},   {8, "r"},     {9, "amount"}, {10, "size0"},
    {11, "size1"}, {12, "size2"}, {13, "wait"}, {14, "size3"},
};
// Codes 15 to 31 choose text colours: {colour15} to {colour31}.
constexpr uint8_t kFirstColour = 15;
constexpr uint8_t kLastColour = 31;
// No name in kControlCodes may begin with this prefix, because ControlCodeOf sends every such name
// to the number branch and does not search the table.
constexpr std::string_view kColourPrefix = "colour";

}  // namespace

// Numbers with no row, such as 0, 149 or 200, give null, which callers must test before reading
// the operands.
const OpcodeInfo* FindOpcode(uint8_t opcode) {
  const auto it = std::ranges::find(kOpcodes, opcode, &OpcodeInfo::opcode);
  return it == std::end(kOpcodes) ? nullptr : &*it;
}

// Names match exactly, case included, and the first row wins. ShowHex stands at both 107 and 110,
// so this returns 107; 110 can be reached only by number.
const OpcodeInfo* FindOpcode(std::string_view name) {
  const auto it = std::ranges::find(kOpcodes, name, &OpcodeInfo::name);
  return it == std::end(kOpcodes) ? nullptr : &*it;
}

std::span<const OpcodeInfo> AllOpcodes() {
  return kOpcodes;
}

std::string_view ExprOpName(uint8_t op) {
  return op < 32 ? kOperatorNames[op] : std::string_view{};
}

bool EndsExpression(uint8_t op) {
  // Relies on the assignment operators being numbered without a gap from Set (18) to OrSet (26),
  // so a new operator inside that range would end expressions too. Call (27) stays outside, as the
  // value it pushes is there for later tokens.
  return op == static_cast<uint8_t>(ExprOp::End) ||
         (op >= static_cast<uint8_t>(ExprOp::Set) && op <= static_cast<uint8_t>(ExprOp::OrSet));
}

std::string ControlCodeName(uint8_t code) {
  // The number in the name is the code itself: 20 gives colour20, which ControlCodeOf turns back
  // into 20.
  if (code >= kFirstColour && code <= kLastColour) {
    return std::string(kColourPrefix) + std::to_string(code);
  }
  const auto it = std::ranges::find(kControlCodes, code, &NamedCode::code);
  return it == std::end(kControlCodes) ? std::string() : std::string(it->name);
}

int ControlCodeOf(std::string_view name) {
  if (name.starts_with(kColourPrefix)) {
    const std::string_view digits = name.substr(kColourPrefix.size());
    int code = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), code);
    // The number must fill the rest of the name: colour20x stops before the x and is refused, as
    // are colour with no digits and a number too large for int. colour32 parses but falls outside
    // the range.
    const bool whole = error == std::errc() && end == digits.data() + digits.size();
    return whole && code >= kFirstColour && code <= kLastColour ? code : -1;
  }
  const auto it = std::ranges::find(kControlCodes, name, &NamedCode::name);
  // Codes fit in a byte, so -1 cannot be mistaken for one.
  return it == std::end(kControlCodes) ? -1 : it->code;
}

}  // namespace zr3::tools
