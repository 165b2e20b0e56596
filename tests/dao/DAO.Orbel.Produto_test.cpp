/*
 * Checks the product DAO end to end: how single values and general-format numbers become CSV text,
 * how export and backup file names are chosen, how AtualizarProdutos writes tax columns on each
 * server, and what ExportarProdutos leaves on disk. The server tests build one TAmbienteProdutos
 * per test from the suite parameter. They clear codes 910001 to 910999 before and after each test,
 * so rows never leak between tests. ProdutoCsvTest adds two rows beside the seeded products and
 * fixes the DAO's clock, which makes every file name predictable down to the second. Update checks
 * compare the row read back through Linha with Esperada, patched by Preencher.
 */
#include "FalhaEsperada.h"
#include "PastaTemporaria.h"
#include "ProdutosTeste.h"
#include "dao/DAO.Orbel.Produto.Csv.h"
#include "dao/DAO.Orbel.Produto.h"
#include "platform/Exceptions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <sstream>
#include <utility>
#include <vector>

using namespace varelo;
using teste::TServidor;

namespace {

// Fixed start of every update failure message. The cause follows the trailing CR, which is why the
// tests also require the message to be longer than this.
const std::string Lead = "Ocorreu um erro ao tentar executar a atualização na tabela PRODUTOS: \r";

// ---------------------------------------------------------------- values

TEST(ValorCsvTest, CadaTipoDeColuna) {
    using db::TCampoInfo;
    using db::TDecimal;
    using db::TTipoCampo;
    using db::TValor;
    const TCampoInfo texto{"t", TTipoCampo::Texto, 0, 0};
    const TCampoInfo inteiro{"i", TTipoCampo::Inteiro, 0, 0};
    // Fields are name, type, precision and scale: 15 and 4 here, against 18 and 4 below. That
    // difference makes the same 18-digit decimal print in full in one column and rounded in the
    // other.
    const TCampoInfo decimal{"d", TTipoCampo::Decimal, 15, 4};
    // Doubles print with no fixed digit count: 0.1 + 0.2 keeps all of 0,30000000000000004, 1e20
    // becomes 1E20 and 0.0000015 becomes 1,5E-6, while 0.00001 stays 0,00001.
    const TCampoInfo flutuante{"f", TTipoCampo::Flutuante, 0, 0};
    const TCampoInfo decimal18{"d18", TTipoCampo::Decimal, 18, 4};
    // Each case pairs a value and its column with the expected CSV text. In these cases texts come
    // quoted with inner quotes doubled, a null text prints as "" and a null number as nothing at
    // all.
    const struct {
        TValor Valor;
        TCampoInfo Campo;
        const char* Esperado;
    } casos[] = {
        {TValor("simples"), texto, "\"simples\""},
        {TValor("AÇÚCAR \"CRISTAL\"; 1KG"), texto, "\"AÇÚCAR \"\"CRISTAL\"\"; 1KG\""},
        {TValor(""), texto, "\"\""},
        {TValor::Nulo(), texto, "\"\""},
        {TValor("linha\r\noutra"), texto, "\"linha\r\noutra\""},
        {TValor(int64_t{42}), inteiro, "42"},
        {TValor(int64_t{-7}), inteiro, "-7"},
        {TValor::Nulo(), inteiro, ""},
        {TValor::Nulo(), decimal, ""},
        {TValor::Nulo(), flutuante, ""},
        {TValor(TDecimal{125000, 4}), decimal, "12,5"},
        {TValor(TDecimal{0, 4}), decimal, "0"},
        {TValor(TDecimal{180000, 4}), decimal, "18"},
        {TValor(TDecimal{3333, 4}), decimal, "0,3333"},
        {TValor(TDecimal{1000, 4}), decimal, "0,1"},  // never 0,1000000000000000055
        {TValor(TDecimal{-16500, 4}), decimal, "-1,65"},
        {TValor(TDecimal{1, 4}), decimal, "0,0001"},
        {TValor(TDecimal{123456789012345678, 4}), decimal18, "12345678901234,5678"},
        {TValor(TDecimal{123456789012345678, 4}), decimal, "12345678901234,6"},  // the column's precision
        {TValor(0.1), flutuante, "0,1"},
        {TValor(0.1 + 0.2), flutuante, "0,30000000000000004"},
        {TValor(12.5), flutuante, "12,5"},
        {TValor(0.0), flutuante, "0"},
        {TValor(-33.33), flutuante, "-33,33"},
        {TValor(1e20), flutuante, "1E20"},
        {TValor(0.00001), flutuante, "0,00001"},
        {TValor(0.0000015), flutuante, "1,5E-6"},
    };
    // A TDecimal holds digits and a scale, so {125000, 4} is 12.5000 and prints as "12,5" with
    // trailing zeros dropped. {123456789012345678, 4} in the 15-digit column keeps 15 significant
    // digits: 12345678901234,6.
    for (const auto& c : casos)
        EXPECT_EQ(ValorCsv(c.Valor, c.Campo, TFormatSettings::Brasileiro()), c.Esperado) << c.Esperado;

    // The separator comes from the settings; one that would split the line is quoted.
    EXPECT_EQ(ValorCsv(TValor(TDecimal{125000, 4}), decimal, TFormatSettings::Americano()), "12.5");
    TFormatSettings pontoEVirgula = TFormatSettings::Brasileiro();
    pontoEVirgula.DecimalSeparator = ";";
    // A ";" separator would split the field, so the number comes quoted: "12;5".
    EXPECT_EQ(ValorCsv(TValor(12.5), flutuante, pontoEVirgula), "\"12;5\"");
}

// Digitos is the digit string and Ponto is how many of those digits come before the decimal point;
// the result keeps Precisao significant digits, rounding half up. "123456" with Ponto 3 is
// 123.456, which gives 123,5 at four digits. "99996" with Ponto 1 is 9.9996, which carries to 10.
// When the integer part alone exceeds the precision, the scientific form is used: 12345 at four
// digits is 1,235E4. Leading zeros do not count, and no digits at all give "0".
TEST(ValorCsvTest, FormatoGeralArredondaAPrecisao) {
    const struct {
        const char* Digitos;
        int Ponto, Precisao;
        const char* Esperado;
    } casos[] = {
        {"123456", 3, 4, "123,5"},   // rounded half up to 4 digits
        {"99996", 1, 4, "10"},       // carry into a new digit
        {"12345", 5, 4, "1,235E4"},  // more integer digits than the precision
        {"000125", 5, 18, "12,5"},   // leading zeros
        {"", 0, 18, "0"},
    };
    for (const auto& c : casos) EXPECT_EQ(FormatarNumeroGeral(false, c.Digitos, c.Ponto, c.Precisao, ","), c.Esperado);
}

// ---------------------------------------------------------------- file name

TEST(NomeArquivoTest, PastaPrefixoEMomento) {
    teste::PastaTemporaria pasta;
    // setenv changes the environment of the whole process, and unsetenv at the end undoes it. A
    // blank or empty base falls back to KELMOW_DIR/Varelo/.
    setenv("KELMOW_DIR", pasta.Caminho().c_str(), 1);
    const TDateTime momento = CodificarDataHora({2024, 12, 14, 15, 30, 45, 0});
    // Names carry the moment as ddmmyy_hhmmss. The 999 ms of cedo are dropped, not rounded into
    // the seconds.
    const TDateTime cedo = CodificarDataHora({2025, 1, 2, 3, 4, 5, 999});
    const std::string saida = pasta.Caminho().string() + "/saida com espaço/";
    const std::string padrao = (pasta.Caminho() / "Varelo").string() + "/";
    const struct {
        std::string Base;
        bool Backup;
        TDateTime Momento;
        std::string Esperado;
    } casos[] = {
        {saida, false, momento, saida + "Exportacao_Produtos_141224_153045.csv"},
        {saida, true, momento, saida + "Backup_Produtos_141224_153045.csv"},
        {"", true, momento, padrao + "Backup_Produtos_141224_153045.csv"},
        {"   ", false, momento, padrao + "Exportacao_Produtos_141224_153045.csv"},
        {saida, true, cedo, saida + "Backup_Produtos_020125_030405.csv"},
    };
    for (const auto& c : casos) EXPECT_EQ(TDAOOrbelProduto::NomeArquivo(c.Base, c.Backup, c.Momento), c.Esperado);
    unsetenv("KELMOW_DIR");
}

TEST(NomeArquivoTest, NomeTomadoRecebeSufixo) {
    teste::PastaTemporaria pasta;
    const std::string base = pasta.Caminho().string() + "/";
    const TDateTime momento = CodificarDataHora({2024, 12, 14, 15, 30, 45, 0});
    // When a file with the name exists, the next name takes suffix _2, and once that exists too,
    // _3. Each prefix is counted apart, so the export name stays free.
    teste::GravarBytes(pasta / "Backup_Produtos_141224_153045.csv", "x");
    EXPECT_EQ(TDAOOrbelProduto::NomeArquivo(base, true, momento), base + "Backup_Produtos_141224_153045_2.csv");
    teste::GravarBytes(pasta / "Backup_Produtos_141224_153045_2.csv", "x");
    EXPECT_EQ(TDAOOrbelProduto::NomeArquivo(base, true, momento), base + "Backup_Produtos_141224_153045_3.csv");
    // The other prefix is free.
    EXPECT_EQ(TDAOOrbelProduto::NomeArquivo(base, false, momento), base + "Exportacao_Produtos_141224_153045.csv");
}

// ---------------------------------------------------------------- on the servers

// Codes of the rows these tests add; removed before and after each test.
constexpr int Primeiro = 910001;
constexpr int Ultimo = 910999;

struct TLinhaFiscal {
    db::TValor Cest, Ncm, Ipi, Cfop, SitTrib, Cbenef, PerPis, Pfcpst;
};

class ProdutoDaoTest : public ::testing::TestWithParam<TServidor> {
protected:
    void SetUp() override {
        FAmbiente = std::make_unique<teste::TAmbienteProdutos>(GetParam());
        // Clearing the range first makes leftovers from an aborted earlier run harmless.
        FAmbiente->ApagarFaixa(Primeiro, Ultimo);
    }
    void TearDown() override {
        // FAmbiente is still null if its construction in SetUp threw.
        if (FAmbiente) FAmbiente->ApagarFaixa(Primeiro, Ultimo);
        FAmbiente.reset();
    }

