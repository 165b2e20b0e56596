// The update of many rows by key, on each server's fast path: MariaDB through
// a temporary table, MariaDB for an operator who may not create one (bulk
// update), and Firebird in the table's storage order.
#include "platform/db/ArrayRapido.h"

#include "TestServers.h"
#include "platform/db/Erros.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <iomanip>
#include <limits>
#include <map>
#include <random>
#include <unistd.h>

using namespace varelo;
using namespace varelo::db;

namespace {

using teste::TServidor;

// Each server's fast path, and MariaDB's other one for an operator who may not
// create a temporary table.
auto Caminhos() { return ::testing::Values(TServidor::MariaDB, TServidor::MariaDBRestrito, TServidor::Firebird); }

// The rows are seeded and read back by an operator who may do anything.
TServidor ServidorDireto(TServidor caminho) {
    return caminho == TServidor::Firebird ? TServidor::Firebird : TServidor::MariaDB;
}

constexpr int Primeiro = 920001, Ultimo = 920010;

const TAtualizacaoPorChave& Atualizacao() {
    static const TAtualizacaoPorChave a{"produtos", "codigo", {"cest", "ipi", "cbenef"}};
    return a;
}
const char* const Sql = "update produtos set cest = :cest, ipi = :ipi, cbenef = :cbenef where codigo = :codigo";

class AtualizarPorChaveTest : public ::testing::TestWithParam<TServidor> {
protected:
    void SetUp() override {
        FDireta = teste::Conectar(ServidorDireto(GetParam()));
        FConexao = teste::Conectar(GetParam());
        Apagar();
        // Stored out of key order, so that storage order and key order differ.
        for (int codigo : {920007, 920002, 920005, 920001, 920009, 920003})
            FDireta->Executar(
                "insert into produtos (codigo, descricao, cest, ipi, cbenef) values (:c, 'TESTE', "
                "'ANTES', 1, 'ANTES')",
                {{"c", codigo}});
    }
    void TearDown() override {
        FConexao.reset();
        if (FDireta) Apagar();
    }
    void Apagar() {
        FDireta->Executar("delete from produtos where codigo between :a and :b", {{"a", Primeiro}, {"b", Ultimo}});
    }

    // "cest|ipi|cbenef" of each row from Primeiro to Ultimo that exists.
    std::string Estado() {
        auto c = FDireta->Consultar(
            "select codigo, cest, ipi, cbenef from produtos where codigo between :a and :b order by codigo",
            {{"a", Primeiro}, {"b", Ultimo}});
        std::string r;
        while (c->Proximo()) {
            r += std::to_string(c->AsInteger("codigo") - 920000) + ":";
            for (const char* campo : {"cest", "ipi", "cbenef"}) {
                const TValor& v = c->Valor(campo);
                r += v.EhNulo() ? "NULL" : v.AsString();
                r += campo[0] == 'c' && campo[1] == 'b' ? ";" : "|";
            }
        }
        return r;
    }

    static void Linha(TArrayParametros& l, size_t i, int codigo, TValor cest, TValor ipi, TValor cbenef) {
        l.Valor(i, "codigo") = codigo;
        l.Valor(i, "cest") = std::move(cest);
        l.Valor(i, "ipi") = std::move(ipi);
        l.Valor(i, "cbenef") = std::move(cbenef);
    }

