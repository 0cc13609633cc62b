/*
 * Turns the text of a content table into typed rows, checks them against the owner's schema and
 * hands them to its accept function. LoadContentTable finds and reads the file,
 * InstallContentTable parses the text and calls accept, and the Parser class takes the text line
 * by line: each line is split into tokens, the first line with any tokens must be the column line,
 * and later ones become rows. The first fault ends the work, and its message travels up through
 * the error pointers until LoadContentTable prints it. Accept runs only after the whole text has
 * passed, so an owner never sees part of a damaged table.
 */
#include "engine/content_table.h"

#include <charconv>
#include <cstdio>
#include <map>
#include <utility>

#include "engine/file.h"
#include "engine/path.h"
#include "platform/files.h"
#include "platform/text_encoding.h"

namespace zr3 {
namespace {

constexpr std::string_view kColumnsWord = "columns";
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// One value of a line: a bare word, or a quoted text with its escapes resolved.
struct Token {
  std::string text;
  // Keeps "5" apart from 5: an Int column refuses a quoted token, a Text column refuses a bare
  // one.
  bool quoted = false;
};

std::string LineError(const std::string& path, size_t line, std::string_view what) {
  return path + " line " + std::to_string(line) + ": " + std::string(what);
}

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

// Reads a quoted text that starts at line[*pos] (the opening quote); *pos ends after the closing
// quote. Only \" and \\ are escapes; control characters are refused.
bool ReadQuoted(std::string_view line, size_t* pos, std::string* out, std::string* what) {
  for (size_t i = *pos + 1; i < line.size(); ++i) {
    const char c = line[i];
    if (c == '"') {
      *pos = i + 1;
      return true;
    }
    // The cast matters where char is signed: UTF-8 bytes from 0x80 up would otherwise compare
    // below 0x20 and be refused. A tab inside a text is refused here too.
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
      *what = "a text holds a control character";
      return false;
    }
    if (c == '\\') {
      if (i + 1 >= line.size() || (line[i + 1] != '"' && line[i + 1] != '\\')) {
        *what = "a text holds a backslash that is not \\\" or \\\\";
        return false;
      }
      // Steps onto the escaped character, which is then appended without passing the closing-quote
      // test above.
      ++i;
    }
    out->push_back(line[i]);
  }
  *what = "a text is not closed by a double quote";
  return false;
}

// Splits a line into values; a '#' outside a text starts a comment.
bool Tokenize(std::string_view line, std::vector<Token>* tokens, std::string* what) {
  size_t pos = 0;
  while (pos < line.size()) {
    if (IsBlank(line[pos])) {
      ++pos;
      continue;
    }
    // Reached only between values. A '#' inside a quoted text is consumed by ReadQuoted and stays
    // part of the text.
    if (line[pos] == '#') break;
    Token token;
    if (line[pos] == '"') {
      token.quoted = true;
      if (!ReadQuoted(line, &pos, &token.text, what)) return false;
      // Two values need a blank between them, so "a""b" and "a"5 are refused, while a comment may
      // follow the closing quote directly.
      if (pos < line.size() && !IsBlank(line[pos]) && line[pos] != '#') {
        *what = "a text is followed by more than a space";
        return false;
      }
    } else {
      const size_t start = pos;
      // A '#' also ends a bare word: 12#note gives the value 12 and a comment.
      while (pos < line.size() && !IsBlank(line[pos]) && line[pos] != '#') {
        if (line[pos] == '"') {
          *what = "a double quote stands inside a word";
          return false;
        }
        ++pos;
      }
      token.text = line.substr(start, pos - start);
    }
    tokens->push_back(std::move(token));
  }
  return true;
}

// A decimal or 0x hexadecimal integer with an optional minus sign.
std::optional<int64_t> ParseInt(std::string_view word) {
  const bool negative = word.starts_with('-');
  if (negative) word.remove_prefix(1);
  int base = 10;
  // The prefix is looked for after the sign, so -0x10 gives -16. It has to be removed by hand
  // because from_chars does not accept it; a leading zero alone stays decimal, and 010 gives 10.
  if (word.starts_with("0x") || word.starts_with("0X")) {
    base = 16;
    word.remove_prefix(2);
  }
  uint64_t magnitude = 0;
  const auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), magnitude, base);
  // The end check refuses words with a valid start, such as 12a. The empty check covers a lone "-"
  // or "0x". A second minus sign fails as well, since from_chars takes no sign for an unsigned
  // type.
  if (word.empty() || ec != std::errc() || end != word.data() + word.size()) return std::nullopt;
  // 2^63, the magnitude of INT64_MIN. Negative numbers may reach it, positive ones must stay one
  // below.
  constexpr uint64_t kLimit = uint64_t{1} << 63;
  if (magnitude > (negative ? kLimit : kLimit - 1)) return std::nullopt;
  if (!negative) return static_cast<int64_t>(magnitude);
  // INT64_MIN is returned by name because its magnitude has no positive int64_t form to negate.
  return magnitude == kLimit ? INT64_MIN : -static_cast<int64_t>(magnitude);
}

