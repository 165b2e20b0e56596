#pragma once
// The file version of a Windows program, from its version resource.
#include <filesystem>
#include <string>

namespace varelo {

#ifdef _WIN32
// The file version as four numbers joined by dots ("1.0.0.21"): major and
// minor from the high, release and build from the low 32 bits. Empty when the
// file has no version information or it cannot be read.
std::string VersaoDoArquivo(const std::filesystem::path& arquivo);
#endif

}  // namespace varelo