    std::unique_ptr<TConexao> FDireta, FConexao;
};

TEST_P(AtualizarPorChaveTest, CadaLinhaComoUmUpdate_DentroDaTransacaoDoChamador) {
    const std::string antes = Estado();
    TArrayParametros linhas({"codigo", "cest", "ipi", "cbenef"}, 7);
    Linha(linhas, 0, 920009, "9", 9.5, "NOVÉ");     // accents count one character each
    Linha(linhas, 1, 920004, "4", 4.0, "AUSENTE");  // not in the table: changes nothing
    Linha(linhas, 2, 920002, "2a", 2.0, "DOIS");
    Linha(linhas, 3, 920007, "", TDecimal{71, 1}, "");  // empty texts stay empty, not NULL
    Linha(linhas, 4, 920002, "2b", 2.25, TValor());     // the later row of a key wins, NULL included
    Linha(linhas, 5, 920001, "1", 0.1, "UM");
    Linha(linhas, 6, 920002, "2c", 2.5, "DOIS C");
    const std::string esperado =
        "1:1|0.1000|UM;2:2c|2.5000|DOIS C;3:ANTES|1.0000|ANTES;5:ANTES|1.0000|ANTES;"
        "7:|7.1000|;9:9|9.5000|NOVÉ;";

    // Rolled back, nothing stays: the fast path commits nothing by itself.
    std::optional<size_t> falha;
    {
        TTransacao desfeita(*FConexao);
        AtualizarPorChave(*FConexao, Atualizacao(), Sql, linhas, falha);
    }
    EXPECT_FALSE(falha.has_value());
    EXPECT_EQ(Estado(), antes);

    TTransacao gravada(*FConexao);
    const TMetodoAtualizacao metodo = AtualizarPorChave(*FConexao, Atualizacao(), Sql, linhas, falha);
    gravada.Commit();
    EXPECT_EQ(Estado(), esperado);
    // The temporary table only where the operator may create one.
    EXPECT_EQ(metodo, GetParam() == TServidor::MariaDB ? TMetodoAtualizacao::TabelaTemporaria
                                                       : TMetodoAtualizacao::ArrayRapido);
    if (GetParam() != TServidor::Firebird) {
        // Never left behind.
        EXPECT_THROW(FConexao->Consultar("select count(*) from varelo_carga_produtos"), EMySQLNativeException);
    }
}

TEST_P(AtualizarPorChaveTest, ValorRecusadoApontaALinha_ERollbackDesfazTudo) {
    if (GetParam() == TServidor::MariaDBRestrito) {
        // The fixture is what it claims: this operator may not create one.
        EXPECT_THROW(FConexao->Executar("create temporary table varelo_proibida (a int)"), EMySQLNativeException);
    }
    const struct {
        const char* Caso;
        std::string Cest, Cbenef;
    } casos[] = {
        {"texto longo demais para a coluna", "3", "LONGO DEMAIS PARA A COLUNA"},
        {"texto longo demais para um bloco", std::string(9000, 'X'), "TRES"},
    };
    const std::string antes = Estado();
    for (const auto& c : casos) {
        SCOPED_TRACE(c.Caso);
        TArrayParametros linhas({"codigo", "cest", "ipi", "cbenef"}, 4);
        Linha(linhas, 0, 920005, "5", 5.0, "CINCÃO");
        Linha(linhas, 1, 920001, "1", 1.0, "UM");
        Linha(linhas, 2, 920003, c.Cest, 3.0, c.Cbenef);
        Linha(linhas, 3, 920002, "2", 2.0, "DOIS");
        std::optional<size_t> falha;
        {
            TTransacao transacao(*FConexao);
            EXPECT_ANY_THROW(AtualizarPorChave(*FConexao, Atualizacao(), Sql, linhas, falha));
        }
        EXPECT_EQ(falha, std::optional<size_t>(2));
        EXPECT_EQ(Estado(), antes);
    }

    // The same connection takes the next update.
    std::optional<size_t> falha;
    TArrayParametros boa({"codigo", "cest", "ipi", "cbenef"}, 1);
    Linha(boa, 0, 920003, "3", 3.0, "TRES");
    TTransacao transacao(*FConexao);
    AtualizarPorChave(*FConexao, Atualizacao(), Sql, boa, falha);
    transacao.Commit();
    EXPECT_NE(Estado().find("3:3|3.0000|TRES;"), std::string::npos) << Estado();
}

// More rows than one part: a key's later row wins across parts, and a row
// refused in a later part is named by its place among all the rows.
TEST_P(AtualizarPorChaveTest, LinhasEmVariasPartes) {
    const size_t n = 2 * LinhasPorParte + 10;
    const int codigos[] = {920007, 920002, 920005, 920001, 920009, 920003, 920004};
    auto preencher = [&](TArrayParametros& linhas) {
        for (size_t i = 0; i < n; ++i) {
            const int codigo = codigos[i % std::size(codigos)];
            Linha(linhas, i, codigo, std::to_string(i % 100000), static_cast<double>(i % 7),
                  "P" + std::to_string(i / LinhasPorParte));
        }
    };
    const std::string antes = Estado();
    TArrayParametros linhas({"codigo", "cest", "ipi", "cbenef"}, n);
    preencher(linhas);
    std::string esperado;
    for (int codigo : {920001, 920002, 920003, 920005, 920007, 920009}) {
        size_t ultima = 0;
        for (size_t i = 0; i < n; ++i)
            if (codigos[i % std::size(codigos)] == codigo) ultima = i;
        esperado += std::to_string(codigo - 920000) + ":" + std::to_string(ultima % 100000) + "|" +
                    std::to_string(ultima % 7) + ".0000|P" + std::to_string(ultima / LinhasPorParte) + ";";
    }
    std::optional<size_t> falha;
    {
        TTransacao transacao(*FConexao);
        AtualizarPorChave(*FConexao, Atualizacao(), Sql, linhas, falha);
        transacao.Commit();
    }
    EXPECT_FALSE(falha.has_value());
    EXPECT_EQ(Estado(), esperado);

    // Refused in the last part: nothing of any part stays.
    FDireta->Executar("update produtos set cest = 'ANTES', ipi = 1, cbenef = 'ANTES' where codigo between :a and :b",
                      {{"a", Primeiro}, {"b", Ultimo}});
    const size_t ruim = n - 3;
    linhas.Valor(ruim, "cbenef") = "LONGO DEMAIS PARA A COLUNA";
    {
        TTransacao transacao(*FConexao);
        EXPECT_ANY_THROW(AtualizarPorChave(*FConexao, Atualizacao(), Sql, linhas, falha));
    }
    EXPECT_EQ(falha, std::optional<size_t>(ruim));
    EXPECT_EQ(Estado(), antes);
}

// A row that only a trigger refuses (product 920003), which the server
// refuses for the whole statement, block or array without saying which row it
// was: each path still names it, with the server's own message, and leaves
// nothing written once the caller rolls back. The trigger refuses either
// always, or only on every other call, so that the row passes when it runs
// by itself and fails again when it runs as the block or array ran it.
TEST_P(AtualizarPorChaveTest, GatilhoRecusaUmProduto_ALinhaEhNomeada) {
    const bool firebird = GetParam() == TServidor::Firebird;
    struct TGatilho {
        TConexao& C;
        bool Firebird;
        void Apagar() {
            for (const char* sql : Firebird ? std::vector<const char*>{"drop trigger varelo_teste_recusa",
                                                                       "drop exception varelo_teste_recusa",
                                                                       "drop sequence varelo_teste_recusa"}
                                            : std::vector<const char*>{"drop trigger if exists varelo_teste_recusa",
                                                                       "drop sequence if exists varelo_teste_recusa"}) {
                try {
                    C.Executar(sql);
                } catch (const std::exception&) {
                    // Not there.
                }
            }
        }
        ~TGatilho() { Apagar(); }
    } gatilho{*FDireta, firebird};
    const struct {
        const char* Caso;
        bool Alternado;
    } casos[] = {{"recusa sempre", false}, {"recusa uma chamada sim, outra não", true}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.Caso);
        // The staging table's update has no other form than the statement
        // per key that it runs again to name the row.
        if (c.Alternado && GetParam() == TServidor::MariaDB) continue;
        gatilho.Apagar();
        FDireta->Executar("create sequence varelo_teste_recusa");
        if (firebird) {
            FDireta->Executar("create exception varelo_teste_recusa 'produto recusado pelo gatilho'");
            FDireta->Executar(
                std::string("create trigger varelo_teste_recusa for produtos active before update as begin "
                            "if (new.codigo = 920003") +
                (c.Alternado ? " and mod(gen_id(varelo_teste_recusa, 1), 2) = 1" : "") +
                ") then exception varelo_teste_recusa; end");
        } else {
            FDireta->Executar(std::string("create trigger varelo_teste_recusa before update on produtos for each row "
                                          "begin if new.codigo = 920003") +
                              (c.Alternado ? " and mod(nextval(varelo_teste_recusa), 2) = 1" : "") +
                              " then signal sqlstate '45000' set message_text = 'produto recusado pelo gatilho'; "
                              "end if; end");
        }
        const std::string antes = Estado();
        TArrayParametros linhas({"codigo", "cest", "ipi", "cbenef"}, 5);
        Linha(linhas, 0, 920005, "5", 5.0, "CINCO");
        Linha(linhas, 1, 920001, "1", 1.0, "UM");
        Linha(linhas, 2, 920007, "7", 7.0, "SETE");
        Linha(linhas, 3, 920003, "3", 3.0, "TRES");
        Linha(linhas, 4, 920002, "2", 2.0, "DOIS");
        std::optional<size_t> falha;
        std::string mensagem;
        {
            TTransacao transacao(*FConexao);
            try {
                AtualizarPorChave(*FConexao, Atualizacao(), Sql, linhas, falha);
                ADD_FAILURE() << "o gatilho não recusou";
            } catch (const std::exception& e) {
                mensagem = e.what();
            }
        }
        EXPECT_EQ(falha, std::optional<size_t>(3)) << mensagem;
        EXPECT_NE(mensagem.find("produto recusado pelo gatilho"), std::string::npos) << mensagem;
        EXPECT_EQ(Estado(), antes);
    }

