#pragma once
// What the server's own catalog says of the ERP's database: the server's
// version and the columns of a table with their types (information_schema on
// MariaDB/MySQL, the RDB$ tables on Firebird). Read only; nothing is changed.
#include "platform/db/Conexao.h"

#include <string>
#include <vector>

namespace varelo {

// What a column holds, as far as Varelo relies on it: texts, whole numbers
// (the products' key) or numbers with decimal places (the rates).
enum class TNaturezaColuna { Texto, Inteiro, Decimal, Outra };

// "texto", "número inteiro", "número com casas decimais", "outro tipo".
const char* NomeNatureza(TNaturezaColuna ANatureza);

// A column of `produtos` that Varelo reads or writes and the nature it needs.
struct TColunaUsada {
    const char* Nome;
    TNaturezaColuna Natureza;
    bool Gravada;  // written by the import and the restore (otherwise only read)
};
// The key, the three columns the backup and the export read, then the 23
// fiscal columns the import writes (DAO.Orbel.Produto's update), in that order.
const std::vector<TColunaUsada>& ColunasUsadasProdutos();

// A column as the catalog describes it.
struct TColunaCatalogo {
    std::string Nome;  // lower case
    std::string Tipo;  // as the server writes it: "varchar(10)", "numeric(15,4)"
    TNaturezaColuna Natureza = TNaturezaColuna::Outra;
};

class TDAOOrbelCatalogo {
public:
    explicit TDAOOrbelCatalogo(db::TConexao& AConexao) : FConexao(AConexao) {}

    // The server's product and version: "MariaDB 10.11.6-MariaDB-0+deb12u1",
    // "Firebird 3.0.11".
    std::string VersaoServidor();
    // The table's columns in their order; empty when there is no such table.
    // The name is matched as the ERP's statements name it (unquoted).
    std::vector<TColunaCatalogo> Colunas(const std::string& ATabela);

private:
    db::TConexao& FConexao;
};

}  // namespace varelo
