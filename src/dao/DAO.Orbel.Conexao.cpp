#include "dao/DAO.Orbel.Conexao.h"

#include "platform/AnsiText.h"
#include "platform/Exceptions.h"
#include "platform/Text.h"
#include "util/Util.Funcoes.h"
#include "util/Util.Provider.Criptografia.h"
#include "util/Util.VariaveisGlobais.h"

#include <cctype>

namespace varelo {

TDAOOrbelConexao* DAOOrbelConexao = nullptr;

namespace {

std::string Decifrar(const std::string& texto) {
    if (!UtilProviderCriptografia) throw Exception("O serviço de criptografia não foi criado");
    return UtilProviderCriptografia->Descriptografa(texto);
}

// Characters from 1-based position `inicio` to the end, at most `maximo` of them.
std::string CopiarCaracteres(const std::string& texto, size_t inicio, size_t maximo) {
    std::u32string cps = Utf8ParaCodepoints(texto);
    if (inicio < 1) inicio = 1;
    if (inicio - 1 >= cps.size()) return {};
    return CodepointsParaUtf8(std::u32string_view(cps).substr(inicio - 1, maximo));
}

size_t ComprimentoCaracteres(const std::string& texto) { return Utf8ParaCodepoints(texto).size(); }

}  // namespace

TDAOOrbelConexao::TDAOOrbelConexao() = default;
TDAOOrbelConexao::~TDAOOrbelConexao() = default;

db::TConexao& TDAOOrbelConexao::FDConnection1() {
    if (!FConexao) Abrir(ApontamentoSelecionado);
    return *FConexao;
}

db::TConexao& TDAOOrbelConexao::AbrirApontamento(const std::string& AApontamento, const std::string& ABanco) {
    FBanco = ABanco;
    if (!FConexao) Abrir(AApontamento);
    return *FConexao;
}

void TDAOOrbelConexao::Abrir(const std::string& apontamento) {
    FDConnection1BeforeConnect(apontamento);
    VerificarLegibilidade();
    // The time-outs are the installation's, not lines of the list.
    db::TParametrosConexao parametros = db::TParametrosConexao::DeLista(FParams);
    parametros.TempoLimiteConexao = ConfiguracaoInstalacao.TempoLimiteConexao;
    parametros.TempoLimiteBloqueio = ConfiguracaoInstalacao.TempoLimiteBloqueio;
    try {
        FConexao = db::TConexao::Abrir(parametros);
    } catch (const db::EIBNativeException& e) {
        if (parametros.Driver != db::TDriver::Firebird || !parametros.Server.empty()) throw;
        // The client's own words ("unavailable database") do not say that a
        // pointer without a server asks this machine's client to open the
        // file itself.
        throw db::EIBNativeException(
            std::string(e.what()) + "\nO apontamento não informa servidor: o banco " + parametros.Database +
                " é aberto como arquivo desta máquina, o que exige a biblioteca cliente do próprio ERP, com o seu "
                "motor do Firebird, ou o servidor Firebird rodando nesta máquina. Se o banco está em outro "
                "computador, informe o servidor no apontamento (servidor:caminho ou servidor/porta:caminho)",
            e.Codigo());
    }
    FApontamentoAberto = apontamento;
}

db::TConexao& TDAOOrbelConexao::ConexaoParaOperacao() {
    // A transaction left open belongs to work still running: never pinged
    // from under it.
    if (!FConexao || FConexao->EmTransacao() || FConexao->Responde()) return FDConnection1();
    const std::string banco = ValorParametro("Database");
    GravarLog("A conexão com o banco " + banco + " foi encerrada pelo servidor ou pela rede; reconectando");
    // The dead session is dropped first: whatever the reopening raises, the
    // next operation tries again instead of keeping a closed connection.
    FConexao.reset();
    try {
        Abrir(FApontamentoAberto);
    } catch (const std::exception& e) {
        GravarLog("A reconexão com o banco " + banco + " falhou: " + MensagemDe(e));
        throw;
    }
    GravarLog("Reconectado ao banco " + banco);
    return *FConexao;
}

void TDAOOrbelConexao::Desconectar() { FConexao.reset(); }

std::string TDAOOrbelConexao::ParamsTexto() const {
    std::string r;
    for (const auto& linha : FParams) r += linha + "\r\n";
    return r;
}

std::string TDAOOrbelConexao::ValorParametro(const std::string& nome) const {
    const std::string prefixo = nome + "=";
    for (const auto& linha : FParams)
        if (IguaisSemCaixaAscii(std::string_view(linha).substr(0, prefixo.size()), prefixo))
            return linha.substr(prefixo.size());
    return {};
}

void TDAOOrbelConexao::VerificarLegibilidade() const {
    const bool firebird = ValorParametro("DriverID") == "FB";
    bool legivel = true;
    for (const char* nome : {"Server", "User_Name", "Password", "Database", "Port"}) {
        for (char32_t c : Utf8ParaCodepoints(ValorParametro(nome))) {
            // The ERP enciphers texts of its own code page; a control
            // character, or one that code page lacks, comes only from
            // deciphering with another key.
            if (c < 0x20 || (c >= 0x7F && c <= 0x9F) || (firebird && !RepresentavelEmAnsi(c))) legivel = false;
        }
    }
    const std::string porta = ValorParametro("Port");
    if (!porta.empty() && db::PortaDecimal(porta) == 0) legivel = false;
    if (legivel) return;
    const std::string& nome = FBanco.empty() ? BancoSelecionado : FBanco;
    const std::string banco = nome.empty() ? std::string("escolhido") : "\"" + nome + "\"";
    throw Exception("O apontamento do banco " + banco +
                    " no kelmo.ini não pôde ser lido com a chave de criptografia desta instalação. Confira o valor "
                    "ChaveCriptografia na seção [Instalacao] do confvarelo.ini");
}

int TDAOOrbelConexao::TipoApontamento(const std::string& A) {
    int tipo = 0;
    if (A.find('{') != std::string::npos) tipo = 2;
    if (A.find('|') != std::string::npos) tipo = 1;
    return tipo;
}

void TDAOOrbelConexao::FDConnection1BeforeConnect() { FDConnection1BeforeConnect(ApontamentoSelecionado); }

void TDAOOrbelConexao::FDConnection1BeforeConnect(const std::string& apontamento) {
    FParams.clear();
    const std::string A = apontamento;
    const int tipo = TipoApontamento(A);
    try {
        switch (tipo) {
            case 1: PrepararMySQL(A); break;
            case 2: PrepararFirebirdComSenha(A); break;
            default: PrepararFirebird(A); break;
        }
    } catch (const std::exception& e) {
        std::string detalhe;
        if (tipo == 2) {
            // The whole list so far, but never the password.
            for (const auto& linha : FParams)
                if (!IguaisSemCaixaAscii(std::string_view(linha).substr(0, 9), "Password=")) detalhe += linha + "\r\n";
        } else {
            detalhe = ValorParametro("Database");
        }
        GravarLog("(" + std::to_string(tipo) + ") Ocorreu um erro ao preparar a conexão com o banco " + detalhe +
                      ". Exception: " + e.what(),
                  true);
    }
    FParams.push_back("MonitorBy=Remote");
    FParams.push_back("Protocol=TCPIP");
}

void TDAOOrbelConexao::PrepararMySQL(const std::string& A) {
    FParams.push_back("DriverID=MySQL");
    FParams.push_back("Server=" + Decifrar(ExtrairEntre(A, "(", ")")));
    FParams.push_back("User_Name=" + Decifrar(ExtrairEntre(A, "|", "|")));
    FParams.push_back("Password=" + Decifrar(ExtrairEntre(A, "{", "}")));
    FParams.push_back("Port=" + Decifrar(ExtrairEntre(A, "#", "#")));
    FParams.push_back("Database=" + Decifrar(ExtrairEntre(A, "[", "]")));
}

void TDAOOrbelConexao::PrepararFirebirdComSenha(const std::string& A) {
    FParams.push_back("DriverID=FB");
    FParams.push_back("User_Name=" + ConfiguracaoInstalacao.UsuarioFirebird);
    FParams.push_back("Password=" + Decifrar(ExtrairEntre(A, "{", "}")));
    FParams.push_back("Port=3050");
    AdicionarLocalizacao(Decifrar(ExtrairEntre(A, "(", ")")), false);
}

void TDAOOrbelConexao::PrepararFirebird(const std::string& A) {
    const std::string L = ComecaCom(A, "\\\\") ? A : Decifrar(A);
    FParams.push_back("DriverID=FB");
    FParams.push_back("User_Name=" + ConfiguracaoInstalacao.UsuarioFirebird);
    FParams.push_back("Password=" + ConfiguracaoInstalacao.SenhaFirebird);
    FParams.push_back("Port=3050");
    AdicionarLocalizacao(L, true);
}

void TDAOOrbelConexao::AdicionarLocalizacao(const std::string& L, bool cortar200) {
    std::string servidor, banco;
    if (ComecaCom(L, "\\\\")) {
        // "\\host\path": the path starts after the "\" that ends the host.
        servidor = ExtrairEntre(L, "\\\\", "\\");
        banco = CopiarCaracteres(L, ComprimentoCaracteres(servidor) + 4, cortar200 ? 200 : std::u32string::npos);
    } else {
        // "host:path"; no ":" gives no host and the whole text as the path,
        // and so does a Windows drive ("C:\dados\ERP.FDB"), as the Firebird
        // client itself reads it: a local file, not a host named "C".
        const size_t p = L.find(':');
        const bool unidade =
            p == 1 && std::isalpha(static_cast<unsigned char>(L[0])) && L.size() > 2 && (L[2] == '\\' || L[2] == '/');
        if (p == std::string::npos || unidade) {
            banco = L;
        } else {
            servidor = L.substr(0, p);
            banco = L.substr(p + 1);
        }
    }
    FParams.push_back("Server=" + servidor);
    FParams.push_back("Database=" + banco);
}

}  // namespace varelo