    // A row with every tax column filled with a value the tests never write.
    void InserirFiscal(int codigo) {
        // The description 'ANTES' is the last field Linha reads and Esperada expects. It proves
        // that the update leaves the description alone.
        FAmbiente->Direta().Executar(
            "insert into produtos (codigo, descricao, codigoncm, cest, ipi, situacao_tributariaipi, cstentradapis, "
            "cstentradacofins, pis, cofins, perpis, percofins, cfopentrada, cfop, situacao_tributaria, icms_saida, "
            "reducao_base, reducao_basest, aliquotadapauta, mvasubstituicao, cbenef, aliquotaicmdesoneracao, "
            "perdiferimento, pfundocombatepobreza, pfcpst) values (:codigo, 'ANTES', '11111111', '2222222', 1, "
            "'01', '01', '01', '01', '01', 1, 1, '1.111', '1.111', '111', 1, 1, 1, 1, 1, 'ANTES', 1, 1, 1, 1)",
            {{"codigo", db::TValor(int64_t{codigo})}});
    }

    // Tax values derive from base so that rows can be told apart. Base 12 gives IPI 12.5, ICMS 12
    // and Reducao_Base 88, read back as 12.5000, 12.0000 and 88.0000. CBenef is "SP" plus the code
    // modulo 1000, so 910001 gets "SP1". Reducao_BaseST 0.1 + 0.2 reads back as 0.3000.
    static std::unique_ptr<TModelOrbelProduto> Produto(int codigo, double base, const std::string& cest = "1709600") {
        auto p = std::make_unique<TModelOrbelProduto>();
        p->SetCodigo(codigo);
        p->SetCodigoNCM("0901.21.00");
        p->SetCEST(cest);
        p->SetIPI(base + 0.5);
        p->SetSituacao_TributariaIPI("53");
        p->SetCSTEntradaPIS("50");
        p->SetCSTEntradaCOFINS("51");
        p->SetPIS("01");
        p->SetCOFINS("02");
        p->SetPerPIS(1.65);
        p->SetPerCOFINS(7.6);
        p->SetCFOPEntrada("1102");
        p->SetCFOP("5102");
        p->SetSituacao_Tributaria("60");
        p->SetICMSSaida(base);
        p->SetReducao_Base(100 - base);
        p->SetReducao_BaseST(0.1 + 0.2);
        p->SetAliquotaDaPauta(17.5);
        p->SetMvaSubstituicao(33.33);
        p->SetCBenef("SP" + std::to_string(codigo % 1000));
        p->SetAliquotaICMDesoneracao(2.25);
        p->SetPerDiferimento(3.125);
        p->SetPFundoCombatePobreza(2);
        p->SetPFCPST(1);
        // Not written to the table.
        p->SetDescricao("NÃO GRAVAR");
        return p;
    }

