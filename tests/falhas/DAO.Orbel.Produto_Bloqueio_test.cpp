// A row held by another session (a till's open sale): the statement waits at
// most the lock time-out of [Instalacao], on both drivers.
#include "Falhas.h"
#include "platform/Exceptions.h"

#include <gtest/gtest.h>

#include <optional>

using namespace varelo;
using namespace varelo::teste::falhas;
using namespace std::chrono_literals;

namespace {

class BloqueioTest : public ::testing::TestWithParam<TServidor> {
protected:
    void SetUp() override {
        FEndereco = Compartilhado(GetParam());
        FDireta = Conectar(FEndereco);
        ApagarProdutos(*FDireta);
        InserirProdutos(*FDireta, 3);
    }
    void TearDown() override {
        if (FDireta) ApagarProdutos(*FDireta);
    }

    // The server's words for a lock wait that ran out (Firebird reports it
    // as the conflict it waited for).
    std::string CausaEsperada() const {
        return GetParam() == TServidor::MariaDB ? "Lock wait timeout exceeded"
                                                : "update conflicts with concurrent update";
    }

    TEndereco FEndereco;
    std::unique_ptr<db::TConexao> FDireta;
};

// The update inside its transaction, and a statement in a transaction of its
// own: each gives up after the time-out with the server's cause, leaves every
// row as it was, and the same connection works again once the row is free.
TEST_P(BloqueioTest, FalhaNoTempoLimiteEDepoisFunciona) {
    constexpr int tempo = 2;
    const auto lista = ListaDeProdutos(3);
    const struct {
        const char* Caso;
        std::function<void()> Executar;
        std::string Inicio;  // of the message
    } casos[] = {
        {"AtualizarProdutos", [&] { DAOOrbelProduto->AtualizarProdutos(lista); }, Lead},
        {"comando fora de transação",
         [&] {
             DAOOrbelConexao->FDConnection1().Executar("update produtos set cest = 'X' where codigo = :codigo",
                                                       {{"codigo", db::TValor(int64_t{Primeiro + 1})}});
         },
         ""},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.Caso);
        const TLinhas antes = LerProdutos(*FDireta);
        TModulos modulos(FEndereco, tempo);
        modulos.Conexao().FDConnection1();  // opened before the clock starts
        {
            TTrava trava(FEndereco, Primeiro + 1);
            const auto inicio = std::chrono::steady_clock::now();
            TEmSegundoPlano trabalho(c.Executar);
            const std::string mensagem = trabalho.Esperar(std::chrono::seconds(tempo + 60));
            const auto decorrido = std::chrono::steady_clock::now() - inicio;
            // It waited for the row, and no longer than the time-out allows.
            // Firebird's lock manager counts whole seconds of its own clock:
            // its wait may end up to a second early.
            EXPECT_GE(decorrido, std::chrono::milliseconds((tempo - 1) * 1000 - 100));
            // Less than twice the time-out: the wait is not repeated row by row.
            EXPECT_LT(decorrido, std::chrono::milliseconds(tempo * 1000 + 1500));
            EXPECT_EQ(mensagem.substr(0, c.Inicio.size()), c.Inicio) << mensagem;
            EXPECT_NE(mensagem.find(CausaEsperada()), std::string::npos) << mensagem;
        }
        EXPECT_EQ(LerProdutos(*FDireta), antes);
        // The row is free again: the same connection writes it.
        const std::string mensagem = TEmSegundoPlano(c.Executar).Esperar(60s);
        EXPECT_EQ(mensagem, "");
        EXPECT_NE(LerProdutos(*FDireta), antes);
        ApagarProdutos(*FDireta);
        InserirProdutos(*FDireta, 3);
    }
}

// The installation's time-out reaches every transaction of the session: the
// explicit one of the update and the statements' own ones.
TEST_P(BloqueioTest, SessaoRecebeOTempoDaInstalacao) {
    TModulos modulos(FEndereco, 7);
    db::TConexao& c = modulos.Conexao().FDConnection1();
    const char* sql = GetParam() == TServidor::MariaDB
                          ? "select @@session.innodb_lock_wait_timeout as a, @@session.lock_wait_timeout as b"
                          : "select mon$lock_timeout as a, mon$lock_timeout as b from mon$transactions "
                            "where mon$transaction_id = current_transaction";
    for (const bool explicita : {false, true}) {
        SCOPED_TRACE(explicita ? "transação explícita" : "transação do comando");
        std::optional<db::TTransacao> transacao;
        if (explicita) transacao.emplace(c);
        auto cursor = c.Consultar(sql);
        ASSERT_TRUE(cursor->Proximo());
        EXPECT_EQ(cursor->Valor(size_t{0}).AsLargeInt(), 7);
        EXPECT_EQ(cursor->Valor(size_t{1}).AsLargeInt(), 7);
        cursor.reset();
    }
}

INSTANTIATE_TEST_SUITE_P(Servidores, BloqueioTest, Servidores(), NomeServidor);

}  // namespace
