#include "Util.Funcoes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fmt/format.h>

#include "AnsiText.h"
#include "Exceptions.h"
#include "IniFile.h"
#include "Paths.h"
#include "RegionalSettings.h"
#include "Text.h"
#include "VareloVersion.h"

namespace varelo {

namespace fs = std::filesystem;

// ---------------------------------------------------------------- log

namespace {
int64_t ContadorEntradasLog = 0;

std::string DataHoraLog() { return DateTimeToStr(Agora()); }

// logvarelo.txt -> logvarelo_14122024_153045.txt. When that name is taken
// (two rotations within one second) the next free "_2", "_3"... is used, so
// the full log is never overwritten.
fs::path NomeRotacionado(const std::string& arquivo) {
    std::string carimbo;
    for (char c : DataHoraLog()) {
        if (c == ':' || c == '/') continue;
        carimbo += c == ' ' ? '_' : c;
    }
    std::string base = arquivo;
    const size_t txt = base.find(".txt");
    if (txt != std::string::npos) base.replace(txt, 4, "_");
    const std::string nome = base + carimbo;
    fs::path candidato = nome + ".txt";
    std::error_code erro;
    for (int n = 2; fs::exists(candidato, erro) || erro; ++n) {
        if (erro) break;
        candidato = nome + "_" + std::to_string(n) + ".txt";
    }
    return candidato;
}
}  // namespace

void GravarLog(const std::string& texto, bool gravar) {
    ++ContadorEntradasLog;
    try {
        const std::string linha = DataHoraLog() + " | " + texto;
        if (gravar) GravarArquivoLog(std::to_string(ContadorEntradasLog) + ": " + linha);
    } catch (...) {
        // The log never disturbs its caller: the entry is lost.
    }
}

void GravarArquivoLog(const std::string& linha) {
    try {
        std::error_code erro;
        auto modo = TArquivoTextoAnsi::Modo::Acrescentar;
        if (!fs::exists(NomeArquivoLog, erro)) {
            modo = TArquivoTextoAnsi::Modo::Criar;
        } else if (!LogDentroDoLimite(NomeArquivoLog)) {
            const fs::path rotacionado = NomeRotacionado(NomeArquivoLog);
            if (::rename(NomeArquivoLog, rotacionado.c_str()) != 0) {
                throw EInOutError(fmt::format("Não foi possível renomear \"{}\" para \"{}\": {}", NomeArquivoLog,
                                              rotacionado.string(), std::strerror(errno)));
            }
            modo = TArquivoTextoAnsi::Modo::Criar;
        }
        TArquivoTextoAnsi arquivo(NomeArquivoLog, modo);
        arquivo.EscreverLinha(linha);
        arquivo.Fechar();
    } catch (const std::exception& e) {
        throw Exception(std::string("Ocorreu um erro ao gravar arquivo de texto: ") + e.what());
    }
}

bool LogDentroDoLimite(const std::string& arquivo) {
    try {
        // 1000, not 1024, and 10001, not 10000: full from 10,001,000 bytes on.
        return static_cast<double>(TamanhoArquivo(arquivo)) / 1000.0 < 10001.0;
    } catch (...) {
        GravarLog("Erro ao verificar o tamanho do arquivo de log", false);
        return false;
    }
}

int64_t TamanhoArquivo(const std::string& arquivo) {
    struct stat st {};
    if (::stat(arquivo.c_str(), &st) != 0) return -1;
    return static_cast<int64_t>(st.st_size);
}

int64_t ContadorLog() { return ContadorEntradasLog; }
void ReiniciarContadorLog() { ContadorEntradasLog = 0; }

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
    return fmt::format("{}.{}.{}.{}", VARELO_VERSAO_MAIOR, VARELO_VERSAO_MENOR, VARELO_VERSAO_REVISAO,
                       VARELO_VERSAO_COMPILACAO);
}

// ---------------------------------------------------------------- settings

std::string CaminhoConfiguracao() {
    const fs::path caminho = PastaExecutavel() / NomeArquivoConfiguracao;
    // Created for its owner only: it holds the remembered login.
    const int fd = ::open(caminho.c_str(), O_WRONLY | O_CREAT | O_EXCL, S_IRUSR | S_IWUSR);
    if (fd >= 0) {
        ::close(fd);
    } else if (errno != EEXIST) {
        throw EInOutError(
            fmt::format("Não foi possível criar o arquivo \"{}\": {}", caminho.string(), std::strerror(errno)));
    }
    return caminho.string();
}

std::string LerConfiguracao(const std::string& secao, const std::string& chave, const std::string& padrao) {
    return LerValorIni(CaminhoConfiguracao(), secao, chave, padrao);
}

void GravarConfiguracao(const std::string& secao, const std::string& chave, const std::string& valor) {
    GravarValorIni(CaminhoConfiguracao(), secao, chave, valor);
}

}  // namespace varelo