    // The tax columns of one row, as texts ("NULL" for a null), or empty when
    // the row does not exist.
    std::vector<std::string> Linha(int codigo) {
        // Columns come in the order Esperada lists. Decimals go through ComoTexto so their full
        // scale shows: 1.65 prints as "1.6500".
        auto cursor = FAmbiente->Direta().Consultar(
            "select codigoncm, cest, ipi, situacao_tributariaipi, cstentradapis, cstentradacofins, pis, cofins, "
            "perpis, percofins, cfopentrada, cfop, situacao_tributaria, icms_saida, reducao_base, reducao_basest, "
            "aliquotadapauta, mvasubstituicao, cbenef, aliquotaicmdesoneracao, perdiferimento, pfundocombatepobreza, "
            "pfcpst, descricao from produtos where codigo = :codigo",
            {{"codigo", db::TValor(int64_t{codigo})}});
        std::vector<std::string> r;
        // No row gives an empty vector, which the tests use to prove that a row was not created.
        if (!cursor->Proximo()) return r;
        for (size_t i = 0; i < cursor->Campos().size(); ++i) {
            const db::TValor& v = cursor->Valor(i);
            if (v.EhNulo())
                r.push_back("NULL");
            else if (v.EhDecimal())
                r.push_back(std::get<db::TDecimal>(v.Bruto()).ComoTexto());
            else
                r.push_back(v.AsString());
        }
        return r;
    }

