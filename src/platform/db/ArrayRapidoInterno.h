#pragma once
// Shared pieces of the fast array paths (ArrayRapido*.cpp).
#include "platform/db/ArrayRapido.h"

#include <vector>

namespace varelo::db {

// Whether a failure belongs to the row that was running (a value the server
// refused) rather than to the connection.
bool ErroDeLinha(const std::exception& e);

// A row that another transaction holds. A batch that failed so has waited the
// lock time-out already: its rows are not run again one by one to name the
// failing one, which would only wait it once more.
bool ConflitoDeBloqueio(const std::exception& e);

// Row indices in execution order: the caller's own order when given; else by
// the sort key (stable) when given and every key is a whole number; else as
// given.
std::vector<size_t> OrdemDeExecucao(const TArrayParametros& linhas, const TOpcoesArrayRapido& opcoes);

// One execution per row for rows ordem[inicio..fim).
void ExecutarPorLinha(TComando& comando, const TArrayParametros& linhas, const std::vector<size_t>& ordem,
                      size_t inicio, size_t fim, std::optional<size_t>& linhaComFalha);

// The servers' fast paths; false when the connection cannot take them, and
// nothing was sent.
bool ExecutarArrayMariaDB(TConexao& conexao, std::string_view sql, const TArrayParametros& linhas,
                          const TOpcoesArrayRapido& opcoes, std::optional<size_t>& linhaComFalha);
// AtualizarPorChave through a temporary table; false when the server or the
// operator's rights do not allow one, and nothing was written.
// `chaves`: every row's key, a whole number.
bool AtualizarPorChaveMariaDB(TConexao& conexao, const TAtualizacaoPorChave& atualizacao,
                              const TLinhasCompactas& linhas, std::optional<size_t>& linhaComFalha,
                              const std::function<void(size_t)>& aoLote);

// Runs `executar(parte, falhaNaParte, aoLoteNaParte)` for the rows `ordem`
// (all rows in order when empty), LinhasPorParte at a time, as parameter
// rows; counts and failing rows are those of the whole.
using TExecutarParte =
    std::function<void(const TArrayParametros&, std::optional<size_t>&, const std::function<void(size_t)>&)>;
void PorPartes(const TLinhasCompactas& linhas, const std::vector<size_t>& ordem, std::optional<size_t>& linhaComFalha,
               const std::function<void(size_t)>& aoLote, const TExecutarParte& executar);

// One execution per row for rows ordem[inicio..fim), telling `aoLote` every
// LinhasPorAviso rows and at the end.
void ExecutarPorLinhaComAviso(TComando& comando, const TArrayParametros& linhas, const std::vector<size_t>& ordem,
                              size_t inicio, size_t fim, std::optional<size_t>& linhaComFalha,
                              const std::function<void(size_t)>& aoLote);
inline constexpr size_t LinhasPorAviso = 500;
bool ExecutarArrayFirebird(TConexao& conexao, std::string_view sql, const TArrayParametros& linhas,
                           const TOpcoesArrayRapido& opcoes, std::optional<size_t>& linhaComFalha);

}  // namespace varelo::db
