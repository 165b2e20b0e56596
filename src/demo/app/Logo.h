#pragma once
#include <filesystem>
#include <string>

namespace varelo::demo {

// A store logo as a JPEG, drawn with Qt; false when it could not be written.
bool GravarLogo(const std::filesystem::path& arquivo, const std::string& texto);
// The program's icon (PNG, 256 x 256).
bool GravarIcone(const std::filesystem::path& arquivo);

}  // namespace varelo::demo
