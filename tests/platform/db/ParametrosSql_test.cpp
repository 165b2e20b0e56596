/*
 * Checks three pieces of the database layer, each with literal inputs and expected outputs.
 * ConverterParametros rewrites each `:name` placeholder as `?` and lists the names in upper case.
 * TParametrosConexao::DeLista reads connection settings from `key=value` strings. TValor converts
 * between kinds but refuses to turn a null into anything.
 */
#include "platform/db/ParametrosSql.h"

#include "FalhaEsperada.h"
#include "platform/db/Conexao.h"

#include <gtest/gtest.h>

using namespace varelo;
using namespace varelo::db;

// One case: the SQL given, the SQL expected back, and the placeholder names expected in order of
// appearance.
struct CasoSql {
    const char* Entrada;
    const char* Sql;
    std::vector<std::string> Nomes;
};

class ConverterParametrosTest : public ::testing::TestWithParam<CasoSql> {};

TEST_P(ConverterParametrosTest, TrocaSoOsNomesForaDeTextosEComentarios) {
    const CasoSql& c = GetParam();
    TSqlPreparado r = ConverterParametros(c.Entrada);
    EXPECT_EQ(r.Sql, c.Sql);
    EXPECT_EQ(r.Parametros, c.Nomes);
}

// A repeated name is listed once per occurrence. Quoted text, backquoted names, doubled or
// backslash-escaped quotes, line and block comments, `::` casts and `:1` all stay untouched, and
// an unclosed quote leaves the rest as is. "p_1$" shows that underscore, digits and `$` belong to
// a name.
INSTANTIATE_TEST_SUITE_P(
    Casos, ConverterParametrosTest,
    ::testing::Values(CasoSql{"where vendedor.nome = :usuario and senha = :Senha ",
                              "where vendedor.nome = ? and senha = ? ",
                              {"USUARIO", "SENHA"}},
                      CasoSql{"set a = :x, b = :X", "set a = ?, b = ?", {"X", "X"}},
                      CasoSql{"select ':nao' , \"A:B\", `c:d` from t where x=:sim",
                              "select ':nao' , \"A:B\", `c:d` from t where x=?",
                              {"SIM"}},
                      CasoSql{"select 'it''s :nao' from t", "select 'it''s :nao' from t", {}},
                      CasoSql{"select 'a\\' :nao' from t", "select 'a\\' :nao' from t", {}},
                      CasoSql{"-- :nao\nselect /* :nao */ :p_1$", "-- :nao\nselect /* :nao */ ?", {"P_1$"}},
                      CasoSql{"select a::int, :1 from t", "select a::int, :1 from t", {}},
                      CasoSql{"select 'sem fim :nao", "select 'sem fim :nao", {}}));

TEST(ParametrosConexaoTest, LeALista_SemImportarAOrdem_EIgnoraMonitorEProtocolo) {
    // Only the first '=' splits, so the password "a=b" survives whole.
    auto p = TParametrosConexao::DeLista({"DriverID=FB", "User_Name=sysdba", "Password=a=b", "Port=3050", "Server=SRV",
                                          "Database=D:\\dados\\base.fdb", "MonitorBy=Remote", "Protocol=TCPIP"});
    EXPECT_EQ(p.Driver, TDriver::Firebird);
    EXPECT_EQ(p.UserName, "sysdba");
    EXPECT_EQ(p.Password, "a=b");
    EXPECT_EQ(p.Port, "3050");
    EXPECT_EQ(p.Server, "SRV");
    EXPECT_EQ(p.Database, "D:\\dados\\base.fdb");

    // Order does not matter, and an empty value gives an empty string rather than a failure.
    auto m = TParametrosConexao::DeLista({"Database=x", "DriverID=MySQL", "Port="});
    EXPECT_EQ(m.Driver, TDriver::MySQL);
    EXPECT_EQ(m.Port, "");
}

TEST(ParametrosConexaoTest, SemDriverOuComDriverDesconhecidoFalha) {
    EXPECT_THROW(TParametrosConexao::DeLista({"Server=x"}), EFDException);
    EXPECT_THROW(TParametrosConexao::DeLista({"DriverID=Oracle"}), EFDException);
    // A port that is not a number passes DeLista here but fails when the connection is opened.
    EXPECT_THROW(TConexao::Abrir(std::vector<std::string>{"DriverID=MySQL", "Port=abc"}), EFDException);
}

TEST(ValorTest, NuloNuncaViraZeroNemTextoVazio) {
    TValor nulo;
    // FalhaDe runs the call and records the type name and message of what it throws.
    const teste::TFalha falha = teste::FalhaDe<Exception>([&] { (void)nulo.AsString("nome"); });
    EXPECT_EQ(falha.Tipo, "EConvertError");
    // The message quotes the field name passed to the conversion.
    EXPECT_NE(falha.Mensagem.find("\"nome\""), std::string::npos) << falha.Mensagem;
    EXPECT_THROW((void)nulo.AsInteger("codigo"), EConvertError);
    EXPECT_THROW((void)nulo.AsFloat("ipi"), EConvertError);
}

TEST(ValorTest, ConversoesEntreTiposSaoExatas) {
    // The text keeps every digit of the scale: {125000, 4} gives "12.5000" and {-5, 2} gives
    // "-0.05".
    EXPECT_EQ(TValor(TDecimal{125000, 4}).AsString(), "12.5000");
    EXPECT_EQ(TValor(TDecimal{-5, 2}).AsString(), "-0.05");
    EXPECT_DOUBLE_EQ(TValor(TDecimal{-5, 2}).AsFloat(), -0.05);
    // 12.5000 becomes 13, so a half is not rounded to even.
    EXPECT_EQ(TValor(TDecimal{125000, 4}).AsInteger(), 13);
    // Surrounding spaces are accepted, but trailing characters, an empty text or a value past the
    // integer range (2^40) throw.
    EXPECT_EQ(TValor(" 42 ").AsInteger(), 42);
    EXPECT_THROW((void)TValor("4x").AsInteger("c"), EConvertError);
    EXPECT_THROW((void)TValor("").AsInteger("c"), EConvertError);
    EXPECT_THROW((void)TValor(int64_t{1} << 40).AsInteger("c"), EConvertError);
}