    // The row as written from Produto(codigo, base).
    static std::vector<std::string> Esperada(int codigo, const std::string& base, const std::string& cest = "1709600") {
        // The expected row shows the stored form of what Produto sends: NCM "0901.21.00" as
        // "09012100", CFOP "5102" as "5.102", and situação "60" as "060". Positions 2 (ipi) and 14
        // (reducao_base) depend on base and are left empty for Preencher.
        return {"09012100",
                cest,
                "",
                "53",
                "50",
                "51",
                "01",
                "02",
                "1.6500",
                "7.6000",
                "1.102",
                "5.102",
                "060",
                base,
                "",
                "0.3000",
                "17.5000",
                "33.3300",
                "SP" + std::to_string(codigo % 1000),
                "2.2500",
                "3.1250",
                "2.0000",
                "1.0000",
                "ANTES"};
    }
    static std::vector<std::string> Preencher(std::vector<std::string> r, const std::string& ipi,
                                              const std::string& reducao) {
        r[2] = ipi;
        r[14] = reducao;
        return r;
    }

    int64_t Contar(const std::string& condicao) {
        // The condition is pasted into the SQL as it stands, so callers pass only literal
        // conditions written in the test.
        auto c = FAmbiente->Direta().Consultar("select count(*) as n from produtos where " + condicao);
        c->Proximo();
        return c->Valor(size_t{0}).AsLargeInt();
    }

    std::unique_ptr<teste::TAmbienteProdutos> FAmbiente;
};

// Code 910002 has no row. The update must skip it without failing and without inserting it, so the
// range keeps exactly one row.
TEST_P(ProdutoDaoTest, CodigoAusenteAoLadoDeUmPresente) {
    InserirFiscal(910001);
    TListaProdutosOrbel lista;
    lista.push_back(Produto(910002, 18));  // not in the table
    lista.push_back(Produto(910001, 12));
    EXPECT_NO_THROW(FAmbiente->Dao().AtualizarProdutos(lista));
    EXPECT_EQ(Linha(910001), Preencher(Esperada(910001, "12.0000"), "12.5000", "88.0000"));
    EXPECT_TRUE(Linha(910002).empty());
    EXPECT_EQ(Contar("codigo between 910001 and 910999"), 1);
}

// Each code appears twice, and the later entry wins. 910001 ends with base 18 (ipi 18.5000,
// reducao 82.0000), and 910003 ends with base 4, not 7.
TEST_P(ProdutoDaoTest, MesmoCodigoDuasVezesFicaComOUltimo) {
    InserirFiscal(910001);
    InserirFiscal(910003);
    TListaProdutosOrbel lista;
    lista.push_back(Produto(910003, 7));
    lista.push_back(Produto(910001, 12));
    lista.push_back(Produto(910003, 4));
    lista.push_back(Produto(910001, 18));
    FAmbiente->Dao().AtualizarProdutos(lista);
    EXPECT_EQ(Linha(910001), Preencher(Esperada(910001, "18.0000"), "18.5000", "82.0000"));
    EXPECT_EQ(Linha(910003), Preencher(Esperada(910003, "4.0000"), "4.5000", "96.0000"));
}

// Empty strings must reach the table as '' and not as NULL. cest is checked both ways by count,
// since Linha alone shows NULL as "NULL".
TEST_P(ProdutoDaoTest, TextoVazioGravaTextoVazioNaoNulo) {
    InserirFiscal(910001);
    TListaProdutosOrbel lista;
    lista.push_back(Produto(910001, 18, ""));
    lista.back()->SetCBenef("");
    lista.back()->SetPIS("");
    FAmbiente->Dao().AtualizarProdutos(lista);
    const auto linha = Linha(910001);
    ASSERT_FALSE(linha.empty());
    EXPECT_EQ(linha[1], "");   // cest
    EXPECT_EQ(linha[6], "");   // pis
    EXPECT_EQ(linha[18], "");  // cbenef
    EXPECT_EQ(Contar("codigo = 910001 and cest is null"), 0);
    EXPECT_EQ(Contar("codigo = 910001 and cest = ''"), 1);
}

TEST_P(ProdutoDaoTest, ListaVaziaNaoEnviaNada) {
    TListaProdutosOrbel vazia;
    // Without a connection at all: an empty list must not even need one.
    DAOOrbelConexao = nullptr;
    EXPECT_NO_THROW(FAmbiente->Dao().AtualizarProdutos(vazia));
}

// A value that a column refuses, on the last of three products: all three
// rows stay as they were, and the message names the product.
TEST_P(ProdutoDaoTest, FalhaNoUltimoDeTresDesfazTudo) {
    const struct {
        const char* Caso;
        // A lambda without captures converts to this plain function pointer.
        void (*Estragar)(TModelOrbelProduto&);
    } casos[] = {
        {"texto longo demais", [](TModelOrbelProduto& p) { p.SetCBenef("LONGO DEMAIS PARA A COLUNA"); }},
        {"número fora da faixa", [](TModelOrbelProduto& p) { p.SetIPI(1e20); }},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.Caso);
        // The previous case's recovery update changed 910002, so the three rows are rebuilt each
        // time.
        FAmbiente->ApagarFaixa(Primeiro, Ultimo);
        for (int codigo : {910001, 910002, 910003}) InserirFiscal(codigo);
        // InserirFiscal fills every code alike, and Linha leaves the code out. This one snapshot
        // is therefore the expected state of all three rows.
        const auto antes = Linha(910001);
        TListaProdutosOrbel lista;
        lista.push_back(Produto(910001, 18));
        lista.push_back(Produto(910002, 12));
        lista.push_back(Produto(910003, 7));
        c.Estragar(*lista.back());
        // FalhaDe runs the call, catches what it throws, and gives back its type name and message.
        const teste::TFalha falha = teste::FalhaDe<Exception>([&] { FAmbiente->Dao().AtualizarProdutos(lista); });
        EXPECT_EQ(falha.Tipo, "Exception");
        const std::string& msg = falha.Mensagem;
        EXPECT_EQ(msg.substr(0, Lead.size()), Lead) << msg;
        EXPECT_GT(msg.size(), Lead.size()) << "sem a causa";
        EXPECT_NE(msg.find("910003"), std::string::npos) << msg;
        for (int codigo : {910001, 910002, 910003}) EXPECT_EQ(Linha(codigo), antes) << codigo;
        // The connection is usable again afterwards.
        TListaProdutosOrbel boa;
        boa.push_back(Produto(910002, 12));
        EXPECT_NO_THROW(FAmbiente->Dao().AtualizarProdutos(boa));
        // The recovery row reads exactly as Produto(910002, 12) writes it, so nothing of the
        // failed call lingers.
        EXPECT_EQ(Linha(910002), Preencher(Esperada(910002, "12.0000"), "12.5000", "88.0000"));
    }
}

