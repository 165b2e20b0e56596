#include "util/Util.Funcoes.h"

#include <fcntl.h>
#ifdef _WIN32
#include <io.h>
#else
#include <pwd.h>
#endif
#include "platform/AnsiText.h"
#include "platform/Exceptions.h"
#include "platform/IniFile.h"
#include "platform/Paths.h"
#include "platform/RegionalSettings.h"
#include "platform/SeloConta.h"
#include "platform/Text.h"
#include "platform/VareloVersion.h"
#include "platform/VersaoArquivo.h"
#include "util/Util.VariaveisGlobais.h"

#include <fmt/format.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace varelo {

namespace fs = std::filesystem;

// ---------------------------------------------------------------- log

namespace {
int64_t ContadorEntradasLog = 0;
// Operations log from their own threads; one line at a time reaches the file.
std::mutex MutexLog;
std::optional<fs::path> PastaLogDefinida;
TAvisoFalhaLog AvisoFalhaLog;
bool FalhaLogAvisada = false;

std::string DataHoraLog() { return DateTimeToStr(Agora()); }

// logvarelo.txt -> logvarelo_14122024_153045.txt beside it. When that name is
// taken (two rotations within one second) the next free "_2", "_3"... is
// used, so the full log is never overwritten.
fs::path NomeRotacionado(const fs::path& arquivo) {
    std::string carimbo;
    for (char c : DataHoraLog()) {
        if (c == ':' || c == '/') continue;
        carimbo += c == ' ' ? '_' : c;
    }
    const fs::path pasta = arquivo.parent_path();
    const std::string nome = arquivo.stem().string() + "_" + carimbo;
    fs::path candidato = pasta / (nome + ".txt");
    std::error_code erro;
    for (int n = 2; fs::exists(candidato, erro) || erro; ++n) {
        if (erro) break;
        candidato = pasta / (nome + "_" + std::to_string(n) + ".txt");
    }
    return candidato;
}

void AvisarFalhaLog(const std::string& mensagem) {
    if (AvisoFalhaLog) {
        AvisoFalhaLog(mensagem);
        return;
    }
    std::fputs((mensagem + "\n").c_str(), stderr);
    std::fflush(stderr);
}
}  // namespace

fs::path PastaLog() { return PastaLogDefinida ? *PastaLogDefinida : PastaErp() / "Varelo"; }

void DefinirPastaLog(const std::optional<fs::path>& pasta) {
    std::lock_guard<std::mutex> trava(MutexLog);
    PastaLogDefinida = pasta;
}

fs::path CaminhoArquivoLog() { return PastaLog() / NomeArquivoLog; }

std::string EmUmaLinha(const std::string& texto) {
    std::string r;
    for (size_t i = 0; i < texto.size(); ++i) {
        const char c = texto[i];
        if (c == '\r' || c == '\n') {
            if (c == '\r' && i + 1 < texto.size() && texto[i + 1] == '\n') ++i;
            r += "; ";
        } else {
            r += c;
        }
    }
    return r;
}

void DefinirAvisoFalhaLog(TAvisoFalhaLog aviso) {
    std::lock_guard<std::mutex> trava(MutexLog);
    AvisoFalhaLog = std::move(aviso);
}

void GravarLog(const std::string& texto, bool gravar) {
    std::string falha;
    TAvisoFalhaLog aviso;
    {
        std::lock_guard<std::mutex> trava(MutexLog);
        ++ContadorEntradasLog;
        try {
            const std::string linha = DataHoraLog() + " | " + texto;
            if (gravar) GravarArquivoLog(std::to_string(ContadorEntradasLog) + ": " + linha);
        } catch (const std::exception& e) {
            // The log never disturbs its caller: the entry is lost, and the
            // first loss is told once, so that a technician knows why the
            // log stops.
            if (!FalhaLogAvisada) {
                FalhaLogAvisada = true;
                falha = e.what();
            }
        } catch (...) {
            if (!FalhaLogAvisada) {
                FalhaLogAvisada = true;
                falha = "erro desconhecido";
            }
        }
    }
    if (falha.empty()) return;
    try {
        AvisarFalhaLog("Aviso: não foi possível gravar o log do Varelo (" + falha +
                       "). A operação continua, sem log; este aviso aparece uma vez.");
    } catch (...) {
        // Nobody to tell.
    }
}

