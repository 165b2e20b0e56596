// What an operation leaves open on the server. Firebird's client keeps its
// interfaces (attachments, transactions, statements, cursors) in memory pools
// of its own, which LeakSanitizer does not see; a reference that our code
// forgets to give back shows on the server instead, as a statement, a
// transaction or a session that outlives its operation. MariaDB's prepared
// statements and transactions show the same way.
#include "Falhas.h"
#include "PastaTemporaria.h"

#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>

using namespace varelo;
using namespace varelo::teste::falhas;

namespace {

// What one session holds open on its server.
struct TAbertos {
    int64_t Comandos = 0;    // statements prepared or allocated
    int64_t Transacoes = 0;  // transactions not ended
    bool operator==(const TAbertos&) const = default;
};

std::ostream& operator<<(std::ostream& os, const TAbertos& a) {
    return os << a.Comandos << " comando(s), " << a.Transacoes << " transação(ões)";
}

int64_t Contar(db::TConexao& c, const std::string& sql, int64_t sessao) {
    auto cursor = c.Consultar(sql, {{"sessao", db::TValor(sessao)}});
    if (!cursor->Proximo()) throw std::runtime_error("contagem sem linha: " + sql);
    return cursor->Valor(size_t{0}).AsLargeInt();
}

class RecursosTest : public ::testing::TestWithParam<TServidor> {
protected:
    void SetUp() override {
        FEndereco = Compartilhado(GetParam());
        FDireta = Conectar(FEndereco);
        ApagarProdutos(*FDireta);
        InserirProdutos(*FDireta, 50);
    }
    void TearDown() override {
        if (FDireta) ApagarProdutos(*FDireta);
    }

    // Firebird's from another session (each statement outside a transaction
    // of ours takes the monitoring tables afresh); MariaDB's from the session
    // itself, since another session's need the PROCESS right.
    TAbertos Abertos(int64_t sessao, db::TConexao& propria) {
        if (GetParam() == TServidor::Firebird)
            return {
                Contar(*FDireta, "select count(*) from mon$statements where mon$attachment_id = :sessao", sessao),
                Contar(*FDireta, "select count(*) from mon$transactions where mon$attachment_id = :sessao", sessao)};
        // MariaDB's own count of prepared statements is the whole server's,
        // where other tests' sessions still end; the session's prepares less
        // its closes is its own.
        auto status = propria.Consultar(
            "select cast((select variable_value from information_schema.session_status "
            "where variable_name = 'COM_STMT_PREPARE') as signed) - "
            "cast((select variable_value from information_schema.session_status "
            "where variable_name = 'COM_STMT_CLOSE') as signed), @@in_transaction");
        if (!status->Proximo()) throw std::runtime_error("sem contagem da sessão");
        const int64_t comandos = status->Valor(size_t{0}).AsLargeInt();
        return {comandos, status->Valor(size_t{1}).AsLargeInt()};
    }

    // MariaDB ends a session's thread after the client has gone, so it is
    // given a few seconds to leave the list.
    bool SessaoSobrevive(int64_t sessao) {
        const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        for (;;) {
            if (Contar(*FDireta,
                       GetParam() == TServidor::Firebird
                           ? "select count(*) from mon$attachments where mon$attachment_id = :sessao"
                           : "select count(*) from information_schema.processlist where id = :sessao",
                       sessao) == 0)
                return false;
            if (std::chrono::steady_clock::now() > limite) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    }

    TEndereco FEndereco;
    std::unique_ptr<db::TConexao> FDireta;
    teste::PastaTemporaria FPasta;  // where the backups and exports go
};

// Each operation, run again and again on one session, leaves what it found:
// what it prepares it frees, what it starts it ends, on success and on
// failure alike; and the session ends with its module.
TEST_P(RecursosTest, OperacaoNaoDeixaComandoNemTransacaoAbertos) {
    const auto lista = ListaDeProdutos(50);
    int64_t sessao = 0;
    {
        TModulos modulos(FEndereco, 1);
        auto& dao = modulos.Dao();
        db::TConexao& propria = modulos.Conexao().FDConnection1();
        sessao = IdDaSessao(propria, GetParam());
        const struct {
            const char* Caso;
            std::function<void()> Executar;
        } casos[] = {
            {"backup", [&] { dao.ExportarProdutos(FPasta.Caminho().string(), true); }},
            {"exportação", [&] { dao.ExportarProdutos(FPasta.Caminho().string(), false); }},
            {"leitura dos fiscais",
             [&] {
                 size_t lidos = 0;
                 dao.ConsultarFiscais({Primeiro, Primeiro + 1, Primeiro + 49}, false,
                                      [&](const db::TCursor&) { ++lidos; });
                 EXPECT_EQ(lidos, 3u);
             }},
            {"atualização", [&] { dao.AtualizarProdutos(lista); }},
            {"atualização que falha numa linha presa",
             [&] {
                 TTrava trava(FEndereco, Primeiro + 49);
                 EXPECT_THROW(dao.AtualizarProdutos(lista), std::exception);
             }},
        };
        for (const auto& c : casos) {
            SCOPED_TRACE(c.Caso);
            c.Executar();
            const TAbertos depoisDaPrimeira = Abertos(sessao, propria);
            for (int vez = 0; vez < 3; ++vez) c.Executar();
            EXPECT_EQ(Abertos(sessao, propria), depoisDaPrimeira) << "o que a operação abriu cresce a cada vez";
            EXPECT_EQ(depoisDaPrimeira.Transacoes, 0) << "transação deixada aberta";
        }
    }
    EXPECT_FALSE(SessaoSobrevive(sessao)) << "a sessão sobreviveu ao módulo";
}

INSTANTIATE_TEST_SUITE_P(Servidores, RecursosTest, Servidores(), NomeServidor);

}  // namespace
