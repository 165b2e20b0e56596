#pragma once
// The CSV files of the product data module: the rows of an open query written
// as one file in the ANSI code page, a header of the column names as the
// server reports them, ";" between values, CR LF after every line.
#include "platform/RegionalSettings.h"
#include "platform/db/Conexao.h"
#include "platform/db/LinhasCompactas.h"

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace varelo {

// The general number format: fixed notation without trailing zeros and without
// a separator when there is no fraction; scientific notation ("1,5E-7",
// "1E20") only below 0.00001 or with more integer digits than `precisao`.
// `digitos` are decimal digits and `ponto` the number of them that stand
// before the decimal point (negative or beyond the digits when zeros are
// implied). More significant digits than `precisao` are rounded half up.
std::string FormatarNumeroGeral(bool negativo, std::string digitos, int ponto, int precisao,
                                const std::string& separador);

// One value as it goes into a line of the file, by the kind of its column:
// texts always quoted, quotes doubled; integers bare; exact decimals from
// their exact value with as many significant digits as the column declares
// (18 when none); floating numbers as the shortest text that reads back as
// the same number. A NULL is nothing in a number column and "" in a text one.
std::string ValorCsv(const db::TValor& valor, const db::TCampoInfo& campo, const TFormatSettings& fs);

// A text as the files quote it: in double quotes, every quote doubled.
std::string TextoCsv(std::string_view texto);

// The header line: every column name quoted, ";" between them.
std::string CabecalhoCsv(const std::vector<db::TCampoInfo>& campos);

// Reads the cursor from its current position to its last row and writes the
// header and one line per row into `arquivo`, which is created (or replaced).
// Returns the rows written, counted as they go into the file. Raises
// EInOutError with the path when the file cannot be written; the cursor's own
// failures pass unchanged.
size_t GravarCsv(db::TCursor& cursor, const std::filesystem::path& arquivo, const TFormatSettings& fs);

// A backup file read back: one parameter row of the product update per
// product line (TDAOOrbelProduto::NomesAtualizacao: the 23 fiscal columns,
// numbers as doubles and texts as texts, then "codigo"); codigo_barra and
// ativo are checked but not kept.
struct TBackupLido {
    db::TLinhasCompactas Linhas;        // the update's rows, packed
    std::vector<size_t> LinhasArquivo;  // the file line where each product line starts (the header is line 1)
    bool CabecalhoFirebird = false;     // upper-case names
};

// Reads a backup as GravarCsv writes it from the backup query: Windows-1252,
// the header of the 26 column names (all lower case, as MariaDB reports them,
// or all upper case, as Firebird does), CR LF after every line, texts always
// quoted with their quotes doubled (line breaks and ";" inside), numbers bare
// with `fs`'s decimal separator, in fixed or in the writer's scientific form
// ("1,5E-7", "1E20"). Anything else is refused with Exception naming the line
// and the column, before anything is kept; EInOutError when the file cannot
// be read. `aoLer` is told the product lines read so far, now and then.
TBackupLido LerBackupCsv(const std::filesystem::path& arquivo, const TFormatSettings& fs,
                         const std::function<void(size_t)>& aoLer = {});

// The 26 column names of a backup, in order, as MariaDB reports them.
const std::vector<std::string>& ColunasBackup();

}  // namespace varelo
