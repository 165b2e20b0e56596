// kelmo.ini as the database choice reads it, then, for every pointer line, the
// connection set-up that builds the parameter list (without a server: the
// before-connect step alone), under a test key of the cipher. Whatever the
// file holds, the step must not fail (a failure would be logged and the list
// left short), and every list has its eight lines in the order of its kind.
// The first five lines of the input, as Latin-1 texts, also make a MySQL
// pointer that must give those very values back.
#include "ApoioFuzz.h"
#include "dao/DAO.Orbel.Conexao.h"
#include "platform/Exceptions.h"
#include "platform/Text.h"
#include "util/Util.Apontamentos.h"
#include "util/Util.Funcoes.h"
#include "util/Util.Provider.Criptografia.h"
#include "util/Util.VariaveisGlobais.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

using namespace varelo;

namespace {

bool Comeca(const std::string& texto, std::string_view prefixo) { return texto.rfind(prefixo, 0) == 0; }

std::string Lista(const std::vector<std::string>& params) {
    std::string r;
    for (const auto& p : params) r += p + "\n";
    return r;
}

std::vector<std::string> Preparar(const std::string& apontamento) {
    ApontamentoSelecionado = apontamento;
    const int64_t registros = ContadorLog();
    TDAOOrbelConexao dao;
    dao.FDConnection1BeforeConnect();
    const std::vector<std::string> params = dao.Params();
    if (ContadorLog() != registros)
        fuzz::Falhar("a preparação falhou (veja logvarelo.txt na pasta de trabalho) para: " + apontamento);
    return params;
}

void ConferirLista(const std::string& apontamento, const std::vector<std::string>& p) {
    const bool mysql = apontamento.find('|') != std::string::npos;
    static const char* const kMySQL[] = {"DriverID=MySQL", "Server=",   "User_Name=",       "Password=",
                                         "Port=",          "Database=", "MonitorBy=Remote", "Protocol=TCPIP"};
    static const char* const kFirebird[] = {"DriverID=FB", "User_Name=sysdba", "Password=",        "Port=3050",
                                            "Server=",     "Database=",        "MonitorBy=Remote", "Protocol=TCPIP"};
    const char* const* esperadas = mysql ? kMySQL : kFirebird;
    bool ok = p.size() == 8;
    for (size_t i = 0; ok && i < 8; ++i) {
        // Whole lines where the value is fixed, prefixes where it comes from the pointer.
        const std::string_view e = esperadas[i];
        ok = e.back() == '=' ? Comeca(p[i], e) : p[i] == e;
    }
    if (!ok) fuzz::Falhar("lista fora da ordem para \"" + apontamento + "\":\n" + Lista(p));
    if (!mysql && apontamento.find('{') == std::string::npos && p[2] != "Password=fbsenha") {
        fuzz::Falhar("sem {} a senha é a da instalação: " + p[2]);
    }
}

std::string Latin1(std::string_view bytes) {
    std::u32string cps;
    for (const char c : bytes) cps.push_back(static_cast<unsigned char>(c));
    return CodepointsParaUtf8(cps);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // The test installation: the cipher with a test key, the Firebird settings.
    static TUtilProviderCriptografia cifra;
    ConfiguracaoInstalacao.ChaveCriptografia = "TESTE1234567";
    ConfiguracaoInstalacao.UsuarioFirebird = "sysdba";
    ConfiguracaoInstalacao.SenhaFirebird = "fbsenha";
    UtilProviderCriptografia = &cifra;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* dados, size_t tamanho) {
    const std::string caminho = fuzz::GravarEntrada("kelmo.ini", dados, tamanho);
    std::vector<std::string> nomes, valores;
    try {
        CarregarApontamentos(caminho, nomes, valores);
    } catch (const Exception& e) {
        fuzz::Falhar(std::string("um kelmo.ini legível sempre se lê: ") + e.what());
    }
    for (const auto& valor : valores) ConferirLista(valor, Preparar(valor));

    // A MySQL pointer enciphered from the first five lines: its values come back.
    std::vector<std::string> campos;
    std::string_view resto(reinterpret_cast<const char*>(dados), tamanho);
    while (campos.size() < 5) {
        const size_t fim = resto.find('\n');
        campos.push_back(Latin1(resto.substr(0, fim)));
        resto = fim == std::string_view::npos ? std::string_view() : resto.substr(fim + 1);
    }
    auto c = [](const std::string& t) { return UtilProviderCriptografia->Criptografa(t); };
    const std::string apontamento = "(" + c(campos[0]) + ")|" + c(campos[1]) + "|{" + c(campos[2]) + "}#" +
                                    c(campos[3]) + "#[" + c(campos[4]) + "]";
    const std::vector<std::string> esperada = {"DriverID=MySQL",        "Server=" + campos[0], "User_Name=" + campos[1],
                                               "Password=" + campos[2], "Port=" + campos[3],   "Database=" + campos[4],
                                               "MonitorBy=Remote",      "Protocol=TCPIP"};
    const std::vector<std::string> obtida = Preparar(apontamento);
    if (obtida != esperada)
        fuzz::Falhar("os valores cifrados não voltam:\n" + Lista(obtida) + "em vez de\n" + Lista(esperada));
    return 0;
}
