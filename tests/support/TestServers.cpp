#include "TestServers.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "Util.Provider.Criptografia.h"
#include "Util.VariaveisGlobais.h"

namespace varelo::teste {

namespace {

std::string Ambiente(const char* nome, const std::string& padrao) {
    const char* v = std::getenv(nome);
    return (v && *v) ? std::string(v) : padrao;
}

std::unique_ptr<db::TConexao> Conectar(const std::vector<std::string>& parametros, const char* qual) {
    try {
        return db::TConexao::Abrir(parametros);
    } catch (const std::exception& e) {
        ADD_FAILURE() << "O servidor de teste " << qual << " não está disponível (" << e.what()
                      << "). Inicie-o com: scripts/test-servers start";
        throw;
    }
}

}  // namespace

const TServidoresTeste& ServidoresTeste() {
    static const TServidoresTeste s = [] {
        TServidoresTeste r;
        // tests/support/ -> the repository's root, as in the script.
        std::filesystem::path repo = std::filesystem::path(__FILE__).parent_path().parent_path().parent_path();
        r.Pasta = Ambiente("VARELO_SERVERS_DIR", (repo / "build" / "test-servers").string());
        r.PortaMariaDB = std::stoi(Ambiente("VARELO_MARIADB_PORT", "33306"));
        r.PortaFirebird = std::stoi(Ambiente("VARELO_FIREBIRD_PORT", "30500"));
        r.ArquivoFirebird = r.Pasta + "/firebird/erp.fdb";
        r.ArquivoFirebirdEmbarcado = r.Pasta + "/firebird/erp_embarcado.fdb";
        return r;
    }();
    return s;
}

std::vector<std::string> ParametrosMariaDB() {
    const auto& s = ServidoresTeste();
    return {"DriverID=MySQL",
            "Server=127.0.0.1",
            "User_Name=" + s.UsuarioMariaDB,
            "Password=" + s.SenhaMariaDB,
            "Port=" + std::to_string(s.PortaMariaDB),
            "Database=" + s.BancoMariaDB,
            "MonitorBy=Remote",
            "Protocol=TCPIP"};
}

std::vector<std::string> ParametrosFirebird() {
    const auto& s = ServidoresTeste();
    return {"DriverID=FB",
            "User_Name=" + s.UsuarioFirebird,
            "Password=" + s.SenhaFirebird,
            "Port=" + std::to_string(s.PortaFirebird),
            "Server=127.0.0.1",
            "Database=" + s.ArquivoFirebird,
            "MonitorBy=Remote",
            "Protocol=TCPIP"};
}

void InstalarInstalacaoDeTeste() {
    static TUtilProviderCriptografia cifra;
    ConfiguracaoInstalacao.ChaveCriptografia = ChaveCriptografiaTeste;
    ConfiguracaoInstalacao.UsuarioFirebird = ServidoresTeste().UsuarioFirebird;
    ConfiguracaoInstalacao.SenhaFirebird = ServidoresTeste().SenhaFirebird;
    UtilProviderCriptografia = &cifra;
}

std::string ApontamentoMariaDB() {
    InstalarInstalacaoDeTeste();
    const auto& s = ServidoresTeste();
    auto c = [](const std::string& t) { return UtilProviderCriptografia->Criptografa(t); };
    return "(" + c("127.0.0.1") + ")|" + c(s.UsuarioMariaDB) + "|{" + c(s.SenhaMariaDB) + "}#" +
           c(std::to_string(s.PortaMariaDB)) + "#[" + c(s.BancoMariaDB) + "]";
}

std::string ApontamentoFirebird() {
    InstalarInstalacaoDeTeste();
    const auto& s = ServidoresTeste();
    auto c = [](const std::string& t) { return UtilProviderCriptografia->Criptografa(t); };
    return "{" + c(s.SenhaFirebird) + "}(" + c("127.0.0.1/" + std::to_string(s.PortaFirebird) + ":" + s.ArquivoFirebird) +
           ")";
}

std::unique_ptr<db::TConexao> ConectarMariaDB() { return Conectar(ParametrosMariaDB(), "MariaDB"); }
std::unique_ptr<db::TConexao> ConectarMariaDBRestrito() {
    const auto& s = ServidoresTeste();
    auto parametros = ParametrosMariaDB();
    for (auto& p : parametros) {
        if (p.rfind("User_Name=", 0) == 0) p = "User_Name=" + s.UsuarioMariaDBRestrito;
        if (p.rfind("Password=", 0) == 0) p = "Password=" + s.SenhaMariaDBRestrito;
    }
    return Conectar(parametros, "MariaDB (operador restrito)");
}
std::unique_ptr<db::TConexao> ConectarFirebird() { return Conectar(ParametrosFirebird(), "Firebird"); }

}  // namespace varelo::teste
