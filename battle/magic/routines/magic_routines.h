// The cast and update routines built so far; MagicCastTable and MagicUpdateTable reach them by
// magic id (magic_tables.cpp).
#pragma once

#include <cstdint>

#include "battle/magic/magic_tasks.h"
#include "state/battle_char.h"

namespace zr3 {

// Ids without magic: nothing starts.
bool StartMagicNone(BattleChar& caster, int32_t target, int32_t magic);

// Ids 1 and 81: a bolt on an arc from the caster to the target, element 1.
bool StartMagic001(BattleChar& caster, int32_t target, int32_t magic);
void UpdateMagic001(MagicEffectTask& task);

// The other attack spells of elements 1 to 3: 2 the shower of rocks, 4 the dropped rock, 5 and
// 82 the circling shot, 6 the flood, 7 the rain, 8 the burst, 9, 11 and 83 the swarm, 10 the
// ring and spiral, 12 the burst of element 3.
bool StartMagic002(BattleChar& caster, int32_t target, int32_t magic);
void UpdateMagic002(MagicEffectTask& task);
bool StartMagic004(BattleChar& caster, int32_t target, int32_t magic);
void UpdateMagic004(MagicEffectTask& task);
bool StartMagic005(BattleChar& caster, int32_t target, int32_t magic);
void UpdateMagic005(MagicEffectTask& task);
bool StartMagic006(BattleChar& caster, int32_t target, int32_t magic);
void UpdateMagic006(MagicEffectTask& task);
bool StartMagic007(BattleChar& caster, int32_t target, int32_t magic);
void UpdateMagic007(MagicEffectTask& task);
bool StartMagic008(BattleChar& caster, int32_t target, int32_t magic);
void UpdateMagic008(MagicEffectTask& task);
bool StartMagic009(BattleChar& caster, int32_t target, int32_t magic);
void UpdateMagic009(MagicEffectTask& task);
bool StartMagic010(BattleChar& caster, int32_t target, int32_t magic);
void UpdateMagic010(MagicEffectTask& task);
bool StartMagic012(BattleChar& caster, int32_t target, int32_t magic);
void UpdateMagic012(MagicEffectTask& task);

// Ids whose effect is the task alone (the update routine does the rest).
bool StartMagic055(BattleChar& caster, int32_t target, int32_t magic);

// Id 77: the rebound of a reflected magic, which turns the blocked magic on its caster.
bool StartMagic077(BattleChar& caster, int32_t target, int32_t magic);
void UpdateMagic077(MagicEffectTask& task);

// Element 4: ids 13, 14, 16 and 84.
bool StartMagic013(BattleChar& caster, int32_t target, int32_t magic);
void UpdateMagic013(MagicEffectTask& task);
bool StartMagic014(BattleChar& caster, int32_t target, int32_t magic);
void UpdateMagic014(MagicEffectTask& task);
bool StartMagic016(BattleChar& caster, int32_t target, int32_t magic);
void UpdateMagic016(MagicEffectTask& task);
bool StartMagic084(BattleChar& caster, int32_t target, int32_t magic);
void UpdateMagic084(MagicEffectTask& task);

// Element 5: ids 17 to 20 and 85 (17 and 20 share their cast).
bool StartMagic017(BattleChar& caster, int32_t target, int32_t magic);
void UpdateMagic017(MagicEffectTask& task);
void UpdateMagic020(MagicEffectTask& task);
bool StartMagic018(BattleChar& caster, int32_t target, int32_t magic);
void UpdateMagic018(MagicEffectTask& task);
bool StartMagic019(BattleChar& caster, int32_t target, int32_t magic);
void UpdateMagic019(MagicEffectTask& task);
bool StartMagic085(BattleChar& caster, int32_t target, int32_t magic);
void UpdateMagic085(MagicEffectTask& task);

// Element 6: ids 21 to 24 and 86.
bool StartMagic021(BattleChar& caster, int32_t target, int32_t magic);
void UpdateMagic021(MagicEffectTask& task);
bool StartMagic022(BattleChar& caster, int32_t target, int32_t magic);
void UpdateMagic022(MagicEffectTask& task);
bool StartMagic023(BattleChar& caster, int32_t target, int32_t magic);
void UpdateMagic023(MagicEffectTask& task);
bool StartMagic024(BattleChar& caster, int32_t target, int32_t magic);
void UpdateMagic024(MagicEffectTask& task);
bool StartMagic086(BattleChar& caster, int32_t target, int32_t magic);
void UpdateMagic086(MagicEffectTask& task);
// The battle's marks: 57 the sparkle of a cast, 58 the spark of a hit, 59 the aura of a battler
// without HP, 60 and 76 the auras of a cast alone and of a combined cast.
bool StartMagic057(BattleChar& caster, int32_t target, int32_t magic);
void UpdateMagic057(MagicEffectTask& task);
bool StartMagic058(BattleChar& caster, int32_t target, int32_t magic);
void UpdateMagic058(MagicEffectTask& task);
bool StartMagic059(BattleChar& caster, int32_t target, int32_t magic);
void UpdateMagic059(MagicEffectTask& task);
bool StartMagic060(BattleChar& caster, int32_t target, int32_t magic);
void UpdateMagic060(MagicEffectTask& task);
bool StartMagic076(BattleChar& caster, int32_t target, int32_t magic);
void UpdateMagic076(MagicEffectTask& task);

// 148: the sparkle over a battler that turns an area magic back; 149: a short strike.
bool StartMagic148(BattleChar& caster, int32_t target, int32_t magic);
void UpdateMagic148(MagicEffectTask& task);
bool StartMagic149(BattleChar& caster, int32_t target, int32_t magic);
void UpdateMagic149(MagicEffectTask& task);

// The physical special moves. Lunges: 113 the leap, 116 and 143 the charge, 122 the grab and
// throw, 131 the bounce, dash and throw, 144 the dash. Flying parts: 154 the boomerang, 161 and
// 165 the projectiles, 159 the lasso, 160 and 163 the hops, 162 the straight dash, 164, 188 and
// 189 the thrown objects, 117 the dash through up to eight targets. Blows in a row: 123 the body
// slam, 128 the flurry, 111 the leap and combo, 114 (and 120, 125, 127, 130, 135, 140, 142, 153)
// the combos of the pose rows, 115 the jump attack; 111, 114 and 115 cast as StartMagic055.
void UpdateMagic111(MagicEffectTask& task);
bool StartMagic113(BattleChar& caster, int32_t target, int32_t magic);
void UpdateMagic113(MagicEffectTask& task);
void UpdateMagic114(MagicEffectTask& task);
void UpdateMagic115(MagicEffectTask& task);
bool StartMagic116(BattleChar& caster, int32_t target, int32_t magic);
void UpdateMagic116(MagicEffectTask& task);
bool StartMagic117(BattleChar& caster, int32_t target, int32_t magic);
void UpdateMagic117(MagicEffectTask& task);
bool StartMagic122(BattleChar& caster, int32_t target, int32_t magic);
void UpdateMagic122(MagicEffectTask& task);
bool StartMagic123(BattleChar& caster, int32_t target, int32_t magic);
void UpdateMagic123(MagicEffectTask& task);
bool StartMagic128(BattleChar& caster, int32_t target, int32_t magic);
void UpdateMagic128(MagicEffectTask& task);
bool StartMagic131(BattleChar& caster, int32_t target, int32_t magic);
void UpdateMagic131(MagicEffectTask& task);
bool StartMagic144(BattleChar& caster, int32_t target, int32_t magic);
void UpdateMagic144(MagicEffectTask& task);
bool StartMagic154(BattleChar& caster, int32_t target, int32_t magic);
void UpdateMagic154(MagicEffectTask& task);
bool StartMagic159(BattleChar& caster, int32_t target, int32_t magic);
void UpdateMagic159(MagicEffectTask& task);
bool StartMagic160(BattleChar& caster, int32_t target, int32_t magic);
void UpdateMagic160(MagicEffectTask& task);
bool StartMagic161(BattleChar& caster, int32_t target, int32_t magic);
void UpdateMagic161(MagicEffectTask& task);
bool StartMagic162(BattleChar& caster, int32_t target, int32_t magic);
void UpdateMagic162(MagicEffectTask& task);
bool StartMagic163(BattleChar& caster, int32_t target, int32_t magic);
void UpdateMagic163(MagicEffectTask& task);
bool StartMagic164(BattleChar& caster, int32_t target, int32_t magic);
void UpdateMagic164(MagicEffectTask& task);

// The monsters' own moves: 171 the self-destruction, 172 the leap out of the field, 173 the long
// sleep, 174 the slam back onto the target, 175 the enemies walked to fixed places, 176 the
// thrown projectile, 177 the hits along the caster's line.
bool StartMagic171(BattleChar& caster, int32_t target, int32_t magic);
void UpdateMagic171(MagicEffectTask& task);
bool StartMagic172(BattleChar& caster, int32_t target, int32_t magic);
void UpdateMagic172(MagicEffectTask& task);
bool StartMagic173(BattleChar& caster, int32_t target, int32_t magic);
void UpdateMagic173(MagicEffectTask& task);
bool StartMagic174(BattleChar& caster, int32_t target, int32_t magic);
void UpdateMagic174(MagicEffectTask& task);
bool StartMagic175(BattleChar& caster, int32_t target, int32_t magic);
void UpdateMagic175(MagicEffectTask& task);
bool StartMagic176(BattleChar& caster, int32_t target, int32_t magic);
void UpdateMagic176(MagicEffectTask& task);
bool StartMagic177(BattleChar& caster, int32_t target, int32_t magic);
void UpdateMagic177(MagicEffectTask& task);
// 178 the pulsing image that drains MP (179 hits, 180 both), 196 the double strike, 197 the jump
// attack.
// 186 the closing effect of a won battle.
bool StartMagic186(BattleChar& caster, int32_t target, int32_t magic);
void UpdateMagic186(MagicEffectTask& task);
bool StartMagic178(BattleChar& caster, int32_t target, int32_t magic);
void UpdateMagic178(MagicEffectTask& task);
bool StartMagic196(BattleChar& caster, int32_t target, int32_t magic);
void UpdateMagic196(MagicEffectTask& task);
bool StartMagic197(BattleChar& caster, int32_t target, int32_t magic);
void UpdateMagic197(MagicEffectTask& task);

// The scripted effects: 78 the enemies' arrival from above (also the cast of 79), 166 the shock
// wave, 167 the column, 168 the triple attack with battle slots 8 and 9, 169 the channelled aura.
bool StartMagic078(BattleChar& caster, int32_t target, int32_t magic);
void UpdateMagic078(MagicEffectTask& task);
bool StartMagic166(BattleChar& caster, int32_t target, int32_t magic);
void UpdateMagic166(MagicEffectTask& task);
bool StartMagic167(BattleChar& caster, int32_t target, int32_t magic);
void UpdateMagic167(MagicEffectTask& task);
bool StartMagic168(BattleChar& caster, int32_t target, int32_t magic);
void UpdateMagic168(MagicEffectTask& task);
bool StartMagic169(BattleChar& caster, int32_t target, int32_t magic);
void UpdateMagic169(MagicEffectTask& task);
// 79 the formation shuffle (cast as 78), 170 the joint revival of battle slots 8 and 9.
void UpdateMagic079(MagicEffectTask& task);
bool StartMagic170(BattleChar& caster, int32_t target, int32_t magic);
void UpdateMagic170(MagicEffectTask& task);

// The moves over the whole field: 181 the lens blast, 184 the leap that throws rocks, 185 the
// double hop, 187 the triple charge.
bool StartMagic181(BattleChar& caster, int32_t target, int32_t magic);
void UpdateMagic181(MagicEffectTask& task);
bool StartMagic184(BattleChar& caster, int32_t target, int32_t magic);
void UpdateMagic184(MagicEffectTask& task);
bool StartMagic185(BattleChar& caster, int32_t target, int32_t magic);
void UpdateMagic185(MagicEffectTask& task);
bool StartMagic187(BattleChar& caster, int32_t target, int32_t magic);
void UpdateMagic187(MagicEffectTask& task);

// Combination magic, cast by a pair (the partner pays at the cast) or alone in the solo forms:
// 61 (195) and 62 the rising columns, 64 the circling ring, 65 (193) the lightning, 67 and 70
// (191) the spirals, 68 (183, 194) and 71 the swaying parts, 69 the slides, 72 (192) the flames,
// 73 (182, 190) the chains and falling shards, 74 the caster's doubles.
bool StartMagic061(BattleChar& caster, int32_t target, int32_t magic);
void UpdateMagic061(MagicEffectTask& task);
bool StartMagic062(BattleChar& caster, int32_t target, int32_t magic);
void UpdateMagic062(MagicEffectTask& task);
bool StartMagic064(BattleChar& caster, int32_t target, int32_t magic);
void UpdateMagic064(MagicEffectTask& task);
bool StartMagic065(BattleChar& caster, int32_t target, int32_t magic);
void UpdateMagic065(MagicEffectTask& task);
bool StartMagic067(BattleChar& caster, int32_t target, int32_t magic);
void UpdateMagic067(MagicEffectTask& task);
bool StartMagic068(BattleChar& caster, int32_t target, int32_t magic);
void UpdateMagic068(MagicEffectTask& task);
bool StartMagic069(BattleChar& caster, int32_t target, int32_t magic);
void UpdateMagic069(MagicEffectTask& task);
bool StartMagic070(BattleChar& caster, int32_t target, int32_t magic);
void UpdateMagic070(MagicEffectTask& task);
bool StartMagic071(BattleChar& caster, int32_t target, int32_t magic);
void UpdateMagic071(MagicEffectTask& task);
bool StartMagic072(BattleChar& caster, int32_t target, int32_t magic);
void UpdateMagic072(MagicEffectTask& task);
bool StartMagic073(BattleChar& caster, int32_t target, int32_t magic);
void UpdateMagic073(MagicEffectTask& task);
bool StartMagic074(BattleChar& caster, int32_t target, int32_t magic);
void UpdateMagic074(MagicEffectTask& task);
// The support magic. Healing: 31 (and 32, 34, 87, 88, 129, 133, 136, 150-152) the single heal,
// 43 (and the items' 156-158) the heal without a bounce, 33 the heal of all allies, 35 revival,
// 38 the cures, 104 MP, 108 the mark against sleep, 110 the party's shield. Status: 44 the
// statuses with a duration (53 with a lasting mark), 51 hiding, 52 revealing, 80 and 107 the
// party-wide statuses, 109 petrification, 55 the exclusive turn. 25 the summon, 145 the double,
// 99 and 100 the warps.
bool StartMagic031(BattleChar& caster, int32_t target, int32_t magic);
void UpdateMagic031(MagicEffectTask& task);
void UpdateMagic043(MagicEffectTask& task);
bool StartMagic033(BattleChar& caster, int32_t target, int32_t magic);
void UpdateMagic033(MagicEffectTask& task);
bool StartMagic035(BattleChar& caster, int32_t target, int32_t magic);
void UpdateMagic035(MagicEffectTask& task);
bool StartMagic038(BattleChar& caster, int32_t target, int32_t magic);
void UpdateMagic038(MagicEffectTask& task);
bool StartMagic104(BattleChar& caster, int32_t target, int32_t magic);
void UpdateMagic104(MagicEffectTask& task);
void UpdateMagic108(MagicEffectTask& task);
bool StartMagic110(BattleChar& caster, int32_t target, int32_t magic);
void UpdateMagic110(MagicEffectTask& task);
bool StartMagic044(BattleChar& caster, int32_t target, int32_t magic);
void UpdateMagic044(MagicEffectTask& task);
void UpdateMagic053(MagicEffectTask& task);
bool StartMagic051(BattleChar& caster, int32_t target, int32_t magic);
void UpdateMagic051(MagicEffectTask& task);
bool StartMagic052(BattleChar& caster, int32_t target, int32_t magic);
void UpdateMagic052(MagicEffectTask& task);
bool StartMagic080(BattleChar& caster, int32_t target, int32_t magic);
void UpdateMagic080(MagicEffectTask& task);
bool StartMagic107(BattleChar& caster, int32_t target, int32_t magic);
void UpdateMagic107(MagicEffectTask& task);
bool StartMagic109(BattleChar& caster, int32_t target, int32_t magic);
void UpdateMagic109(MagicEffectTask& task);
void UpdateMagic055(MagicEffectTask& task);
bool StartMagic025(BattleChar& caster, int32_t target, int32_t magic);
void UpdateMagic025(MagicEffectTask& task);
bool StartMagic145(BattleChar& caster, int32_t target, int32_t magic);
void UpdateMagic145(MagicEffectTask& task);
bool StartMagic099(BattleChar& caster, int32_t target, int32_t magic);
void UpdateMagic099(MagicEffectTask& task);
bool StartMagic100(BattleChar& caster, int32_t target, int32_t magic);
void UpdateMagic100(MagicEffectTask& task);

}  // namespace zr3
