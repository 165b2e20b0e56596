/*
 * Implements the per-test folder. The constructor creates a unique temporary directory and makes
 * it the current, executable and log folder. It also points the account-settings variable at the
 * folder's xdg subfolder, saving the previous values first. The destructor restores those values
 * and deletes the folder, ignoring any errors. LerBytes and GravarBytes read and write whole files
 * in binary mode.
 */
#include "PastaTemporaria.h"

#include "platform/Paths.h"
#include "util/Util.Funcoes.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#ifdef _WIN32
#include "AmbienteWindows.h"

#include <random>
#else
#include <unistd.h>
#endif

namespace varelo::teste {

namespace {
// Where the account's own settings go: %APPDATA% on Windows.
#ifdef _WIN32
constexpr const char* kVariavelConta = "APPDATA";
#else
constexpr const char* kVariavelConta = "XDG_CONFIG_HOME";
#endif

#ifdef _WIN32
// Windows has no mkdtemp: a random name, created only when it is free.
std::filesystem::path CriarPastaUnica() {
    // Seeded once per process from random_device; the static generator is shared by every call.
    static std::mt19937_64 gerador{std::random_device{}()};
    for (int tentativa = 0; tentativa < 100; ++tentativa) {
        const auto pasta = std::filesystem::temp_directory_path() / ("varelo-teste-" + std::to_string(gerador()));
        // create_directory returns false when the name already exists, so a collision simply tries
        // another name, up to 100 times.
        if (std::filesystem::create_directory(pasta)) return pasta;
    }
    throw std::runtime_error("não foi possível criar a pasta temporária");
}
#else
std::filesystem::path CriarPastaUnica() {
    std::string modelo = (std::filesystem::temp_directory_path() / "varelo-teste-XXXXXX").string();
    // mkdtemp replaces the six X's in place, so modelo ends up holding the created folder's name.
    if (!::mkdtemp(modelo.data())) throw std::runtime_error("mkdtemp falhou");
    return modelo;
}
using ::setenv;
using ::unsetenv;
#endif
}  // namespace

PastaTemporaria::PastaTemporaria() {
    FCaminho = CriarPastaUnica();
    FAnterior = std::filesystem::current_path();
    // FAnterior is saved before the current folder changes, so the destructor can return to it.
    std::filesystem::current_path(FCaminho);
    DefinirPastaExecutavel(FCaminho);
    DefinirPastaLog(FCaminho);
    // Never the settings of the account that runs the tests.
    if (const char* xdg = std::getenv(kVariavelConta)) FXdgAnterior = xdg;
#ifdef _WIN32
    // Configuracao().c_str() is a wide string on Windows, which selects the wchar_t overload of
    // setenv.
    setenv(kVariavelConta, Configuracao().c_str(), 1);
#else
    setenv(kVariavelConta, Configuracao().string().c_str(), 1);
#endif
}

PastaTemporaria::~PastaTemporaria() {
    // The log folder is cleared before the folder that holds the log is removed.
    DefinirPastaLog(std::nullopt);
    if (FXdgAnterior)
        setenv(kVariavelConta, FXdgAnterior->c_str(), 1);
    else
        unsetenv(kVariavelConta);
    std::error_code erro;
    // The error_code forms never throw, which a destructor needs; failures here are left silent.
    std::filesystem::current_path(FAnterior, erro);
    // Restores owner rights on the folder itself, so remove_all can enter and delete it even if a
    // test took those rights away.
    std::filesystem::permissions(FCaminho, std::filesystem::perms::owner_all, erro);
    std::filesystem::remove_all(FCaminho, erro);
}

std::string LerBytes(const std::filesystem::path& arquivo) {
    std::ifstream in(arquivo, std::ios::binary);
    std::ostringstream s;
    // Streaming rdbuf copies the whole file; a file that cannot be opened yields an empty string.
    s << in.rdbuf();
    return s.str();
}

void GravarBytes(const std::filesystem::path& arquivo, const std::string& bytes) {
    // trunc discards any earlier content, and binary keeps bytes such as \r\n exactly as given.
    std::ofstream out(arquivo, std::ios::binary | std::ios::trunc);
    out << bytes;
}

}  // namespace varelo::teste
