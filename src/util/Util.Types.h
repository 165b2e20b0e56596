#pragma once
#include <array>
#include <cstdint>
#include <string>

namespace varelo {

enum class TFileType : uint8_t { ftXLS = 0, ftXLSX = 1, ftTxt = 2, ftXML = 3, ftJSON = 4, ftCSV = 5 };

inline constexpr std::array<const char*, 6> FileTypeExtensions = {"xls", "xlsx", "txt", "xml", "json", "csv"};

// Ordinal of the member whose extension equals the text lower-cased (ASCII
// letters only, no trimming), or -1 when none does.
int StrToFileType(const std::string& extensao);

}  // namespace varelo