// A max_count at or below count, such as the default 0, means the count is fixed.
size_t MaxCount(const TableColumn& column) {
  return column.max_count > column.count ? column.max_count : column.count;
}

// How a column reads on the column line: "name", "name*4" or "name*0..8".
std::string ColumnSpec(const TableColumn& column) {
  std::string spec = column.name;
  if (MaxCount(column) != column.count) {
    spec += "*" + std::to_string(column.count) + ".." + std::to_string(MaxCount(column));
  } else if (column.count != 1) {
    spec += "*" + std::to_string(column.count);
  }
  return spec;
}

std::string ColumnLine(const TableSchema& schema) {
  std::string line(kColumnsWord);
  for (const TableColumn& column : schema.columns) line += " " + ColumnSpec(column);
  return line;
}

// Compares token by token, so the spacing of the column line is free, but names, order and count
// suffixes must match the schema exactly. The size test comes first and ensures that tokens[0]
// exists.
bool IsColumnLine(const std::vector<Token>& tokens, const TableSchema& schema) {
  if (tokens.size() != schema.columns.size() + 1 || tokens[0].quoted ||
      tokens[0].text != kColumnsWord) {
    return false;
  }
  for (size_t i = 0; i < schema.columns.size(); ++i) {
    if (tokens[i + 1].quoted || tokens[i + 1].text != ColumnSpec(schema.columns[i])) return false;
  }
  return true;
}

std::string RangeText(int64_t min, int64_t max) {
  return std::to_string(min) + ".." + std::to_string(max);
}

bool ReadValue(const TableColumn& column, const Token& token, TableValue* value,
               std::string* what) {
  const std::string name = column.name;
  if (column.type == ColumnType::Int) {
    const std::optional<int64_t> number = token.quoted ? std::nullopt : ParseInt(token.text);
    if (!number) {
      *what = name + ": \"" + token.text + "\" is not a number";
    } else if (*number < column.min || *number > column.max) {
      *what = name + ": " + token.text + " is outside " + RangeText(column.min, column.max);
    } else {
      value->number = *number;
      return true;
    }
    return false;
  }
  if (!token.quoted) {
    *what = name + ": " + token.text + " is not a text in double quotes";
    return false;
  }
  std::optional<std::string> cp932 = platform::Utf8ToCp932(token.text);
  if (!cp932) {
    *what = name + ": the text has no Shift-JIS (CP932) form";
    return false;
  }
  // The limits apply to the converted bytes, not to the UTF-8 ones: a text of two kanji takes 6
  // bytes in the file but counts as 4 here.
  const auto bytes = static_cast<int64_t>(cp932->size());
  if (bytes < column.min || bytes > column.max) {
    *what = name + ": the text has " + std::to_string(bytes) + " bytes where the table takes " +
            RangeText(column.min, column.max);
    return false;
  }
  value->text = std::move(*cp932);
  return true;
}

