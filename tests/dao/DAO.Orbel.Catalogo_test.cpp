// The technician's check and the import name the same columns: a column added
// to the import's update but not to the check's list would pass the check on
// an ERP that lacks it, and the import would then fail there.
#include "dao/DAO.Orbel.Catalogo.h"
#include "dao/DAO.Orbel.Produto.Csv.h"
#include "dao/DAO.Orbel.Produto.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace varelo {
namespace {

std::vector<std::string> Nomes(bool gravadas) {
    std::vector<std::string> r;
    for (const TColunaUsada& c : ColunasUsadasProdutos())
        if (!gravadas || c.Gravada) r.emplace_back(c.Nome);
    return r;
}

TEST(ColunasUsadasProdutos, AsGravadasSaoAsDaAtualizacaoNaMesmaOrdem) {
    std::vector<std::string> atualizadas = TDAOOrbelProduto::NomesAtualizacao();
    // The key closes the update's list: it is matched, never written.
    ASSERT_EQ(atualizadas.back(), "codigo");
    atualizadas.pop_back();
    EXPECT_EQ(Nomes(true), atualizadas);
}

TEST(ColunasUsadasProdutos, CadaColunaDoBackupEVerificada) {
    const std::vector<std::string> verificadas = Nomes(false);
    for (const std::string& coluna : ColunasBackup())
        EXPECT_NE(std::find(verificadas.begin(), verificadas.end(), coluna), verificadas.end()) << coluna;
}

}  // namespace
}  // namespace varelo
