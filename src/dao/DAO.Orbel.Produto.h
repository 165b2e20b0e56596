#pragma once
// Table `produtos`: the update of the tax fields of a list of products in one
// transaction, and the CSV files (the backup taken before every import and the
// product file for GT++).
#include "model/Model.Orbel.Produto.h"
#include "platform/RegionalSettings.h"

#include <functional>
#include <string>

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

    // The clock that dates the file names (local time); tests fix it.
    void DefinirRelogio(std::function<TDateTime()> ARelogio);

    // The statements, as the data module sends them.
    static std::string SqlAtualizarProdutos();
    static std::string SqlConsultarProdutos();
    static std::string SqlConsultarProdutosParaGT();

    // The file name for a moment: the folder (ACaminhoBase as passed, or the
    // default folder when it is blank), the prefix, ddmmyy_hhmmss and ".csv".
    // A name already taken gets "_2", "_3"... before ".csv".
    static std::string NomeArquivo(const std::string& ACaminhoBase, bool ABackup, TDateTime AMomento);
    // The default folder: Varelo/ under the ERP folder, with its separator.
    static std::string PastaPadrao();

private:
    // The name without "_n" and ".csv": folder, prefix and ddmmyy_hhmmss.
    static std::string NomeBase(const std::string& ACaminhoBase, bool ABackup, TDateTime AMomento);
    std::function<TDateTime()> FRelogio;
};

// The process-wide instance, created second at start-up (tests install theirs).
extern TDAOOrbelProduto* DAOOrbelProduto;

}  // namespace varelo
