/*
 * Splits file text into lines and maps byte offsets to line numbers without copying the text.
 * Every line handed out is a view into the given content, so that content must outlive the reader
 * and the counter.
 */
#include "data/files/file_text_lines.h"

#include <algorithm>

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

}  // namespace

TFileLines::TFileLines(std::string_view content) : FRest(content) {
  if (FRest.substr(0, 3) == kByteOrderMark) FRest.remove_prefix(3);
  // An empty file, or one holding only the mark, yields no line.
  FDone = FRest.empty();
}

bool TFileLines::Next(std::string_view& line) {
  if (FDone) return false;
  const size_t end = FRest.find('\n');
  line = FRest.substr(0, end);
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  if (end == std::string_view::npos) FDone = true;
  else FRest.remove_prefix(end + 1);
  // Stopping once nothing is left after a line end means "a\n" gives one line, not a second empty
  // one.
  FDone = FDone || FRest.empty();
  ++FNumber;
  return true;
}

bool IsBlankLine(std::string_view line) {
  return line.find_first_not_of(" \t") == std::string_view::npos;
}

bool UnfinishedLastLine(std::string_view content, int& number, std::string_view& text) {
  if (content.substr(0, 3) == kByteOrderMark) content.remove_prefix(3);
  if (content.empty() || content.back() == '\n') return false;
  const size_t lastEnd = content.rfind('\n');
  text = lastEnd == std::string_view::npos ? content : content.substr(lastEnd + 1);
  if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
  if (IsBlankLine(text)) return false;
  // The unfinished line's number is one more than the line ends before it, so "a\nb" gives 2.
  number = static_cast<int>(std::count(content.begin(), content.end(), '\n')) + 1;
  return true;
}

int TLineCounter::LineAt(std::ptrdiff_t offset) {
  if (offset < 0) return 0;
  const size_t at = std::min(static_cast<size_t>(offset), FContent.size());
  // An offset smaller than the last one asked restarts the count from the top.
  if (at < FCounted) {
    FCounted = 0;
    FLine = 1;
  }
  FLine += static_cast<int>(std::count(FContent.begin() + static_cast<std::ptrdiff_t>(FCounted),
                                       FContent.begin() + static_cast<std::ptrdiff_t>(at), '\n'));
  FCounted = at;
  return FLine;
}
