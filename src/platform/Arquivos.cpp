#include "platform/Arquivos.h"

#include "platform/Exceptions.h"
#include "platform/Paths.h"

#include <fmt/format.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#ifdef _WIN32
#include "platform/Windows.h"

#include <io.h>
#else
#include <unistd.h>
#endif

namespace varelo {

#ifdef _WIN32
// Windows keeps no mode bits: the folder's permissions (set by the
// installation) decide who reads the files.
std::filesystem::path CriarArquivoExclusivo(const std::string& prefixo, const std::string& sufixo) {
    static std::atomic<unsigned> contador{0};
    for (int tentativa = 0;; ++tentativa) {
        const std::filesystem::path caminho = CaminhoDeUtf8(
            fmt::format("{}.{}-{}{}", prefixo, static_cast<unsigned long>(GetCurrentProcessId()), ++contador, sufixo));
        const int fd =
            _wopen(caminho.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT, _S_IREAD | _S_IWRITE);
        if (fd >= 0) {
            _close(fd);
            return caminho;
        }
        if (errno != EEXIST || tentativa >= 1000) throw ErroDeArquivo("criar", caminho, errno);
    }
}

bool RenomearSemSubstituir(const std::filesystem::path& de, const std::filesystem::path& para) {
    // Without MOVEFILE_REPLACE_EXISTING the move fails on a name that is taken.
    if (MoveFileExW(de.c_str(), para.c_str(), 0)) return true;
    const DWORD erro = GetLastError();
    if (erro == ERROR_ALREADY_EXISTS || erro == ERROR_FILE_EXISTS) return false;
    throw EInOutError(
        fmt::format("Não foi possível renomear o arquivo \"{}\": {}", de.string(), windows::MensagemDoSistema(erro)));
}

// Windows has no file-size signal.
void IgnorarSinalDeTamanhoDeArquivo() {}
#else
std::filesystem::path CriarArquivoExclusivo(const std::string& prefixo, const std::string& sufixo) {
    // The process id keeps two processes apart, the counter two calls of one
    // process; a name left by a dead process with the same id is skipped.
    static std::atomic<unsigned> contador{0};
    for (int tentativa = 0;; ++tentativa) {
        const std::filesystem::path caminho =
            fmt::format("{}.{}-{}{}", prefixo, static_cast<long>(::getpid()), ++contador, sufixo);
        const int fd = ::open(caminho.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, ModoArquivoCompartilhado);
        if (fd >= 0) {
            // Readable by the operators' group, whatever the account's umask:
            // the folder is shared by the operators of the workstation.
            ::fchmod(fd, ModoArquivoCompartilhado);
            ::close(fd);
            return caminho;
        }
        if (errno != EEXIST || tentativa >= 1000) throw ErroDeArquivo("criar", caminho, errno);
    }
}

bool RenomearSemSubstituir(const std::filesystem::path& de, const std::filesystem::path& para) {
    if (::renameat2(AT_FDCWD, de.c_str(), AT_FDCWD, para.c_str(), RENAME_NOREPLACE) == 0) return true;
    if (errno == EEXIST) return false;
    // Some file systems do not offer the no-replace rename: a hard link claims
    // the name just as atomically, and fails on a name that is taken.
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) throw ErroDeArquivo("renomear", de, errno);
    if (::link(de.c_str(), para.c_str()) != 0) {
        if (errno == EEXIST) return false;
        throw ErroDeArquivo("renomear", de, errno);
    }
    ::unlink(de.c_str());
    return true;
}

void IgnorarSinalDeTamanhoDeArquivo() { std::signal(SIGXFSZ, SIG_IGN); }
#endif

}  // namespace varelo
