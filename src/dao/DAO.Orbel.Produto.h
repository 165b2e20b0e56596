#pragma once
// Table `produtos`: the update of the tax fields of a list of products in one
// transaction, and the CSV files (the backup taken before every import and the
// product file for GT++).
#include <string>

#include "Model.Orbel.Produto.h"

namespace varelo {

class TDAOOrbelProduto {
public:
    TDAOOrbelProduto();
    ~TDAOOrbelProduto();

    // Every product of the list, in list order, in one transaction: all or none.
    // Raises Exception "Ocorreu um erro ao tentar executar a atualização na
    // tabela PRODUTOS: " + CR + the cause.
    void AtualizarProdutos(const TListaProdutosOrbel& AProdutos);

    // Writes the backup (ABackup true) or the GT++ file into ACaminhoBase, or
    // into the default folder when it is blank. Returns the file's full name.
    std::string ExportarProdutos(const std::string& ACaminhoBase, bool ABackup);
};

// The process-wide instance, created second at start-up (tests install theirs).
extern TDAOOrbelProduto* DAOOrbelProduto;

}  // namespace varelo
