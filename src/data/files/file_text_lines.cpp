#include "data/files/file_text_lines.h"

#include <algorithm>

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

}  // namespace

std::vector<std::string_view> SplitFileLines(std::string_view content) {
  if (content.substr(0, 3) == kByteOrderMark) content.remove_prefix(3);
  std::vector<std::string_view> lines;
  while (!content.empty()) {
    const size_t end = content.find('\n');
    std::string_view line = content.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    if (end == std::string_view::npos) break;
    content.remove_prefix(end + 1);
  }
  return lines;
}

bool IsBlankLine(std::string_view line) {
  return line.find_first_not_of(" \t") == std::string_view::npos;
}

int UnfinishedLastLine(std::string_view content) {
  if (content.substr(0, 3) == kByteOrderMark) content.remove_prefix(3);
  if (content.empty() || content.back() == '\n') return 0;
  const size_t lastEnd = content.rfind('\n');
  std::string_view last = lastEnd == std::string_view::npos ? content : content.substr(lastEnd + 1);
  if (!last.empty() && last.back() == '\r') last.remove_suffix(1);
  if (IsBlankLine(last)) return 0;
  return static_cast<int>(std::count(content.begin(), content.end(), '\n')) + 1;
}

int TLineCounter::LineAt(std::ptrdiff_t offset) {
  if (offset < 0) return 0;
  const size_t at = std::min(static_cast<size_t>(offset), FContent.size());
  if (at < FCounted) {
    FCounted = 0;
    FLine = 1;
  }
  FLine += static_cast<int>(std::count(FContent.begin() + static_cast<std::ptrdiff_t>(FCounted),
                                       FContent.begin() + static_cast<std::ptrdiff_t>(at), '\n'));
  FCounted = at;
  return FLine;
}
