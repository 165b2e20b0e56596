/*
 * Tests the preview table that TPresenterFormPrevia builds from a TComparacao: one line per
 * changed value, plus lines for codes repeated in the sheet. The helpers build a fixed comparison,
 * find a fiscal column's index by its name and read one displayed column top to bottom. The tests
 * then check how filtering, sorting, the operator's column names with their counts and a collation
 * supplied from outside change what those readings return.
 */
#include "platform/RegionalSettings.h"
#include "presenter/Presenter.FormPrevia.h"
#include "presenter/Presenter.Mensagens.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace varelo {
namespace {

// Linear search through the fiscal column names; an unknown name records a test failure and
// returns 0, so the test goes on with the first column.
size_t Indice(const char* coluna) {
    for (size_t i = 0; i < kColunasFiscais; ++i)
        if (std::string(ColunasFiscais()[i]) == coluna) return i;
    ADD_FAILURE() << "coluna desconhecida " << coluna;
    return 0;
}

// Rates of ICMS that sort differently as texts and as numbers, and codes
// (NCM) that are texts.
std::shared_ptr<const TComparacao> Comparacao() {
    auto c = std::make_shared<TComparacao>();
    c->ProdutosAlterados = 4;
    auto v = [](const char* coluna, const char* atual, const char* novo) {
        return TValorAlterado{static_cast<uint8_t>(Indice(coluna)), atual, novo};
    };
    // Four products, with BOLO changing two columns, so the table has five lines; "12,5" and "100"
    // are there to make text order and number order disagree.
    c->Alteracoes = {
        {10, "ÁGUA", {v("icms_saida", "18", "7")}},
        {20, "BOLO", {v("icms_saida", "7", "18"), v("codigoncm", "19059090", "19052090")}},
        {30, "CAFÉ", {v("icms_saida", "", "12,5")}},
        {40, "DOCE", {v("icms_saida", "4", "100")}},
    };
    // These counts are set by hand and must match the changes above (four ICMS, one NCM); the
    // filter captions show them, as in "% ICMS PDV (4)".
    c->AlteracoesPorColuna[Indice("icms_saida")] = 4;
    c->AlteracoesPorColuna[Indice("codigoncm")] = 1;
    return c;
}

// Reads the cells in the presenter's current filter and order, so each reading reflects the last
// Filtrar and Ordenar.
std::vector<std::string> Coluna(const TPresenterFormPrevia& p, int coluna) {
    std::vector<std::string> r;
    for (size_t i = 0; i < p.Linhas(); ++i) r.push_back(p.Celula(i, coluna));
    return r;
}

TEST(Previa, NumerosPeloValorTextosComoTextos) {
    TPresenterFormPrevia p("/p.xlsx", "/previa.csv", Comparacao());
    ASSERT_EQ(p.Linhas(), 5u);
    // Filter option 0 is "Todas as colunas", so fiscal column i is option 1 + i.
    p.Filtrar(1 + static_cast<int>(Indice("icms_saida")));
    p.Ordenar(TPresenterFormPrevia::Novo, true);
    // "12,5" between 7 and 18 shows the comma read as the decimal separator when comparing.
    EXPECT_EQ(Coluna(p, TPresenterFormPrevia::Novo), (std::vector<std::string>{"7", "12,5", "18", "100"}));
    p.Ordenar(TPresenterFormPrevia::Novo, false);
    EXPECT_EQ(Coluna(p, TPresenterFormPrevia::Novo), (std::vector<std::string>{"100", "18", "12,5", "7"}));
    // An empty value before every number.
    p.Ordenar(TPresenterFormPrevia::Atual, true);
    EXPECT_EQ(Coluna(p, TPresenterFormPrevia::Atual), (std::vector<std::string>{"", "4", "7", "18"}));
    // Codes as texts, after the numbers of the numeric columns.
    p.Filtrar(0);
    p.Ordenar(TPresenterFormPrevia::Novo, true);
    EXPECT_EQ(Coluna(p, TPresenterFormPrevia::Novo), (std::vector<std::string>{"7", "12,5", "18", "100", "19052090"}));
}

TEST(Previa, NomesDoOperadorFiltroComContagensEOrdemDasDescricoes) {
    TPresenterFormPrevia p("/p.xlsx", "/previa.csv", Comparacao());
    EXPECT_EQ(Coluna(p, TPresenterFormPrevia::Coluna),
              (std::vector<std::string>{"% ICMS PDV", "% ICMS PDV", "NCM", "% ICMS PDV", "% ICMS PDV"}));
    const auto opcoes = p.OpcoesFiltro();
    ASSERT_EQ(opcoes.size(), 1 + kColunasFiscais);
    EXPECT_EQ(opcoes[0], "Todas as colunas");
    EXPECT_EQ(opcoes[1 + Indice("codigoncm")], "NCM (1)");
    EXPECT_EQ(opcoes[1 + Indice("icms_saida")], "% ICMS PDV (4)");
    EXPECT_EQ(opcoes[1 + Indice("cbenef")], "Cód.Benefício (0)");
    p.Filtrar(1 + static_cast<int>(Indice("codigoncm")));
    EXPECT_EQ(Coluna(p, TPresenterFormPrevia::Codigo), (std::vector<std::string>{"20"}));

    // The skin's collation orders the descriptions (here: backwards).
    p.Filtrar(0);
    // The collation returns one rank per text, here its position reversed; with the descriptions
    // passed in line order, ascending gives 40, 30, 20, 20, 10.
    p.DefinirColacao([](const std::vector<std::string>& textos) {
        std::vector<uint32_t> r(textos.size());
        for (size_t i = 0; i < r.size(); ++i) r[i] = static_cast<uint32_t>(r.size() - 1 - i);
        return r;
    });
    p.Ordenar(TPresenterFormPrevia::Descricao, true);
    EXPECT_EQ(Coluna(p, TPresenterFormPrevia::Codigo), (std::vector<std::string>{"40", "30", "20", "20", "10"}));
    EXPECT_EQ(p.TextoPlanilha(), "Planilha: /p.xlsx");
    EXPECT_EQ(p.TextoArquivoPrevia(), "Prévia gravada em /previa.csv");
}

}  // namespace
}  // namespace varelo

