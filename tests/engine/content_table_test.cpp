/*
 * Feeds small text tables to the content table code and compares either the typed rows or the
 * exact error text that comes back. The parser tests share one schema and two helpers, one for
 * text that must parse and one for text that must fail. Later tests add an accept callback that
 * copies the row names into a global, first with text held in memory and then with files in a
 * temporary program directory. That global outlives a test, so the fixture clears it before each
 * of its tests.
 */
#include "engine/content_table.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/system.h"
#include "tests/support/temp_dir.h"

namespace zr3 {
namespace {

// A column's place here is the index passed to Int, Text and Count: id 0, name 1, bonus 2, moves
// 3. A row needs one id, one name, two bonuses and up to three moves, which gives the 4..7 values
// quoted in the error texts.
constexpr TableColumn kColumns[] = {
    {.name = "id", .type = ColumnType::Int, .min = 0, .max = 99},
    {.name = "name", .type = ColumnType::Text, .min = 1, .max = 8},
    {.name = "bonus", .type = ColumnType::Int, .min = -500, .max = 500, .count = 2},
    {.name = "moves", .type = ColumnType::Int, .min = 0, .max = 0xFFFF, .count = 0, .max_count = 3},
};
// With keyed set, an id that appears twice is an error. The fault cases also go past both row
// limits, with 0 and with 4 rows.
const TableSchema kSchema{
    .file = "things.txt", .columns = kColumns, .min_rows = 1, .max_rows = 3, .keyed = true};

// On failure this reports the parser's error and returns a table with no rows, so a caller must
// assert the row count before it indexes a row.
ContentTable Parse(const std::string& text) {
  std::string error;
  std::optional<ContentTable> table = ParseContentTable(text, kSchema, &error);
  EXPECT_TRUE(table) << error;
  return table.value_or(ContentTable("", {}));
}

std::string ParseError(const std::string& text) {
  std::string error;
  EXPECT_FALSE(ParseContentTable(text, kSchema, &error)) << text;
  return error;
}

TEST(ContentTable, ReadsTypedColumnsAroundCommentsBlankLinesAndWindowsLineEnds) {
  const ContentTable table = Parse(
      "\xEF\xBB\xBF# things\r\n"
      "\r\n"
      "columns id name bonus*2 moves*0..3   # the column line\r\n"
      "0  \"a\\\"b\\\\\"  -500 500\r\n"
      "\t99 \"木の剣\" 0x1F -0x10 0xffff 7 0 # three moves\n"
      "# the end, without a line end\n"
      "5 \"#\" 0 0");
  ASSERT_EQ(table.rows().size(), 3u);
  EXPECT_EQ(table.path(), "tables/things.txt");
  const TableRow& first = table.rows()[0];
  EXPECT_EQ(first.line(), 4u);
  EXPECT_EQ(first.Int(0), 0);
  EXPECT_EQ(first.Text(1), "a\"b\\");
  EXPECT_EQ(first.Int(2, 0), -500);
  EXPECT_EQ(first.Int(2, 1), 500);
  // The four values of this row are used up by id, name and the two bonuses, so nothing is left
  // for moves.
  EXPECT_EQ(first.Count(3), 0u);
  const TableRow& second = table.rows()[1];
  EXPECT_EQ(second.line(), 5u);
  EXPECT_EQ(second.Int(0), 99);
  // The text is held converted: three characters are 9 bytes in UTF-8 but 6 here, and it is the 6
  // that must fit the column's limit of 8.
  EXPECT_EQ(second.Text(1), "\x96\xD8\x82\xCC\x8C\x95");  // CP932
  EXPECT_EQ(second.Int(2, 0), 31);
  EXPECT_EQ(second.Int(2, 1), -16);
  ASSERT_EQ(second.Count(3), 3u);
  EXPECT_EQ(second.Int(3, 0), 0xFFFF);
  EXPECT_EQ(second.Int(3, 2), 0);
  EXPECT_EQ(table.rows()[2].line(), 7u);
  // Inside quotes a # is text and does not start a comment.
  EXPECT_EQ(table.rows()[2].Text(1), "#");
}

TEST(ContentTable, AFaultNamesTheFileTheLineAndWhatIsWrong) {
  const std::string head = "columns id name bonus*2 moves*0..3\n";
  struct Case {
    std::string text;
    std::string error;
  };
  const Case cases[] = {
      {"", "tables/things.txt: no column line \"columns id name bonus*2 moves*0..3\""},
      {"# only a comment\n\ncolumns id name bonus moves*0..3\n",
       "tables/things.txt line 3: the first line of the table must read \"columns id name bonus*2 "
       "moves*0..3\""},
      {head + "1 \"a\" 0\n", "tables/things.txt line 2: 3 values where the table has 4..7"},
      {head + "1 \"a\" 0 0 1 2 3 4\n",
       "tables/things.txt line 2: 8 values where the table has 4..7"},
      {head + "100 \"a\" 0 0\n", "tables/things.txt line 2: id: 100 is outside 0..99"},
      {head + "-1 \"a\" 0 0\n", "tables/things.txt line 2: id: -1 is outside 0..99"},
      {head + "1 \"a\" -501 0\n", "tables/things.txt line 2: bonus: -501 is outside -500..500"},
      {head + "1 \"a\" 0 0x1F5\n", "tables/things.txt line 2: bonus: 0x1F5 is outside -500..500"},
      {head + "1 \"a\" 0 0 0x10000\n",
       "tables/things.txt line 2: moves: 0x10000 is outside 0..65535"},
      {head + "0x1G \"a\" 0 0\n", "tables/things.txt line 2: id: \"0x1G\" is not a number"},
      {head + "1 \"a\" 0 -\n", "tables/things.txt line 2: bonus: \"-\" is not a number"},
      {head + "1 \"a\" 0 9223372036854775808\n",
       "tables/things.txt line 2: bonus: \"9223372036854775808\" is not a number"},
      {head + "\"1\" \"a\" 0 0\n", "tables/things.txt line 2: id: \"1\" is not a number"},
      {head + "1 a 0 0\n", "tables/things.txt line 2: name: a is not a text in double quotes"},
      {head + "1 \"\" 0 0\n",
       "tables/things.txt line 2: name: the text has 0 bytes where the table takes 1..8"},
      {head + "1 \"木の剣木の剣\" 0 0\n",
       "tables/things.txt line 2: name: the text has 12 bytes where the table takes 1..8"},
      {head + "1 \"\xF0\x9F\x98\x80\" 0 0\n",
       "tables/things.txt line 2: name: the text has no Shift-JIS (CP932) form"},
      {head + "1 \"ab 0 0\n", "tables/things.txt line 2: a text is not closed by a double quote"},
      {head + "1 \"a\\n\" 0 0\n",
       "tables/things.txt line 2: a text holds a backslash that is not \\\" or \\\\"},
      {head + "1 \"a\tb\" 0 0\n", "tables/things.txt line 2: a text holds a control character"},
      {head + "1 a\"b\" 0 0\n", "tables/things.txt line 2: a double quote stands inside a word"},
      {head + "1 \"a\"0 0\n", "tables/things.txt line 2: a text is followed by more than a space"},
      {head + "1 \"a\" 0 0\n\n1 \"b\" 0 0\n",
       "tables/things.txt line 4: id 1 is given again (first on line 2)"},
      {head, "tables/things.txt: 0 rows where the table needs at least 1"},
      {head + "1 \"a\" 0 0\n2 \"a\" 0 0\n3 \"a\" 0 0\n4 \"a\" 0 0\n",
       "tables/things.txt: 4 rows where the table needs at most 3"},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseError(c.text), c.error) << c.text;
}

TEST(ContentTable, TheLimitsOfARangeAndOfAnInt64AreAccepted) {
  constexpr TableColumn kWide[] = {
      {.name = "v", .type = ColumnType::Int, .min = INT64_MIN, .max = INT64_MAX, .count = 4}};
  const TableSchema schema{.file = "wide.txt", .columns = kWide};
  std::string error;
  const std::optional<ContentTable> table = ParseContentTable(
      "columns v*4\n-9223372036854775808 9223372036854775807 -0x10 0X7fffffffffffffff\n", schema,
      &error);
  ASSERT_TRUE(table) << error;
  EXPECT_EQ(table->rows()[0].Int(0, 0), INT64_MIN);
  EXPECT_EQ(table->rows()[0].Int(0, 1), INT64_MAX);
  EXPECT_EQ(table->rows()[0].Int(0, 2), -16);
  EXPECT_EQ(table->rows()[0].Int(0, 3), INT64_MAX);
  // This is 2^63, one more than INT64_MAX. It must be refused, not wrapped round to INT64_MIN,
  // which the column's range would accept.
  EXPECT_TRUE(ParseContentTable("columns v*4\n0x8000000000000000 0 0 0\n", schema, &error) ==
              std::nullopt);
}

// The owner's records: the names of the rows, taken only when every row is good.
std::vector<std::string> Names;

// Collects into a local list and assigns the global after the loop, so a table refused at a late
// row leaves the earlier names in place.
bool AcceptNames(const ContentTable& table, std::string* error) {
  std::vector<std::string> names;
  for (const TableRow& row : table.rows()) {
    // Equal bonuses pass: the tests take 1 1 and refuse 2 1.
    if (row.Int(2, 0) > row.Int(2, 1)) {
      *error = table.Error(row, "the first bonus is larger than the second");
      return false;
    }
    names.push_back(row.Text(1));
  }
  Names = names;
  return true;
}

// Works on a copy, so the tests that parse with kSchema itself run without the callback.
TableSchema NamesSchema() {
  TableSchema schema = kSchema;
  schema.accept = AcceptNames;
  return schema;
}

TEST(ContentTable, TheOwnerTakesTheRowsOrRefusesOneByItsLine) {
  const std::string head = "columns id name bonus*2 moves*0..3\n";
  std::string error;
  ASSERT_TRUE(InstallContentTable(NamesSchema(), head + "1 \"a\" 0 1\n2 \"b\" 1 1\n", &error));
  EXPECT_EQ(Names, (std::vector<std::string>{"a", "b"}));
  // Row c is good and row d is refused, yet Names must still hold a and b from the first install,
  // not c.
  EXPECT_FALSE(InstallContentTable(NamesSchema(), head + "1 \"c\" 0 1\n\n2 \"d\" 2 1\n", &error));
  EXPECT_EQ(error, "tables/things.txt line 4: the first bonus is larger than the second");
  EXPECT_EQ(Names, (std::vector<std::string>{"a", "b"}));
}

class LoadContentTableTest : public TempDirTest {
 protected:
  void SetUp() override {
    // The base class provides dir_, so its set-up comes before the use of dir_ below.
    TempDirTest::SetUp();
    platform::SetProgramDirectory(dir_);
    Names.clear();
  }