// A row that the server refuses only where the whole update runs as one
// statement (MariaDB's update from the staging table, Firebird's block) is
// still named: a trigger refuses product 910002, on Firebird only on every
// other call, so that the row passes when it runs by itself and fails again
// as a block of its own.
TEST_P(ProdutoDaoTest, BlocoRecusadoNomeiaALinha) {
    db::TConexao& direta = FAmbiente->Direta();
    const bool firebird = GetParam() == TServidor::Firebird;
    // Drops what the test creates, also at scope exit, so a failing assertion leaves no trigger
    // behind. Each drop's error is swallowed because the object may not exist. On Firebird the
    // trigger goes first, since it uses the exception and the sequence.
    struct TGatilho {
        db::TConexao& C;
        bool Firebird;
        void Apagar() {
            for (const char* sql : Firebird ? std::vector<const char*>{"drop trigger varelo_teste_recusa",
                                                                       "drop exception varelo_teste_recusa",
                                                                       "drop sequence varelo_teste_recusa"}
                                            : std::vector<const char*>{"drop trigger if exists varelo_teste_recusa"}) {
                try {
                    C.Executar(sql);
                } catch (const std::exception&) {
                    // Not there.
                }
            }
        }
        ~TGatilho() { Apagar(); }
    } gatilho{direta, firebird};
    // Clears leftovers of an aborted earlier run before anything is created.
    gatilho.Apagar();
    if (firebird) {
        direta.Executar("create sequence varelo_teste_recusa");
        direta.Executar("create exception varelo_teste_recusa 'produto recusado pelo gatilho'");
        // gen_id adds one to the sequence on each update of 910002: value 1 refuses, 2 passes, 3
        // refuses, and so on.
        direta.Executar(
            "create trigger varelo_teste_recusa for produtos active before update as begin "
            "if (new.codigo = 910002 and mod(gen_id(varelo_teste_recusa, 1), 2) = 1) then "
            "exception varelo_teste_recusa; end");
    } else {
        direta.Executar(
            "create trigger varelo_teste_recusa before update on produtos for each row begin "
            "if new.codigo = 910002 then signal sqlstate '45000' set message_text = 'produto recusado pelo gatilho'; "
            "end if; end");
    }
    for (int codigo : {910001, 910002, 910003}) InserirFiscal(codigo);
    const auto antes = Linha(910001);
    TListaProdutosOrbel lista;
    for (int codigo : {910001, 910002, 910003}) lista.push_back(Produto(codigo, 12));
    const std::string msg = teste::FalhaDe<Exception>([&] { FAmbiente->Dao().AtualizarProdutos(lista); }).Mensagem;
    EXPECT_EQ(msg.substr(0, Lead.size()), Lead) << msg;
    EXPECT_NE(msg.find("produto recusado pelo gatilho"), std::string::npos) << msg;
    EXPECT_NE(msg.find("(produto de código 910002)"), std::string::npos) << msg;
    // Every row, including 910001 and 910003 that the trigger accepts, must be back to its state
    // before the call.
    for (int codigo : {910001, 910002, 910003}) EXPECT_EQ(Linha(codigo), antes) << codigo;
}

