// Another session ends the import's connection (MariaDB's KILL, Firebird's
// delete from MON$ATTACHMENTS), as an administrator does with a stuck client.
#include "Falhas.h"
#include "platform/Exceptions.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace varelo;
using namespace varelo::teste::falhas;
using namespace std::chrono_literals;

namespace {

class SessaoDerrubadaTest : public ::testing::TestWithParam<TServidor> {
protected:
    void SetUp() override {
        FEndereco = Compartilhado(GetParam());
        FDireta = Conectar(FEndereco);
        ApagarProdutos(*FDireta);
    }
    void TearDown() override {
        if (FDireta) ApagarProdutos(*FDireta);
    }

    void Derrubar(int64_t sessao) {
        if (GetParam() == TServidor::MariaDB)
            FDireta->Executar("kill " + std::to_string(sessao));
        else
            FDireta->Executar("delete from mon$attachments where mon$attachment_id = :sessao",
                              {{"sessao", db::TValor(sessao)}});
    }

    TEndereco FEndereco;
    std::unique_ptr<db::TConexao> FDireta;
};

// Either while the connection sits idle between login and import, or while
// the update waits for a row a till holds: the update reports the driver's
// cause, nothing crashes, and no row changes.
TEST_P(SessaoDerrubadaTest, AtualizacaoFalhaSemMudarNada) {
    constexpr int n = 600;
    for (const bool durante : {false, true}) {
        SCOPED_TRACE(durante ? "durante a atualização" : "com a conexão ociosa");
        ApagarProdutos(*FDireta);
        InserirProdutos(*FDireta, n);
        const TLinhas antes = LerProdutos(*FDireta);
        const auto lista = ListaDeProdutos(n);
        {
            TModulos modulos(FEndereco, 120);
            const int64_t sessao = IdDaSessao(modulos.Conexao().FDConnection1(), GetParam());
            std::string mensagem;
            if (durante) {
                TTrava trava(FEndereco, Primeiro + n - 1);
                TEmSegundoPlano atualizacao([&] { modulos.Dao().AtualizarProdutos(lista); });
                EXPECT_TRUE(EsperarBloqueio(*FDireta, GetParam(), sessao, 30s))
                    << "a atualização não chegou à linha presa";
                Derrubar(sessao);
                mensagem = atualizacao.Esperar(60s);
            } else {
                Derrubar(sessao);
                TEmSegundoPlano atualizacao([&] { modulos.Dao().AtualizarProdutos(lista); });
                mensagem = atualizacao.Esperar(60s);
            }
            EXPECT_EQ(mensagem.substr(0, Lead.size()), Lead) << mensagem;
            EXPECT_GT(mensagem.size(), Lead.size()) << "sem a causa";
        }
        EXPECT_EQ(LerProdutos(*FDireta), antes);
    }
}

// The transaction guard on a session that another one ended: its rollback
// fails or finds nothing left to undo, and that neither hides the failure
// that leaves its scope nor escapes a scope left without one. The server
// undid the update with the session.
TEST_P(SessaoDerrubadaTest, GuardaDaTransacaoNaoEncobreACausa) {
    InserirProdutos(*FDireta, 1);
    const TLinhas antes = LerProdutos(*FDireta);
    for (const bool comFalha : {true, false}) {
        SCOPED_TRACE(comFalha ? "saída por uma falha" : "saída sem Commit");
        auto conexao = Conectar(FEndereco);
        const int64_t sessao = IdDaSessao(*conexao, GetParam());
        std::string causa;
        try {
            db::TTransacao transacao(*conexao);
            conexao->Executar("update produtos set descricao = 'DEPOIS' where codigo = :codigo",
                              {{"codigo", db::TValor(int64_t{Primeiro})}});
            Derrubar(sessao);
            if (comFalha) throw std::runtime_error("a causa");
        } catch (const std::exception& e) {
            causa = e.what();
        }
        EXPECT_EQ(causa, comFalha ? "a causa" : "");
        EXPECT_EQ(LerProdutos(*FDireta), antes);
    }
}

INSTANTIATE_TEST_SUITE_P(Servidores, SessaoDerrubadaTest, Servidores(), NomeServidor);

}  // namespace
