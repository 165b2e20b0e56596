/*
 * Reads and writes INI files as lists of lines. Each operation loads the whole file through
 * LerLinhasAnsi, where an absent file counts as empty, and scans it with Secao and Chave to
 * recognise headers and key lines. For writes, the edited list goes to Reescrever, which writes a
 * temporary file beside the original and renames it over the original. Reading and GravarValorIni
 * use only the first section of a given name, while ApagarSecaoIni removes every section of that
 * name. Nothing is cached between calls.
 */
#include "platform/IniFile.h"

#include "platform/AnsiText.h"
#include "platform/Exceptions.h"
#include "platform/Text.h"

#include <fmt/format.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <vector>
#ifdef _WIN32
#include "platform/Windows.h"
#else
#include <unistd.h>
#endif

namespace varelo {

namespace {

std::vector<std::string> LinhasSeExistir(const std::filesystem::path& arquivo) {
    std::error_code erro;
    // An error while checking whether the file exists counts as absent, so the caller sees an
    // empty file.
    if (!std::filesystem::exists(arquivo, erro)) return {};
    return LerLinhasAnsi(arquivo);
}

// The section name of a header line, or nothing when the line is no header.
std::optional<std::string> Secao(const std::string& linha) {
    const std::string t = Trim(linha);
    // '[' must open the trimmed line, and anything after ']' is ignored: "[Geral] ; note" names
    // section Geral, and "[]" names the empty section.
    if (t.size() < 2 || t.front() != '[') return std::nullopt;
    const size_t fecha = t.find(']');
    if (fecha == std::string::npos) return std::nullopt;
    return Trim(std::string_view(t).substr(1, fecha - 1));
}

struct ParChave {
    std::string chave;
    std::string valor;
};

std::optional<ParChave> Chave(const std::string& linha) {
    const size_t igual = linha.find('=');
    if (igual == std::string::npos) return std::nullopt;
    const std::string chave = Trim(std::string_view(linha).substr(0, igual));
    // Lines without '=' and keys that start with ';' are skipped; a ';' after the '=' stays in the
    // value.
    if (chave.empty() || chave[0] == ';') return std::nullopt;
    std::string valor = Trim(std::string_view(linha).substr(igual + 1));
    // The profile functions drop one pair of enclosing quotes.
    if (valor.size() >= 2 && (valor.front() == '"' || valor.front() == '\'') && valor.back() == valor.front()) {
        valor = valor.substr(1, valor.size() - 2);
    }
    return ParChave{chave, valor};
}

// Written beside the file and renamed over it, so a failure never leaves half
// a file behind; the new file keeps the old one's permissions.
void Reescrever(const std::filesystem::path& arquivo, const std::vector<std::string>& linhas) {
    std::filesystem::path temporario = arquivo;
    // The temporary file has a fixed name beside the target, and one left over from before is
    // truncated.
    temporario += ".tmp";
#ifndef _WIN32
    mode_t modo = S_IRUSR | S_IWUSR;
    struct stat st {};
    // Without an old file, the new one is read/write for the owner only; 07777 keeps the
    // permission, setuid, setgid and sticky bits.
    if (::stat(arquivo.c_str(), &st) == 0) modo = st.st_mode & 07777;
    // The descriptor only creates the file with that mode; fchmod sets the mode again because the
    // umask reduces open's mode.
    const int fd = ::open(temporario.c_str(), O_WRONLY | O_CREAT | O_TRUNC, modo);
    if (fd < 0) {
        throw ErroDeArquivo("gravar", arquivo, errno);
    }
    ::fchmod(fd, modo);
    ::close(fd);
#endif
    try {
        TArquivoTextoAnsi saida(temporario, TArquivoTextoAnsi::Modo::Criar);
        for (const std::string& linha : linhas) saida.EscreverLinha(linha);
        saida.Fechar();
    } catch (...) {
        // Any failure while writing removes the temporary file and rethrows, which leaves the
        // original as it was.
        std::error_code ignorado;
        std::filesystem::remove(temporario, ignorado);
        throw;
    }
#ifdef _WIN32
    // Made in the same folder, the new file inherits the folder's access list as
    // the old one did.
    if (!MoveFileExW(temporario.c_str(), arquivo.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        const DWORD erro = GetLastError();
        std::error_code ignorado;
        std::filesystem::remove(temporario, ignorado);
        throw EInOutError(fmt::format("Não foi possível gravar o arquivo \"{}\": {}", arquivo.string(),
                                      windows::MensagemDoSistema(erro)));
    }
#else
    // On POSIX, rename replaces the target in one step.
    if (::rename(temporario.c_str(), arquivo.c_str()) != 0) {
        const int erro = errno;
        std::error_code ignorado;
        std::filesystem::remove(temporario, ignorado);
        throw ErroDeArquivo("gravar", arquivo, erro);
    }
#endif
}

}  // namespace

std::string LerValorIni(const std::filesystem::path& arquivo, const std::string& secao, const std::string& chave,
                        const std::string& padrao) {
    bool naSecao = false;
    for (const std::string& linha : LinhasSeExistir(arquivo)) {
        if (auto s = Secao(linha)) {
            // Only the first section of that name is read: the next header after it ends the
            // search.
            if (naSecao) break;
            naSecao = IguaisSemCaixaAscii(*s, Trim(secao));
            continue;
        }
        if (!naSecao) continue;
        // The first matching key wins; a later duplicate in the same section is never reached.
        if (auto par = Chave(linha); par && IguaisSemCaixaAscii(par->chave, Trim(chave))) return par->valor;
    }
    return padrao;
}

std::optional<std::vector<std::pair<std::string, std::string>>> LerSecaoIni(const std::filesystem::path& arquivo,
                                                                            const std::string& secao) {
    // r is engaged only once the header is found, so an empty section gives an empty vector and a
    // missing section gives nullopt.
    std::optional<std::vector<std::pair<std::string, std::string>>> r;
    for (const std::string& linha : LinhasSeExistir(arquivo)) {
        if (auto s = Secao(linha)) {
            if (r) break;
            if (IguaisSemCaixaAscii(*s, Trim(secao))) r.emplace();
            continue;
        }
        if (!r) continue;
        if (auto par = Chave(linha)) r->emplace_back(par->chave, par->valor);
    }
    return r;
}

void ApagarSecaoIni(const std::filesystem::path& arquivo, const std::string& secao) {
    std::vector<std::string> linhas = LinhasSeExistir(arquivo);
    std::vector<std::string> restantes;
    bool apagando = false, apagou = false;
    for (const std::string& linha : linhas) {
        // Each header decides afresh: a matching one starts deleting, the header itself included,
        // and any other stops it. Lines before the first header are always kept.
        if (auto s = Secao(linha)) apagando = IguaisSemCaixaAscii(*s, Trim(secao));
        if (apagando) {
            apagou = true;
            continue;
        }
        restantes.push_back(linha);
    }
    // When no section matched, nothing is rewritten, and a missing file stays missing.
    if (apagou) Reescrever(arquivo, restantes);
}

void GravarValorIni(const std::filesystem::path& arquivo, const std::string& secao, const std::string& chave,
                    const std::string& valor) {
    std::vector<std::string> linhas = LinhasSeExistir(arquivo);
    // The key is written trimmed, the value exactly as given.
    const std::string novaLinha = Trim(chave) + "=" + valor;

    std::optional<size_t> inicioSecao;
    size_t fimSecao = linhas.size();  // one past the last line that belongs to the section
    bool gravado = false;
    // Only the first key of that name in the first matching section is replaced.
    for (size_t i = 0; i < linhas.size() && !gravado; ++i) {
        if (auto s = Secao(linhas[i])) {
            if (inicioSecao) {
                fimSecao = i;
                break;
            }
            if (IguaisSemCaixaAscii(*s, Trim(secao))) inicioSecao = i;
            continue;
        }
        if (!inicioSecao) continue;
        if (auto par = Chave(linhas[i]); par && IguaisSemCaixaAscii(par->chave, Trim(chave))) {
            linhas[i] = novaLinha;
            gravado = true;
        }
    }
    if (!gravado && inicioSecao) {
        // After the section's last non-blank line, before blank lines that part it from the next.
        size_t pos = fimSecao;
        while (pos > *inicioSecao + 1 && Trim(linhas[pos - 1]).empty()) --pos;
        // Example: the header at 0, keys at 1 and 2, a blank at 3 and the next header at 4 give
        // fimSecao 4. pos backs up to 3, so the key goes in before the blank. The bound
        // inicioSecao+1 keeps the key below the header.
        linhas.insert(linhas.begin() + static_cast<std::ptrdiff_t>(pos), novaLinha);
    } else if (!gravado) {
        // A missing section is appended at the end with the new key, and no blank line is put
        // before it.
        linhas.push_back("[" + Trim(secao) + "]");
        linhas.push_back(novaLinha);
    }

    Reescrever(arquivo, linhas);
}

}  // namespace varelo
