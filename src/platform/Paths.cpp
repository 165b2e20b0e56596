#include "platform/Paths.h"

#include <cstdlib>
#include <optional>

namespace varelo {

namespace {
std::optional<std::filesystem::path>& PastaExecutavelDefinida() {
    static std::optional<std::filesystem::path> pasta;
    return pasta;
}
}  // namespace

std::filesystem::path PastaErp() {
#ifdef _WIN32
    return std::filesystem::path("C:\\kelmow");
#else
    const char* definida = std::getenv("KELMOW_DIR");
    if (definida && *definida) return std::filesystem::path(definida);
    return std::filesystem::path("/opt/kelmow");
#endif
}

std::filesystem::path CaminhoExecutavel() {
    std::error_code erro;
    auto caminho = std::filesystem::read_symlink("/proc/self/exe", erro);
    return erro ? std::filesystem::path() : caminho;
}

std::filesystem::path PastaExecutavel() {
    if (PastaExecutavelDefinida()) return *PastaExecutavelDefinida();
    return CaminhoExecutavel().parent_path();
}

void DefinirPastaExecutavel(const std::filesystem::path& pasta) { PastaExecutavelDefinida() = pasta; }

}  // namespace varelo
