#pragma once
// What the fuzz targets share. The readers under fuzzing take a path, as the
// program hands them one: each input is written to a file in a folder of this
// process, removed at exit. A broken rule aborts, which libFuzzer reports
// with the input.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace varelo::fuzz {

inline const std::filesystem::path& PastaDoProcesso() {
    // Never destroyed: the removal at exit still needs it.
    static const auto* pasta = [] {
        const char* base = std::getenv("TMPDIR");
        std::string modelo = std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/varelo-fuzz-XXXXXX";
        if (mkdtemp(modelo.data()) == nullptr) {
            std::perror("mkdtemp");
            std::abort();
        }
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(PastaDoProcesso(), ec);
        });
        return new std::filesystem::path(modelo);
    }();
    return *pasta;
}

// The bytes in a file of the process's folder; its path.
inline std::string GravarEntrada(const char* nome, const uint8_t* dados, size_t tamanho) {
    const std::filesystem::path caminho = PastaDoProcesso() / nome;
    std::ofstream saida(caminho, std::ios::binary | std::ios::trunc);
    saida.write(reinterpret_cast<const char*>(dados), static_cast<std::streamsize>(tamanho));
    saida.close();
    if (!saida) {
        std::perror("gravar entrada");
        std::abort();
    }
    return caminho.string();
}

[[noreturn]] inline void Falhar(const std::string& regra) {
    std::fprintf(stderr, "\n*** %s\n", regra.c_str());
    std::abort();
}

inline void Exigir(bool condicao, const char* regra) {
    if (!condicao) Falhar(regra);
}

}  // namespace varelo::fuzz
