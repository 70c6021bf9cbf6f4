#pragma once
// A font file's structure, checked before any font library reads it: every table
// lies inside the file, the tables that index others (loca, glyf, hmtx, cmap, kern)
// are consistent, each glyph outline parses and composites have no cycles. A
// truncated download or a damaged file is refused with a reason instead of being
// trusted.
#include <string>
#include <vector>

namespace bl {

bool CheckFontStructure(const std::vector<unsigned char>& bytes, std::string& why);

} // namespace bl