void GravarArquivoLog(const std::string& linha) {
    const fs::path caminho = CaminhoArquivoLog();
    try {
        std::error_code erro;
        auto modo = TArquivoTextoAnsi::Modo::Acrescentar;
        if (!fs::exists(caminho, erro)) {
            modo = TArquivoTextoAnsi::Modo::Criar;
        } else if (!LogDentroDoLimite(caminho)) {
            const fs::path rotacionado = NomeRotacionado(caminho);
            std::error_code erroRenomear;
            fs::rename(caminho, rotacionado, erroRenomear);
            if (erroRenomear) {
                throw EInOutError(fmt::format("Não foi possível renomear \"{}\" para \"{}\": {}", caminho.string(),
                                              rotacionado.string(), erroRenomear.message()));
            }
            modo = TArquivoTextoAnsi::Modo::Criar;
        }
        TArquivoTextoAnsi arquivo(caminho, modo);
        arquivo.EscreverLinha(linha);
        arquivo.Fechar();
    } catch (const std::exception& e) {
        throw Exception(std::string("Ocorreu um erro ao gravar arquivo de texto: ") + e.what());
    }
}

bool LogDentroDoLimite(const fs::path& arquivo) {
    try {
        // 1000, not 1024, and 10001, not 10000: full from 10,001,000 bytes on.
        return static_cast<double>(TamanhoArquivo(arquivo)) / 1000.0 < 10001.0;
    } catch (...) {
        // Counted as an entry that is not written, as it always was.
        ++ContadorEntradasLog;
        return false;
    }
}

int64_t TamanhoArquivo(const fs::path& arquivo) {
    std::error_code erro;
    const uintmax_t tamanho = fs::file_size(arquivo, erro);
    if (erro) return -1;
    return static_cast<int64_t>(tamanho);
}

int64_t ContadorLog() { return ContadorEntradasLog; }
void ReiniciarContadorLog() {
    std::lock_guard<std::mutex> trava(MutexLog);
    ContadorEntradasLog = 0;
    FalhaLogAvisada = false;
}

// ---------------------------------------------------------------- text

std::string SomenteNumeros(std::string_view texto) {
    std::string r;
    for (char c : texto) {
        if (c >= '0' && c <= '9') r += c;
    }
    return r;
}

std::string ExtrairEntre(std::string_view texto, std::string_view inicio, std::string_view fim) {
    if (inicio.empty()) return {};
    const size_t p = texto.find(inicio);
    if (p == std::string_view::npos) return {};
    const std::string_view resto = texto.substr(p + inicio.size());
    if (Trim(fim).empty()) return std::string(resto);
    const size_t q = resto.find(fim);
    if (q == std::string_view::npos) return {};
    return std::string(resto.substr(0, q));
}

std::string VersaoExecutavel() {
#ifdef _WIN32
    // From the executable's version resource, as the module always read it.
    return VersaoDoArquivo(CaminhoExecutavel());
#else
    return fmt::format("{}.{}.{}.{}", VARELO_VERSAO_MAIOR, VARELO_VERSAO_MENOR, VARELO_VERSAO_REVISAO,
                       VARELO_VERSAO_COMPILACAO);
#endif
}

// ---------------------------------------------------------------- settings

