// The connect time-out of [Instalacao]: a server that accepts the connection
// and never answers, and how the installation's values are read.
#include "Falhas.h"
#include "OuvinteMudo.h"
#include "PastaTemporaria.h"
#include "util/Util.VariaveisGlobais.h"

#include <gtest/gtest.h>

using namespace varelo;
using namespace varelo::teste::falhas;
using namespace std::chrono_literals;

namespace {

class TempoLimiteConexaoTest : public ::testing::TestWithParam<TServidor> {};

// The opening gives up after the installation's time-out with a message that
// says the server did not answer, and the data module stays closed.
TEST_P(TempoLimiteConexaoTest, ServidorQueAceitaENuncaResponde) {
    constexpr int tempo = 2;
    teste::TOuvinteMudo ouvinte;
    TEndereco e;
    e.Servidor = GetParam();
    e.Porta = ouvinte.Porta();
    e.ArquivoFirebird = "/var/lib/firebird/erp.fdb";
    TModulos modulos(e, db::TempoLimiteBloqueioPadrao, tempo);
    const auto inicio = std::chrono::steady_clock::now();
    const std::string mensagem = TEmSegundoPlano([&] { modulos.Conexao().FDConnection1(); }).Esperar(60s);
    const auto decorrido = std::chrono::steady_clock::now() - inicio;
    EXPECT_LT(decorrido, std::chrono::seconds(tempo + 3));
    // Names the server as the pointer line gave it, port included.
    EXPECT_NE(mensagem.find("O servidor de banco de dados 127.0.0.1"), std::string::npos) << mensagem;
    EXPECT_NE(mensagem.find(std::to_string(ouvinte.Porta())), std::string::npos) << mensagem;
    EXPECT_NE(mensagem.find("não respondeu em 2 segundos"), std::string::npos) << mensagem;
    EXPECT_FALSE(modulos.Conexao().Conectado());
}

// A server that refuses at once is no time-out: the driver's own message.
TEST_P(TempoLimiteConexaoTest, RecusaImediataNaoFalaEmTempoLimite) {
    TEndereco e = Compartilhado(GetParam());
    e.Porta = PortaLivre();
    TModulos modulos(e, db::TempoLimiteBloqueioPadrao, 5);
    const std::string mensagem = TEmSegundoPlano([&] { modulos.Conexao().FDConnection1(); }).Esperar(60s);
    EXPECT_NE(mensagem, "");
    EXPECT_EQ(mensagem.find("não respondeu"), std::string::npos) << mensagem;
}

INSTANTIATE_TEST_SUITE_P(Servidores, TempoLimiteConexaoTest, Servidores(), NomeServidor);

// The two values of [Instalacao]: whole seconds above zero, in decimal digits
// alone; anything else gives the default.
TEST(ConfiguracaoTemposLimiteTest, LidosDaSecaoInstalacao) {
    const struct {
        const char* Texto;
        int Conexao, Bloqueio;
    } casos[] = {
        {"", db::TempoLimiteConexaoPadrao, db::TempoLimiteBloqueioPadrao},
        {"TempoLimiteConexao=3\r\nTempoLimiteBloqueio=120\r\n", 3, 120},
        {"tempolimiteconexao = 4 \r\nTEMPOLIMITEBLOQUEIO= 2\r\n", 4, 2},
        {"TempoLimiteConexao=0\r\nTempoLimiteBloqueio=-5\r\n", 10, 50},
        {"TempoLimiteConexao=2.5\r\nTempoLimiteBloqueio=10s\r\n", 10, 50},
        {"TempoLimiteConexao=+5\r\nTempoLimiteBloqueio=abc\r\n", 10, 50},
        {"TempoLimiteConexao=9999999999\r\nTempoLimiteBloqueio=1 0\r\n", 10, 50},
        {"TempoLimiteConexao=\xD9\xA3\r\nTempoLimiteBloqueio=0x10\r\n", 10, 50},  // an Arabic-Indic three
        {"TempoLimiteConexao=\r\nTempoLimiteBloqueio=007\r\n", 10, 7},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.Texto);
        varelo::teste::PastaTemporaria pasta;
        varelo::teste::GravarBytes(pasta / "confvarelo.ini",
                                   std::string("[Instalacao]\r\nChaveCriptografia=ABCDEFGHIJKL\r\n") + c.Texto +
                                       "[Outra]\r\nTempoLimiteConexao=99\r\n");
        const TConfiguracaoInstalacao lida = LerConfiguracaoInstalacao();
        EXPECT_EQ(lida.TempoLimiteConexao, c.Conexao);
        EXPECT_EQ(lida.TempoLimiteBloqueio, c.Bloqueio);
    }
    // Defaults of the installation and of the connection parameters agree.
    EXPECT_EQ(TConfiguracaoInstalacao{}.TempoLimiteConexao, 10);
    EXPECT_EQ(TConfiguracaoInstalacao{}.TempoLimiteBloqueio, 50);
    EXPECT_EQ(db::TParametrosConexao{}.TempoLimiteConexao, 10);
    EXPECT_EQ(db::TParametrosConexao{}.TempoLimiteBloqueio, 50);
}

}  // namespace
