#include "Controller.Importacao.h"

#include "Controller.IMendes.Produto.h"
#include "Controller.Importacao.Excel.h"
#include "Exceptions.h"

namespace varelo {

TControllerImportacao::TControllerImportacao(const std::string& ACaminhoArquivo) : FArquivo(TArquivo::New()) {
    FArquivo->SetCaminho(ACaminhoArquivo);
}

std::shared_ptr<IControllerImportacao> TControllerImportacao::New(const std::string& ACaminhoArquivo) {
    return std::make_shared<TControllerImportacao>(ACaminhoArquivo);
}

void TControllerImportacao::Importar() {
    if (FArquivo->Tipo() != TFileType::ftXLSX) throw Exception("Tipo de arquivo não suportado");
    FResumo = {};
    TControllerImportacaoExcel leitor;
    leitor.Importar(FArquivo->Caminho());
    FResumo.LinhasLidas = leitor.Linhas().empty() ? 0 : leitor.Linhas().size() - 1;
    const auto imendes = TControllerIMendesProduto::New()->FromExcel(leitor.Linhas());
    // The row records are not needed once mapped: freeing them here keeps a
    // 100,000-line sheet's rows out of memory while the update runs.
    TListaLinhas().swap(leitor.Linhas());
    FResumo.LinhasIgnoradas = FResumo.LinhasLidas - imendes->Produtos().size();
    // The database is touched only here, after every line was read and converted.
    FResumo.ProdutosGravados = imendes->ToOrbel()->ProdutosGravados();
}

}  // namespace varelo
