#include "controller/Controller.Importacao.Excel.h"

#include "platform/Exceptions.h"
#include "util/Util.Funcoes.h"

#include <exception>

namespace varelo {

TControllerImportacaoExcel::~TControllerImportacaoExcel() {
    // Records are freed in list order.
    for (auto& linha : FLinhas) linha.reset();
    FLinha = nullptr;
}

void TControllerImportacaoExcel::Importar(const std::string& AFileName) {
    try {
        // Rows in one piece each: a large sheet takes a third of the memory
        // of one text per cell, and the rows move into the records uncopied.
        std::vector<xlsx::TLinhaTextos> tabela = LerPlanilhaExcelEmLinhas(AFileName);
        FLinhas.reserve(FLinhas.size() + tabela.size());
        for (auto& linhaTabela : tabela) {
            auto linha = std::make_unique<TLinha>();
            FLinha = linha.get();
            linha->AtribuirColunas(std::move(linhaTabela));
            FLinhas.push_back(std::move(linha));
        }
    } catch (const std::exception& e) {
        throw Exception(std::string("Ocorreu um erro ao tentar importar planilha: ") + MensagemDe(e));
    }
}

TLinha* TControllerImportacaoExcel::Linha(int Index) const {
    if (Index < 0 || static_cast<size_t>(Index) >= FLinhas.size()) {
        throw EArgumentOutOfRangeException("Argument out of range");
    }
    return FLinhas[static_cast<size_t>(Index)].get();
}

}  // namespace varelo
