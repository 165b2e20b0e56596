// The packed changes of a comparison: every product comes back as it went
// in, in order of code, whether its texts are kept once or go whole.
#include "controller/Controller.Comparacao.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace varelo {
namespace {

void EsperarIgual(const TProdutoAlterado& lido, const TProdutoAlterado& esperado) {
    EXPECT_EQ(lido.Codigo, esperado.Codigo);
    EXPECT_EQ(lido.Descricao, esperado.Descricao);
    ASSERT_EQ(lido.Valores.size(), esperado.Valores.size()) << esperado.Codigo;
    for (size_t i = 0; i < esperado.Valores.size(); ++i) {
        EXPECT_EQ(lido.Valores[i].Coluna, esperado.Valores[i].Coluna) << esperado.Codigo << "," << i;
        EXPECT_EQ(lido.Valores[i].Atual, esperado.Valores[i].Atual) << esperado.Codigo << "," << i;
        EXPECT_EQ(lido.Valores[i].Novo, esperado.Valores[i].Novo) << esperado.Codigo << "," << i;
        EXPECT_EQ(lido.Valores[i].AtualNulo, esperado.Valores[i].AtualNulo) << esperado.Codigo << "," << i;
    }
}

TEST(AlteracoesCompactas, ProdutosVoltamComoEntraramEmOrdemDeCodigo) {
    const std::vector<TProdutoAlterado> produtos = {
        {30, "CAFÉ \"TORRADO\"; 500G", {{0, "00000000", "09012100", false}, {3, "99", "01", false}}},
        {-5, "", {{2, "", "0", true}, {18, "", "", false}, {22, "17,5", "18", false}}},
        {10, std::string(300, 'd'), {{3, "99", "01", false}, {12, std::string(40000, 'x'), "000", false}}},
        {20, "SEM ALTERAÇÃO CONTADA", {}},
    };
    TAlteracoesCompactas alteracoes;
    for (const auto& p : produtos) alteracoes.Acrescentar(p);
    alteracoes.Ordenar();
    ASSERT_EQ(alteracoes.Tamanho(), produtos.size());
    const size_t ordem[] = {1, 2, 3, 0};
    for (size_t i = 0; i < produtos.size(); ++i) EsperarIgual(alteracoes.Produto(i), produtos[ordem[i]]);
}

// More distinct texts than are kept once: the later ones go whole, and
// every product, before and after, still reads back as it was.
TEST(AlteracoesCompactas, TextosDistintosAlemDosGuardados) {
    constexpr int kProdutos = 70000;
    auto produto = [](int i) {
        return TProdutoAlterado{i,
                                "PRODUTO " + std::to_string(i),
                                {{0, "NCM" + std::to_string(i), "07133399", false},
                                 {17, std::to_string(i) + ",25", std::to_string(i % 3), false}}};
    };
    TAlteracoesCompactas alteracoes;
    for (int i = kProdutos; i-- > 0;) alteracoes.Acrescentar(produto(i));
    alteracoes.Ordenar();
    ASSERT_EQ(alteracoes.Tamanho(), size_t{kProdutos});
    for (int i : {0, 1, 2, 4465, 34999, 35000, 35001, 69998, 69999})
        EsperarIgual(alteracoes.Produto(static_cast<size_t>(i)), produto(i));
}

}  // namespace
}  // namespace varelo
