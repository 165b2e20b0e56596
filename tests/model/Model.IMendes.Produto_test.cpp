/*
 * Tests TModelIMendesProduto. Every field in the VARELO_CAMPOS_IMENDES list starts
 * value-initialized, except ValorVenda, which starts as "0.0". InicializarPropriedades brings back
 * that starting state, and each setter stores its value unchanged.
 */
#include "model/Model.IMendes.Produto.h"

#include <gtest/gtest.h>

namespace varelo {
namespace {

void ConferirEstadoInicial(const TModelIMendesProduto& p) {
// Compares each getter with a value-initialized object of the field's declared type, such as an
// empty string or 0.0.
#define VARELO_CONFERIR(nome, tipo) EXPECT_EQ(p.Get##nome(), TModelIMendesProduto::tipo{}) << #nome;
    // ValorVenda is checked on its own below.
#define VARELO_CONFERIR_MENOS_VALOR(nome, tipo)    \
    if (std::string_view(#nome) != "ValorVenda") { \
        VARELO_CONFERIR(nome, tipo)                \
    }
    // Expands the check once per field in the list, so a field added to the list is checked here
    // with no other change.
    VARELO_CAMPOS_IMENDES(VARELO_CONFERIR_MENOS_VALOR)
#undef VARELO_CONFERIR_MENOS_VALOR
#undef VARELO_CONFERIR
    EXPECT_EQ(p.GetValorVenda(), "0.0");
}

TEST(TModelIMendesProduto, NovoTemTextosVaziosZerosEValorVenda) {
    const TModelIMendesProduto p;
    ConferirEstadoInicial(p);
}

TEST(TModelIMendesProduto, InicializarPropriedadesRestauraOEstadoInicial) {
    TModelIMendesProduto p;
    p.SetID("1");
    p.SetDescricao("Arroz");
    p.SetPercentualICMS(17.5);
    p.SetIVA(40);
    p.SetDataRevisao(45306.5);
    // A comma-decimal text; after InicializarPropriedades the field must read "0.0" again, not
    // empty.
    p.SetValorVenda("12,90");
    p.SetCodBeneficio("SP123");
    p.InicializarPropriedades();
    ConferirEstadoInicial(p);
}

TEST(TModelIMendesProduto, AcessoresGuardamOValorSemMudanca) {
    TModelIMendesProduto p;
    p.SetDescricao("  Feijão preto  ");
    EXPECT_EQ(p.GetDescricao(), "  Feijão preto  ");
    EXPECT_EQ(p.Descricao(), "  Feijão preto  ");
    p.SetPercentualFCP(17.5);
    EXPECT_EQ(p.GetPercentualFCP(), 17.5);
    // The exact comparison with the same expression shows the double is stored without rounding.
    p.SetPercentualdeIsencao(0.1 + 0.2);
    EXPECT_EQ(p.PercentualdeIsencao(), 0.1 + 0.2);
    p.SetDataultimoConsumo(45306.4375);
    EXPECT_EQ(p.GetDataultimoConsumo(), 45306.4375);
    // Each setter touches its own field only.
    EXPECT_EQ(p.GetPercentualICMS(), 0.0);
    EXPECT_EQ(p.GetDataRevisao(), 0.0);
}

}  // namespace
}  // namespace varelo