// Many rows, unsorted and with repeats, in more than one packet: every row
// written, the later repeat winning, refused rows found anywhere in the list.
TEST_P(ProdutoDaoTest, MuitosProdutosEmVariosLotes) {
    const int n = 700;
    for (int i = 0; i < n; ++i) InserirFiscal(910001 + i);
    TListaProdutosOrbel lista;
    // Since 37 and 700 share no factor, (i * 37) % n hits each of the 700 codes exactly once, in
    // scrambled order. Base is i % 20, so i = 699 writes code 910664 (25863 % 700 = 663) with base
    // 19.
    for (int i = n - 1; i >= 0; --i) lista.push_back(Produto(910001 + (i * 37) % n, i % 20));
    lista.push_back(Produto(910001 + 5, 19));  // repeats code 910006 at the end
    FAmbiente->Dao().AtualizarProdutos(lista);
    for (int i : {0, 1, 5, 350, n - 1}) {
        const int codigo = 910001 + i;
        // Scans the whole list and keeps the last match, so for 910006 the appended base 19 wins
        // over its earlier entry.
        int ultimo = -1;
        for (const auto& p : lista)
            if (p->Codigo() == codigo) ultimo = static_cast<int>(p->ICMSSaida());
        char base[32], ipi[32], red[32];
        // With ultimo 7, these give "7.0000", "7.5000" and "93.0000".
        std::snprintf(base, sizeof base, "%d.0000", ultimo);
        std::snprintf(ipi, sizeof ipi, "%d.5000", ultimo);
        std::snprintf(red, sizeof red, "%d.0000", 100 - ultimo);
        EXPECT_EQ(Linha(codigo), Preencher(Esperada(codigo, base), ipi, red)) << codigo;
    }
    // A refused value in the middle: nothing of the list stays.
    TListaProdutosOrbel ruim;
    for (int i = 0; i < n; ++i) ruim.push_back(Produto(910001 + i, 25));
    // Fifteen characters, refused by the cest column. The product is index 350, code 910351, in
    // the middle of the list.
    ruim[n / 2]->SetCEST("123456789012345");
    const auto antes = Linha(910001);
    const std::string msg = teste::FalhaDe<Exception>([&] { FAmbiente->Dao().AtualizarProdutos(ruim); }).Mensagem;
    EXPECT_NE(msg.find(std::to_string(910001 + n / 2)), std::string::npos) << msg;
    EXPECT_EQ(Linha(910001), antes);
    // No row keeps base 25, so none of the other 699 products was written either.
    EXPECT_EQ(Contar("codigo between 910001 and 910999 and icms_saida = 25"), 0);
}

// ---------------------------------------------------------------- CSV files

std::vector<std::string> Linhas(const std::string& bytes) {
    // Splits on CR LF only. A tail without CR LF is kept with "<sem CR LF>" appended, so a
    // truncated or LF-only ending shows up in comparisons instead of being lost.
    std::vector<std::string> r;
    size_t i = 0;
    while (i < bytes.size()) {
        size_t j = bytes.find("\r\n", i);
        if (j == std::string::npos) {
            r.push_back(bytes.substr(i) + "<sem CR LF>");
            break;
        }
        r.push_back(bytes.substr(i, j - i));
        i = j + 2;
    }
    return r;
}

class ProdutoCsvTest : public ProdutoDaoTest {
protected:
    void SetUp() override {
        ProdutoDaoTest::SetUp();
        // Beside the seeded rows (True, TRUE, False, '' and NULL): "true", a
        // description with quotes and ";", NULL texts and numbers, accents.
        FAmbiente->Inserir(910006, db::TValor("789"), db::TValor("SABÃO \"EM PÓ\"; 1KG"), db::TValor("true"));
        FAmbiente->Inserir(910007, db::TValor::Nulo(), db::TValor("FEIJÃO \"CARIOCA\"; 1KG"), db::TValor("Falso"));
        // A fixed clock makes every name end in _141224_153045, so a second export in the same
        // test must take a suffix.
        FAmbiente->Dao().DefinirRelogio([] { return CodificarDataHora({2024, 12, 14, 15, 30, 45, 0}); });
    }

    // The file's lines: the header first, the rows compared without regard to
    // the order the server returns them in.
    void Comparar(const std::string& arquivo, const std::vector<std::string>& esperadas) {
        const std::string bytes = teste::LerBytes(arquivo);
        ASSERT_GE(bytes.size(), 2u);
        EXPECT_EQ(bytes.substr(bytes.size() - 2), "\r\n");
        auto linhas = Linhas(bytes);
        ASSERT_FALSE(linhas.empty());
        EXPECT_EQ(linhas[0], esperadas[0]);
        std::vector<std::string> a(linhas.begin() + 1, linhas.end()), b(esperadas.begin() + 1, esperadas.end());
        // Only MariaDB is held to the exact row order. The sorted comparison below checks row
        // content on every server.
        if (GetParam() == TServidor::MariaDB) {
            // By key: the whole file byte for byte.
            std::string todas;
            for (const auto& l : esperadas) todas += l + "\r\n";
            EXPECT_EQ(bytes, todas);
        }
        std::sort(a.begin(), a.end());
        std::sort(b.begin(), b.end());
        EXPECT_EQ(a, b);
    }

    std::string Cabecalho(const std::vector<std::string>& nomes) {
        std::string r;
        for (const auto& n : nomes) {
            std::string nome = n;
            // On Firebird the header is expected in upper case.
            if (GetParam() == TServidor::Firebird) std::transform(nome.begin(), nome.end(), nome.begin(), ::toupper);
            r += (r.empty() ? "\"" : ";\"") + nome + "\"";
        }
        return r;
    }
};

