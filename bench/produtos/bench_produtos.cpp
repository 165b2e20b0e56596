// The product data module on 100,000 products, side by side in one run:
//   MariaDB  — AtualizarProdutos (bulk arrays), one execute per row, and the
//              server's own limit: LOAD DATA of the same rows into a temporary
//              table plus one UPDATE ... JOIN;
//   Firebird — AtualizarProdutos (packed EXECUTE BLOCK) over TCP, and one
//              execute per row;
//   both     — the backup CSV of all products.
// Runs against the bench databases that bench/produtos/run prepares (never
// the test database). Each case runs once per repetition on the same rows,
// with values changed every time so that every row is really written.
#include "dao/DAO.Orbel.Conexao.h"
#include "dao/DAO.Orbel.Produto.h"
#include "platform/db/ArrayRapido.h"
#include "platform/db/PosseMariaDB.h"
#include "util/Util.Provider.Criptografia.h"
#include "util/Util.VariaveisGlobais.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <numeric>
#include <random>
#include <thread>

using namespace varelo;

namespace {

constexpr int N = 100000;

std::string Ambiente(const char* nome, const std::string& padrao) {
    const char* v = std::getenv(nome);
    return (v && *v) ? v : padrao;
}

struct TConfig {
    std::string PortaMariaDB = Ambiente("VARELO_MARIADB_PORT", "33306");
    std::string PortaFirebird = Ambiente("VARELO_FIREBIRD_PORT", "30500");
    std::string BancoMariaDB = Ambiente("VARELO_BENCH_MARIADB_DB", "varelo_bench");
    std::string ArquivoFirebird = Ambiente("VARELO_BENCH_FIREBIRD_DB", "");
    std::string UsuarioMariaDB = "varelo_teste", SenhaMariaDB = "TesteVarelo1";
    std::string SenhaFirebird = "TesteFb1";
};
const TConfig& Config() {
    static TConfig c;
    return c;
}

// The process-wide modules, one pair per server, reached through pointer lines
// as the program reaches them.
struct TServidor {
    std::unique_ptr<TDAOOrbelConexao> Conexao = std::make_unique<TDAOOrbelConexao>();
    TDAOOrbelProduto Dao;
    std::string Apontamento;
    void Usar() {
        ApontamentoSelecionado = Apontamento;
        DAOOrbelConexao = Conexao.get();
        DAOOrbelProduto = &Dao;
    }
};
TServidor* MariaDB = nullptr;
TServidor* Firebird = nullptr;

TListaProdutosOrbel Lista(int rodada) {
    // Codes in a shuffled order, as a sheet brings them.
    std::vector<int> codigos(N);
    std::iota(codigos.begin(), codigos.end(), 1);
    std::mt19937 g(static_cast<unsigned>(rodada));
    std::shuffle(codigos.begin(), codigos.end(), g);
    TListaProdutosOrbel lista;
    lista.reserve(N);
    for (int c : codigos) {
        auto p = std::make_unique<TModelOrbelProduto>();
        const double v = (c + rodada) % 25;
        p->SetCodigo(c);
        p->SetCodigoNCM("09012100");
        p->SetCEST(std::to_string(1700000 + (c + rodada) % 1000));
        p->SetIPI(v / 2);
        p->SetSituacao_TributariaIPI("53");
        p->SetCSTEntradaPIS("50");
        p->SetCSTEntradaCOFINS("50");
        p->SetPIS("01");
        p->SetCOFINS("01");
        p->SetPerPIS(1.65);
        p->SetPerCOFINS(7.6);
        p->SetCFOPEntrada("1102");
        p->SetCFOP("5102");
        p->SetSituacao_Tributaria(rodada % 2 ? "60" : "00");
        p->SetICMSSaida(v);
        p->SetReducao_Base(100 - v);
        p->SetReducao_BaseST(0);
        p->SetAliquotaDaPauta(17.5);
        p->SetMvaSubstituicao(v * 1.5);
        p->SetCBenef(rodada % 2 ? "SP123456" : "");
        p->SetAliquotaICMDesoneracao(0);
        p->SetPerDiferimento(0);
        p->SetPFundoCombatePobreza(2);
        p->SetPFCPST(rodada % 3);
        lista.push_back(std::move(p));
    }
    return lista;
}

int Rodada() {
    static int r = 0;
    return ++r;
}

double Segundos(std::chrono::steady_clock::time_point inicio) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - inicio).count();
}