// The values of one row, column by column; the last column takes what is left.
std::optional<TableRow> ReadRow(size_t line, const std::vector<Token>& tokens,
                                const TableSchema& schema, std::string* what) {
  // Only the last column may vary in length. With fixed counts 1 and 1 and a last column of 0..8,
  // fewest is 2 and most is 2 - 0 + 8 = 10.
  size_t fewest = 0;
  for (const TableColumn& column : schema.columns) fewest += column.count;
  const size_t most = schema.columns.empty()
                          ? 0
                          : fewest - schema.columns.back().count + MaxCount(schema.columns.back());
  if (tokens.size() < fewest || tokens.size() > most) {
    *what = std::to_string(tokens.size()) + " values where the table has " +
            (fewest == most ? std::to_string(fewest) : RangeText(fewest, most));
    return std::nullopt;
  }
  std::vector<std::vector<TableValue>> cells(schema.columns.size());
  size_t next = 0;
  for (size_t c = 0; c < schema.columns.size(); ++c) {
    const TableColumn& column = schema.columns[c];
    const bool last = c + 1 == schema.columns.size();
    // The range check above keeps this subtraction from wrapping and next inside tokens. In the
    // example, a row of 5 tokens leaves 3 for the last column.
    const size_t count = last ? tokens.size() - next : column.count;
    cells[c].resize(count);
    for (size_t k = 0; k < count; ++k) {
      if (!ReadValue(column, tokens[next++], &cells[c][k], what)) return std::nullopt;
    }
  }
  return TableRow(line, std::move(cells));
}

std::string RowCountError(const std::string& path, size_t rows, const TableSchema& schema) {
  std::string needs;
  if (schema.min_rows == schema.max_rows) {
    needs = std::to_string(schema.min_rows);
  } else if (rows < schema.min_rows) {
    needs = "at least " + std::to_string(schema.min_rows);
  } else {
    needs = "at most " + std::to_string(schema.max_rows);
  }
  return path + ": " + std::to_string(rows) + " rows where the table needs " + needs;
}

// State of a single parse. It refers to the caller's schema and error string, which must outlive
// it, and Run moves the rows out, so each text needs a new Parser.
class Parser {
 public:
  Parser(const TableSchema& schema, std::string* error)
      : schema_(schema), path_(std::string(kTablesFolder) + "/" + schema.file), error_(error) {}

  std::optional<ContentTable> Run(std::string_view text) {
    if (text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());
    size_t line = 0;
    while (!text.empty()) {
      const size_t end = text.find('\n');
      std::string_view content = text.substr(0, end);
      // A last line without a newline is still read, and a newline at the very end adds no extra
      // line.
      text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
      if (content.ends_with('\r')) content.remove_suffix(1);
      // Every physical line is counted, including blank and comment lines, so the numbers in
      // messages match a text editor.
      if (!ReadLine(++line, content)) return std::nullopt;
    }
    if (!seen_columns_) return Fail(path_ + ": no column line \"" + ColumnLine(schema_) + "\"");
    if (rows_.size() < schema_.min_rows || rows_.size() > schema_.max_rows) {
      return Fail(RowCountError(path_, rows_.size(), schema_));
    }
    return ContentTable(path_, std::move(rows_));
  }

 private:
  std::nullopt_t Fail(std::string message) {
    *error_ = std::move(message);
    return std::nullopt;
  }

  bool ReadLine(size_t line, std::string_view content) {
    std::vector<Token> tokens;
    std::string what;
    if (!Tokenize(content, &tokens, &what)) return LineFault(line, what);
    // Blank and comment lines are skipped before the column line is looked for, so a file may open
    // with comments.
    if (tokens.empty()) return true;
    if (!seen_columns_) {
      seen_columns_ = IsColumnLine(tokens, schema_);
      if (seen_columns_) return true;
      return LineFault(line,
                       "the first line of the table must read \"" + ColumnLine(schema_) + "\"");
    }
    std::optional<TableRow> row = ReadRow(line, tokens, schema_, &what);
    if (!row) return LineFault(line, what);
    if (schema_.keyed && !KeyIsNew(*row)) return false;
    rows_.push_back(std::move(*row));
    return true;
  }

