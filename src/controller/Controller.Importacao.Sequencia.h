#pragma once
// The import's sheet read as it streams in: every line checked, mapped and
// converted by the tax rules as it arrives, and only the update's values kept,
// packed. A sheet of a million lines never exists whole in memory, neither as
// texts nor as records.
#include "controller/Controller.Importacao.h"
#include "platform/db/LinhasCompactas.h"

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace varelo {

struct TPlanilhaConvertida {
    db::TLinhasCompactas Linhas;  // the update's rows (TDAOOrbelProduto::NomesAtualizacao), in sheet order
    std::vector<size_t> Origem;   // each row's line in the sheet (the header is line 1)
    TResumoImportacao Resumo;     // lines read and skipped
};

// Called now and then while the sheet is read, with the lines read so far; may
// raise to stop the reading (a cancel).
using TAoLerLinhas = std::function<void(size_t)>;

// Reads, checks, maps and converts the sheet as TControllerImportacao::Ler,
// FromExcel and the conversion do, with their messages. A failure wins as it
// would when the sheet was first read whole, then mapped, then converted: a
// fault of the workbook anywhere in it comes before a wrong header or cell,
// which comes before a code that is not a whole number, each the first of its
// kind. Nothing here touches the database.
TPlanilhaConvertida LerEConverterPlanilha(const std::string& ACaminhoArquivo, const TAoLerLinhas& aoLer = {});

}  // namespace varelo
