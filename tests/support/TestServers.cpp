/*
 * Describes where the test database servers live and how to reach them. ServidoresTeste reads
 * ports and paths once from environment variables, falling back to repository defaults. Endereco
 * picks the port for a server kind. Parametros, Conectar and Apontamento turn that address into
 * connection parameters, an open connection, or the encrypted pointer string respectively.
 * InstalarInstalacaoDeTeste sets the installation's key, its Firebird credentials and the
 * encryption provider, and Apontamento calls it before encrypting anything. The kinds' names serve
 * as gtest parameter names and printed values.
 */
#include "TestServers.h"

#include "util/Util.Provider.Criptografia.h"
#include "util/Util.VariaveisGlobais.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace varelo::teste {

namespace {

// An unset or empty variable falls back to the default, so a variable set to nothing behaves as if
// absent.
std::string Ambiente(const char* nome, const std::string& padrao) {
    const char* v = std::getenv(nome);
    return (v && *v) ? std::string(v) : padrao;
}

// Needs UtilProviderCriptografia to be set, which InstalarInstalacaoDeTeste does.
std::string Cifrar(const std::string& texto) { return UtilProviderCriptografia->Criptografa(texto); }

std::string Nome(TServidor servidor) {
    switch (servidor) {
        case TServidor::MariaDB: return "MariaDB";
        case TServidor::Firebird: return "Firebird";
        case TServidor::MariaDBRestrito: return "MariaDBRestrito";
    }
    // Reached only for a value outside the three enumerators.
    return "";
}

}  // namespace

const TServidoresTeste& ServidoresTeste() {
    // Built once, on the first call, by this lambda; later changes to the environment are not
    // seen.
    static const TServidoresTeste s = [] {
        TServidoresTeste r;
        // The repository's root, as in the script. Joined with "/", not as a
        // path: under Wine the folder names a file on the Linux servers.
        r.Pasta = Ambiente("VARELO_SERVERS_DIR", std::string(VARELO_RAIZ_REPOSITORIO) + "/build/test-servers");
        // std::stoi throws on a non-numeric value, so a malformed port variable makes this call
        // fail.
        r.PortaMariaDB = std::stoi(Ambiente("VARELO_MARIADB_PORT", "33306"));
        r.PortaFirebird = std::stoi(Ambiente("VARELO_FIREBIRD_PORT", "30500"));
        r.ArquivoFirebird = r.Pasta + "/firebird/erp.fdb";
        // The Firebird cases on the second server, set up as a shop migrated
        // from 2.5 keeps it (Legacy_Auth, no wire encryption).
        if (Ambiente("VARELO_FIREBIRD_LEGADO", "") == "1") {
            // The legacy server defaults to the next port: 30501 when the main port is 30500.
            r.PortaFirebird = std::stoi(Ambiente("VARELO_FIREBIRD_LEGADO_PORT", std::to_string(r.PortaFirebird + 1)));
            r.ArquivoFirebird = r.Pasta + "/firebird-legado/erp.fdb";
        }
        r.ArquivoFirebirdEmbarcado = r.Pasta + "/firebird/erp_embarcado.fdb";
        return r;
    }();
    return s;
}

std::string NomeServidor(const ::testing::TestParamInfo<TServidor>& info) { return Nome(info.param); }

void PrintTo(TServidor servidor, std::ostream* saida) { *saida << Nome(servidor); }

TEndereco Endereco(TServidor servidor) {
    const auto& s = ServidoresTeste();
    TEndereco e;
    e.Servidor = servidor;
    // Both MariaDB kinds share the MariaDB port.
    e.Porta = servidor == TServidor::Firebird ? s.PortaFirebird : s.PortaMariaDB;
    e.ArquivoFirebird = s.ArquivoFirebird;
    return e;
}

std::vector<std::string> Parametros(const TEndereco& e) {
    const auto& s = ServidoresTeste();
    if (e.Servidor == TServidor::Firebird)
        return {"DriverID=FB",
                "User_Name=" + s.UsuarioFirebird,
                "Password=" + s.SenhaFirebird,
                "Port=" + std::to_string(e.Porta),
                "Server=127.0.0.1",
                "Database=" + e.ArquivoFirebird,
                "MonitorBy=Remote",
                "Protocol=TCPIP"};
    // The restricted kind reaches the same database and port with its own user and password.
    const bool restrito = e.Servidor == TServidor::MariaDBRestrito;
    return {"DriverID=MySQL",
            "Server=127.0.0.1",
            "User_Name=" + (restrito ? s.UsuarioMariaDBRestrito : s.UsuarioMariaDB),
            "Password=" + (restrito ? s.SenhaMariaDBRestrito : s.SenhaMariaDB),
            "Port=" + std::to_string(e.Porta),
            "Database=" + s.BancoMariaDB,
            "MonitorBy=Remote",
            "Protocol=TCPIP"};
}

std::vector<std::string> Parametros(TServidor servidor) { return Parametros(Endereco(servidor)); }

std::unique_ptr<db::TConexao> Conectar(const TEndereco& e) {
    try {
        return db::TConexao::Abrir(Parametros(e));
    } catch (const std::exception& erro) {
        ADD_FAILURE() << "O servidor de teste " << Nome(e.Servidor) << " na porta " << e.Porta
                      << " não está disponível (" << erro.what()
                      << "). Inicie os servidores de teste com: scripts/test-servers start";
        // Rethrown after the test is marked failed, so the caller stops, and the message says how
        // to start the servers.
        throw;
    }
}

std::unique_ptr<db::TConexao> Conectar(TServidor servidor) { return Conectar(Endereco(servidor)); }

void InstalarInstalacaoDeTeste() {
    // A function-local static, so the pointer stored in UtilProviderCriptografia stays valid for
    // the rest of the process.
    static TUtilProviderCriptografia cifra;
    ConfiguracaoInstalacao.ChaveCriptografia = ChaveCriptografiaTeste;
    ConfiguracaoInstalacao.UsuarioFirebird = ServidoresTeste().UsuarioFirebird;
    ConfiguracaoInstalacao.SenhaFirebird = ServidoresTeste().SenhaFirebird;
    UtilProviderCriptografia = &cifra;
}

std::string Apontamento(const TEndereco& e) {
    InstalarInstalacaoDeTeste();
    const auto& s = ServidoresTeste();
    // Firebird form: the encrypted password in braces, then the encrypted host/port:file in
    // parentheses.
    if (e.Servidor == TServidor::Firebird)
        return "{" + Cifrar(s.SenhaFirebird) + "}(" +
               Cifrar("127.0.0.1/" + std::to_string(e.Porta) + ":" + e.ArquivoFirebird) + ")";
    const bool restrito = e.Servidor == TServidor::MariaDBRestrito;
    // MariaDB form: each part is encrypted on its own and wrapped in its own marks. The host goes
    // in parentheses, the user between bars, the password in braces, the port between # signs and
    // the database in brackets.
    return "(" + Cifrar("127.0.0.1") + ")|" + Cifrar(restrito ? s.UsuarioMariaDBRestrito : s.UsuarioMariaDB) + "|{" +
           Cifrar(restrito ? s.SenhaMariaDBRestrito : s.SenhaMariaDB) + "}#" + Cifrar(std::to_string(e.Porta)) + "#[" +
           Cifrar(s.BancoMariaDB) + "]";
}

std::string Apontamento(TServidor servidor) { return Apontamento(Endereco(servidor)); }

}  // namespace varelo::teste
