/*
 * Locates the program's folders: the ERP folder (fixed on Windows, taken from an environment
 * variable elsewhere when it is set), the executable's path, and the executable's folder, which
 * DefinirPastaExecutavel can override for the rest of the process. On Windows it also finds the
 * account's application data folder.
 */
#include "platform/Paths.h"

#include <cstdlib>
#include <optional>
#ifdef _WIN32
#include "platform/Exceptions.h"
#include "platform/Windows.h"

#include <shlobj.h>
#endif

namespace varelo {

namespace {
std::optional<std::filesystem::path>& PastaExecutavelDefinida() {
    // A function-local static is created on first use, so the override does not depend on static
    // initialisation order.
    static std::optional<std::filesystem::path> pasta;
    return pasta;
}
}  // namespace

std::filesystem::path PastaErp() {
#ifdef _WIN32
    return std::filesystem::path("C:\\kelmow");
#else
    const char* definida = std::getenv("KELMOW_DIR");
    // An empty variable counts as unset.
    if (definida && *definida) return std::filesystem::path(definida);
    return std::filesystem::path("/opt/kelmow");
#endif
}

std::filesystem::path CaminhoDeUtf8(std::string_view utf8) {
#ifdef _WIN32
    // Through char8_t, the path constructor reads the bytes as UTF-8 rather than in the code page.
    return std::filesystem::path(std::u8string(reinterpret_cast<const char8_t*>(utf8.data()), utf8.size()));
#else
    return std::filesystem::path(utf8);
#endif
}

std::filesystem::path CaminhoExecutavel() {
#ifdef _WIN32
    // The path may be longer than MAX_PATH: the buffer grows until it fits.
    std::wstring caminho(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = GetModuleFileNameW(nullptr, caminho.data(), static_cast<DWORD>(caminho.size()));
        if (n == 0) return {};
        // n equal to the buffer size means the name was cut off, so the buffer doubles and the
        // call repeats; 0 is a failure and gives an empty path.
        if (n < caminho.size()) {
            caminho.resize(n);
            return std::filesystem::path(caminho);
        }
        caminho.resize(caminho.size() * 2);
    }
#else
    std::error_code erro;
    auto caminho = std::filesystem::read_symlink("/proc/self/exe", erro);
    // /proc/self/exe is the Linux link to the running binary; failure gives an empty path, whose
    // parent is also empty.
    return erro ? std::filesystem::path() : caminho;
#endif
}

std::filesystem::path PastaExecutavel() {
    // Once set, the override wins, even when the path given to it is empty.
    if (PastaExecutavelDefinida()) return *PastaExecutavelDefinida();
    return CaminhoExecutavel().parent_path();
}

void DefinirPastaExecutavel(const std::filesystem::path& pasta) { PastaExecutavelDefinida() = pasta; }

#ifdef _WIN32
std::filesystem::path PastaDadosDaConta() {
    if (const wchar_t* appdata = _wgetenv(L"APPDATA"); appdata && *appdata) {
        const std::filesystem::path pasta(appdata);
        // A relative APPDATA is passed over in favour of the known folder.
        if (pasta.is_absolute()) return pasta;
    }
    wchar_t caminho[MAX_PATH] = {};
    // CSIDL_FLAG_CREATE has the shell create the folder when it does not exist.
    if (SUCCEEDED(SHGetFolderPathW(nullptr, CSIDL_APPDATA | CSIDL_FLAG_CREATE, nullptr, SHGFP_TYPE_CURRENT, caminho)) &&
        caminho[0] != L'\0')
        return std::filesystem::path(caminho);
    throw EInOutError("Não foi possível determinar a pasta de dados de aplicativos da conta do Windows (APPDATA)");
}
#endif

}  // namespace varelo
