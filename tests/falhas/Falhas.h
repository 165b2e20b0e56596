#pragma once
// Helpers of the fault tests: where a server listens (the shared test servers
// or a private instance that a test may kill), the product data modules wired
// to it, the rows the tests seed, and an update that runs on a thread of its
// own while the test does something to its connection or its server.
#include "TestServers.h"
#include "dao/DAO.Orbel.Conexao.h"
#include "dao/DAO.Orbel.Produto.h"
#include "platform/db/Conexao.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace varelo::teste::falhas {

// Codes of the rows these tests add; removed before and after each test.
constexpr int Primeiro = 930001;
constexpr int Ultimo = 930999;

const std::string Lead = "Ocorreu um erro ao tentar executar a atualização na tabela PRODUTOS: \r";

// The servers, their addresses, parameter lists and pointer lines, and the
// direct connections (not the data module's) are those of all the tests.
using teste::Apontamento;
using teste::Conectar;
using teste::NomeServidor;
using teste::Parametros;
using teste::Servidores;
using teste::TEndereco;
using teste::TServidor;
// Where the shared test server listens.
inline TEndereco Compartilhado(TServidor servidor) { return teste::Endereco(servidor); }

// A port on 127.0.0.1 that nothing listens on at this moment.
int PortaLivre();

// One server of a private instance (scripts/test-servers with a folder and
// ports of its own), for the tests that kill it. Stopped and removed at the end.
class TServidorPrivado {
public:
    explicit TServidorPrivado(TServidor servidor);
    ~TServidorPrivado();
    TServidorPrivado(const TServidorPrivado&) = delete;
    TServidorPrivado& operator=(const TServidorPrivado&) = delete;

    const TEndereco& Endereco() const { return FEndereco; }
    // SIGKILL, and waits until the process is gone.
    void Matar();
    // Starts the server again over the data it left.
    void Retomar();

private:
    void Script(const std::string& comando);
    int Pid() const;

    TServidor FServidor;
    std::filesystem::path FPasta;
    TEndereco FEndereco;
    int FPortaOutro = 0;  // the other server's port, which the script wants too
};

// While it lives: DAOOrbelConexao and DAOOrbelProduto are fresh data modules
// pointed at the address, with the given time-outs in ConfiguracaoInstalacao.
class TModulos {
public:
    TModulos(const TEndereco& e, int tempoLimiteBloqueio, int tempoLimiteConexao = db::TempoLimiteConexaoPadrao);
    TModulos(const std::string& apontamento, int tempoLimiteBloqueio, int tempoLimiteConexao);
    ~TModulos();
    TModulos(const TModulos&) = delete;
    TModulos& operator=(const TModulos&) = delete;

    TDAOOrbelConexao& Conexao() { return *FConexao; }
    TDAOOrbelProduto& Dao() { return *FDao; }

private:
    std::string FApontamentoAnterior;
    int FBloqueioAnterior, FConexaoAnterior;
    std::unique_ptr<TDAOOrbelConexao> FConexao;
    std::unique_ptr<TDAOOrbelProduto> FDao;
};

// Rows Primeiro .. Primeiro + n - 1, every tax column filled with a value the
// update never writes, description "ANTES".
void InserirProdutos(db::TConexao& c, int n);
void ApagarProdutos(db::TConexao& c);
// The tax columns and the description of every row of the range, by code, as texts.
using TLinhas = std::vector<std::vector<std::string>>;
TLinhas LerProdutos(db::TConexao& c);
// New values for codes Primeiro .. Primeiro + n - 1.
TListaProdutosOrbel ListaDeProdutos(int n);

// The server's number for the session of a connection (MariaDB's connection
// id, Firebird's attachment id).
int64_t IdDaSessao(db::TConexao& c, TServidor servidor);
// Holds the row of one code locked, as a till's open sale does, until
// Liberar or the end of its life.
class TTrava {
public:
    TTrava(const TEndereco& e, int codigo);
    ~TTrava();
    void Liberar();

private:
    std::unique_ptr<db::TConexao> FConexao;
    std::optional<db::TTransacao> FTransacao;  // ends before its connection
};
// Waits until the session's update statement waits for a row lock; false when
// it does not within the limit.
bool EsperarBloqueio(db::TConexao& observador, TServidor servidor, int64_t sessao, std::chrono::seconds limite);

// Work that may hang (an update, a connection) on a thread of its own.
// Esperar gives the failure's message, or an empty text after a success;
// work that has not ended within the limit fails the test and ends the
// program, since the thread cannot be taken back.
class TEmSegundoPlano {
public:
    explicit TEmSegundoPlano(std::function<void()> trabalho);
    ~TEmSegundoPlano();
    TEmSegundoPlano(const TEmSegundoPlano&) = delete;
    TEmSegundoPlano& operator=(const TEmSegundoPlano&) = delete;
    std::string Esperar(std::chrono::seconds limite);

private:
    std::promise<std::string> FResultado;
    std::future<std::string> FFuturo;
    std::thread FThread;
};

}  // namespace varelo::teste::falhas
