// The connection between two operations: a session that the server or
// another session closed is noticed before the next operation and opened
// again from the same pointer line; a server still down says so within the
// connect time-out; a connection lost inside an operation still fails it.
#include "FalhaEsperada.h"
#include "Falhas.h"
#include "PastaTemporaria.h"
#include "platform/AnsiText.h"
#include "platform/Exceptions.h"
#include "util/Util.Funcoes.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace varelo;
using namespace varelo::teste::falhas;
using namespace std::chrono_literals;

namespace {

std::string LerLog() {
    std::error_code erro;
    if (!std::filesystem::exists(CaminhoArquivoLog(), erro)) return {};
    return LerArquivoAnsi(CaminhoArquivoLog());
}

class ReconexaoTest : public ::testing::TestWithParam<TServidor> {
protected:
    teste::PastaTemporaria pasta;  // the log's folder

    void Derrubar(db::TConexao& direta, int64_t sessao) {
        if (GetParam() == TServidor::MariaDB)
            direta.Executar("kill " + std::to_string(sessao));
        else
            direta.Executar("delete from mon$attachments where mon$attachment_id = :sessao",
                            {{"sessao", db::TValor(sessao)}});
    }
};

// Killed from another session while the module sits between two operations
// (an administrator's KILL, Firebird's delete from MON$ATTACHMENTS): the next
// operation runs on a new session, and the log says so. The data module's
// plain accessor keeps the dead connection, so that nothing reconnects in the
// middle of an operation.
TEST_P(ReconexaoTest, SessaoDerrubadaEntreOperacoes) {
    const TEndereco e = Compartilhado(GetParam());
    auto direta = Conectar(e);
    ApagarProdutos(*direta);
    InserirProdutos(*direta, 3);
    const TLinhas antes = LerProdutos(*direta);
    {
        TModulos modulos(e, 30);
        const int64_t primeira = IdDaSessao(modulos.Conexao().ConexaoParaOperacao(), GetParam());
        Derrubar(*direta, primeira);

        // Within an operation the lost session fails the work.
        const std::string mensagem =
            teste::FalhaDe<Exception>([&] { modulos.Dao().AtualizarProdutos(ListaDeProdutos(3)); }).Mensagem;
        EXPECT_EQ(mensagem.substr(0, Lead.size()), Lead) << mensagem;
        EXPECT_EQ(LerProdutos(*direta), antes);

        // The next operation starts on a session of its own and writes.
        const int64_t segunda = IdDaSessao(modulos.Conexao().ConexaoParaOperacao(), GetParam());
        EXPECT_NE(segunda, primeira);
        modulos.Dao().AtualizarProdutos(ListaDeProdutos(3));
        EXPECT_NE(LerProdutos(*direta), antes);

        // A live connection is kept as it is.
        EXPECT_EQ(IdDaSessao(modulos.Conexao().ConexaoParaOperacao(), GetParam()), segunda);
    }
    const std::string log = LerLog();
    EXPECT_NE(log.find("foi encerrada pelo servidor ou pela rede; reconectando"), std::string::npos) << log;
    EXPECT_NE(log.find("Reconectado ao banco"), std::string::npos) << log;
    ApagarProdutos(*direta);
}

// The server is stopped (killed) and started again over its data between two
// operations; while it is down, the operation fails within the connect
// time-out with the driver's words for a server that is not there, and the
// next operation after the restart reconnects.
TEST_P(ReconexaoTest, ServidorParadoERetomado) {
    TServidorPrivado servidor(GetParam());
    const TEndereco& e = servidor.Endereco();
    {
        auto c = Conectar(e);
        InserirProdutos(*c, 3);
    }
    constexpr int tempoLimite = 4;
    TModulos modulos(e, 30, tempoLimite);
    modulos.Conexao().ConexaoParaOperacao();
    servidor.Matar();

    // Still down: the message comes within the time-out (and some slack for
    // a loaded machine), and names the failure.
    for (int tentativa = 0; tentativa < 2; ++tentativa) {
        SCOPED_TRACE(tentativa);
        const auto inicio = std::chrono::steady_clock::now();
        TEmSegundoPlano operacao([&] { modulos.Conexao().ConexaoParaOperacao(); });
        const std::string mensagem = operacao.Esperar(60s);
        const auto decorrido = std::chrono::steady_clock::now() - inicio;
        EXPECT_LT(decorrido, std::chrono::seconds(tempoLimite + 10));
        EXPECT_FALSE(mensagem.empty()) << "a operação não falhou com o servidor parado";
        EXPECT_NE(mensagem.find(GetParam() == TServidor::MariaDB ? "Can't connect" : "connect"), std::string::npos)
            << mensagem;
    }
    EXPECT_NE(LerLog().find("A reconexão com o banco"), std::string::npos);

    servidor.Retomar();
    auto c = Conectar(e);
    const TLinhas antes = LerProdutos(*c);
    // A new session of the restarted server (whose numbering starts over).
    modulos.Conexao().ConexaoParaOperacao();
    modulos.Dao().AtualizarProdutos(ListaDeProdutos(3));
    EXPECT_NE(LerProdutos(*c), antes);
}

INSTANTIATE_TEST_SUITE_P(Servidores, ReconexaoTest, Servidores(), NomeServidor);

}  // namespace
