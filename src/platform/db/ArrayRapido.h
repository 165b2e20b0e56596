#pragma once
// Array execution of one statement as fast as each server allows, with the
// semantics of one execution per row kept: every row runs, in row order as
// far as any row can tell (rows are only reordered where they cannot touch
// the same table row), inside the caller's transaction.
//
//   MariaDB: the server's bulk execution of parameter arrays, in chunks that
//            fit @@max_allowed_packet; one execution per row when the server
//            has no bulk support (MySQL).
//   Firebird: rows packed into one WIN1252 text parameter of an EXECUTE BLOCK
//            that unpacks them and runs the statement for each.
//
// A server's bulk execution is not atomic, so callers run this inside a
// transaction and roll back on failure.
#include <cstddef>
#include <optional>
#include <string_view>

#include "db/Conexao.h"

namespace varelo::db {

struct TOpcoesArrayRapido {
    // Rows of the same value of this parameter are run in the order given;
    // rows are sorted by it (stably) where that is faster. Empty: no sorting.
    std::string ChaveOrdenacao;
    // Forces one execution per row (the reference path).
    bool UmaExecucaoPorLinha = false;
    // Largest request in bytes; 0: what the server allows (MariaDB: half of
    // @@max_allowed_packet; Firebird: one text parameter of 32,000 bytes).
    unsigned long long BytesPorLote = 0;
};

// Runs `sql` for every row of `linhas`. On failure raises the server's own
// error, and `linhaComFalha` receives the failing row's index when the server
// lets it be known.
void ExecutarArrayRapido(TConexao& conexao, std::string_view sql, const TArrayParametros& linhas,
                         const TOpcoesArrayRapido& opcoes, std::optional<size_t>& linhaComFalha);

}  // namespace varelo::db
