#pragma once
// The lines of a text file (CSV and line forms): a UTF-8 byte-order mark is dropped, lines end at
// LF with an optional CR before it, and a last empty line after the final line end is no line.
#include <string_view>
#include <vector>

std::vector<std::string_view> SplitFileLines(std::string_view content);
