// The update of many rows by key, on each server's fast path: MariaDB through
// a temporary table, MariaDB for an operator who may not create one (bulk
// update), and Firebird in the table's storage order.
#include <gtest/gtest.h>

#include "TestServers.h"
#include "db/ArrayRapido.h"
#include "db/Erros.h"

using namespace varelo;
using namespace varelo::db;

namespace {

enum class Caminho { MariaDB, MariaDBRestrito, Firebird };

std::string Nome(const ::testing::TestParamInfo<Caminho>& i) {
    switch (i.param) {
        case Caminho::MariaDB: return "MariaDB";
        case Caminho::MariaDBRestrito: return "MariaDBRestrito";
        case Caminho::Firebird: return "Firebird";
    }
    return "";
}

constexpr int Primeiro = 920001, Ultimo = 920010;

const TAtualizacaoPorChave& Atualizacao() {
    static const TAtualizacaoPorChave a{"produtos", "codigo", {"cest", "ipi", "cbenef"}};
    return a;
}
const char* const Sql = "update produtos set cest = :cest, ipi = :ipi, cbenef = :cbenef where codigo = :codigo";

class AtualizarPorChaveTest : public ::testing::TestWithParam<Caminho> {
protected:
    void SetUp() override {
        FDireta = GetParam() == Caminho::Firebird ? teste::ConectarFirebird() : teste::ConectarMariaDB();
        FConexao = GetParam() == Caminho::MariaDBRestrito ? teste::ConectarMariaDBRestrito()
                   : GetParam() == Caminho::Firebird      ? teste::ConectarFirebird()
                                                          : teste::ConectarMariaDB();
        Apagar();
        // Stored out of key order, so that storage order and key order differ.
        for (int codigo : {920007, 920002, 920005, 920001, 920009, 920003})
            FDireta->Executar("insert into produtos (codigo, descricao, cest, ipi, cbenef) values (:c, 'TESTE', "
                              "'ANTES', 1, 'ANTES')",
                              {{"c", codigo}});
    }
    void TearDown() override {
        FConexao.reset();
        if (FDireta) Apagar();
    }
    void Apagar() {
        FDireta->Executar("delete from produtos where codigo between :a and :b", {{"a", Primeiro}, {"b", Ultimo}});
    }

    // "cest|ipi|cbenef" of each row from Primeiro to Ultimo that exists.
    std::string Estado() {
        auto c = FDireta->Consultar(
            "select codigo, cest, ipi, cbenef from produtos where codigo between :a and :b order by codigo",
            {{"a", Primeiro}, {"b", Ultimo}});
        std::string r;
        while (c->Proximo()) {
            r += std::to_string(c->AsInteger("codigo") - 920000) + ":";
            for (const char* campo : {"cest", "ipi", "cbenef"}) {
                const TValor& v = c->Valor(campo);
                r += v.EhNulo() ? "NULL" : v.AsString();
                r += campo[0] == 'c' && campo[1] == 'b' ? ";" : "|";
            }
        }
        return r;
    }

    static void Linha(TArrayParametros& l, size_t i, int codigo, TValor cest, TValor ipi, TValor cbenef) {
        l.Valor(i, "codigo") = codigo;
        l.Valor(i, "cest") = std::move(cest);
        l.Valor(i, "ipi") = std::move(ipi);
        l.Valor(i, "cbenef") = std::move(cbenef);
    }

