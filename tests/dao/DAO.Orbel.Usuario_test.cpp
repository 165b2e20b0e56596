/*
 * Tests the user DAO's login against each configured test server, plus two static helpers that
 * need no server. SqlLogin builds the login query, picking Firebird's list() or MySQL's
 * group_concat() for the store codes. CodigosLojas turns a stored text of store codes into
 * integers or raises one generic error. The LoginTest fixture points the globals
 * ApontamentoSelecionado, DAOOrbelConexao and DAOOrbelUsuario at its own objects for each test.
 * Entrar fills a TModelOrbelUsuario the way the login window does, then calls Login, which fills
 * the same record in place.
 */
#include "FalhaEsperada.h"
#include "TestServers.h"
#include "dao/DAO.Orbel.Conexao.h"
#include "dao/DAO.Orbel.Usuario.h"
#include "util/Util.VariaveisGlobais.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace varelo;

namespace {

// The dialect depends only on the first line of the parameter list, and the match is
// case-sensitive. "DriverID=fb", a DriverID on the second line and an empty list all get the
// group_concat form, while "DriverID=FB" without a trailing CRLF still counts as Firebird.
TEST(SqlLoginTest, DialetoPelaPrimeiraLinhaDaLista) {
    const struct {
        const char* Params;
        bool Firebird;
    } casos[] = {
        {"DriverID=FB\r\nUser_Name=sysdba\r\n", true},
        {"DriverID=FB", true},
        {"DriverID=MySQL\r\nServer=x\r\n", false},
        {"MonitorBy=Remote\r\nDriverID=FB\r\n", false},
        {"DriverID=fb\r\n", false},
        {"", false},
    };
    for (const auto& c : casos) {
        const std::string sql = TDAOOrbelUsuario::SqlLogin(c.Params);
        EXPECT_EQ(
            sql.find("    list(coalesce(vendedor_lojas.codloja,(select list(codigo) from lojas))) as lojas \r\n") !=
                std::string::npos,
            c.Firebird)
            << c.Params;
        EXPECT_EQ(sql.find("group_concat(coalesce(vendedor_lojas.codloja,(select group_concat(codigo) from lojas)))") !=
                      std::string::npos,
                  !c.Firebird)
            << c.Params;
        // In both dialects the user and password are bound as named parameters rather than pasted
        // into the SQL text.
        EXPECT_NE(sql.find("vendedor.nome = :usuario and senha = :senha "), std::string::npos);
    }
}

TEST(CodigosLojasTest, SoListasDeInteiros) {
    EXPECT_EQ(TDAOOrbelUsuario::CodigosLojas("1,2,3,5"), (std::vector<int32_t>{1, 2, 3, 5}));
    EXPECT_EQ(TDAOOrbelUsuario::CodigosLojas(" 2 ,5"), (std::vector<int32_t>{2, 5}));
    EXPECT_EQ(TDAOOrbelUsuario::CodigosLojas("7"), (std::vector<int32_t>{7}));
    // Each bad input raises the same generic message, including an empty text, a trailing or
    // doubled comma, SQL fragments, digits split by a space, a decimal, hex, and 99999999999,
    // which is beyond int32_t.
    for (const char* ruim :
         {"", " ", "1,,2", "1,", "0) or (1=1", "1;drop table lojas", "1 2", "2.5", "99999999999", "0x10", "1,a"}) {
        SCOPED_TRACE(std::string("'") + ruim + "'");
        const teste::TFalha falha = teste::FalhaDe<Exception>([&] { TDAOOrbelUsuario::CodigosLojas(ruim); });
        EXPECT_EQ(falha.Tipo, "Exception");
        EXPECT_EQ(falha.Mensagem, "Ocorreu um erro ao pesquisar lojas");
    }
}

class LoginTest : public ::testing::TestWithParam<teste::TServidor> {
protected:
    // FConexao owns the connection and FDao is a member, so TearDown clears both global pointers
    // before these objects are destroyed.
    void SetUp() override {
        ApontamentoSelecionado = teste::Apontamento(GetParam());
        FConexao = std::make_unique<TDAOOrbelConexao>();
        DAOOrbelConexao = FConexao.get();
        DAOOrbelUsuario = &FDao;
    }
    void TearDown() override {
        DAOOrbelConexao = nullptr;
        DAOOrbelUsuario = nullptr;
    }
    // A record as the login window leaves it before the query.
    void Entrar(TModelOrbelUsuario& u, const std::string& nome, const std::string& senha) {
        u.SetUsuario(nome);
        u.SetSenha(senha);
        FDao.Login(u);
    }
    // The codes are sorted so the comparisons do not depend on the order in which the query
    // returns the stores.
    static std::vector<int32_t> Codigos(const TModelOrbelUsuario& u) {
        std::vector<int32_t> r;
        for (const auto& l : u.Lojas()) r.push_back(l->Codigo());
        std::sort(r.begin(), r.end());
        return r;
    }
    std::unique_ptr<TDAOOrbelConexao> FConexao;
    TDAOOrbelUsuario FDao;
};

// A user with no store links gets every store (1, 2, 3 and 5) through the coalesce fallback to
// "select list(codigo) from lojas".
TEST_P(LoginTest, SemVinculosRecebeTodasAsLojas) {
    TModelOrbelUsuario u;
    Entrar(u, "ADMIN", "senha1");
    EXPECT_EQ(u.Codigo(), 1);
    EXPECT_EQ(u.Nome(), "ADMIN");
    EXPECT_EQ(u.Titulo(), "EXECUTIVO");
    EXPECT_EQ(Codigos(u), (std::vector<int32_t>{1, 2, 3, 5}));
    const auto& matriz = *std::find_if(u.Lojas().begin(), u.Lojas().end(), [](auto& l) { return l->Codigo() == 1; });
    EXPECT_EQ(matriz->Nome(), "LOJA MATRIZ");
    EXPECT_EQ(matriz->Fantasia(), "Matriz Comércio Ltda");
    EXPECT_EQ(matriz->Apelido(), "MATRIZ");
    EXPECT_EQ(matriz->CNPJ(), "12.345.678/0001-90");
    EXPECT_EQ(matriz->CRT(), 3);
}

// Store 2's null columns come back as empty strings and CRT 0, not as an error.
TEST_P(LoginTest, VinculadoAs2e5RecebeSoEssas_NulosViramVazioEZero) {
    TModelOrbelUsuario u;
    Entrar(u, "JOÃO", "Senh@2");
    EXPECT_EQ(u.Codigo(), 2);
    EXPECT_EQ(u.Usuario(), "JOÃO");
    EXPECT_EQ(u.Senha(), "Senh@2");
    EXPECT_EQ(Codigos(u), (std::vector<int32_t>{2, 5}));
    for (const auto& l : u.Lojas()) {
        if (l->Codigo() == 2) {
            EXPECT_EQ(l->Nome(), "LOJA SÃO JOSÉ");
            EXPECT_EQ(l->Fantasia(), "");
            EXPECT_EQ(l->Apelido(), "");
            EXPECT_EQ(l->CRT(), 0);
        } else {
            EXPECT_EQ(l->Apelido(), "AÇAÍ");
        }
    }
}

// A wrong password raises nothing and loads nothing. Codigo stays 0 and Lojas stays empty, while
// the typed user and password stay in the record.
TEST_P(LoginTest, SenhaErradaNaoMudaNadaNemFalha) {
    TModelOrbelUsuario u;
    u.SetCodigo(0);
    EXPECT_NO_THROW(Entrar(u, "ADMIN", "errada"));
    EXPECT_EQ(u.Codigo(), 0);
    EXPECT_EQ(u.Usuario(), "ADMIN");
    EXPECT_EQ(u.Senha(), "errada");
    EXPECT_EQ(u.Nome(), "");
    EXPECT_TRUE(u.Lojas().empty());
    // A password that is SQL text is only a value.
    EXPECT_NO_THROW(Entrar(u, "ADMIN", "x' or '1'='1"));
    EXPECT_EQ(u.Codigo(), 0);
}

// Each of these users matches the password but has a refused title. The error comes after the code
// is set, so Codigo is above zero while Titulo and Lojas stay empty.
TEST_P(LoginTest, TituloRecusado_MinusculasOuBrancoNoFim) {
    for (auto [nome, senha] :
         {std::pair{"MARIA", "senha3"}, std::pair{"PEDRO", "senha4"}, std::pair{"CAIXA", "senha6"}}) {
        TModelOrbelUsuario u;
        SCOPED_TRACE(nome);
        const teste::TFalha falha = teste::FalhaDe<Exception>([&] { Entrar(u, nome, senha); });
        EXPECT_EQ(falha.Tipo, "Exception");
        EXPECT_EQ(falha.Mensagem, "Esse usuário não possui título para acessar esse módulo");
        EXPECT_EQ(u.Titulo(), "");
        EXPECT_TRUE(u.Lojas().empty());
        EXPECT_GT(u.Codigo(), 0);  // the steps before the title keep what they wrote
    }
}

// A null title fails with EConvertError rather than the DAO's own Exception.
TEST_P(LoginTest, TituloNuloEhErroDeConversao) {
    TModelOrbelUsuario u;
    EXPECT_EQ(teste::FalhaDe<Exception>([&] { Entrar(u, "SEMTITULO", "senha7"); }).Tipo, "EConvertError");
}

// CodLojas keeps the linked codes "98,99" even though no such stores exist. The store lookup then
// fails with the generic message and loads nothing.
TEST_P(LoginTest, VinculosALojasInexistentesFalham) {
    TModelOrbelUsuario u;
    const teste::TFalha falha = teste::FalhaDe<Exception>([&] { Entrar(u, "ORFAO", "senha5"); });
    EXPECT_EQ(falha.Tipo, "Exception");
    EXPECT_EQ(falha.Mensagem, "Ocorreu um erro ao pesquisar lojas");
    EXPECT_EQ(u.CodLojas(), "98,99");
    EXPECT_TRUE(u.Lojas().empty());
}

// CodLojas holds SQL text, which CodigosLojas refuses before any store query runs. A later ADMIN
// login on the same connection still gets all 4 stores.
TEST_P(LoginTest, CodigoDeLojaFeitoDeSqlNuncaChegaAoServidor) {
    TModelOrbelUsuario u;
    // Our own refusal, not a server's syntax error, and no store loaded.
    const teste::TFalha falha = teste::FalhaDe<Exception>([&] { Entrar(u, "INTRUSO", "senha8"); });
    EXPECT_EQ(falha.Tipo, "Exception");
    EXPECT_EQ(falha.Mensagem, "Ocorreu um erro ao pesquisar lojas");
    EXPECT_EQ(u.CodLojas(), "0) or (1=1");
    EXPECT_TRUE(u.Lojas().empty());
    // The connection is still usable.
    TModelOrbelUsuario v;
    Entrar(v, "ADMIN", "senha1");
    EXPECT_EQ(v.Lojas().size(), 4u);
}

// One instance of every LoginTest runs per server from teste::Servidores(), each named by
// teste::NomeServidor.
INSTANTIATE_TEST_SUITE_P(Servidores, LoginTest, teste::Servidores(), teste::NomeServidor);

}  // namespace
