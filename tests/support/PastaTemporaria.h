#pragma once
// A fresh folder per test, made the current folder, the executable's folder
// (where the installation's confvarelo.ini lives), the log's folder and, through
// XDG_CONFIG_HOME (APPDATA on Windows), the base of the operator's own
// settings (Configuracao() / varelo / confvarelo.ini) for the test's duration.
#include <filesystem>
#include <optional>
#include <string>

namespace varelo::teste {

class PastaTemporaria {
public:
    PastaTemporaria();
    ~PastaTemporaria();
    PastaTemporaria(const PastaTemporaria&) = delete;
    PastaTemporaria& operator=(const PastaTemporaria&) = delete;

    const std::filesystem::path& Caminho() const { return FCaminho; }
    std::filesystem::path operator/(const std::string& nome) const { return FCaminho / nome; }
    // What XDG_CONFIG_HOME (APPDATA) names while the folder exists (not created).
    std::filesystem::path Configuracao() const { return FCaminho / "xdg"; }

private:
    std::filesystem::path FCaminho;
    std::filesystem::path FAnterior;
    std::optional<std::string> FXdgAnterior;
};

std::string LerBytes(const std::filesystem::path& arquivo);
void GravarBytes(const std::filesystem::path& arquivo, const std::string& bytes);

}  // namespace varelo::teste
