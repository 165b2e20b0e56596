#pragma once
// Where the tests find the private database servers that scripts/test-servers
// starts: fixed test-only credentials, ports overridable by the same
// environment variables as the script. A test that needs a server calls one
// of the Conectar... helpers, which fail the test with a clear message when
// the server is not there.
#include <memory>
#include <string>
#include <vector>

#include "db/Conexao.h"

namespace varelo::teste {

struct TServidoresTeste {
    std::string Pasta;  // VARELO_SERVERS_DIR or <repo>/build/test-servers
    int PortaMariaDB;   // VARELO_MARIADB_PORT or 33306
    int PortaFirebird;  // VARELO_FIREBIRD_PORT or 30500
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

// Parameter lists as the connection set-up writes them.
std::vector<std::string> ParametrosMariaDB();
std::vector<std::string> ParametrosFirebird();

// Open connections; on failure the test fails with a message that names
// scripts/test-servers.
std::unique_ptr<db::TConexao> ConectarMariaDB();
std::unique_ptr<db::TConexao> ConectarMariaDBRestrito();
std::unique_ptr<db::TConexao> ConectarFirebird();

// Installs the process-wide cipher with a test key and the Firebird test
// credentials in ConfiguracaoInstalacao (idempotent).
void InstalarInstalacaoDeTeste();
inline constexpr const char* ChaveCriptografiaTeste = "TESTE1234567";

// Pointer lines, enciphered under the test key, for the test servers:
// kind 1 (MySQL) and kind 2 (Firebird with its password on the line).
std::string ApontamentoMariaDB();
std::string ApontamentoFirebird();

}  // namespace varelo::teste
