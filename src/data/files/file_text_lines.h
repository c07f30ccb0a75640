#pragma once
// The lines of a text file (CSV and line forms): a UTF-8 byte-order mark is dropped, lines end at
// LF with an optional CR before it, and a last empty line after the final line end is no line.
#include <cstddef>
#include <string_view>
#include <vector>

std::vector<std::string_view> SplitFileLines(std::string_view content);

// A line counts only when it is complete: the number (1-based) of a last line that has text but
// no line end (the file was cut off, or its last line left unfinished), else 0.
int UnfinishedLastLine(std::string_view content);
constexpr const char* kUnfinishedLineReason =
    "ends without a line end: the file was cut off, or its last line is unfinished";
// A line of nothing but blanks (spaces, tabs): it holds no item and is passed over.
bool IsBlankLine(std::string_view line);

// The line (1-based) at byte offsets of one text, for readers that know where an element starts.
// Asked in rising order (document order) it counts every line once.
class TLineCounter {
public:
  explicit TLineCounter(std::string_view content) : FContent(content) {}
  int LineAt(std::ptrdiff_t offset);

private:
  std::string_view FContent;
  std::size_t FCounted = 0;
  int FLine = 1;
};
