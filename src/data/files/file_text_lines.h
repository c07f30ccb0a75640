#pragma once
// The lines of a text file (CSV and line forms): a UTF-8 byte-order mark is dropped, lines end at
// LF with an optional CR before it, and a last empty line after the final line end is no line.
#include <cstddef>
#include <string_view>

// Read one after the other, so a file of many short lines costs no list of them.
class TFileLines {
public:
  explicit TFileLines(std::string_view content);
  // The next line, without its line end; false when no line is left.
  bool Next(std::string_view& line);
  // The number (1-based) of the line Next gave last.
  int Number() const { return FNumber; }

private:
  std::string_view FRest;
  bool FDone = false;
  int FNumber = 0;
};

// A line counts only when it is complete: true for a last line that has text but no line end
// (the file was cut off, or its last line left unfinished), with its number (1-based) and text.
bool UnfinishedLastLine(std::string_view content, int& number, std::string_view& text);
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