    // The same connection takes the next update.
    gatilho.Apagar();
    TArrayParametros boa({"codigo", "cest", "ipi", "cbenef"}, 1);
    Linha(boa, 0, 920003, "3", 3.0, "TRES");
    std::optional<size_t> falha;
    TTransacao transacao(*FConexao);
    AtualizarPorChave(*FConexao, Atualizacao(), Sql, boa, falha);
    transacao.Commit();
    EXPECT_FALSE(falha.has_value());
    EXPECT_NE(Estado().find("3:3|3.0000|TRES;"), std::string::npos) << Estado();
}

INSTANTIATE_TEST_SUITE_P(Servidores, AtualizarPorChaveTest, Caminhos(), teste::NomeServidor);

// Doubles written into DOUBLE PRECISION columns: the table must hold the
// record's double bit for bit, whatever way the rows travel. The ERP's test
// schema has only NUMERIC columns, which would round the difference away, so
// each test process makes a table of its own.
class DuplosExatosTest : public ::testing::TestWithParam<TServidor> {
protected:
    void SetUp() override {
        FDireta = teste::Conectar(ServidorDireto(GetParam()));
        FDireta->Executar("create table " + FTabela +
                          " (codigo integer not null primary key, a double precision, texto varchar(10), "
                          "b double precision)");
        FCriada = true;
        FConexao = teste::Conectar(GetParam());
    }
    void TearDown() override {
        FConexao.reset();  // Firebird drops no table that another attachment has in use
        if (FCriada) FDireta->Executar("drop table " + FTabela);
    }

