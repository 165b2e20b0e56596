/*
 * Implements the fault-test helpers: private servers driven through the test-servers script and
 * killed by pid, the data modules swapped into the program's globals for a scope, seeding and
 * reading of the product rows in the test range, a connection that holds one row locked, the
 * detection of an update waiting on that lock, and work run on a thread of its own. TModulos saves
 * and restores the globals it changes, so its instances must nest. TTrava, EsperarBloqueio and
 * TEmSegundoPlano are used together: lock a row, start the update in the background, wait until it
 * blocks, then act on its session or server.
 */
#include "Falhas.h"

#include "OuvinteMudo.h"
#include "util/Util.VariaveisGlobais.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

#ifndef _WIN32
#include <signal.h>
#include <unistd.h>
#endif

namespace varelo::teste::falhas {

namespace {
using Relogio = std::chrono::steady_clock;
}  // namespace

int PortaLivre() {
    int porta = 0;
    // porta starts at 0 and is read back after Vincular fills it; the socket is closed at once so
    // the server started next can bind that number.
    soquete::Fechar(soquete::Vincular(false, porta));
    return porta;
}

// ------------------------------------------------------------ private servers

// The private instances are scripts/test-servers' own, on Linux: the Windows
// build runs only the tests on the shared server (the connect time-out).
#ifndef _WIN32

namespace {

// An unreadable or missing file yields an empty text, which Pid turns into its own error.
std::string Ler(const std::filesystem::path& arquivo) {
    std::ifstream in(arquivo, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Gone, or a zombie that only waits to be reaped.
bool ProcessoTerminou(int pid) {
    // A non-zero kill(pid, 0) means no such process. The stat line is "pid (comm) state ...", and
    // comm may itself hold ')', so the state is read after the last one. A stat that can no longer
    // be read has no ')' and counts as ended.
    if (::kill(pid, 0) != 0) return true;
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string linha;
    std::getline(stat, linha);
    const size_t fim = linha.rfind(')');
    return fim == std::string::npos || linha.compare(fim + 1, 3, " Z ") == 0;
}

}  // namespace

TServidorPrivado::TServidorPrivado(TServidor servidor) : FServidor(servidor) {
    // mkdtemp replaces the XXXXXX in place, hence the writable buffer of modelo.
    std::string modelo = (std::filesystem::temp_directory_path() / "varelo-falhas-XXXXXX").string();
    if (!::mkdtemp(modelo.data())) throw std::runtime_error("mkdtemp falhou");
    FPasta = modelo;
    FEndereco.Servidor = servidor;
    FEndereco.Porta = PortaLivre();
    // The script takes both servers' ports even when it starts only one, so the other gets a free
    // port too.
    FPortaOutro = PortaLivre();
    FEndereco.ArquivoFirebird = (FPasta / "firebird" / "erp.fdb").string();
    Script("start");
}

TServidorPrivado::~TServidorPrivado() {
    try {
        // A destructor must not throw: a failed stop becomes a test failure, and remove_all
        // reports through erro instead of throwing.
        Script("stop");
    } catch (const std::exception& e) {
        ADD_FAILURE() << e.what();
    }
    std::error_code erro;
    std::filesystem::remove_all(FPasta, erro);
}

void TServidorPrivado::Script(const std::string& comando) {
    const bool mariadb = FServidor == TServidor::MariaDB;
    const int portaMariaDB = mariadb ? FEndereco.Porta : FPortaOutro;
    const int portaFirebird = mariadb ? FPortaOutro : FEndereco.Porta;
    const std::filesystem::path log = FPasta / "test-servers.log";
    // For a MariaDB instance on port 40001 with 40002 as the other, the line sets
    // VARELO_MARIADB_PORT=40001 and VARELO_FIREBIRD_PORT=40002. timeout bounds the script at 180
    // s, and its output is appended to the log that the error message quotes.
    const std::string linha =
        "VARELO_SERVERS_DIR='" + FPasta.string() + "' VARELO_MARIADB_PORT=" + std::to_string(portaMariaDB) +
        " VARELO_FIREBIRD_PORT=" + std::to_string(portaFirebird) + " timeout 180 bash '" VARELO_SCRIPT_SERVIDORES "' " +
        comando + " " + (mariadb ? "mariadb" : "firebird") + " >>'" + log.string() + "' 2>&1";
    if (std::system(linha.c_str()) != 0)
        throw std::runtime_error("scripts/test-servers " + comando + " falhou:\n" + Ler(log));
}

int TServidorPrivado::Pid() const {
    const std::filesystem::path arquivo =
        FServidor == TServidor::MariaDB ? FPasta / "mariadb" / "mariadb.pid" : FPasta / "firebird" / "firebird.pid";
    const std::string texto = Ler(arquivo);
    if (texto.empty()) throw std::runtime_error("sem pid em " + arquivo.string());
    // std::stoi throws when the pid file does not start with a number.
    return std::stoi(texto);
}

void TServidorPrivado::Matar() {
    const int pid = Pid();
    // Polls every 20 ms for up to 30 s; a zombie counts as ended, since it holds no sockets or
    // files any longer.
    if (::kill(pid, SIGKILL) != 0) throw std::runtime_error("kill falhou");
    const auto limite = Relogio::now() + std::chrono::seconds(30);
    while (!ProcessoTerminou(pid)) {
        if (Relogio::now() > limite) throw std::runtime_error("o servidor morto não terminou");
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

// Starts the server again over the data that the kill left in FPasta.
void TServidorPrivado::Retomar() { Script("resume"); }

#endif  // _WIN32

// ------------------------------------------------------------ data modules

TModulos::TModulos(const TEndereco& e, int tempoLimiteBloqueio, int tempoLimiteConexao)
    : TModulos(Apontamento(e), tempoLimiteBloqueio, tempoLimiteConexao) {}

TModulos::TModulos(const std::string& apontamento, int tempoLimiteBloqueio, int tempoLimiteConexao) {
    InstalarInstalacaoDeTeste();
    // The previous pointer line and time-outs are kept before anything is overwritten, so the
    // destructor can restore them.
    FApontamentoAnterior = ApontamentoSelecionado;
    FBloqueioAnterior = ConfiguracaoInstalacao.TempoLimiteBloqueio;
    FConexaoAnterior = ConfiguracaoInstalacao.TempoLimiteConexao;
    ApontamentoSelecionado = apontamento;
    ConfiguracaoInstalacao.TempoLimiteBloqueio = tempoLimiteBloqueio;
    ConfiguracaoInstalacao.TempoLimiteConexao = tempoLimiteConexao;
    FConexao = std::make_unique<TDAOOrbelConexao>();
    FDao = std::make_unique<TDAOOrbelProduto>();
    // The globals point at the new modules only after both exist.
    DAOOrbelConexao = FConexao.get();
    DAOOrbelProduto = FDao.get();
}

TModulos::~TModulos() {
    // The globals are cleared first so nothing reaches a module while it is destroyed; the product
    // module goes before the connection module, the reverse of their creation.
    DAOOrbelProduto = nullptr;
    DAOOrbelConexao = nullptr;
    FDao.reset();
    FConexao.reset();
    ApontamentoSelecionado = FApontamentoAnterior;
    ConfiguracaoInstalacao.TempoLimiteBloqueio = FBloqueioAnterior;
    ConfiguracaoInstalacao.TempoLimiteConexao = FConexaoAnterior;
}

// ------------------------------------------------------------ rows

void InserirProdutos(db::TConexao& c, int n) {
    // One transaction: MariaDB would otherwise flush its log once per row.
    db::TTransacao transacao(c);
    // One parameter column and n rows, e.g. n = 3 gives codes 930001, 930002 and 930003, inserted
    // by one prepared statement.
    db::TArrayParametros linhas({"codigo"}, static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) linhas.Valor(static_cast<size_t>(i), size_t{0}) = db::TValor(int64_t{Primeiro + i});
    c.Preparar(
         "insert into produtos (codigo, descricao, codigoncm, cest, ipi, situacao_tributariaipi, cstentradapis, "
         "cstentradacofins, pis, cofins, perpis, percofins, cfopentrada, cfop, situacao_tributaria, icms_saida, "
         "reducao_base, reducao_basest, aliquotadapauta, mvasubstituicao, cbenef, aliquotaicmdesoneracao, "
         "perdiferimento, pfundocombatepobreza, pfcpst) values (:codigo, 'ANTES', '11111111', '2222222', 1, "
         "'01', '01', '01', '01', '01', 1, 1, '1.111', '1.111', '111', 1, 1, 1, 1, 1, 'ANTES', 1, 1, 1, 1)")
        ->ExecutarArray(linhas);
    transacao.Commit();
}

void ApagarProdutos(db::TConexao& c) {
    // Clears the whole range Primeiro .. Ultimo, whatever n was seeded.
    c.Executar("delete from produtos where codigo between :de and :ate",
               {{"de", db::TValor(int64_t{Primeiro})}, {"ate", db::TValor(int64_t{Ultimo})}});
}

TLinhas LerProdutos(db::TConexao& c) {
    auto cursor = c.Consultar(
        "select codigo, codigoncm, cest, ipi, situacao_tributariaipi, cstentradapis, cstentradacofins, pis, cofins, "
        "perpis, percofins, cfopentrada, cfop, situacao_tributaria, icms_saida, reducao_base, reducao_basest, "
        "aliquotadapauta, mvasubstituicao, cbenef, aliquotaicmdesoneracao, perdiferimento, pfundocombatepobreza, "
        "pfcpst, descricao from produtos where codigo between :de and :ate order by codigo",
        {{"de", db::TValor(int64_t{Primeiro})}, {"ate", db::TValor(int64_t{Ultimo})}});
    TLinhas r;
    while (cursor->Proximo()) {
        std::vector<std::string> linha;
        // Every value becomes text: NULL as "NULL", decimals through their own ComoTexto rather
        // than AsString. The rows come ordered by codigo, so two reads compare element by element.
        for (size_t i = 0; i < cursor->Campos().size(); ++i) {
            const db::TValor& v = cursor->Valor(i);
            if (v.EhNulo())
                linha.push_back("NULL");
            else if (v.EhDecimal())
                linha.push_back(std::get<db::TDecimal>(v.Bruto()).ComoTexto());
            else
                linha.push_back(v.AsString());
        }
        r.push_back(std::move(linha));
    }
    return r;
}

TListaProdutosOrbel ListaDeProdutos(int n) {
    TListaProdutosOrbel lista;
    for (int i = 0; i < n; ++i) {
        auto p = std::make_unique<TModelOrbelProduto>();
        p->SetCodigo(Primeiro + i);
        p->SetCodigoNCM("0901.21.00");
        p->SetCEST("1709600");
        p->SetIPI(5.5);
        p->SetSituacao_TributariaIPI("53");
        p->SetCSTEntradaPIS("50");
        p->SetCSTEntradaCOFINS("51");
        p->SetPIS("02");
        p->SetCOFINS("02");
        p->SetPerPIS(1.65);
        p->SetPerCOFINS(7.6);
        p->SetCFOPEntrada("1102");
        p->SetCFOP("5102");
        p->SetSituacao_Tributaria("60");
        p->SetICMSSaida(18);
        p->SetReducao_Base(12.5);
        p->SetReducao_BaseST(0);
        p->SetAliquotaDaPauta(17.5);
        p->SetMvaSubstituicao(33.33);
        // i % 1000 keeps the text short; i = 5 gives "NOVO5", i = 1005 gives "NOVO5" too.
        p->SetCBenef("NOVO" + std::to_string(i % 1000));
        p->SetAliquotaICMDesoneracao(2.25);
        p->SetPerDiferimento(3.125);
        p->SetPFundoCombatePobreza(2);
        p->SetPFCPST(1);
        lista.push_back(std::move(p));
    }
    return lista;
}

// ------------------------------------------------------------ sessions and locks

int64_t IdDaSessao(db::TConexao& c, TServidor servidor) {
    auto cursor = c.Consultar(servidor == TServidor::MariaDB ? "select connection_id() as id"
                                                             : "select current_connection as id from rdb$database");
    if (!cursor->Proximo()) throw std::runtime_error("sem id de sessão");
    return cursor->Valor(size_t{0}).AsLargeInt();
}

TTrava::TTrava(const TEndereco& e, int codigo) : FConexao(Conectar(e)) {
    // The update is left uncommitted, so the row stays locked for as long as this transaction
    // lives.
    FTransacao.emplace(*FConexao);
    FConexao->Executar("update produtos set descricao = 'TRAVADO' where codigo = :codigo",
                       {{"codigo", db::TValor(int64_t{codigo})}});
}

TTrava::~TTrava() { Liberar(); }

// The guard's rollback frees the row; where the server or the connection is
// gone, the lock went with it.
void TTrava::Liberar() {
    // The transaction goes before its connection, whose rollback releases the row.
    FTransacao.reset();
    FConexao.reset();
}

bool EsperarBloqueio(db::TConexao& observador, TServidor servidor, int64_t sessao, std::chrono::seconds limite) {
    // MariaDB names the wait; Firebird shows only a statement that keeps
    // running, and the packed update's block runs in no time unless it waits.
    // Neither server names the wait to an operator without monitoring
    // rights: the update's statement that keeps running on a small table is
    // what shows it (MariaDB's UPDATE ... JOIN, Firebird's packed block).
    const char* sql = servidor == TServidor::MariaDB
                          ? "select count(*) as n from information_schema.processlist "
                            "where id = :sessao and info like 'update%'"
                          : "select count(*) as n from mon$statements where mon$attachment_id = :sessao "
                            "and mon$state = 1 and mon$sql_text starting with 'execute block'";
    const auto fim = Relogio::now() + limite;
    int seguidas = 0;
    // Polls every 100 ms and needs three positive readings in a row; any miss resets the count.
    // The readings yes, yes, no, yes, yes, yes return true on the sixth.
    try {
        while (Relogio::now() < fim) {
            auto cursor = observador.Consultar(sql, {{"sessao", db::TValor(sessao)}});
            const bool esperando = cursor->Proximo() && cursor->Valor(size_t{0}).AsLargeInt() > 0;
            seguidas = esperando ? seguidas + 1 : 0;
            if (seguidas >= 3) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    } catch (const std::exception& e) {
        // The test goes on to end the wait its own way.
        ADD_FAILURE() << "observação da sessão: " << e.what();
    }
    return false;
}

// ------------------------------------------------------------ update on a thread

TEmSegundoPlano::TEmSegundoPlano(std::function<void()> trabalho) : FFuturo(FResultado.get_future()) {
    // FThread is declared after FResultado and FFuturo, so both exist before the thread that uses
    // them starts.
    FThread = std::thread([this, trabalho = std::move(trabalho)] {
        std::string mensagem;
        try {
            trabalho();
        } catch (const std::exception& e) {
            mensagem = e.what();
            // An empty what() is replaced so that an empty result keeps meaning success only.
            if (mensagem.empty()) mensagem = "(falha sem mensagem)";
        }
        FResultado.set_value(mensagem);
    });
}

TEmSegundoPlano::~TEmSegundoPlano() {
    // The worker uses this object, so its thread is joined before the members go.
    if (FThread.joinable()) FThread.join();
}

std::string TEmSegundoPlano::Esperar(std::chrono::seconds limite) {
    // On time-out the worker still runs with a pointer to this object; _Exit ends the program
    // without running destructors that would wait on it, after flushing the output so the failure
    // is shown.
    if (FFuturo.wait_for(limite) != std::future_status::ready) {
        ADD_FAILURE() << "o trabalho em segundo plano não terminou em " << limite.count() << " s";
        std::fflush(stdout);
        std::_Exit(1);
    }
    // get can be called only once, so Esperar is meant to be called once per object.
    return FFuturo.get();
}

}  // namespace varelo::teste::falhas