// Rows appear as the writer emits them: codes bare, texts always quoted, an empty text as "", and
// ativo copied as stored, whatever its case.
TEST_P(ProdutoCsvTest, BackupByteAByte) {
    teste::PastaTemporaria pasta;
    const std::string base = pasta.Caminho().string() + "/";
    const std::string nome = FAmbiente->Dao().ExportarProdutos(base, true).Nome;
    EXPECT_EQ(nome, base + "Backup_Produtos_141224_153045.csv");
    Comparar(nome,
             {Cabecalho({"codigo",
                         "codigo_barra",
                         "codigoncm",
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
                         "ativo"}),
              "1;\"7891000100103\";\"09012100\";\"1709600\";0;\"53\";\"50\";\"50\";\"01\";\"01\";1,65;7,6;\"1102\";"
              "\"5102\";\"00\";18;0;0;0;0;\"\";0;0;0;0;\"False\"",
              "2;\"7891000200209\";\"17019900\";\"\";12,5;\"50\";\"73\";\"73\";\"06\";\"06\";0;0;\"1403\";\"5405\";"
              "\"60\";0;0;0;0;35,5;\"\";0;0;2;2;\"True\"",
              "3;\"\";\"\";\"\";0;\"\";\"\";\"\";\"\";\"\";0;0;\"\";\"\";\"\";0;0;0;0;0;\"\";0;0;0;0;\"\"",
              "4;\"7891000400401\";\"34022000\";\"1100500\";0;\"99\";\"50\";\"50\";\"01\";\"01\";1,65;7,6;\"1102\";"
              "\"5102\";\"20\";17,5;33,33;0;0;0;\"SP123456\";0;0;0;0;\"TRUE\"",
              "5;\"7891000500507\";\"22011000\";\"0300400\";0;\"99\";\"04\";\"04\";\"04\";\"04\";0;0;\"1403\";\"5405\";"
              "\"60\";0;0;0;0;0;\"\";0;0;0;0;\"\"",
              "910006;\"789\";\"\";\"\";0;\"\";\"\";\"\";\"\";\"\";0;0;\"\";\"\";\"\";0;0;0;0;0;\"\";0;0;0;0;\"true\"",
              "910007;\"\";\"\";\"\";0;\"\";\"\";\"\";\"\";\"\";0;0;\"\";\"\";\"\";0;0;0;0;0;\"\";0;0;0;0;\"Falso\""});
    // Only the finished file is left in the folder.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(pasta.Caminho()), {}), 1);
}

TEST_P(ProdutoCsvTest, ArquivoGTSemOsAtivosEmWindows1252) {
    teste::PastaTemporaria pasta;
    const std::string base = pasta.Caminho().string() + "/";
    // Rows whose ativo is "true" in any case (2, 4 and 910006) are left out, while "False",
    // "Falso" and empty stay. Inner quotes are doubled as in the backup.
    const std::string nome = FAmbiente->Dao().ExportarProdutos(base, false).Nome;
    EXPECT_EQ(nome, base + "Exportacao_Produtos_141224_153045.csv");
    // Accents as single Windows-1252 bytes.
    Comparar(nome, {Cabecalho({"codigo", "ean", "descricao"}), "1;\"7891000100103\";\"CAF\xC9 TORRADO 500G\"",
                    "3;\"\";\"P\xC3O DE QUEIJO\"", "5;\"7891000500507\";\"\xC1GUA MINERAL 1,5L\"",
                    "910007;\"\";\"FEIJ\xC3O \"\"CARIOCA\"\"; 1KG\""});
}

// Every product that the GT++ file would hold made active for the scope, and
// as it was again afterwards, also when the test fails: a table with nothing
// to export, its rows kept.
class TTodosAtivos {
public:
    // coalesce counts NULL as not active. Each such row is recorded with its original ativo, NULL
    // included, and then set to 'True'.
    explicit TTodosAtivos(db::TConexao& conexao) : FConexao(conexao) {
        auto c = FConexao.Consultar("select codigo, ativo from produtos where upper(coalesce(ativo, '')) <> 'TRUE'");
        while (c->Proximo()) FAntes.emplace_back(c->Valor(size_t{0}), c->Valor(size_t{1}));
        for (const auto& [codigo, ativo] : FAntes)
            FConexao.Executar("update produtos set ativo = 'True' where codigo = :codigo", {{"codigo", codigo}});
    }
    // Writes each saved value back, so NULLs come back as NULL.
    ~TTodosAtivos() {
        for (const auto& [codigo, ativo] : FAntes)
            FConexao.Executar("update produtos set ativo = :ativo where codigo = :codigo",
                              {{"ativo", ativo}, {"codigo", codigo}});
    }
    // Not copyable, so the restore runs exactly once.
    TTodosAtivos(const TTodosAtivos&) = delete;
    TTodosAtivos& operator=(const TTodosAtivos&) = delete;
    size_t Mudados() const { return FAntes.size(); }

private:
    db::TConexao& FConexao;
    std::vector<std::pair<db::TValor, db::TValor>> FAntes;
};

