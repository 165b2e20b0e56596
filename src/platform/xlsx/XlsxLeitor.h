#pragma once
// The workbook reader that stands in for Excel: reads the first worksheet (by
// position) of an .xlsx file and gives its used range as texts, every cell
// turned into text as Excel's automation and the regional settings would.
//
// The worksheet is inflated and parsed as a stream; only the texts of the used
// range (and the shared strings) are kept in memory.
#include "platform/RegionalSettings.h"
#include "platform/xlsx/XlsxLinha.h"

#include <cstdint>
#include <string>
#include <vector>

namespace varelo::xlsx {

struct TPlanilhaTexto {
    std::string Nome;             // the worksheet's name
    uint32_t PrimeiraLinha = 0;   // 1-based sheet row of the used range's first row
    uint32_t PrimeiraColuna = 0;  // 1-based sheet column of its first column
    uint32_t TotalColunas = 0;    // width of the used range before any limit
    // Celulas[r][c]: row r, column c of the used range, counted from 0; every
    // row is as wide as the used range (at most the column limit).
    std::vector<std::vector<std::string>> Celulas;
};

struct TOpcoesLeitura {
    // Columns of the used range past this many are ignored.
    uint32_t MaximoColunas = 78;
    // An empty sheet or a used range of one cell fails, as Excel's automation
    // does (its Value is then no array).
    bool ExigirIntervalo = true;
    // What the reader keeps of the workbook (shared strings, cells, the result)
    // may take at most this many bytes; a workbook that needs more is refused
    // as corrupt. No real sheet comes near it, but a small hostile package can
    // ask for terabytes: one long shared string referenced by every cell.
    uint64_t MaximoMemoria = uint64_t{1} << 30;
};

// Raises Exception with a Portuguese message naming what failed: the file
// missing or unreadable, not a zip, a missing or broken part, no worksheet, an
// empty sheet or a single-cell used range. A part that breaks Excel's own
// limits (a text of more than 32,767 characters) or that would take more
// memory than MaximoMemoria is a broken part.
TPlanilhaTexto LerPrimeiraPlanilha(const std::string& caminho, const TFormatSettings& fs,
                                   const TOpcoesLeitura& opcoes = {});

// The same used range with each row in one piece, for large sheets: the same
// texts, but a row holds only the cells up to its last written one (those past
// it are empty) and at most the column limit.
struct TPlanilhaLinhas {
    std::string Nome;
    uint32_t PrimeiraLinha = 0;
    uint32_t PrimeiraColuna = 0;
    uint32_t TotalColunas = 0;
    std::vector<TLinhaTextos> Linhas;
};

TPlanilhaLinhas LerPrimeiraPlanilhaEmLinhas(const std::string& caminho, const TFormatSettings& fs,
                                            const TOpcoesLeitura& opcoes = {});

// Takes the used range row by row while the worksheet streams in, so that a
// sheet of a million lines is never held whole.
class TReceptorLinhas {
public:
    virtual ~TReceptorLinhas() = default;
    // Row `indice` of the used range (from 0), exactly as LerPrimeiraPlanilhaEmLinhas
    // would hold it; rows are given in order, those without cells empty. The
    // row is the reader's until the call returns.
    virtual void Linha(size_t indice, const TLinhaTextos& celulas) = 0;
    // Every row given so far is void: the rows come again from the first.
    // Only sheets written unusually need it (rows out of order, a cell left
    // of the rows already given, a part the fast parser hands to expat).
    virtual void Recomecar() = 0;
};

struct TFormaPlanilha {
    std::string Nome;
    uint32_t PrimeiraLinha = 0;
    uint32_t PrimeiraColuna = 0;
    uint32_t TotalColunas = 0;
    size_t TotalLinhas = 0;  // rows of the used range
};

// The same used range as LerPrimeiraPlanilhaEmLinhas, given to `receptor` as it
// is read: only the shared strings and the row being read are held. With the
// same failures; rows already given before a failure are simply left behind.
TFormaPlanilha LerPrimeiraPlanilhaEmSequencia(const std::string& caminho, const TFormatSettings& fs,
                                              TReceptorLinhas& receptor, const TOpcoesLeitura& opcoes = {});

}  // namespace varelo::xlsx