namespace {

[[noreturn]] void FalharCriacao(const fs::path& caminho, int erro) { throw ErroDeArquivo("criar", caminho, erro); }

// Creates the file empty for its owner only (it holds the remembered login);
// one that is there already keeps its content and loses any access that
// others had to it.
void CriarArquivoPrivado(const fs::path& caminho) {
#ifdef _WIN32
    // The account's application data folder is its own: the file takes its permissions.
    const int fd = _wopen(caminho.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL, _S_IREAD | _S_IWRITE);
    if (fd >= 0) {
        _close(fd);
        return;
    }
#else
    const int fd = ::open(caminho.c_str(), O_WRONLY | O_CREAT | O_EXCL, S_IRUSR | S_IWUSR);
    if (fd >= 0) {
        ::close(fd);
        return;
    }
#endif
    if (errno != EEXIST) FalharCriacao(caminho, errno);
#ifndef _WIN32
    struct stat st {};
    if (::stat(caminho.c_str(), &st) == 0 && (st.st_mode & (S_IRWXG | S_IRWXO)) != 0) {
        ::chmod(caminho.c_str(), st.st_mode & S_IRWXU);
    }
#endif
}

bool EhSecaoInstalacao(const std::string& secao) { return IguaisSemCaixaAscii(Trim(secao), SecaoInstalacao); }

#ifndef _WIN32
fs::path PastaPessoal() {
    const char* home = std::getenv("HOME");
    if (home && *home) return home;
    std::vector<char> buffer(16384);
    passwd pw{};
    passwd* resultado = nullptr;
    if (::getpwuid_r(::getuid(), &pw, buffer.data(), buffer.size(), &resultado) == 0 && resultado &&
        resultado->pw_dir && *resultado->pw_dir)
        return resultado->pw_dir;
    throw EInOutError("Não foi possível determinar a pasta pessoal do usuário (HOME)");
}

// $XDG_CONFIG_HOME when it is an absolute path, as the XDG base directory
// rules say; otherwise ~/.config.
fs::path PastaConfiguracaoUsuario() {
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    const fs::path base = (xdg && *xdg && fs::path(xdg).is_absolute()) ? fs::path(xdg) : PastaPessoal() / ".config";
    return base / NomePastaConfiguracaoUsuario;
}

// Every missing level created for its owner only, as the XDG base directory
// rules ask.
void CriarPastaPrivada(const fs::path& pasta) {
    struct stat st {};
    if (::stat(pasta.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return;
    if (pasta.has_parent_path() && pasta.parent_path() != pasta) CriarPastaPrivada(pasta.parent_path());
    if (::mkdir(pasta.c_str(), S_IRWXU) != 0 && errno != EEXIST) {
        throw EInOutError(
            fmt::format("Não foi possível criar a pasta \"{}\": {}", pasta.string(), std::strerror(errno)));
    }
}
#endif

}  // namespace

#ifdef _WIN32
namespace {
// The account's own folder, %APPDATA%\Varelo.
fs::path PastaConfiguracaoUsuario() { return PastaDadosDaConta() / "Varelo"; }

void CriarPastaPrivada(const fs::path& pasta) {
    std::error_code erro;
    fs::create_directories(pasta, erro);
    if (erro)
        throw EInOutError(fmt::format("Não foi possível criar a pasta \"{}\": {}", pasta.string(), erro.message()));
}

// The remembered login of an earlier version lay in the machine's file,
// shared by every account. Until an account writes its own, it still reads
// that one; its first write moves it over, sealed, and removes it from the
// shared file.
bool SecaoNoArquivo(const fs::path& arquivo, const std::string& secao) {
    return LerSecaoIni(arquivo, secao).has_value();
}

// A value of the account's own file, sealed with the account's protection.
std::string Selado(const std::string& valor) { return Trim(valor).empty() ? valor : SelarNaConta(valor); }

void MoverDoArquivoCompartilhado(const fs::path& proprio, const std::string& secao) {
    const fs::path compartilhado = CaminhoDeUtf8(CaminhoConfiguracaoInstalacao());
    if (SecaoNoArquivo(proprio, secao)) return;
    const auto antigos = LerSecaoIni(compartilhado, secao);
    if (!antigos) return;
    for (const auto& [chave, valor] : *antigos) GravarValorIni(proprio, secao, chave, Selado(valor));
    try {
        ApagarSecaoIni(compartilhado, secao);
        GravarLog("O login lembrado da seção [" + secao + "] de " + compartilhado.string() +
                  " passou para a conta do Windows (" + proprio.string() + ")");
    } catch (const std::exception& e) {
        // Moved all the same: this account reads its own file from now on.
        GravarLog("O login lembrado da seção [" + secao + "] não pôde ser removido de " + compartilhado.string() +
                  ": " + e.what());
    }
}
}  // namespace
#endif

std::string CaminhoConfiguracaoInstalacao() { return (PastaExecutavel() / NomeArquivoConfiguracao).string(); }

std::string CaminhoConfiguracao() {
    const fs::path pasta = PastaConfiguracaoUsuario();
    CriarPastaPrivada(pasta);
    const fs::path caminho = pasta / NomeArquivoConfiguracao;
    CriarArquivoPrivado(caminho);
    return caminho.string();
}

std::string LerConfiguracao(const std::string& secao, const std::string& chave, const std::string& padrao) {
    if (EhSecaoInstalacao(secao)) return LerValorIni(CaminhoConfiguracaoInstalacao(), secao, chave, padrao);
#ifdef _WIN32
    const fs::path proprio = CaminhoDeUtf8(CaminhoConfiguracao());
    if (!SecaoNoArquivo(proprio, secao)) {
        // Not moved yet: the shared file's, as an earlier version kept it.
        const fs::path compartilhado = CaminhoDeUtf8(CaminhoConfiguracaoInstalacao());
        if (SecaoNoArquivo(compartilhado, secao)) return LerValorIni(compartilhado, secao, chave, padrao);
    }
    const std::string valor = LerValorIni(proprio, secao, chave, padrao);
    if (!EhSelado(valor)) return valor;
    // Another account's, another machine's or a damaged value counts as
    // never written.
    return AbrirSeloDaConta(valor).value_or(padrao);
#else
    return LerValorIni(CaminhoConfiguracao(), secao, chave, padrao);
#endif
}

void GravarConfiguracao(const std::string& secao, const std::string& chave, const std::string& valor) {
    if (EhSecaoInstalacao(secao)) {
        throw Exception(fmt::format("A seção [{}] é do administrador da instalação e não é gravada pelo programa",
                                    SecaoInstalacao));
    }
#ifdef _WIN32
    const fs::path proprio = CaminhoDeUtf8(CaminhoConfiguracao());
    MoverDoArquivoCompartilhado(proprio, secao);
    GravarValorIni(proprio, secao, chave, Selado(valor));
#else
    GravarValorIni(CaminhoConfiguracao(), secao, chave, valor);
#endif
}

}  // namespace varelo
