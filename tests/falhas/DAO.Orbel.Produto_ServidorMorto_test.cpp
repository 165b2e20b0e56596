// The server dies (SIGKILL) in the middle of the product update. Each test
// has a private server of its own, since it kills it.
#include "FalhaEsperada.h"
#include "Falhas.h"
#include "platform/Exceptions.h"

#include <gtest/gtest.h>

using namespace varelo;
using namespace varelo::teste::falhas;
using namespace std::chrono_literals;

namespace {

class ServidorMortoTest : public ::testing::TestWithParam<TServidor> {};

// The update waits for a row that a till holds, its earlier rows already
// written in its transaction, when the server is killed: the update reports
// the driver's cause, nothing crashes (the Firebird client has already freed
// the transaction that its rollback met dead), and once the server is up
// again the table is as it was.
TEST_P(ServidorMortoTest, NoMeioDaAtualizacao) {
    TServidorPrivado servidor(GetParam());
    const TEndereco& e = servidor.Endereco();
    // Enough rows for Firebird's update to run in several blocks before it
    // reaches the held row, the last one.
    constexpr int n = 600;
    TLinhas antes;
    {
        auto c = Conectar(e);
        InserirProdutos(*c, n);
        antes = LerProdutos(*c);
    }
    ASSERT_EQ(antes.size(), static_cast<size_t>(n));
    const auto lista = ListaDeProdutos(n);
    {
        // A lock time-out longer than the test, so that only the kill ends the wait.
        TModulos modulos(e, 120);
        const int64_t sessao = IdDaSessao(modulos.Conexao().FDConnection1(), GetParam());
        auto observador = Conectar(e);
        TTrava trava(e, Primeiro + n - 1);
        TEmSegundoPlano atualizacao([&] { modulos.Dao().AtualizarProdutos(lista); });
        EXPECT_TRUE(EsperarBloqueio(*observador, GetParam(), sessao, 30s)) << "a atualização não chegou à linha presa";
        servidor.Matar();
        const std::string mensagem = atualizacao.Esperar(60s);
        EXPECT_EQ(mensagem.substr(0, Lead.size()), Lead) << mensagem;
        // The driver's own words for a connection that is gone.
        EXPECT_NE(mensagem.find("connection", Lead.size()), std::string::npos) << mensagem;

        // The data module keeps the dead connection: the next update fails
        // the same way, without a crash.
        const std::string segunda = teste::FalhaDe<Exception>([&] { modulos.Dao().AtualizarProdutos(lista); }).Mensagem;
        EXPECT_EQ(segunda.substr(0, Lead.size()), Lead) << segunda;
        // The lock holder, the observer and the data modules end here on the
        // dead server.
    }
    servidor.Retomar();
    auto c = Conectar(e);
    EXPECT_EQ(LerProdutos(*c), antes);
}

INSTANTIATE_TEST_SUITE_P(Servidores, ServidorMortoTest, Servidores(), NomeServidor);

}  // namespace
