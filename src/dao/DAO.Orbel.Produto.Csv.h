#pragma once
// The CSV files of the product data module: the rows of an open query written
// as one file in the ANSI code page, a header of the column names as the
// server reports them, ";" between values, CR LF after every line.
#include "platform/RegionalSettings.h"
#include "platform/db/Conexao.h"

#include <filesystem>
#include <string>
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

// The header line: every column name quoted, ";" between them.
std::string CabecalhoCsv(const std::vector<db::TCampoInfo>& campos);

// Reads the cursor from its current position to its last row and writes the
// header and one line per row into `arquivo`, which is created (or replaced).
// Raises EInOutError with the path when the file cannot be written; the
// cursor's own failures pass unchanged.
void GravarCsv(db::TCursor& cursor, const std::filesystem::path& arquivo, const TFormatSettings& fs);

}  // namespace varelo
