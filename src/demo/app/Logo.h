#pragma once
#include <filesystem>
#include <string>

namespace varelo::demo {

// A store logo as a JPEG, drawn with Qt; false when it could not be written.
bool GravarLogo(const std::filesystem::path& arquivo, const std::string& texto);

}  // namespace varelo::demo