namespace varelo {
namespace {

// A repeated code is listed among the changes with its lines, in code order;
// a fiscal column's filter leaves it out, and every order keeps it.
TEST(Previa, CodigoRepetidoEntreAsAlteracoes) {
    // Copies the shared comparison so that adding repeated codes leaves the helper's result
    // untouched.
    auto c = std::make_shared<TComparacao>(*Comparacao());
    c->CodigosRepetidos = {{20, {2, 10}}, {35, {3, 4, 7}}};
    TPresenterFormPrevia p("/p.xlsx", "/previa.csv", c);
    // Seven lines: the five changes plus one per repeated code; code 35 has no change, so its
    // description is empty.
    ASSERT_EQ(p.Linhas(), 7u);
    std::vector<std::vector<std::string>> linhas;
    for (size_t i = 0; i < p.Linhas(); ++i) {
        std::vector<std::string> l;
        for (int k = 0; k < TPresenterFormPrevia::Quantidade; ++k) l.push_back(p.Celula(i, k));
        linhas.push_back(l);
    }
    EXPECT_EQ(Coluna(p, TPresenterFormPrevia::Codigo),
              (std::vector<std::string>{"10", "20", "20", "20", "30", "35", "40"}));
    EXPECT_EQ(linhas[3],
              (std::vector<std::string>{"20", "BOLO", TextoCodigoRepetido, "linhas 2 e 10", "vale a linha 10"}));
    EXPECT_EQ(linhas[5],
              (std::vector<std::string>{"35", "", TextoCodigoRepetido, "linhas 3, 4 e 7", "vale a linha 7"}));
    // Every column in both directions must still list both repeated-code lines.
    for (int coluna = 0; coluna < TPresenterFormPrevia::Quantidade; ++coluna) {
        for (bool ascendente : {true, false}) {
            p.Ordenar(coluna, ascendente);
            const auto colunas = Coluna(p, TPresenterFormPrevia::Coluna);
            EXPECT_EQ(std::count(colunas.begin(), colunas.end(), TextoCodigoRepetido), 2) << coluna;
        }
    }
    // Only the four ICMS changes remain; the repeated-code lines belong to no fiscal column.
    p.Filtrar(1 + static_cast<int>(Indice("icms_saida")));
    EXPECT_EQ(p.Linhas(), 4u);
    p.Filtrar(0);
    EXPECT_EQ(p.Linhas(), 7u);
}

}  // namespace
}  // namespace varelo
