#pragma once
// How a comparison is measured and written: the values an update is about to
// write, set against what `produtos` holds, and the CSV file of a preview or
// a report.
#include "controller/Controller.Comparacao.h"
#include "platform/RegionalSettings.h"
#include "platform/db/LinhasCompactas.h"
#include "platform/db/Valor.h"

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace varelo {

// Compares the rows of a product update (TDAOOrbelProduto::NomesAtualizacao:
// the 23 fiscal columns, then "codigo") with the products they name, through
// the product data module. `linhasOrigem` gives each row's line in its file,
// for the repeated codes. "Equal" means equal as stored: a new number is
// taken in the form its column stores it (rounded to the column's scale as
// the server rounds it), texts as they are; a NULL reads as the backup shows
// it, an empty text or 0. `paraAtualizar`: inside the update's transaction,
// the rows read are locked until it ends. Fills everything but LinhasLidas,
// LinhasIgnoradas and ArquivoBackup. `emMemoria`: how many changed products
// to keep unpacked in Alteracoes, for a preview's window; an import or a
// restore needs none (its report and its terminal read TodasAlteracoes).
TComparacao CompararComProdutos(const db::TLinhasCompactas& linhas, const std::vector<size_t>& linhasOrigem,
                                bool paraAtualizar, size_t emMemoria = kProdutosAlteradosEmMemoria);

// The file of a preview or a report, in the backup folder, with the backup's
// conventions; returns its full name. `titulo` heads the summary,
// `arquivoOrigem` is the sheet or the backup compared.
// `momento`, when not 0, dates its name (a report: the backup's moment).
std::string GravarComparacaoCsv(const std::string& prefixo, const std::string& titulo, const std::string& arquivoOrigem,
                                const TComparacao& comparacao, TDateTime momento = 0);

}  // namespace varelo
