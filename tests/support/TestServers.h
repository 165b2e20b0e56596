#pragma once
// Where the tests find the private database servers that scripts/test-servers
// starts: fixed test-only credentials, ports overridable by the same
// environment variables as the script. A test that needs a server calls one
// of the Conectar helpers, which fail the test with a clear message when the
// server is not there.
#include "platform/db/Conexao.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace varelo::teste {

struct TServidoresTeste {
    std::string Pasta;  // VARELO_SERVERS_DIR or <repo>/build/test-servers
    int PortaMariaDB;   // VARELO_MARIADB_PORT or 33306
    // VARELO_FIREBIRD_PORT or 30500; with VARELO_FIREBIRD_LEGADO=1, the second
    // server's (VARELO_FIREBIRD_LEGADO_PORT or VARELO_FIREBIRD_PORT + 1).
    int PortaFirebird;
    std::string BancoMariaDB = "varelo_teste";
    std::string UsuarioMariaDB = "varelo_teste";
    std::string SenhaMariaDB = "TesteVarelo1";
    // Same database, without the right to create temporary tables.
    std::string UsuarioMariaDBRestrito = "varelo_restrito";
    std::string SenhaMariaDBRestrito = "TesteRestrito1";
    std::string UsuarioFirebird = "SYSDBA";
    std::string SenhaFirebird = "TesteFb1";
    std::string ArquivoFirebird;           // served database (erp.fdb)
    std::string ArquivoFirebirdEmbarcado;  // opened directly, without the server
};

const TServidoresTeste& ServidoresTeste();

// The server a test runs on. A suite parameterised by it runs each test on
// both servers and names the runs after them:
//     INSTANTIATE_TEST_SUITE_P(Servidores, XTest, teste::Servidores(), teste::NomeServidor);
enum class TServidor {
    MariaDB,
    Firebird,
    // The MariaDB database, for an operator who may not create temporary tables.
    MariaDBRestrito,
};
inline auto Servidores() { return ::testing::Values(TServidor::MariaDB, TServidor::Firebird); }
std::string NomeServidor(const ::testing::TestParamInfo<TServidor>& info);
// The server by name, not by its bytes, in GoogleTest's messages and the test list.
void PrintTo(TServidor servidor, std::ostream* saida);

// Where a server listens: the shared test servers, or the fault tests' private
// instances with a port (and a Firebird database file) of their own.
struct TEndereco {
    TServidor Servidor = TServidor::MariaDB;
    int Porta = 0;
    std::string ArquivoFirebird;  // the served database
};
TEndereco Endereco(TServidor servidor);  // the shared server

// The parameter list as the connection set-up writes it.
std::vector<std::string> Parametros(const TEndereco& e);
std::vector<std::string> Parametros(TServidor servidor);
// An open connection; when the server does not answer, the test fails with a
// message that names scripts/test-servers.
std::unique_ptr<db::TConexao> Conectar(const TEndereco& e);
std::unique_ptr<db::TConexao> Conectar(TServidor servidor);

// Installs the process-wide cipher with a test key and the Firebird test
// credentials in ConfiguracaoInstalacao (idempotent).
void InstalarInstalacaoDeTeste();
inline constexpr const char* ChaveCriptografiaTeste = "TESTE1234567";

// The pointer line of kelmo.ini, enciphered under the test key: kind 1 for
// MariaDB, kind 2 (with the password on the line) for Firebird.
std::string Apontamento(const TEndereco& e);
std::string Apontamento(TServidor servidor);

}  // namespace varelo::teste