    // Rows 1..n in a shuffled order of codes, with 0 in both columns.
    void Inserir(int n) {
        std::vector<int> codigos(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i) codigos[static_cast<size_t>(i)] = i + 1;
        std::shuffle(codigos.begin(), codigos.end(), std::mt19937(3));
        TArrayParametros linhas({"codigo"}, codigos.size());
        for (size_t i = 0; i < codigos.size(); ++i) linhas.Valor(i, 0) = codigos[i];
        std::optional<size_t> falha;
        TTransacao transacao(*FDireta);
        ExecutarArrayRapido(*FDireta, "insert into " + FTabela + " (codigo, a, texto, b) values (:codigo, 0, '', 0)",
                            linhas, {}, falha);
        transacao.Commit();
    }

    // Updates the rows with the fast path, in one transaction, as the product
    // update does.
    TMetodoAtualizacao Atualizar(const TArrayParametros& linhas, std::optional<size_t>& falha) {
        const TAtualizacaoPorChave a{FTabela, "codigo", {"a", "texto", "b"}};
        const std::string sql = "update " + FTabela + " set a = :a, texto = :texto, b = :b where codigo = :codigo";
        TTransacao transacao(*FConexao);
        const TMetodoAtualizacao metodo = AtualizarPorChave(*FConexao, a, sql, linhas, falha);
        transacao.Commit();
        return metodo;
    }

    struct TLido {
        TValor A, B;
        std::string Texto;
    };
    // Every row as a bound double reads it back.
    std::map<int, TLido> Ler() {
        std::map<int, TLido> r;
        auto c = FDireta->Consultar("select codigo, a, texto, b from " + FTabela);
        while (c->Proximo()) r[c->AsInteger("codigo")] = {c->Valor("a"), c->Valor("b"), c->AsString("texto")};
        return r;
    }

    static uint64_t Bits(double x) { return std::bit_cast<uint64_t>(x); }
    // The double the server can hold for x: MariaDB has no negative zero (it
    // turns even a bound -0.0 into 0).
    double Guardado(double x) const { return GetParam() != TServidor::Firebird && x == 0 ? 0.0 : x; }

    std::unique_ptr<TConexao> FDireta, FConexao;
    const std::string FTabela = "varelo_duplos_" + std::to_string(::getpid());
    bool FCriada = false;
};

constexpr double Infinito = std::numeric_limits<double>::infinity();

