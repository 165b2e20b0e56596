#pragma once
// A fresh folder per test, made the current folder and the executable's
// folder (where confvarelo.ini lives) for the test's duration.
#include <filesystem>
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

private:
    std::filesystem::path FCaminho;
    std::filesystem::path FAnterior;
};

std::string LerBytes(const std::filesystem::path& arquivo);
void GravarBytes(const std::filesystem::path& arquivo, const std::string& bytes);

}  // namespace varelo::teste