// The count returned is what the file holds, counted as it was written: its
// lines after the header, for the backup and the GT++ file, and none when no
// product goes to GT++ (the file then has its header alone).
TEST_P(ProdutoCsvTest, ContagemDosProdutosEhAsLinhasDoArquivo) {
    teste::PastaTemporaria pasta;
    const std::string base = pasta.Caminho().string() + "/";
    const auto produtosNoArquivo = [](const std::string& nome) { return Linhas(teste::LerBytes(nome)).size() - 1; };
    // The table holds seven rows, four of them not active.
    struct {
        bool Backup;
        size_t Produtos;
    } const casos[] = {{true, 7}, {false, 4}};
    for (const auto& c : casos) {
        const TArquivoExportado r = FAmbiente->Dao().ExportarProdutos(base, c.Backup);
        EXPECT_EQ(r.Produtos, c.Produtos) << c.Backup;
        EXPECT_EQ(r.Produtos, produtosNoArquivo(r.Nome)) << c.Backup;
    }
    const std::string inativos = "upper(coalesce(ativo, '')) <> 'TRUE'";
    const int64_t antes = Contar(inativos);
    {
        TTodosAtivos ativos(FAmbiente->Direta());
        // Every inactive row was changed and none is left, so the export has nothing to take.
        EXPECT_EQ(ativos.Mudados(), static_cast<size_t>(antes));
        ASSERT_EQ(Contar(inativos), 0);
        const TArquivoExportado r = FAmbiente->Dao().ExportarProdutos(base, false);
        EXPECT_EQ(r.Produtos, 0u);
        EXPECT_EQ(Linhas(teste::LerBytes(r.Nome)), std::vector<std::string>{Cabecalho({"codigo", "ean", "descricao"})});
    }
    // The destructor has put each row back, so the count is what it was before.
    EXPECT_EQ(Contar(inativos), antes);
}

TEST_P(ProdutoCsvTest, SegundaExportacaoNoMesmoSegundoTemNomeProprio) {
    teste::PastaTemporaria pasta;
    const std::string base = pasta.Caminho().string() + "/";
    const std::string primeiro = FAmbiente->Dao().ExportarProdutos(base, false).Nome;
    const std::string conteudo = teste::LerBytes(primeiro);
    const std::string segundo = FAmbiente->Dao().ExportarProdutos(base, false).Nome;
    const std::string terceiro = FAmbiente->Dao().ExportarProdutos(base, false).Nome;
    // The first name is taken, so later exports in the same second get _2 and then _3.
    EXPECT_EQ(segundo, base + "Exportacao_Produtos_141224_153045_2.csv");
    EXPECT_EQ(terceiro, base + "Exportacao_Produtos_141224_153045_3.csv");
    EXPECT_EQ(teste::LerBytes(primeiro), conteudo);  // untouched: one header line
    EXPECT_EQ(teste::LerBytes(segundo), conteudo);
}

// Another run's files (its final file, written in the same second, and the
// temporary name the program used to share) are never opened nor replaced.
TEST_P(ProdutoCsvTest, ArquivosDeOutraExecucaoFicamIntactos) {
    teste::PastaTemporaria pasta;
    const std::string base = pasta.Caminho().string() + "/";
    // A final file and a .parcial from another run already exist. The new backup takes _2, and the
    // folder ends with exactly these three entries.
    const std::string final = base + "Backup_Produtos_141224_153045.csv";
    teste::GravarBytes(final, "backup de outro banco");
    teste::GravarBytes(final + ".parcial", "backup de outro banco, pela metade");
    const std::string nome = FAmbiente->Dao().ExportarProdutos(base, true).Nome;
    EXPECT_EQ(nome, base + "Backup_Produtos_141224_153045_2.csv");
    EXPECT_EQ(teste::LerBytes(final), "backup de outro banco");
    EXPECT_EQ(teste::LerBytes(final + ".parcial"), "backup de outro banco, pela metade");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(pasta.Caminho()), {}), 3);
}

TEST_P(ProdutoCsvTest, PastaInexistenteFalhaComOCaminhoESemArquivo) {
    teste::PastaTemporaria pasta;
    const std::string base = pasta.Caminho().string() + "/nao-existe/";
    // The message must include the missing folder's path, and nothing may be created in the parent
    // folder.
    const std::string msg = teste::FalhaDe([&] { FAmbiente->Dao().ExportarProdutos(base, true); }).Mensagem;
    EXPECT_NE(msg.find(base), std::string::npos) << msg;
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(pasta.Caminho()), {}), 0);
    // And nothing changed in the table.
    EXPECT_EQ(Contar("codigo between 910001 and 910999"), 2);
}

// Each suite runs once per server that teste::Servidores() yields, with the test named by
// teste::NomeServidor.
INSTANTIATE_TEST_SUITE_P(Servidores, ProdutoDaoTest, teste::Servidores(), teste::NomeServidor);
INSTANTIATE_TEST_SUITE_P(Servidores, ProdutoCsvTest, teste::Servidores(), teste::NomeServidor);

}  // namespace
