// The handler of every opcode. A slot whose handler is not built yet passes its operands over
// (UnfilledOp); each module that builds handlers adds its lines to BuildScriptOpTable.
#include <utility>

#include "field/script/field_checks.h"
#include "field/script/script.h"
#include "field/script/script_actors.h"
#include "field/script/script_flow.h"
#include "field/script/script_formation.h"
#include "field/script/script_messages.h"
#include "field/script/script_operands.h"
#include "field/script/script_party.h"
#include "field/script/script_screen.h"

namespace zr3 {

namespace {

using ScriptOpArray = std::array<ScriptOp, kScriptOpSlots>;

// Expands to one initialiser per slot, in opcode order. The opcode is a template argument, so each
// slot gets its own instance of UnfilledOp, and a slot without an operand layout holds null. Both
// arms of the choice are compiled, so UnfilledOp has to compile for slots without a layout as
// well.
template <size_t... Opcode>
constexpr ScriptOpArray UnfilledTable(std::index_sequence<Opcode...>) {
  return {(kScriptOperandLayouts[Opcode] != nullptr ? &UnfilledOp<Opcode> : nullptr)...};
}

// Starts with the default of every slot and then overwrites single entries by opcode number. Each
// number is assigned once, so the order of the lines is free; a number given twice would silently
// keep the later handler. A new index has to stay below kScriptOpSlots.
constexpr ScriptOpArray BuildScriptOpTable() {
  // Has to come first, as it sets the whole array and would wipe out handlers assigned before it.
  ScriptOpArray t = UnfilledTable(std::make_index_sequence<kScriptOpSlots>{});
  // Flow.
  t[1] = ScrOpIf;
  t[2] = ScrOpGoto;
  t[3] = ScrOpSwitch;
  t[4] = ScrOpExpr;
  t[5] = ScrOpLocalExpr;
  t[6] = ScrOpSkipWord;
  t[7] = ScrOpCall;
  t[8] = ScrOpWait;
  t[9] = ScrOpRedraw;
  t[10] = ScrOpTestClearFlag;
  t[11] = ScrOpTestSetFlag;
  t[14] = ScrOpRedrawCall;
  t[20] = ScrOpChangeMap;
  t[33] = ScrOpCallWithLeader;
  t[40] = ScrOpYield;
  t[50] = ScrOpRandom;
  t[54] = ScrOpRandomFlag;
  t[79] = ScrOpRedrawOnce;
  t[95] = ScrOpExternal;
  t[107] = ScrOpShowHex;
  // Shares its handler with opcode 107, so a change to ScrOpShowHex affects both.
  t[110] = ScrOpShowHex;
  t[120] = ScrOpTimerGDone;
  t[143] = ScrOpSetFlagBlock;
  // Messages and prompts.
  t[15] = ScrOpMessage;
  t[16] = ScrOpCloseMessageKey;
  t[17] = ScrOpWaitKey;
  t[18] = ScrOpMapSpeaker;
  t[19] = ScrOpCharSpeaker;
  t[21] = ScrOpMessageLine;
  t[23] = ScrOpYesNo;
  t[43] = ScrOpCloseMessage;
  t[49] = ScrOpClearMessage;
  t[59] = ScrOpChoice;
  t[103] = ScrOpMessagePos;
  t[111] = ScrOpCaption;
  t[133] = ScrOpChoiceList;
  // Field characters, camera, routes and map cells.
  t[22] = ScrOpActorPattern;
  t[29] = ScrOpActorFlagsOr;
  t[30] = ScrOpObjectPattern;
  t[31] = ScrOpActorFlagsAnd;
  t[32] = ScrOpObjectFlagsAnd;
  t[34] = ScrOpActorFlagsSet;
  t[35] = ScrOpCameraStep;
  t[36] = ScrOpRouteTest;
  t[37] = ScrOpRouteStep;
  t[38] = ScrOpActorOnScreen;
  t[39] = ScrOpDoor;
  t[46] = ScrOpActorSprite;
  t[47] = ScrOpPlaceActor;
  t[51] = ScrOpActorDistance;
  t[52] = ScrOpActorFineX;
  t[53] = ScrOpActorFineY;
  t[56] = ScrOpLoadMapBlock;
  t[57] = ScrOpCameraToLeader;
  t[73] = ScrOpTilePatch;
  t[75] = ScrOpSetFollower;
  t[82] = ScrOpActorFace;
  t[92] = ScrOpRouteTestAt;
  t[93] = ScrOpRouteStepAt;
  t[94] = ScrOpActorFlagsTest;
  t[96] = ScrOpBlockFineX;
  t[97] = ScrOpBlockFineY;
  t[98] = ScrOpCameraSnap;
  t[99] = ScrOpCurvePath;
  t[100] = ScrOpJumpSetup;
  t[101] = ScrOpActorSpriteBank;
  t[108] = ScrOpClearArrivals;
  t[109] = ScrOpClearWander;
  t[112] = ScrOpMoveCommand;
  t[113] = ScrOpWalkTo;
  t[115] = ScrOpStepDirection;
  t[117] = ScrOpWander;
  t[118] = ScrOpObjectFace;
  t[119] = ScrOpWalkToKeepFacing;
  t[121] = ScrOpWalkToX;
  t[122] = ScrOpWalkToY;
  t[124] = ScrOpCellAttribute;
  t[125] = ScrOpStepToward;
  t[127] = ScrOpWalkToActorX;
  t[128] = ScrOpWalkToActorY;
  t[131] = ScrOpObjectFlagsOr;
  t[132] = ScrOpStepDirectionCount;
  t[135] = ScrOpClearArc;
  t[136] = ScrOpObjectSpriteBank;
  t[137] = ScrOpObjectSprite;
  t[138] = ScrOpObjectFlagsSet;
  // The battle start (48, 91), the scripted effects (80) and the picture scenes (123) are
  // installed by the layers above the field.
  // Formation walks.
  t[87] = ScrOpFormationWalk;
  t[88] = ScrOpFormationMusic;
  t[89] = ScrOpFormationRegroup;
  // Party, items and money.
  t[45] = ScrOpShowChosenMember;
  t[55] = ScrOpShop;
  t[58] = ScrOpFormationMenu;
  t[60] = ScrOpAddItem;
  t[61] = ScrOpTakeItem;
  t[62] = ScrOpInParty;
  t[63] = ScrOpHasItem;
  t[64] = ScrOpPayGold;
  t[65] = ScrOpAddGold;
  t[67] = ScrOpPayR;
  t[68] = ScrOpAddR;
  t[69] = ScrOpRestoreParty;
  t[71] = ScrOpLeaderChosen;
  t[72] = ScrOpLeaderOfSlot;
  t[76] = ScrOpDefineMember;
  t[77] = ScrOpJoin;
  t[78] = ScrOpLeave;
  t[81] = ScrOpJoinAtLevel;
  t[83] = ScrOpSetHpMp;
  t[134] = ScrOpSetEquipment;
  t[139] = ScrOpGemHolder;
  t[141] = ScrOpDamage;
  t[142] = ScrOpPayMp;
  // Screen, sound and system.
  t[24] = ScrOpWipeOut;
  t[25] = ScrOpWipeIn;
  // Three opcodes start music: 27 fades another track out first, 70 starts at once, and 140 does
  // as 27 with the track of the map's script block.
  t[27] = ScrOpChangeMusic;
  t[28] = ScrOpMusicEnded;
  t[41] = ScrOpFlashWhiteIn;
  t[42] = ScrOpFlashWhiteOut;
  t[44] = ScrOpStartTimerG;
  t[66] = ScrOpPlayEffect;
  t[70] = ScrOpPlayMusic;
  t[74] = ScrOpDrawPanels;
  // 84 and 85 run the same code with the bits cleared or set, so they take the same operands.
  t[84] = ScrOpClearBits;
  t[85] = ScrOpSetBits;
  t[86] = ScrOpSuspend;
  t[90] = ScrOpStopMusic;
  t[102] = ScrOpPlaceName;
  t[104] = ScrOpStopEffect;
  t[105] = ScrOpFlashColour;
  t[106] = ScrOpCloseCamp;
  t[114] = ScrOpMusicFadeLevel;
  t[116] = ScrOpEffectVolume;
  t[126] = ScrOpFloatTint;
  t[129] = ScrOpPaletteReset;
  t[130] = ScrOpTint;
  t[140] = ScrOpMapMusic;
  // Field checks.
  t[12] = ScrOpTalkCheck;
  t[13] = ScrOpEventAreaCheck;
  t[26] = ScrOpFieldTick;
  // Of the slots 0 to 143, only 0, 48, 80, 91 and 123 still hold their default from UnfilledTable
  // here.
  return t;
}

}  // namespace

// Not const, so that handlers can still be put into slots at run time. The builder is constexpr
// and the handlers' addresses are constants, so the table can be filled before run-time
// initialisers start and would not overwrite what they install.
std::array<ScriptOp, kScriptOpSlots> ScriptOpTable = BuildScriptOpTable();

}  // namespace zr3