TEST_P(DuplosExatosTest, CadaDuploVoltaBitABit) {
    // The first ones are doubles whose shortest decimal text Firebird 3 reads
    // one unit in the last place off (found against the test server).
    const struct {
        const char* Caso;
        double Valor;
    } casos[] = {
        {"100 - 86.93566", 100 - 86.93566},
        {"25.100920000000002", 25.100920000000002},
        {"0.10796000000000561", 0.10796000000000561},
        {"94.09055000000001 (16 algarismos acima de 2^53)", 94.09055000000001},
        {"33.904759999999996 (lido para cima)", 33.904759999999996},
        {"-(100 - 86.93566)", -(100 - 86.93566)},
        {"curto 1.65", 1.65},
        {"curto 7.6", 7.6},
        {"curto 0.1", 0.1},
        {"curto -17.5", -17.5},
        {"zero", 0.0},
        {"zero negativo", -0.0},
        {"inteiro 100", 100.0},
        {"inteiro -7", -7.0},
        {"2^53 - 1, a maior mantissa decimal", 9007199254740991.0},
        {"2^53", 9007199254740992.0},
        {"2^53 + 2", 9007199254740994.0},
        {"1e22, a maior potência de dez exata", 1e22},
        {"1e23", 1e23},
        {"123456789012345678", 123456789012345678.0},
        {"1e-22", 1e-22},
        {"1e-23", 1e-23},
        {"1.5e-10", 1.5e-10},
        {"1e300", 1e300},
        {"o maior duplo", std::numeric_limits<double>::max()},
        {"o menor negativo", std::numeric_limits<double>::lowest()},
        {"o menor normal (Firebird recusa o texto)", std::numeric_limits<double>::min()},
        {"subnormal 1e-310", 1e-310},
        {"subnormal negativo", -1e-310},
        {"o menor subnormal", std::numeric_limits<double>::denorm_min()},
    };
    const int n = static_cast<int>(std::size(casos));
    Inserir(n);
    TArrayParametros linhas({"codigo", "a", "texto", "b"}, static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        const auto l = static_cast<size_t>(i);
        linhas.Valor(l, "codigo") = i + 1;
        linhas.Valor(l, "a") = casos[l].Valor;
        linhas.Valor(l, "texto") = "T" + std::to_string(i + 1);  // between the numbers: the packing stays aligned
        linhas.Valor(l, "b") = -casos[(l + 1) % std::size(casos)].Valor;
    }
    std::optional<size_t> falha;
    Atualizar(linhas, falha);
    EXPECT_FALSE(falha.has_value());

    const auto lidos = Ler();
    for (int i = 0; i < n; ++i) {
        const auto l = static_cast<size_t>(i);
        SCOPED_TRACE(casos[l].Caso);
        const TLido& lido = lidos.at(i + 1);
        ASSERT_TRUE(lido.A.EhFlutuante() && lido.B.EhFlutuante());
        EXPECT_EQ(Bits(lido.A.AsFloat()), Bits(Guardado(casos[l].Valor))) << lido.A.AsFloat();
        EXPECT_EQ(Bits(lido.B.AsFloat()), Bits(Guardado(-casos[(l + 1) % std::size(casos)].Valor))) << lido.B.AsFloat();
        EXPECT_EQ(lido.Texto, "T" + std::to_string(i + 1));
    }
}

// A sheet of random percentages, as an import brings them (about one in ten
// of these differences is misread from its shortest text), then doubles of
// random bits, of every magnitude.
TEST_P(DuplosExatosTest, PercentuaisEBitsAleatorios) {
    constexpr int N = 3000;
    // Each round on rows of its own: Firebird takes far longer over rows that
    // an earlier update left back versions on.
    Inserir(2 * N);
    int primeiro = 1;
    std::mt19937_64 g(11);
    std::uniform_int_distribution<int> centesimos(0, 10000000);
    std::uniform_int_distribution<uint64_t> bits;
    const std::pair<const char*, std::function<double()>> rodadas[] = {
        {"percentuais", [&] { return 100 - centesimos(g) / 100000.0; }},
        {"bits aleatórios",
         [&] {
             for (;;) {
                 const double x = std::bit_cast<double>(bits(g));
                 if (std::isfinite(x)) return x;
             }
         }},
    };
    for (const auto& [rodada, valor] : rodadas) {
        SCOPED_TRACE(rodada);
        TArrayParametros linhas({"codigo", "a", "texto", "b"}, N);
        for (int i = 0; i < N; ++i) {
            const auto l = static_cast<size_t>(i);
            linhas.Valor(l, "codigo") = primeiro + i;
            linhas.Valor(l, "a") = valor();
            linhas.Valor(l, "texto") = std::string(static_cast<size_t>(i % 11), 'x');
            linhas.Valor(l, "b") = -valor();
        }
        std::optional<size_t> falha;
        Atualizar(linhas, falha);

        const auto lidos = Ler();
        int diferentes = 0;
        for (int i = 0; i < N; ++i) {
            const auto l = static_cast<size_t>(i);
            const TLido& lido = lidos.at(primeiro + i);
            for (const auto& [lidoV, esperado] :
                 {std::pair{lido.A, linhas.Valor(l, 1)}, std::pair{lido.B, linhas.Valor(l, 3)}}) {
                if (lidoV.EhFlutuante() && Bits(lidoV.AsFloat()) == Bits(Guardado(esperado.AsFloat()))) continue;
                if (++diferentes <= 5)
                    ADD_FAILURE() << "linha " << primeiro + i << ": " << std::setprecision(17) << lidoV.AsFloat()
                                  << " != " << esperado.AsFloat();
            }
        }
        EXPECT_EQ(diferentes, 0);
        primeiro += N;
    }
}

