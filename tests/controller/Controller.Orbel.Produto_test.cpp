/*
 * Tests the product controller, first as an in-memory list and then against each server from
 * teste::Servidores(), where it updates and exports the produtos table. NovoProduto creates the
 * current product, the test fills it, and AdicionarProduto appends it to the list. Both calls
 * return the controller itself, so they can be chained. The server fixture owns the codes
 * 920001–920999: it clears them before and after each test and seeds 920001–920003 in between.
 * Cest reads back one stored value so results can be checked.
 */
#include "FalhaEsperada.h"
#include "PastaTemporaria.h"
#include "ProdutosTeste.h"
#include "controller/Controller.Orbel.Produto.h"
#include "platform/Exceptions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

using namespace varelo;
using teste::TServidor;

namespace {

TEST(ControllerOrbelProdutoTest, NovoControllerSemProdutoAtual) {
    auto c = TControllerOrbelProduto::New();
    EXPECT_EQ(c->Produto(), nullptr);
    EXPECT_TRUE(c->Produtos().empty());
}

TEST(ControllerOrbelProdutoTest, NProdutosNaOrdemEmQueForamAdicionados) {
    auto c = TControllerOrbelProduto::New();
    // The repeated 10 shows that AdicionarProduto keeps duplicates and insertion order rather than
    // sorting or merging them.
    for (int codigo : {30, 10, 20, 10}) {
        // Calls chain on the controller itself.
        EXPECT_EQ(c->NovoProduto().get(), c.get());
        c->Produto()->SetCodigo(codigo);
        // Kept so the check below can prove that adding does not replace or reset the current
        // product.
        TModelOrbelProduto* atual = c->Produto();
        EXPECT_EQ(c->AdicionarProduto().get(), c.get());
        EXPECT_EQ(c->Produto(), atual);  // stays the current product
    }
    ASSERT_EQ(c->Produtos().size(), 4u);
    std::vector<int> codigos;
    for (const auto& p : c->Produtos()) codigos.push_back(p->Codigo());
    EXPECT_EQ(codigos, (std::vector<int>{30, 10, 20, 10}));
}

class ControllerOrbelProdutoServidorTest : public ::testing::TestWithParam<TServidor> {
protected:
    void SetUp() override {
        FAmbiente = std::make_unique<teste::TAmbienteProdutos>(GetParam());
        // The range is cleared before inserting, so rows left by an interrupted earlier run cannot
        // collide with the seeded codes.
        FAmbiente->ApagarFaixa(920001, 920999);
        for (int codigo : {920001, 920002, 920003})
            FAmbiente->Inserir(codigo, db::TValor("1"), db::TValor("X"), db::TValor("False"));
    }
    void TearDown() override {
        FAmbiente->ApagarFaixa(920001, 920999);
        FAmbiente.reset();
    }
    // Keeps three outcomes apart: "<sem linha>" when the code has no row, "NULL" for a null cest,
    // and otherwise the stored text.
    std::string Cest(int codigo) {
        auto c = FAmbiente->Direta().Consultar("select cest from produtos where codigo = :c",
                                               {{"c", db::TValor(int64_t{codigo})}});
        if (!c->Proximo()) return "<sem linha>";
        return c->Valor(size_t{0}).EhNulo() ? "NULL" : c->Valor(size_t{0}).AsString();
    }
    std::unique_ptr<teste::TAmbienteProdutos> FAmbiente;
};

// The list as the conversion fills it reaches the table in list order: the
// later of two records with the same code wins.
TEST_P(ControllerOrbelProdutoServidorTest, AtualizarProdutosEntregaALista) {
    auto c = TControllerOrbelProduto::New();
    // 920003 appears twice, so the final "333" is what remains. 920009 has no seeded row and must
    // still have none afterwards. 920002 is not in the list and keeps its null cest.
    const std::pair<int, const char*> produtos[] = {{920003, "111"}, {920001, "222"}, {920003, "333"}, {920009, "444"}};
    for (const auto& [codigo, cest] : produtos) {
        c->NovoProduto();
        c->Produto()->SetCodigo(codigo);
        c->Produto()->SetCEST(cest);
        c->AdicionarProduto();
    }
    EXPECT_EQ(c->AtualizarProdutos().get(), c.get());
    EXPECT_EQ(Cest(920001), "222");
    EXPECT_EQ(Cest(920002), "NULL");
    EXPECT_EQ(Cest(920003), "333");
    EXPECT_EQ(Cest(920009), "<sem linha>");
    EXPECT_EQ(c->Produtos().size(), 4u);
}

// A failed update reaches the caller with its message, and the list stays.
TEST_P(ControllerOrbelProdutoServidorTest, FalhaChegaAoChamadorEAListaFica) {
    auto c = TControllerOrbelProduto::New();
    for (int codigo : {920001, 920002}) {
        c->NovoProduto();
        c->Produto()->SetCodigo(codigo);
        // The 20-character CEST on 920002 makes the update fail. 920001 then still reading NULL
        // shows that its "1" was not left in the table.
        c->Produto()->SetCEST(codigo == 920002 ? "12345678901234567890" : "1");
        c->AdicionarProduto();
    }
    const std::string msg = teste::FalhaDe<Exception>([&] { c->AtualizarProdutos(); }).Mensagem;
    // rfind with position 0 is a prefix test.
    EXPECT_EQ(msg.rfind("Ocorreu um erro ao tentar executar a atualização na tabela PRODUTOS: \r", 0), 0u);
    EXPECT_EQ(c->Produtos().size(), 2u);
    EXPECT_EQ(Cest(920001), "NULL");
}

// A blank folder means the default one, Varelo/ under the ERP folder; the
// controller's list plays no part in an export.
TEST_P(ControllerOrbelProdutoServidorTest, ExportarComBaseEmBrancoUsaAPastaPadrao) {
    teste::PastaTemporaria pasta;
    // KELMOW_DIR points the ERP folder at the temporary folder, and Varelo is created inside it
    // beforehand.
    setenv("KELMOW_DIR", pasta.Caminho().c_str(), 1);
    std::filesystem::create_directory(pasta / "Varelo");
    // A fixed clock makes the file names predictable: 14/12/2024 15:30:45 gives the suffix
    // 141224_153045.
    FAmbiente->Dao().DefinirRelogio([] { return CodificarDataHora({2024, 12, 14, 15, 30, 45, 0}); });
    auto c = TControllerOrbelProduto::New();
    c->NovoProduto();
    c->AdicionarProduto();
    for (bool backup : {true, false}) {
        // Both an empty string and one of only spaces count as a blank folder. The backup flag
        // alone picks the file prefix.
        EXPECT_EQ(c->ExportarProdutos(backup ? "" : "   ", backup).get(), c.get());
        const std::filesystem::path esperado =
            pasta / "Varelo" / (backup ? "Backup_Produtos_141224_153045.csv" : "Exportacao_Produtos_141224_153045.csv");
        EXPECT_EQ(c->UltimoArquivo(), esperado.string());
        EXPECT_TRUE(std::filesystem::exists(esperado));
        const std::string bytes = teste::LerBytes(esperado);
        // The header's column names come out lower case on MariaDB and upper case otherwise.
        EXPECT_EQ(bytes.rfind(GetParam() == TServidor::MariaDB ? "\"codigo\";" : "\"CODIGO\";", 0), 0u);
        EXPECT_NE(bytes.find("\r\n920001;"), std::string::npos);
        // The products the file holds: its lines after the header.
        EXPECT_EQ(c->UltimosProdutos(), static_cast<size_t>(std::count(bytes.begin(), bytes.end(), '\n')) - 1);
        // The table always holds at least the three seeded rows, so the count cannot be zero.
        EXPECT_GT(c->UltimosProdutos(), 0u);
    }
    unsetenv("KELMOW_DIR");
}

// Each test of the fixture runs once per server, named by teste::NomeServidor.
INSTANTIATE_TEST_SUITE_P(Servidores, ControllerOrbelProdutoServidorTest, teste::Servidores(), teste::NomeServidor);

}  // namespace