    std::unique_ptr<TConexao> FDireta, FConexao;
};

TEST_P(AtualizarPorChaveTest, CadaLinhaComoUmUpdate_DentroDaTransacaoDoChamador) {
    const std::string antes = Estado();
    TArrayParametros linhas({"codigo", "cest", "ipi", "cbenef"}, 7);
    Linha(linhas, 0, 920009, "9", 9.5, "NOVÉ");  // accents count one character each
    Linha(linhas, 1, 920004, "4", 4.0, "AUSENTE");  // not in the table: changes nothing
    Linha(linhas, 2, 920002, "2a", 2.0, "DOIS");
    Linha(linhas, 3, 920007, "", TDecimal{71, 1}, "");  // empty texts stay empty, not NULL
    Linha(linhas, 4, 920002, "2b", 2.25, TValor());     // the later row of a key wins, NULL included
    Linha(linhas, 5, 920001, "1", 0.1, "UM");
    Linha(linhas, 6, 920002, "2c", 2.5, "DOIS C");
    const std::string esperado = "1:1|0.1000|UM;2:2c|2.5000|DOIS C;3:ANTES|1.0000|ANTES;5:ANTES|1.0000|ANTES;"
                                 "7:|7.1000|;9:9|9.5000|NOVÉ;";

    // Rolled back, nothing stays: the fast path commits nothing by itself.
    std::optional<size_t> falha;
    FConexao->IniciarTransacao();
    AtualizarPorChave(*FConexao, Atualizacao(), Sql, linhas, falha);
    FConexao->Rollback();
    EXPECT_FALSE(falha.has_value());
    EXPECT_EQ(Estado(), antes);

    FConexao->IniciarTransacao();
    const TMetodoAtualizacao metodo = AtualizarPorChave(*FConexao, Atualizacao(), Sql, linhas, falha);
    FConexao->Commit();
    EXPECT_EQ(Estado(), esperado);
    // The temporary table only where the operator may create one.
    EXPECT_EQ(metodo, GetParam() == Caminho::MariaDB ? TMetodoAtualizacao::TabelaTemporaria
                                                     : TMetodoAtualizacao::ArrayRapido);
    if (GetParam() != Caminho::Firebird) {
        // Never left behind.
        EXPECT_THROW(FConexao->Consultar("select count(*) from varelo_carga_produtos"), EMySQLNativeException);
    }
}

TEST_P(AtualizarPorChaveTest, ValorRecusadoApontaALinha_ERollbackDesfazTudo) {
    if (GetParam() == Caminho::MariaDBRestrito) {
        // The fixture is what it claims: this operator may not create one.
        EXPECT_THROW(FConexao->Executar("create temporary table varelo_proibida (a int)"), EMySQLNativeException);
    }
    const struct {
        const char* Caso;
        std::string Cest, Cbenef;
    } casos[] = {
        {"texto longo demais para a coluna", "3", "LONGO DEMAIS PARA A COLUNA"},
        {"texto longo demais para um bloco", std::string(9000, 'X'), "TRES"},
    };
    const std::string antes = Estado();
    for (const auto& c : casos) {
        SCOPED_TRACE(c.Caso);
        TArrayParametros linhas({"codigo", "cest", "ipi", "cbenef"}, 4);
        Linha(linhas, 0, 920005, "5", 5.0, "CINCÃO");
        Linha(linhas, 1, 920001, "1", 1.0, "UM");
        Linha(linhas, 2, 920003, c.Cest, 3.0, c.Cbenef);
        Linha(linhas, 3, 920002, "2", 2.0, "DOIS");
        std::optional<size_t> falha;
        FConexao->IniciarTransacao();
        EXPECT_ANY_THROW(AtualizarPorChave(*FConexao, Atualizacao(), Sql, linhas, falha));
        FConexao->Rollback();
        EXPECT_EQ(falha, std::optional<size_t>(2));
        EXPECT_EQ(Estado(), antes);
    }

    // The same connection takes the next update.
    std::optional<size_t> falha;
    TArrayParametros boa({"codigo", "cest", "ipi", "cbenef"}, 1);
    Linha(boa, 0, 920003, "3", 3.0, "TRES");
    FConexao->IniciarTransacao();
    AtualizarPorChave(*FConexao, Atualizacao(), Sql, boa, falha);
    FConexao->Commit();
    EXPECT_NE(Estado().find("3:3|3.0000|TRES;"), std::string::npos) << Estado();
}

INSTANTIATE_TEST_SUITE_P(Servidores, AtualizarPorChaveTest,
                         ::testing::Values(Caminho::MariaDB, Caminho::MariaDBRestrito, Caminho::Firebird), Nome);

}  // namespace
