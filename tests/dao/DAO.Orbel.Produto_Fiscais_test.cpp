// The reads behind a preview: the fiscal columns of the products of a list of
// codes (by bound lists, or by one pass over the table for a long list), and
// numbers converted by the server as its columns store them.
#include "ProdutosTeste.h"
#include "dao/DAO.Orbel.Produto.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace varelo {
namespace {

using teste::TServidor;

class FiscaisTest : public ::testing::TestWithParam<TServidor> {
protected:
    void SetUp() override {
        FAmbiente = std::make_unique<teste::TAmbienteProdutos>(GetParam());
        FAmbiente->ApagarFaixa(940001, 940999);
        for (int codigo : {940001, 940002, 940500}) {
            FAmbiente->Inserir(codigo, db::TValor("1"), db::TValor("P" + std::to_string(codigo)), db::TValor("True"));
        }
        FAmbiente->Direta().Executar("update produtos set cest = 'C', icms_saida = 17.5 where codigo = 940002");
    }
    void TearDown() override {
        FAmbiente->ApagarFaixa(940001, 940999);
        FAmbiente.reset();
    }

    // What ConsultarFiscais gives for these codes: code -> description|cest|icms_saida.
    std::map<int32_t, std::string> Ler(const std::vector<int32_t>& codigos) {
        std::map<int32_t, std::string> r;
        FAmbiente->Dao().ConsultarFiscais(codigos, false, [&](const db::TCursor& c) {
            const int32_t codigo = c.Valor(size_t{0}).AsInteger();
            EXPECT_EQ(r.count(codigo), 0u) << codigo;
            auto texto = [&](size_t i) { return c.Valor(i).EhNulo() ? std::string("NULL") : c.Valor(i).AsString(); };
            r[codigo] = texto(1) + "|" + texto(3) + "|" + texto(15);
        });
        return r;
    }

    std::unique_ptr<teste::TAmbienteProdutos> FAmbiente;
};

// A short list and a list long enough to read the whole table find the same
// rows, each once, also when a code is named twice.
TEST_P(FiscaisTest, ListaCurtaELongaAchamOsMesmos) {
    const std::map<int32_t, std::string> esperado = {
        {940001, "P940001|NULL|NULL"}, {940002, "P940002|C|17.5000"}, {940500, "P940500|NULL|NULL"}};
    EXPECT_EQ(Ler({940002, 940001, 940500, 940001, 940999}), esperado);
    std::vector<int32_t> longa;
    for (int32_t c = 940001; longa.size() < TDAOOrbelProduto::CodigosParaLerTudo; ++c) longa.push_back(c);
    longa.push_back(940001);
    EXPECT_EQ(Ler(longa), esperado);
    // More than one chunk of bound codes.
    std::vector<int32_t> media;
    for (int32_t c = 940001; c <= 942500; ++c) media.push_back(c);
    EXPECT_EQ(Ler(media), esperado);
    EXPECT_TRUE(Ler({}).empty());
}

// The columns as the server reports them, and numbers cast by it to the
// scale of an exact column.
TEST_P(FiscaisTest, TiposEConversaoDoServidor) {
    const auto campos = FAmbiente->Dao().CamposFiscais();
    ASSERT_EQ(campos.size(), 23u);
    EXPECT_EQ(campos[0].Tipo, db::TTipoCampo::Texto);    // codigoncm
    EXPECT_EQ(campos[2].Tipo, db::TTipoCampo::Decimal);  // ipi
    EXPECT_EQ(campos[2].Escala, 4);
    const auto v = FAmbiente->Dao().ConverterNoServidor({1.00005, 7.00015, -2.5, 12.3456}, campos[2].Precisao, 4);
    ASSERT_EQ(v.size(), 4u);
    EXPECT_EQ(std::get<db::TDecimal>(v[2].Bruto()).Digitos, -25000);
    EXPECT_EQ(std::get<db::TDecimal>(v[3].Bruto()).Digitos, 123456);
    for (const auto& x : v) EXPECT_EQ(std::get<db::TDecimal>(x.Bruto()).Escala, 4);
}

INSTANTIATE_TEST_SUITE_P(Servidores, FiscaisTest, teste::Servidores(), teste::NomeServidor);

}  // namespace
}  // namespace varelo
