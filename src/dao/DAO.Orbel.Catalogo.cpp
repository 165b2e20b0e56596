/*
 * Reads the server's own catalog to learn its product and version and the columns of a table, each
 * with the type text the server reports and a nature that Varelo can compare with what
 * ColunasUsadasProdutos requires. Colunas picks the query by driver: the Firebird path when the
 * driver is Firebird, the information_schema path for any other. Each catalog row is turned into a
 * TColunaCatalogo whose name is in lower case, so it compares directly with the lower-case names
 * of the used-column list. Every query only reads.
 */
#include "dao/DAO.Orbel.Catalogo.h"

#include "platform/Text.h"

#include <string_view>

namespace varelo {

// Outra and any value outside the enum both fall through to "outro tipo".
const char* NomeNatureza(TNaturezaColuna ANatureza) {
    switch (ANatureza) {
        case TNaturezaColuna::Texto: return "texto";
        case TNaturezaColuna::Inteiro: return "número inteiro";
        case TNaturezaColuna::Decimal: return "número com casas decimais";
        case TNaturezaColuna::Outra: break;
    }
    return "outro tipo";
}

const std::vector<TColunaUsada>& ColunasUsadasProdutos() {
    using N = TNaturezaColuna;
    // A function-local static, built once on the first call (the language makes that first
    // initialisation happen once even across threads), so every caller gets the same vector and
    // may keep the reference.
    static const std::vector<TColunaUsada> colunas = {
        {"codigo", N::Inteiro, false},
        {"codigo_barra", N::Texto, false},
        {"descricao", N::Texto, false},
        {"ativo", N::Texto, false},
        {"codigoncm", N::Texto, true},
        {"cest", N::Texto, true},
        {"ipi", N::Decimal, true},
        {"situacao_tributariaipi", N::Texto, true},
        {"cstentradapis", N::Texto, true},
        {"cstentradacofins", N::Texto, true},
        {"pis", N::Texto, true},
        {"cofins", N::Texto, true},
        {"perpis", N::Decimal, true},
        {"percofins", N::Decimal, true},
        {"cfopentrada", N::Texto, true},
        {"cfop", N::Texto, true},
        {"situacao_tributaria", N::Texto, true},
        {"icms_saida", N::Decimal, true},
        {"reducao_base", N::Decimal, true},
        {"reducao_basest", N::Decimal, true},
        {"aliquotadapauta", N::Decimal, true},
        {"mvasubstituicao", N::Decimal, true},
        {"cbenef", N::Texto, true},
        {"aliquotaicmdesoneracao", N::Decimal, true},
        {"perdiferimento", N::Decimal, true},
        {"pfundocombatepobreza", N::Decimal, true},
        {"pfcpst", N::Decimal, true},
    };
    return colunas;
}

namespace {

// A null catalog value counts as 0, so a column with no scale or no sub-type still yields a
// number.
int64_t InteiroOuZero(const db::TValor& v) { return v.EhNulo() ? 0 : v.AsLargeInt(); }

// The data type must match one name exactly, so the caller lowers it first. Example: "decimal"
// with scale 2 is Decimal, with scale 0 it is Inteiro. Any other type, such as a date, is Outra.
TNaturezaColuna NaturezaMariaDB(const std::string& tipo, int64_t escala) {
    for (std::string_view t : {"char", "varchar", "tinytext", "text", "mediumtext", "longtext"})
        if (tipo == t) return TNaturezaColuna::Texto;
    for (std::string_view t : {"tinyint", "smallint", "mediumint", "int", "bigint"})
        if (tipo == t) return TNaturezaColuna::Inteiro;
    if (tipo == "decimal") return escala > 0 ? TNaturezaColuna::Decimal : TNaturezaColuna::Inteiro;
    if (tipo == "float" || tipo == "double") return TNaturezaColuna::Decimal;
    return TNaturezaColuna::Outra;
}

std::vector<TColunaCatalogo> ColunasMariaDB(db::TConexao& conexao, const std::string& tabela) {
    // Only the current schema is searched, in the column order of the table; a missing table gives
    // no rows and so an empty list.
    auto cursor = conexao.Consultar(
        "select column_name as nome, column_type as tipo, data_type as base, numeric_scale as escala "
        "from information_schema.columns where table_schema = database() and table_name = :tabela "
        "order by ordinal_position",
        {{"tabela", tabela}});
    std::vector<TColunaCatalogo> r;
    while (cursor->Proximo()) {
        TColunaCatalogo c;
        c.Nome = MinusculasAscii(cursor->AsString("nome"));
        c.Tipo = MinusculasAscii(cursor->AsString("tipo"));
        c.Natureza = NaturezaMariaDB(MinusculasAscii(cursor->AsString("base")), InteiroOuZero(cursor->Valor("escala")));
        r.push_back(std::move(c));
    }
    return r;
}

// RDB$FIELDS' types (RDB$FIELD_TYPE) by their numbers.
void DescreverFirebird(int64_t tipo, int64_t subtipo, int64_t precisao, int64_t escala, int64_t tamanho,
                       TColunaCatalogo& c) {
    // Types 7, 8 and 16 are the whole-number storage types mapped below. With a negative scale or
    // a sub-type of 1 or 2 they hold a fixed-point number instead.
    const bool exato = tipo == 7 || tipo == 8 || tipo == 16;
    if (exato && (escala < 0 || subtipo == 1 || subtipo == 2)) {
        // The catalog keeps the scale as a negative number, so its negation is the count of
        // decimal places. Example: type 8, sub-type 2, precision 15, scale -4 gives
        // "decimal(15,4)", Decimal. Sub-type 1 with scale 0 gives "numeric(p,0)", Inteiro.
        c.Tipo = std::string(subtipo == 2 ? "decimal(" : "numeric(") + std::to_string(precisao) + "," +
                 std::to_string(-escala) + ")";
        c.Natureza = escala < 0 ? TNaturezaColuna::Decimal : TNaturezaColuna::Inteiro;
        return;
    }
    switch (tipo) {
        case 7:
            c.Tipo = "smallint";
            c.Natureza = TNaturezaColuna::Inteiro;
            return;
        case 8:
            c.Tipo = "integer";
            c.Natureza = TNaturezaColuna::Inteiro;
            return;
        case 16:
            c.Tipo = "bigint";
            c.Natureza = TNaturezaColuna::Inteiro;
            return;
        case 10:
            c.Tipo = "float";
            c.Natureza = TNaturezaColuna::Decimal;
            return;
        case 27:
            c.Tipo = "double precision";
            c.Natureza = TNaturezaColuna::Decimal;
            return;
        case 14:
            c.Tipo = "char(" + std::to_string(tamanho) + ")";
            c.Natureza = TNaturezaColuna::Texto;
            return;
        case 37:
            c.Tipo = "varchar(" + std::to_string(tamanho) + ")";
            c.Natureza = TNaturezaColuna::Texto;
            return;
        case 261:
            c.Tipo = subtipo == 1 ? "blob sub_type text" : "blob";
            c.Natureza = subtipo == 1 ? TNaturezaColuna::Texto : TNaturezaColuna::Outra;
            return;
        // These four keep the default nature Outra: only the type text is set.
        case 12: c.Tipo = "date"; return;
        case 13: c.Tipo = "time"; return;
        case 35: c.Tipo = "timestamp"; return;
        case 23: c.Tipo = "boolean"; return;
        // An unmapped type is shown by its number, so the technician still sees what the server
        // reported.
        default: c.Tipo = "tipo " + std::to_string(tipo); return;
    }
}

// The field names are trimmed because the catalog pads them. The table name is upper-cased to
// match how the server stores an unquoted name.
std::vector<TColunaCatalogo> ColunasFirebird(db::TConexao& conexao, const std::string& tabela) {
    // An unquoted name is kept in upper case by the server.
    auto cursor = conexao.Consultar(
        "select trim(rf.rdb$field_name) as nome, f.rdb$field_type as tipo, f.rdb$field_sub_type as subtipo, "
        "f.rdb$field_precision as precisao, f.rdb$field_scale as escala, f.rdb$character_length as tamanho "
        "from rdb$relation_fields rf join rdb$fields f on f.rdb$field_name = rf.rdb$field_source "
        "where rf.rdb$relation_name = upper(cast(:tabela as varchar(63))) order by rf.rdb$field_position",
        {{"tabela", tabela}});
    std::vector<TColunaCatalogo> r;
    while (cursor->Proximo()) {
        TColunaCatalogo c;
        c.Nome = MinusculasAscii(cursor->AsString("nome"));
        DescreverFirebird(InteiroOuZero(cursor->Valor("tipo")), InteiroOuZero(cursor->Valor("subtipo")),
                          InteiroOuZero(cursor->Valor("precisao")), InteiroOuZero(cursor->Valor("escala")),
                          InteiroOuZero(cursor->Valor("tamanho")), c);
        r.push_back(std::move(c));
    }
    return r;
}

}  // namespace

std::string TDAOOrbelCatalogo::VersaoServidor() {
    if (FConexao.Driver() == db::TDriver::Firebird) {
        auto cursor =
            FConexao.Consultar("select rdb$get_context('SYSTEM', 'ENGINE_VERSION') as versao from rdb$database");
        // With no row the product alone is returned, without a version.
        return cursor->Proximo() ? "Firebird " + cursor->AsString("versao") : std::string("Firebird");
    }
    auto cursor = FConexao.Consultar("select version() as versao");
    // With no row the driver cannot tell which of the two servers answered, so both are named.
    if (!cursor->Proximo()) return "MariaDB/MySQL";
    const std::string versao = cursor->AsString("versao");
    // MariaDB names itself in its version ("10.11.6-MariaDB-..."); MySQL does not.
    return (versao.find("MariaDB") != std::string::npos ? "MariaDB " : "MySQL ") + versao;
}

std::vector<TColunaCatalogo> TDAOOrbelCatalogo::Colunas(const std::string& ATabela) {
    return FConexao.Driver() == db::TDriver::Firebird ? ColunasFirebird(FConexao, ATabela)
                                                      : ColunasMariaDB(FConexao, ATabela);
}

}  // namespace varelo
