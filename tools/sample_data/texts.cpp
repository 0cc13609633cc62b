#include "tools/sample_data/texts.h"

#include <initializer_list>
#include <optional>
#include <stdexcept>

#include "platform/text_encoding.h"
#include "tools/script_assembler.h"

namespace zr3::sample {

namespace {

// Entries 0..49 of the item texts are the shop texts, ten for each shop type; item n's
// description is entry 50 + n.
constexpr int kShopTexts = 50;

struct Numbered {
  int id;
  const char* text;
};

// A table with one text per id 0 .. count - 1: the given ones, with the message markup of
// script texts ({nl}, {amount}, ...), empty texts elsewhere.
tools::Bytes NumberedTable(int count, std::initializer_list<Numbered> texts) {
  std::vector<std::string> all(count);
  for (const Numbered& t : texts) {
    const std::vector<uint8_t> bytes = tools::EncodeScriptText(t.text);
    all.at(t.id).assign(bytes.begin(), bytes.end());
  }
  return tools::OffsetTextTable(all);
}

}  // namespace

std::string Cp932(const std::string& utf8) {
  std::optional<std::string> bytes = platform::Utf8ToCp932(utf8);
  if (!bytes) throw std::runtime_error("no CP932 form for the text \"" + utf8 + "\"");
  return *bytes;
}

const std::vector<SamplePlace>& SamplePlaces() {
  static const std::vector<SamplePlace> places = {
      {"はじまりの村", 12, 24},
      {"港町ミナト", 20, 29},
      {"王都アルセア", 27, 15},
      {"風の塔", 38, 9},
      {"砂の遺跡", 40, 30},
      {"花の野原", 12, 27},
      // The rooms of the game corner and the floor-switch hall, off the world map.
      {"カードの部屋", 0, 0},
      {"ルーレットの部屋", 0, 0},
      {"床の仕掛けの広間", 0, 0},
  };
  return places;
}

tools::Bytes PlaceNameTable() {
  std::vector<tools::Place> places;
  for (const SamplePlace& p : SamplePlaces()) {
    places.push_back(
        {Cp932(p.name), static_cast<uint16_t>(p.column), static_cast<uint16_t>(p.row)});
  }
  return tools::PlaceTable(places);
}

tools::Bytes ItemTextTable() {
  constexpr int kItems = 500;
  return NumberedTable(kShopTexts + kItems,
                       {
                           // The item shop (type 0).
                           {0, "道具屋「いらっしゃいませ。{nl}何に なさいますか？」"},
                           {1, "道具屋「まいど ありがとうございます。」"},
                           {2, "道具屋「これで よろしいですか？」"},
                           {3, "道具屋「お金が 足りないようですね。」"},
                           {4, "道具屋「Ｒを ゴールドに 換金いたします。」"},
                           {5, "道具屋「もう 持てないようですね。」"},
                           {6, "道具屋「さようで ございますか。」"},
                           {7, "道具屋「%dＲを %dゴールドに{nl}換金いたしますか？」"},
                           // The inn (type 3): the offer, the night, the morning, no money,
                           // declined, the speaker. The inn says its answer (the night, no
                           // money, declined) right after the offer, so the offer ends its
                           // line: the answer takes the next one.
                           {30, "一晩 {amount}ゴールドです。{nl}お泊まりに なりますか？{nl}"},
                           {31, "ごゆっくり どうぞ。"},
                           {32, "おはようございます。{nl}いってらっしゃいませ。"},
                           {33, "お金が 足りないようですね。"},
                           {36, "またの お越しを。"},
                           {39, "宿屋"},
                           // Record 0, the take-off entry of the equipment screen.
                           {kShopTexts + 0, "装備をはずして、欄を空ける。"},
                           {kShopTexts + 1, "木の剣：練習用の軽い剣。"},
                           {kShopTexts + 2, "鉄の剣：よく鍛えた鉄の剣。"},
                           {kShopTexts + 20, "樫の杖：魔力を高める樫の杖。"},
                           {kShopTexts + 40, "革のむち：しなやかな革のむち。"},
                           {kShopTexts + 140, "旅人の服：丈夫な布の服。"},
                           {kShopTexts + 141, "革のよろい：重いが守りは固い。"},
                           {kShopTexts + 160, "革の盾：なめし革を張った盾。"},
                           {kShopTexts + 170, "守りの指輪：魔法から身を守る指輪。"},
                           {kShopTexts + 171, "はやての靴：足が速くなる靴。"},
                           // A gem gives its moves only from a gem slot of the equipment.
                           {kShopTexts + 180,
                            "赤い宝石：炎と氷と雷の力を秘めた宝石。{nl}"
                            "装備の下の宝石欄にはめると、{nl}"
                            "「魔法・技」で攻撃の魔法が使える。"},
                           {kShopTexts + 181,
                            "青い宝石：いやしの力を秘めた宝石。{nl}"
                            "装備の下の宝石欄にはめると、{nl}"
                            "「魔法・技」でいやしの魔法が使える。"},
                           {kShopTexts + 210, "横一列の陣：横一列に並んで戦う。"},
                           {kShopTexts + 211, "三角の陣：三角に並んで戦う。"},
                           {kShopTexts + 240, "旅の紋章：旅人のしるし。"},
                           {kShopTexts + 300, "やくそう：体力を少し回復する。"},
                           {kShopTexts + 301, "どくけし：毒を消す。"},
                           {kShopTexts + 302, "せいすい：魔力を少し回復する。"},
                           {kShopTexts + 320, "けむりだま：けむりを出す玉。"},
                           {kShopTexts + 398, "星のかけら入れ：星のかけらを入れる袋。"},
                           {kShopTexts + 399, "古文書の束：集めた古文書をとじる。"},
                           {kShopTexts + 428, "冒険の手帳：旅の記録をつける。"},
                           {kShopTexts + 429, "世界地図：この世界の地図。"},
                           {kShopTexts + 430, "古い鍵：どこかの扉の鍵。"},
                           {kShopTexts + 450, "星のかけら・赤：赤く光るかけら。"},
                           {kShopTexts + 451, "星のかけら・青：青く光るかけら。"},
                           {kShopTexts + 475, "古文書・一：古い言葉の書。"},
                           {kShopTexts + 476, "古文書・二：古い言葉の書。"},
                       });
}

tools::Bytes MagicTextTable() {
  return NumberedTable(200, {
                                {1, "炎の矢：敵一体に炎のダメージ。"},
                                {2, "氷の刃：敵一体に冷気のダメージ。"},
                                {3, "いかずち：敵全体に雷のダメージ。"},
                                {26, "回し蹴り：そばの敵一体を蹴りとばす。"},
                                {31, "いやし：味方一人の体力を回復する。"},
                                {32, "いやしの風：味方一人の体力を大きく回復する。"},
                                {38, "きよめ：味方一人の毒を消す。"},
                            });
}

tools::Bytes MonsterTextTable() {
  // Per monster: a byte 0, its level, its element (0-6), a byte 3, then the list line:
  // "Lv", the level (2), the name in 12 bytes, the element (2), the defeat count (3); the list
  // fills in level, element and count.
  struct Monster {
    int id;
    int level;
    int element;
    const char* name;
  };
  constexpr Monster kMonsters[] = {
      {1, 1, 2, "スライム"}, {2, 3, 4, "おおこうもり"}, {3, 7, 1, "いしのへい"}};
  std::vector<std::string> texts(8);
  for (const Monster& m : kMonsters) {
    std::string name = Cp932(m.name);
    name.resize(12, ' ');
    std::string entry{'\0', static_cast<char>(m.level), static_cast<char>(m.element), '\3'};
    texts.at(m.id) = entry + "Lv    " + name + "      ";
  }
  return tools::OffsetTextTable(texts);
}

}  // namespace zr3::sample
