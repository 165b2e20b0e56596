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
#include "platform/db/Conexao.h"
#include "platform/db/LinhasCompactas.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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
    // Execution order chosen by the caller (row indices, each once), where it
    // knows a faster one; rows of the same key must keep their order in it.
    // Overrides ChaveOrdenacao when not empty.
    std::vector<size_t> Ordem;
    // Called after each batch the server has run, with the rows run so far,
    // for a progress bar and a cancel. It may raise to stop the execution:
    // the failure reaches the caller, whose transaction rolls back. Batches
    // stay as large as they would be without it.
    std::function<void(size_t)> AoLote;
};

// Runs `sql` for every row of `linhas`. On failure raises the server's own
// error, and `linhaComFalha` receives the failing row's index when the server
// lets it be known.
void ExecutarArrayRapido(TConexao& conexao, std::string_view sql, const TArrayParametros& linhas,
                         const TOpcoesArrayRapido& opcoes, std::optional<size_t>& linhaComFalha);

// An update of some columns of the rows of one table found by one key column,
//   update <Tabela> set <coluna> = :<coluna>, ... where <Chave> = :<Chave>
// with every parameter named after its column. The names come from the
// program, never from outside input.
struct TAtualizacaoPorChave {
    std::string Tabela;
    std::string Chave;
    std::vector<std::string> Colunas;
};

// Runs `sqlPorLinha` (the update above as one statement) for every row of
// `linhas`, with the semantics of one execution per row: every row runs, a
// key that is not in the table changes nothing, and of two rows with the same
// key the later one's values stay. Inside the caller's transaction, which
// rolls back on failure; `linhaComFalha` as in ExecutarArrayRapido.
//
//   MariaDB: the rows go in bulk into a temporary table of the target's
//            column types, and one UPDATE ... JOIN applies them (the bulk
//            update when the temporary table cannot be created).
//   Firebird: the packed EXECUTE BLOCK, run in the table's storage order,
//            so that each data page is visited once.
// Returns the way the rows went, for logs and benchmarks.
enum class TMetodoAtualizacao { Nenhum, TabelaTemporaria, ArrayRapido };
// `aoLote` as TOpcoesArrayRapido::AoLote.
TMetodoAtualizacao AtualizarPorChave(TConexao& conexao, const TAtualizacaoPorChave& atualizacao,
                                     std::string_view sqlPorLinha, const TArrayParametros& linhas,
                                     std::optional<size_t>& linhaComFalha,
                                     const std::function<void(size_t)>& aoLote = {});

// The same for rows kept packed: they become parameter rows a part of
// LinhasPorParte at a time, so that a million rows never are TValors at once.
TMetodoAtualizacao AtualizarPorChave(TConexao& conexao, const TAtualizacaoPorChave& atualizacao,
                                     std::string_view sqlPorLinha, const TLinhasCompactas& linhas,
                                     std::optional<size_t>& linhaComFalha,
                                     const std::function<void(size_t)>& aoLote = {});
// A part of packed rows made parameter rows: an update's own, and a sheet's
// rows loaded into MariaDB's staging table while it is read. Its TValors
// (about 1 KB a row) and the bulk execution's column arrays sit beside the
// packed rows at the operation's peak. A part of 5,000 is under 2 MB on the
// wire, one bulk execution where MariaDB takes its default packets, and a
// Firebird block is far smaller than a part: measured, the smaller part
// costs no time.
inline constexpr size_t LinhasPorParte = 5000;

// MariaDB's temporary table of AtualizarPorChave on its own, so that it can be
// loaded part by part ahead of the update (while a sheet is still read) and
// applied later, inside the update's transaction. Loading touches only the
// session's own table: nothing of the target is written or locked before
// Aplicar. Dropped with the object.
class TCargaPorChave {
public:
    // None where the server has no bulk execution or the operator may not
    // create a temporary table (or on Firebird): AtualizarPorChave then.
    static std::unique_ptr<TCargaPorChave> Criar(TConexao& conexao, const TAtualizacaoPorChave& atualizacao);
    ~TCargaPorChave();
    TCargaPorChave(const TCargaPorChave&) = delete;
    TCargaPorChave& operator=(const TCargaPorChave&) = delete;

    // The next rows, after those loaded before (a later row of a key wins);
    // `linhaComFalha` as in ExecutarArrayRapido, within `parte`.
    void Carregar(const TArrayParametros& parte, std::optional<size_t>& linhaComFalha,
                  const std::function<void(size_t)>& aoLote = {});
    // Every row loaded is forgotten.
    void Esvaziar();
    // The update of the target from every row loaded. When the server
    // refuses a row, `chaveComFalha` holds that row's key (the statement
    // does not say which one it was).
    void Aplicar(std::optional<int64_t>& chaveComFalha);

private:
    TCargaPorChave(TConexao& conexao, const TAtualizacaoPorChave& atualizacao);
    TConexao& FConexao;
    std::string FCarga, FInsercao, FAplicacao;
    std::string FChave;
    std::string FChaveCarga;  // the staging table's key column, quoted, with its table
};

}  // namespace varelo::db
