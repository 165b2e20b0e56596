/*
 * Reads a program's fixed version resource and formats it as four dotted numbers, answering an
 * empty string when any step fails.
 */
#include "platform/VersaoArquivo.h"

#ifdef _WIN32
#include "platform/Windows.h"

#include <fmt/format.h>

#include <vector>

namespace varelo {

std::string VersaoDoArquivo(const std::filesystem::path& arquivo) {
    DWORD ignorado = 0;
    const DWORD tamanho = GetFileVersionInfoSizeW(arquivo.c_str(), &ignorado);
    if (tamanho == 0) return {};
    std::vector<unsigned char> informacao(tamanho);
    if (!GetFileVersionInfoW(arquivo.c_str(), 0, tamanho, informacao.data())) return {};
    void* raiz = nullptr;
    UINT tamanhoRaiz = 0;
    if (!VerQueryValueW(informacao.data(), L"\\", &raiz, &tamanhoRaiz) || !raiz ||
        tamanhoRaiz < sizeof(VS_FIXEDFILEINFO))
        return {};
    const auto* fixa = static_cast<const VS_FIXEDFILEINFO*>(raiz);
    // Each 32-bit half holds two 16-bit numbers, high word first: a dwFileVersionMS of 0x00010002
    // gives "1.2".
    return fmt::format("{}.{}.{}.{}", HIWORD(fixa->dwFileVersionMS), LOWORD(fixa->dwFileVersionMS),
                       HIWORD(fixa->dwFileVersionLS), LOWORD(fixa->dwFileVersionLS));
}

}  // namespace varelo
#endif
