#include "controller/Controller.Importacao.h"

#include "controller/Controller.IMendes.Produto.h"
#include "controller/Controller.Importacao.Excel.h"
#include "platform/Exceptions.h"

namespace varelo {

TControllerImportacao::TControllerImportacao(const std::string& ACaminhoArquivo) : FArquivo(TArquivo::New()) {
    FArquivo->SetCaminho(ACaminhoArquivo);
}

std::shared_ptr<IControllerImportacao> TControllerImportacao::New(const std::string& ACaminhoArquivo) {
    return std::make_shared<TControllerImportacao>(ACaminhoArquivo);
}

void TControllerImportacao::Importar() {
    Ler();
    Gravar();
}

void TControllerImportacao::Ler() {
    if (FArquivo->Tipo() != TFileType::ftXLSX) throw Exception("Tipo de arquivo não suportado");
    FResumo = {};
    FIMendes.reset();
    TControllerImportacaoExcel leitor;
    leitor.Importar(FArquivo->Caminho());
    FResumo.LinhasLidas = leitor.Linhas().empty() ? 0 : leitor.Linhas().size() - 1;
    auto imendes = TControllerIMendesProduto::New()->FromExcel(leitor.Linhas());
    // The row records are not needed once mapped: freeing them here keeps a
    // 100,000-line sheet's rows out of memory while the update runs.
    TListaLinhas().swap(leitor.Linhas());
    FResumo.LinhasIgnoradas = FResumo.LinhasLidas - imendes->Produtos().size();
    FIMendes = std::move(imendes);
}

void TControllerImportacao::Gravar() {
    if (!FIMendes) throw Exception("A planilha não foi lida");
    // The database is touched only here, after every line was read and converted.
    FResumo.ProdutosGravados = FIMendes->ToOrbel()->ProdutosGravados();
    FIMendes.reset();
}

}  // namespace varelo
