// The spreadsheet reader of Util.Funcoes: the first worksheet's used range as
// texts, read by our own workbook reader (no Excel process).
#include "platform/RegionalSettings.h"
#include "platform/xlsx/XlsxLeitor.h"
#include "util/Util.Funcoes.h"

#include <utility>

namespace varelo {

TTabelaTexto LerPlanilhaExcel(const std::string& caminho) {
    xlsx::TPlanilhaTexto planilha = xlsx::LerPrimeiraPlanilha(caminho, FormatSettings());
    return std::move(planilha.Celulas);
}

std::vector<xlsx::TLinhaTextos> LerPlanilhaExcelEmLinhas(const std::string& caminho) {
    xlsx::TPlanilhaLinhas planilha = xlsx::LerPrimeiraPlanilhaEmLinhas(caminho, FormatSettings());
    return std::move(planilha.Linhas);
}

}  // namespace varelo
