/*
 * Tests of TControllerLogin::Validar, run once for each server that teste::Servidores() gives.
 * Before any controller is made, SetUp selects that server's connection and points the global
 * DAOOrbelConexao and DAOOrbelUsuario at the fixture's own objects, which the controller then
 * works through. TearDown sets both back to null. The cases cover a good login with its stores,
 * false for an unknown user or a wrong password, a refused first attempt whose code does not carry
 * into the next one, and a store lookup failure that reaches the caller as an Exception.
 */
#include "FalhaEsperada.h"
#include "TestServers.h"
#include "controller/Controller.Login.h"
#include "dao/DAO.Orbel.Conexao.h"
#include "dao/DAO.Orbel.Usuario.h"
#include "util/Util.VariaveisGlobais.h"

#include <gtest/gtest.h>

using namespace varelo;

namespace {

class ControllerLoginTest : public ::testing::TestWithParam<teste::TServidor> {
protected:
    void SetUp() override {
        ApontamentoSelecionado = teste::Apontamento(GetParam());
        DAOOrbelConexao = &FConexao;
        DAOOrbelUsuario = &FDao;
    }
    void TearDown() override {
        // FConexao and FDao are destroyed with the fixture, so the globals are cleared here; left
        // set, the next test would start with pointers to freed objects.
        DAOOrbelConexao = nullptr;
        DAOOrbelUsuario = nullptr;
    }
    TDAOOrbelConexao FConexao;
    TDAOOrbelUsuario FDao;
};

TEST_P(ControllerLoginTest, ValidarComSucessoTrazUsuarioESenhaDoBanco) {
    auto c = TControllerLogin::New();
    EXPECT_TRUE(c->Validar("JOÃO", "Senh@2"));
    EXPECT_TRUE(c->Usuario().Validado());
    EXPECT_EQ(c->Usuario().Usuario(), "JOÃO");
    EXPECT_EQ(c->Usuario().Senha(), "Senh@2");
    EXPECT_EQ(c->Usuario().CodLojas().size(), 3u);
    EXPECT_EQ(c->Usuario().Lojas().size(), 2u);
    // The record is the controller's own, not a copy.
    c->Usuario().SetLojaSelecionada(1);
    EXPECT_EQ(c->Usuario().LojaSelecionada(), 1);
}

TEST_P(ControllerLoginTest, SemLinhaRetornaFalsoESemLojas) {
    auto c = TControllerLogin::New();
    EXPECT_FALSE(c->Validar("NINGUEM", "x"));
    EXPECT_FALSE(c->Validar("ADMIN", "senha2"));
    EXPECT_TRUE(c->Usuario().Lojas().empty());
    EXPECT_EQ(c->Usuario().Codigo(), 0);
}

TEST_P(ControllerLoginTest, TituloRecusadoDepoisSenhaErrada_CodigoAnteriorNaoConta) {
    auto c = TControllerLogin::New();
    EXPECT_THROW(c->Validar("MARIA", "senha3"), Exception);
    EXPECT_FALSE(c->Usuario().Validado());
    // After the throw, a wrong password still returns false and Codigo stays 0, so nothing from
    // the earlier attempt survives into this one.
    EXPECT_FALSE(c->Validar("MARIA", "errada"));
    EXPECT_EQ(c->Usuario().Codigo(), 0);
}

TEST_P(ControllerLoginTest, FalhaDasLojasChegaAoChamador) {
    auto c = TControllerLogin::New();
    EXPECT_THROW_MSG(c->Validar("ORFAO", "senha5"), Exception, "Ocorreu um erro ao pesquisar lojas");
    // The thrown store lookup also leaves the user not validated, even though the password
    // matched.
    EXPECT_FALSE(c->Usuario().Validado());
}

INSTANTIATE_TEST_SUITE_P(Servidores, ControllerLoginTest, teste::Servidores(), teste::NomeServidor);

}  // namespace