// Firebird keeps the old version of every updated row until a later reader
// collects it; a full scan before each timed case does that collection
// outside the timing, so that no case pays for the one before it.
void ColetarVersoes(TServidor* s) {
    s->Usar();
    auto r = DAOOrbelConexao->FDConnection1().Consultar("select count(*) as n from produtos where cfop <> ''");
    while (r->Proximo()) {
    }
}

// InnoDB purges the old versions of updated rows and flushes the changed
// pages in the background; waiting for both before each timed case keeps one
// case from paying for the one before it. The dirty pages need not reach zero:
// it is enough that they stop falling.
int64_t Metrica(db::TConexao& c, const char* sql) {
    auto r = c.Consultar(sql);
    return r->Proximo() ? r->Valor(size_t{0}).AsLargeInt() : 0;
}
void EsperarPurga(db::TConexao& c) {
    int64_t sujasAntes = -1;
    for (int i = 0; i < 300; ++i) {
        const int64_t historia =
            Metrica(c, "select count as n from information_schema.innodb_metrics where name = 'trx_rseg_history_len'");
        const int64_t sujas = Metrica(c,
                                      "select variable_value as n from information_schema.global_status "
                                      "where variable_name = 'INNODB_BUFFER_POOL_PAGES_DIRTY'");
        if (historia < 50 && (sujas < 1000 || sujas == sujasAntes)) return;
        sujasAntes = sujas;
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
}

void Semear(TServidor& s);

// Before a timed case: the old row versions of earlier cases out of the way.
// Firebird's cost of an update depends on where the rows lie in the table and
// on the back versions earlier cases left there, so every Firebird case starts
// from the same freshly seeded table.
void Preparar(TServidor* s) {
    if (s == Firebird) {
        Semear(*s);
    } else {
        s->Usar();
        EsperarPurga(DAOOrbelConexao->FDConnection1());
    }
}

void Atualizar(benchmark::State& estado, TServidor* s) {
    for (auto _ : estado) {
        auto lista = Lista(Rodada());
        Preparar(s);
        const auto inicio = std::chrono::steady_clock::now();
        DAOOrbelProduto->AtualizarProdutos(lista);
        estado.SetIterationTime(Segundos(inicio));
    }
    estado.counters["us_por_linha"] =
        benchmark::Counter(N, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// The reference: the same rows, one execute each, in one transaction.
void PorLinha(benchmark::State& estado, TServidor* s) {
    for (auto _ : estado) {
        auto lista = Lista(Rodada());
        Preparar(s);
        db::TArrayParametros linhas({"codigoncm",
                                     "cest",
                                     "ipi",
                                     "situacao_tributariaipi",
                                     "cstentradapis",
                                     "cstentradacofins",
                                     "pis",
                                     "cofins",
                                     "perpis",
                                     "percofins",
                                     "cfopentrada",
                                     "cfop",
                                     "situacao_tributaria",
                                     "icms_saida",
                                     "reducao_base",
                                     "reducao_basest",
                                     "aliquotadapauta",
                                     "mvasubstituicao",
                                     "cbenef",
                                     "aliquotaicmdesoneracao",
                                     "perdiferimento",
                                     "pfundocombatepobreza",
                                     "pfcpst",
                                     "codigo"},
                                    N);
        for (size_t i = 0; i < lista.size(); ++i) {
            const auto& p = *lista[i];
            const db::TValor v[] = {p.CodigoNCM(),
                                    p.CEST(),
                                    p.IPI(),
                                    p.Situacao_TributariaIPI(),
                                    p.CSTEntradaPIS(),
                                    p.CSTEntradaCOFINS(),
                                    p.PIS(),
                                    p.COFINS(),
                                    p.PerPIS(),
                                    p.PerCOFINS(),
                                    p.CFOPEntrada(),
                                    p.CFOP(),
                                    p.Situacao_Tributaria(),
                                    p.ICMSSaida(),
                                    p.Reducao_Base(),
                                    p.Reducao_BaseST(),
                                    p.AliquotaDaPauta(),
                                    p.MvaSubstituicao(),
                                    p.CBenef(),
                                    p.AliquotaICMDesoneracao(),
                                    p.PerDiferimento(),
                                    p.PFundoCombatePobreza(),
                                    p.PFCPST(),
                                    db::TValor(int64_t{p.Codigo()})};
            for (size_t k = 0; k < 24; ++k) linhas.Valor(i, k) = v[k];
        }
        db::TConexao& c = DAOOrbelConexao->FDConnection1();
        db::TOpcoesArrayRapido opcoes;
        opcoes.UmaExecucaoPorLinha = true;
        std::optional<size_t> falha;
        const auto inicio = std::chrono::steady_clock::now();
        c.IniciarTransacao();
        db::ExecutarArrayRapido(c, TDAOOrbelProduto::SqlAtualizarProdutos(), linhas, opcoes, falha);
        c.Commit();
        estado.SetIterationTime(Segundos(inicio));
    }
    estado.counters["us_por_linha"] =
        benchmark::Counter(N, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// MariaDB's own limit for the same rows: LOAD DATA into a temporary table and
// one UPDATE ... JOIN, on a connection of its own (LOCAL INFILE enabled).
void LimiteMariaDB(benchmark::State& estado) {
    const auto& cfg = Config();
    // The driver's own owners: the handle and every result are given back on
    // every way out, a failed statement's throw included.
    const db::TMysql dono(mysql_init(nullptr));
    MYSQL* m = dono.get();
    unsigned int local = 1;
    mysql_options(m, MYSQL_OPT_LOCAL_INFILE, &local);
    mysql_options(m, MYSQL_SET_CHARSET_NAME, "utf8mb4");
    if (!mysql_real_connect(m, "127.0.0.1", cfg.UsuarioMariaDB.c_str(), cfg.SenhaMariaDB.c_str(),
                            cfg.BancoMariaDB.c_str(), static_cast<unsigned>(std::stoul(cfg.PortaMariaDB)), nullptr,
                            CLIENT_LOCAL_FILES)) {
        estado.SkipWithError(mysql_error(m));
        return;
    }
    auto sql = [&](const std::string& s) {
        if (mysql_query(m, s.c_str())) throw std::runtime_error(mysql_error(m));
        const db::TMysqlResultado resultado(mysql_store_result(m));
    };
    const std::string arquivo = (std::filesystem::temp_directory_path() / "varelo_bench_limite.tsv").string();
    for (auto _ : estado) {
        auto lista = Lista(Rodada());
        {
            std::ofstream f(arquivo, std::ios::binary);
            for (const auto& p : lista) {
                char n[512];
                std::snprintf(n, sizeof n,
                              "%d\t%s\t%s\t%.17g\t%s\t%s\t%s\t%s\t%s\t%.17g\t%.17g\t%s\t%s\t%s\t%.17g\t%.17g\t%.17g\t%."
                              "17g\t%.17g\t%s\t%.17g\t%.17g\t%.17g\t%.17g\n",
                              p->Codigo(), p->CodigoNCM().c_str(), p->CEST().c_str(), p->IPI(),
                              p->Situacao_TributariaIPI().c_str(), p->CSTEntradaPIS().c_str(),
                              p->CSTEntradaCOFINS().c_str(), p->PIS().c_str(), p->COFINS().c_str(), p->PerPIS(),
                              p->PerCOFINS(), p->CFOPEntrada().c_str(), p->CFOP().c_str(),
                              p->Situacao_Tributaria().c_str(), p->ICMSSaida(), p->Reducao_Base(), p->Reducao_BaseST(),
                              p->AliquotaDaPauta(), p->MvaSubstituicao(), p->CBenef().c_str(),
                              p->AliquotaICMDesoneracao(), p->PerDiferimento(), p->PFundoCombatePobreza(), p->PFCPST());
                f << n;
            }
        }
        MariaDB->Usar();
        EsperarPurga(DAOOrbelConexao->FDConnection1());
        const auto inicio = std::chrono::steady_clock::now();
        sql("drop temporary table if exists carga");
        sql("create temporary table carga (codigo int not null primary key, codigoncm varchar(10), cest varchar(10), "
            "ipi double, situacao_tributariaipi varchar(5), cstentradapis varchar(5), cstentradacofins varchar(5), "
            "pis varchar(5), cofins varchar(5), perpis double, percofins double, cfopentrada varchar(5), "
            "cfop varchar(5), situacao_tributaria varchar(5), icms_saida double, reducao_base double, "
            "reducao_basest double, aliquotadapauta double, mvasubstituicao double, cbenef varchar(10), "
            "aliquotaicmdesoneracao double, perdiferimento double, pfundocombatepobreza double, pfcpst double)");
        sql("start transaction");
        sql("load data local infile '" + arquivo + "' into table carga");
        sql("update produtos p join carga t on p.codigo = t.codigo set p.codigoncm = t.codigoncm, p.cest = t.cest, "
            "p.ipi = t.ipi, p.situacao_tributariaipi = t.situacao_tributariaipi, p.cstentradapis = t.cstentradapis, "
            "p.cstentradacofins = t.cstentradacofins, p.pis = t.pis, p.cofins = t.cofins, p.perpis = t.perpis, "
            "p.percofins = t.percofins, p.cfopentrada = t.cfopentrada, p.cfop = t.cfop, "
            "p.situacao_tributaria = t.situacao_tributaria, p.icms_saida = t.icms_saida, "
            "p.reducao_base = t.reducao_base, p.reducao_basest = t.reducao_basest, "
            "p.aliquotadapauta = t.aliquotadapauta, p.mvasubstituicao = t.mvasubstituicao, p.cbenef = t.cbenef, "
            "p.aliquotaicmdesoneracao = t.aliquotaicmdesoneracao, p.perdiferimento = t.perdiferimento, "
            "p.pfundocombatepobreza = t.pfundocombatepobreza, p.pfcpst = t.pfcpst");
        sql("commit");
        estado.SetIterationTime(Segundos(inicio));
    }
    std::filesystem::remove(arquivo);
    estado.counters["us_por_linha"] =
        benchmark::Counter(N, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void Backup(benchmark::State& estado, TServidor* s) {
    const auto pasta = std::filesystem::temp_directory_path() / "varelo_bench_csv";
    std::filesystem::create_directories(pasta);
    for (auto _ : estado) {
        Preparar(s);
        const auto inicio = std::chrono::steady_clock::now();
        const std::string nome = DAOOrbelProduto->ExportarProdutos(pasta.string() + "/", true).Nome;
        estado.SetIterationTime(Segundos(inicio));
        estado.counters["bytes"] = static_cast<double>(std::filesystem::file_size(nome));
        std::filesystem::remove(nome);
    }
    std::filesystem::remove_all(pasta);
}

// 100,000 products, inserted in a shuffled order of codes.
void Semear(TServidor& s) {
    s.Usar();
    db::TConexao& c = DAOOrbelConexao->FDConnection1();
    c.Executar("delete from produtos");
    // Firebird collects the deleted records when a later reader passes them.
    if (&s == Firebird) ColetarVersoes(&s);
    std::vector<int> codigos(N);
    std::iota(codigos.begin(), codigos.end(), 1);
    std::mt19937 g(7);
    std::shuffle(codigos.begin(), codigos.end(), g);
    db::TArrayParametros linhas({"codigo", "barra", "descricao", "ativo"}, N);
    for (size_t i = 0; i < codigos.size(); ++i) {
        linhas.Valor(i, 0) = db::TValor(int64_t{codigos[i]});
        linhas.Valor(i, 1) = db::TValor(std::to_string(7891000000000LL + codigos[i]));
        linhas.Valor(i, 2) = db::TValor("PRODUTO DE TESTE Nº " + std::to_string(codigos[i]) + " \"ESPECIAL\"; AÇÚCAR");
        linhas.Valor(i, 3) = db::TValor(codigos[i] % 3 ? "True" : "False");
    }
    std::optional<size_t> falha;
    c.IniciarTransacao();
    db::ExecutarArrayRapido(c,
                            "insert into produtos (codigo, codigo_barra, descricao, ativo) values (:codigo, :barra, "
                            ":descricao, :ativo)",
                            linhas, {}, falha);
    c.Commit();
    // A first update so that every tax column holds a value.
    auto lista = Lista(0);
    s.Dao.AtualizarProdutos(lista);
    if (&s == Firebird) ColetarVersoes(&s);
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    const auto& cfg = Config();
    if (cfg.ArquivoFirebird.empty()) {
        std::fprintf(stderr, "Use bench/produtos/run, which prepares the bench databases.\n");
        return 2;
    }
    ConfiguracaoInstalacao.ChaveCriptografia = "BENCH1234567";
    ConfiguracaoInstalacao.UsuarioFirebird = "SYSDBA";
    ConfiguracaoInstalacao.SenhaFirebird = cfg.SenhaFirebird;
    TUtilProviderCriptografia cifra;
    UtilProviderCriptografia = &cifra;
    auto c = [&](const std::string& t) { return cifra.Criptografa(t); };

    TServidor mariadb, firebird;
    mariadb.Apontamento = "(" + c("127.0.0.1") + ")|" + c(cfg.UsuarioMariaDB) + "|{" + c(cfg.SenhaMariaDB) + "}#" +
                          c(cfg.PortaMariaDB) + "#[" + c(cfg.BancoMariaDB) + "]";
    firebird.Apontamento =
        "{" + c(cfg.SenhaFirebird) + "}(" + c("127.0.0.1/" + cfg.PortaFirebird + ":" + cfg.ArquivoFirebird) + ")";
    MariaDB = &mariadb;
    Firebird = &firebird;
    DefinirFormatSettings(TFormatSettings::Brasileiro());

    for (TServidor* s : {MariaDB, Firebird}) {
        const auto inicio = std::chrono::steady_clock::now();
        Semear(*s);
        std::fprintf(stderr, "%s: %d produtos semeados em %.1f s\n", s == MariaDB ? "MariaDB" : "Firebird", N,
                     Segundos(inicio));
    }

    auto registrar = [](const char* nome, auto&& f) {
        benchmark::RegisterBenchmark(nome, f)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
    };
    registrar("MariaDB/AtualizarProdutos", [](benchmark::State& e) { Atualizar(e, MariaDB); });
    registrar("MariaDB/LimiteLoadDataUpdateJoin", LimiteMariaDB);
    registrar("MariaDB/UmExecutePorLinha", [](benchmark::State& e) { PorLinha(e, MariaDB); });
    registrar("MariaDB/BackupCsv", [](benchmark::State& e) { Backup(e, MariaDB); });
    registrar("Firebird/AtualizarProdutos", [](benchmark::State& e) { Atualizar(e, Firebird); });
    registrar("Firebird/UmExecutePorLinha", [](benchmark::State& e) { PorLinha(e, Firebird); });
    registrar("Firebird/BackupCsv", [](benchmark::State& e) { Backup(e, Firebird); });
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    DAOOrbelConexao = nullptr;
    DAOOrbelProduto = nullptr;
    UtilProviderCriptografia = nullptr;
    return 0;
}
