#pragma once
// A demo ERP folder, so that the module can be tried and checked on a fresh
// machine: an embedded Firebird database with believable products, stores and
// operators, kelmo.ini pointing at it, the installation's confvarelo.ini, an
// IMendes sheet for those products, the loading animation and a store logo.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace varelo::db {
class TConexao;
}

namespace varelo::demo {

// The demo's own cipher key (an installation setting of the demo, written to
// its confvarelo.ini; never used by a real installation).
inline constexpr const char* ChaveDemo = "VARELODEMO26";
inline constexpr const char* NomeBancoFirebird = "DEMO FIREBIRD";
inline constexpr const char* NomeBancoMariaDB = "DEMO MARIADB";
inline constexpr const char* NomeBancoFirebirdServidor = "DEMO FIREBIRD SERVIDOR";

struct TOperadorDemo {
    int Codigo;
    const char* Titulo;
    const char* Nome;
    const char* Senha;
    const char* Lojas;  // linked store codes, comma-separated; empty: every store
};
const std::vector<TOperadorDemo>& OperadoresDemo();

struct TLojaDemo {
    int Codigo;
    const char* Nome;
    const char* Fantasia;
    const char* Apelido;
    const char* CNPJ;
    int CRT;
};
const std::vector<TLojaDemo>& LojasDemo();

// One product: what the ERP holds before the import, and what the sheet says.
struct TProdutoDemo {
    int Codigo;
    std::string EAN, Descricao, Ativo;
    std::string NcmAntigo;
    // The sheet's values.
    std::string Ncm, Cest, CfopVenda, CfopCompra, Cst, CstIpi, PisEnt, PisSai, CBenef, Status;
    double Ipi, Pis, Cofins, IcmsPdv, RedBc, IcmsSt, Iva, RedBcSt, Fcp;
};
const std::vector<TProdutoDemo>& ProdutosDemo();

// A MySQL-protocol database to fill as a second demo database.
struct TMariaDBDemo {
    std::string Servidor = "127.0.0.1";
    int Porta = 3306;
    std::string Usuario, Senha, Banco;
};

// A database on a Firebird server, created through it (SYSDBA; the file must
// not exist), as a further demo database: what a Windows workstation reaches
// over TCP.
struct TFirebirdDemo {
    std::string Servidor = "127.0.0.1";
    int Porta = 3050;
    std::string Arquivo, Senha;
};

struct TOpcoesDemo {
    std::filesystem::path PastaErp;       // becomes KELMOW_DIR
    std::filesystem::path PastaPrograma;  // where confvarelo.ini lies (beside the executable)
    std::optional<TMariaDBDemo> MariaDB;
    std::optional<TFirebirdDemo> Firebird;
};

struct TErpDemo {
    std::filesystem::path BancoFirebird;
    std::filesystem::path Planilha;
    std::vector<std::string> Bancos;  // names in kelmo.ini
};

// Creates everything once; an existing demo database is replaced.
TErpDemo CriarErpDemo(const TOpcoesDemo& opcoes);

// `alvo`: a file (embedded) or a server's "servidor/porta:arquivo", whose
// SYSDBA password is `senha`. An existing file is replaced.
void CriarBancoFirebird(const std::string& alvo, const std::string& senha = "");
// Tables and rows; `firebird` picks the column types of each server.
void PreencherBanco(db::TConexao& conexao, bool firebird);
void GravarPlanilhaDemo(const std::filesystem::path& arquivo);
// The logo file of the first store (a JPEG drawn by the demo program).
std::filesystem::path ArquivoLogoDemo(const std::filesystem::path& pastaErp);

}  // namespace varelo::demo