  // Loads the table and gives what it printed on stderr.
  std::string Load(bool expected) {
    // Each capture must be ended by the matching Get call before the next one starts, so nothing
    // may return between the two.
    testing::internal::CaptureStderr();
    EXPECT_EQ(LoadContentTable(NamesSchema()), expected);
    return testing::internal::GetCapturedStderr();
  }
};

TEST_F(LoadContentTableTest, ReadsTheTablesFolderWithoutRegardToCase) {
  WriteText("Tables/THINGS.TXT", "columns id name bonus*2 moves*0..3\n7 \"x\" 0 0\n");
  EXPECT_EQ(Load(true), "");
  EXPECT_EQ(Names, (std::vector<std::string>{"x"}));
}

TEST_F(LoadContentTableTest, AMissingDamagedOrOversizedTableStopsWithOneLine) {
  EXPECT_EQ(Load(false), "zr3: content table tables/things.txt in " + dir_ + ": cannot read it\n");
  WriteText("tables/things.txt", "columns id name bonus*2 moves*0..3\n7 \"x\" 0\n");
  EXPECT_EQ(Load(false), "zr3: tables/things.txt line 2: 3 values where the table has 4..7\n");
  // This row satisfies the schema; the callback refuses it because 1 is larger than 0.
  WriteText("tables/things.txt", "columns id name bonus*2 moves*0..3\n7 \"x\" 1 0\n");
  EXPECT_EQ(Load(false),
            "zr3: tables/things.txt line 2: the first bonus is larger than the second\n");
  // One byte over the limit. The size must be reported, not the lack of a column line in a file of
  // spaces.
  WriteText("tables/things.txt", std::string(kMaxTableFileBytes + 1, ' '));
  EXPECT_EQ(Load(false), "zr3: content table tables/things.txt in " + dir_ +
                             ": it is larger than 4194304 bytes\n");
  // None of the four failed loads may have stored a name; SetUp left the list empty.
  EXPECT_TRUE(Names.empty());
}

}  // namespace
}  // namespace zr3