// Values the packed block cannot carry (NaN, infinities) send their rows on
// by themselves, bound, in their places; a failing row is still named, with
// the block's numbers in every form around it.
TEST_P(DuplosExatosTest, LinhasForaDoBloco_ELinhaComFalha) {
    Inserir(6);
    if (GetParam() == TServidor::Firebird) {
        // Firebird keeps NaN and infinities as a bound double sends them. Of
        // two rows of a key the later one wins, whichever of them went alone.
        const double nan = std::nan("");
        const struct {
            int Codigo;
            double A, B;
            bool Final;  // the row whose values stay
        } valores[] = {
            {1, Infinito, 1.65, true}, {2, 100 - 86.93566, -Infinito, true},
            {3, Infinito, 0.5, false}, {3, 2.5, 1e-310, true},
            {4, 2.5, 0.5, false},      {4, nan, -0.0, true},
            {5, 1e-310, 7.0, true},    {6, -0.0, 13.0, true},
        };
        TArrayParametros linhas({"codigo", "a", "texto", "b"}, std::size(valores));
        for (size_t l = 0; l < std::size(valores); ++l) {
            linhas.Valor(l, "codigo") = valores[l].Codigo;
            linhas.Valor(l, "a") = valores[l].A;
            linhas.Valor(l, "texto") = "F";
            linhas.Valor(l, "b") = valores[l].B;
        }
        std::optional<size_t> falha;
        Atualizar(linhas, falha);
        EXPECT_FALSE(falha.has_value());
        const auto lidos = Ler();
        for (const auto& v : valores) {
            if (!v.Final) continue;
            SCOPED_TRACE(v.Codigo);
            const TLido& lido = lidos.at(v.Codigo);
            if (std::isnan(v.A))
                EXPECT_TRUE(std::isnan(lido.A.AsFloat())) << lido.A.AsFloat();
            else
                EXPECT_EQ(Bits(lido.A.AsFloat()), Bits(v.A)) << lido.A.AsFloat();
            EXPECT_EQ(Bits(lido.B.AsFloat()), Bits(v.B)) << lido.B.AsFloat();
            EXPECT_EQ(lido.Texto, "F");
        }
    }

    // A text too long for its column, between rows whose numbers take every
    // form: the failing row is named and nothing stays.
    const auto antes = Ler();
    TArrayParametros linhas({"codigo", "a", "texto", "b"}, 5);
    const double numeros[] = {100 - 86.93566, 1.65, -0.0, 1e-310, 1e300};
    const int codigos[] = {5, 1, 3, 2, 4};
    for (size_t l = 0; l < 5; ++l) {
        linhas.Valor(l, "codigo") = codigos[l];
        linhas.Valor(l, "a") = numeros[l];
        linhas.Valor(l, "texto") = l == 3 ? "LONGO DEMAIS PARA A COLUNA" : "OK";
        linhas.Valor(l, "b") = numeros[4 - l];
    }
    std::optional<size_t> falha;
    EXPECT_ANY_THROW(Atualizar(linhas, falha));
    EXPECT_EQ(falha, std::optional<size_t>(3));
    const auto depois = Ler();
    ASSERT_EQ(depois.size(), antes.size());
    for (const auto& [codigo, lido] : antes) {
        SCOPED_TRACE(codigo);
        EXPECT_EQ(depois.at(codigo).Texto, lido.Texto);
        EXPECT_EQ(Bits(depois.at(codigo).B.AsFloat()), Bits(lido.B.AsFloat()));
    }
}

INSTANTIATE_TEST_SUITE_P(Servidores, DuplosExatosTest, Caminhos(), teste::NomeServidor);

}  // namespace