  bool KeyIsNew(const TableRow& row) {
    // emplace leaves an existing entry alone, so on a duplicate at->second is still the line that
    // gave the key first. Int(0) needs the first column to hold at least one value.
    const auto [at, inserted] = keys_.emplace(row.Int(0), row.line());
    if (inserted) return true;
    return LineFault(row.line(),
                     std::string(schema_.columns[0].name) + " " + std::to_string(row.Int(0)) +
                         " is given again (first on line " + std::to_string(at->second) + ")");
  }

  bool LineFault(size_t line, std::string_view what) {
    *error_ = LineError(path_, line, what);
    return false;
  }

  const TableSchema& schema_;
  std::string path_;
  std::string* error_;
  bool seen_columns_ = false;
  std::vector<TableRow> rows_;
  std::map<int64_t, size_t> keys_;  // key value -> its line
};

std::optional<std::string> ReadTableFile(const std::string& path, std::string* error) {
  File file;
  if (!file.OpenRead(path)) {
    *error = "cannot read it";
    return std::nullopt;
  }
  const int64_t size = file.Size();
  // Checked before the buffer is allocated. The limit of 4 MiB also keeps the narrowing to
  // uint32_t in the read loop below lossless.
  if (size < 0 || static_cast<uint64_t>(size) > kMaxTableFileBytes) {
    *error = "it is larger than " + std::to_string(kMaxTableFileBytes) + " bytes";
    return std::nullopt;
  }
  std::string text(static_cast<size_t>(size), '\0');
  // A read may deliver less than was asked for, so it is repeated until the buffer is full; 0
  // before that counts as failure. An empty file skips the loop and later fails for want of a
  // column line.
  for (size_t done = 0; done < text.size();) {
    const uint32_t n = file.Read(text.data() + done, static_cast<uint32_t>(text.size() - done));
    if (n == 0) {
      *error = "it could not be read to its end";
      return std::nullopt;
    }
    done += n;
  }
  return text;
}

}  // namespace

std::string ContentTable::Error(const TableRow& row, std::string_view what) const {
  return LineError(path_, row.line(), what);
}

std::optional<ContentTable> ParseContentTable(std::string_view text, const TableSchema& schema,
                                              std::string* error) {
  return Parser(schema, error).Run(text);
}

bool InstallContentTable(const TableSchema& schema, std::string_view text, std::string* error) {
  const std::optional<ContentTable> table = ParseContentTable(text, schema, error);
  return table && (schema.accept == nullptr || schema.accept(*table, error));
}

bool LoadContentTable(const TableSchema& schema) {
  const std::string name = std::string(kTablesFolder) + "/" + schema.file;
  const std::optional<std::string> path = MakePath(name, ProgramDirectory());
  std::string error = "cannot read it";
  // Only a file that does not exist counts as left out. One that exists but cannot be read or
  // parsed is an error even for an optional table.
  if (schema.optional && path && !platform::FileExists(*path)) {
    // The empty table does not go through the parser, so min_rows is not applied. Accept is still
    // called, which lets the owner install, or refuse, a table without rows.
    if (schema.accept == nullptr || schema.accept(ContentTable(name, {}), &error)) return true;
    std::fprintf(stderr, "zr3: %s\n", error.c_str());
    return false;
  }
  // Without a path the error keeps its initial "cannot read it".
  std::optional<std::string> text = path ? ReadTableFile(*path, &error) : std::nullopt;
  if (!text) {
    std::fprintf(stderr, "zr3: content table %s in %s: %s\n", name.c_str(),
                 ProgramDirectory().c_str(), error.c_str());
    return false;
  }
  if (InstallContentTable(schema, *text, &error)) return true;
  std::fprintf(stderr, "zr3: %s\n", error.c_str());
  return false;
}

}  // namespace zr3
