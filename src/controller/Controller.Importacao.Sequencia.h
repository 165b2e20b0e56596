#pragma once
// The import's sheet read as it streams in: every line checked, mapped and
// converted by the tax rules as it arrives, and only the update's values kept,
// packed. A sheet of a million lines never exists whole in memory, neither as
// texts nor as records.
#include "controller/Controller.Importacao.h"
#include "platform/db/ArrayRapido.h"
#include "platform/db/LinhasCompactas.h"

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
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

class TConversorEmSequencia;

// The converted rows handed over, a whole part at a time, while the sheet is
// still being read: the reading thread appends them, another thread takes
// them (MariaDB's staging load runs while the sheet is read).
class TPartesLidas {
public:
    explicit TPartesLidas(size_t linhasPorParte = db::LinhasPorParte) : FLinhasPorParte(linhasPorParte) {}

    struct TParte {
        // The reading started again since `geracao` (rows given before are
        // void: take them again from 0); no rows then.
        bool Recomecou = false;
        size_t Inicio = 0;  // the first row's index
        std::optional<db::TArrayParametros> Linhas;
    };
    // The whole part that begins at row `inicio` of generation `geracao`,
    // waiting at most `espera` for it; no rows when it is not whole yet, or
    // once the reading is over (the caller then has every row).
    TParte Proxima(size_t inicio, uint64_t& geracao, std::chrono::milliseconds espera);

private:
    friend class TConversorEmSequencia;
    const size_t FLinhasPorParte;
    std::mutex FTrava;
    std::condition_variable FMudou;
    const db::TLinhasCompactas* FLinhas = nullptr;  // the reader's, while it reads
    uint64_t FGeracao = 0;
};

inline constexpr const char* TextoFalhaLeituraImportacao = "Ocorreu um erro ao tentar importar planilha: ";
inline constexpr const char* TextoFalhaLeituraPrevia = "Ocorreu um erro ao ler a planilha para a pré-visualização: ";
// What the operator can do with a file that is no .xlsx workbook (an old
// .xls, a text renamed, a file cut short).
inline constexpr const char* TextoDicaSalvarXlsx =
    "Confira se o arquivo é uma planilha do Excel: abra-o no Excel e salve-o como \"Pasta de Trabalho do Excel "
    "(*.xlsx)\".";

struct TOpcoesLeitura {
    // A preview's failures speak of a preview, not of an import.
    bool Previa = false;
    // Called on the reading thread once the header row was found right.
    std::function<void()> AoCabecalho;
};

// Reads, checks, maps and converts the sheet as TControllerImportacao::Ler,
// FromExcel and the conversion do, with their messages. A failure wins as it
// would when the sheet was first read whole, then mapped, then converted: a
// fault of the workbook anywhere in it comes before a wrong header or cell,
// which comes before a code that is not a whole number, each the first of its
// kind. Nothing here touches the database.
// With `partes`, the rows are also handed over there as they come. A file
// that is not an .xlsx workbook fails with a hint to save it as one; a wrong
// cell names its line, column letter and title.
TPlanilhaConvertida LerEConverterPlanilha(const std::string& ACaminhoArquivo, const TAoLerLinhas& aoLer = {},
                                          TPartesLidas* partes = nullptr, const TOpcoesLeitura& opcoes = {});

}  // namespace varelo
