/*
 * Runs one SQL statement for many rows of parameters and reports which row failed. ErroDeLinha
 * decides whether an error belongs to the row or to the connection, and only a row error sets
 * linhaComFalha. ExecutarArrayRapido first tries the driver's array path, then falls back to one
 * execution per row. AtualizarPorChave orders rows by integer key, or on Firebird by where the
 * table stores each key, and feeds them in parts of LinhasPorParte. PorPartes maps a failure
 * inside a part back to the caller's row index.
 */
#include "platform/db/ArrayRapido.h"

#include "platform/db/ArrayRapidoInterno.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <numeric>

namespace varelo::db {

bool ErroDeLinha(const std::exception& e) {
    // A lost or refused connection says nothing about the row that was running.
    if (const auto* m = dynamic_cast<const EMySQLNativeException*>(&e)) {
        const unsigned c = m->Codigo();
        // Any other exception type is also answered false, so a non-database error never names a
        // row.
        return !(c >= 2000 && c < 3000);  // the client library's own errors (CR_...)
    }
    if (const auto* f = dynamic_cast<const EIBNativeException*>(&e)) {
        switch (f->Codigo()) {
            case 335544721:  // isc_network_error
            case 335544726:  // isc_net_read_err
            case 335544727:  // isc_net_write_err
            case 335544741:  // isc_lost_db_connection
            case 335544856:  // isc_att_shutdown
                return false;
            default: return true;
        }
    }
    return false;
}

// True only for the lock-wait and deadlock codes listed, for either driver.
bool ConflitoDeBloqueio(const std::exception& e) {
    if (const auto* m = dynamic_cast<const EMySQLNativeException*>(&e)) {
        return m->Codigo() == 1205 || m->Codigo() == 1213;  // ER_LOCK_WAIT_TIMEOUT, ER_LOCK_DEADLOCK
    }
    if (const auto* f = dynamic_cast<const EIBNativeException*>(&e)) {
        switch (f->Codigo()) {
            case 335544336:  // isc_deadlock, first of an update conflict
            case 335544345:  // isc_lock_conflict
            case 335544451:  // isc_update_conflict
            case 335544510:  // isc_lock_timeout
                return true;
            default: return false;
        }
    }
    return false;
}

std::vector<size_t> OrdemDeExecucao(const TArrayParametros& linhas, const TOpcoesArrayRapido& opcoes) {
    if (!opcoes.Ordem.empty()) {
        // An explicit order must have one entry per row; when it does, it is returned as given.
        if (opcoes.Ordem.size() != linhas.Tamanho()) throw EFDException("Ordem de execução incompleta");
        return opcoes.Ordem;
    }
    const std::string& chave = opcoes.ChaveOrdenacao;
    std::vector<size_t> ordem(linhas.Tamanho());
    std::iota(ordem.begin(), ordem.end(), size_t{0});
    if (chave.empty() || ordem.size() < 2) return ordem;
    const size_t k = linhas.IndiceDe(chave);
    // Only whole-number keys are sorted: rows with different keys touch
    // different table rows, and the stable sort keeps equal keys in order.
    std::vector<int64_t> chaves(linhas.Tamanho());
    for (size_t l = 0; l < linhas.Tamanho(); ++l) {
        const TValor& v = linhas.Valor(l, k);
        // A single non-integer key abandons sorting and returns rows in their given order.
        if (!v.EhInteiro()) return ordem;
        chaves[l] = v.AsLargeInt();
    }
    // Example: keys 7, 3, 7, 1 give order 3, 1, 0, 2, the two rows of key 7 keeping their order.
    std::stable_sort(ordem.begin(), ordem.end(), [&](size_t a, size_t b) { return chaves[a] < chaves[b]; });
    return ordem;
}

void ExecutarPorLinha(TComando& comando, const TArrayParametros& linhas, const std::vector<size_t>& ordem,
                      size_t inicio, size_t fim, std::optional<size_t>& linhaComFalha) {
    const auto& nomes = linhas.Nomes();
    for (size_t p = inicio; p < fim; ++p) {
        const size_t l = ordem[p];
        TParametros parametros;
        // Each row gets fresh parameters, set by name in the column order of linhas.
        for (size_t k = 0; k < nomes.size(); ++k) parametros.Definir(nomes[k], linhas.Valor(l, k));
        try {
            comando.Executar(parametros);
        } catch (const std::exception& e) {
            // The original row index l is recorded, not the position p, and the exception always
            // propagates.
            if (ErroDeLinha(e)) linhaComFalha = l;
            throw;
        }
    }
}

void ExecutarPorLinhaComAviso(TComando& comando, const TArrayParametros& linhas, const std::vector<size_t>& ordem,
                              size_t inicio, size_t fim, std::optional<size_t>& linhaComFalha,
                              const std::function<void(size_t)>& aoLote) {
    if (!aoLote) return ExecutarPorLinha(comando, linhas, ordem, inicio, fim, linhaComFalha);
    for (size_t de = inicio; de < fim;) {
        // Progress counts positions done: were LinhasPorAviso 1000, 2500 rows from position 0
        // would report 1000, 2000, then 2500.
        const size_t ate = std::min(fim, de + LinhasPorAviso);
        ExecutarPorLinha(comando, linhas, ordem, de, ate, linhaComFalha);
        aoLote(ate);
        de = ate;
    }
}

void ExecutarArrayRapido(TConexao& conexao, std::string_view sql, const TArrayParametros& linhas,
                         const TOpcoesArrayRapido& opcoes, std::optional<size_t>& linhaComFalha) {
    // Cleared first, so that a caller never reads an index from an earlier call.
    linhaComFalha.reset();
    if (linhas.Tamanho() == 0) return;
    // A false return from either array path falls through to one execution per row, which runs the
    // rows in their given order.
    if (!opcoes.UmaExecucaoPorLinha) {
        if (conexao.Driver() == TDriver::MySQL && ExecutarArrayMariaDB(conexao, sql, linhas, opcoes, linhaComFalha))
            return;
        if (conexao.Driver() == TDriver::Firebird && ExecutarArrayFirebird(conexao, sql, linhas, opcoes, linhaComFalha))
            return;
    }
    auto comando = conexao.Preparar(sql);
    std::vector<size_t> ordem(linhas.Tamanho());
    std::iota(ordem.begin(), ordem.end(), size_t{0});
    ExecutarPorLinhaComAviso(*comando, linhas, ordem, 0, ordem.size(), linhaComFalha, opcoes.AoLote);
}

namespace {

// The rows in the order their keys are stored in the table (as a scan without
// an index returns them), rows of the same key in their own order, keys not
// in the table last.
std::vector<size_t> OrdemDeArmazenamento(TConexao& conexao, const TAtualizacaoPorChave& a,
                                         const std::vector<int64_t>& chaves) {
    // The keys sorted, each once, beside the place where the scan met each:
    // two plain arrays, where a hash map of a million keys took three times
    // their bytes at the update's peak.
    std::vector<int64_t> distintas(chaves);
    // Sorted and deduplicated so that indice can find a key's slot by binary search, answering
    // SIZE_MAX for a key absent from the rows.
    std::sort(distintas.begin(), distintas.end());
    distintas.erase(std::unique(distintas.begin(), distintas.end()), distintas.end());
    auto indice = [&](int64_t chave) {
        const auto it = std::lower_bound(distintas.begin(), distintas.end(), chave);
        return it != distintas.end() && *it == chave ? static_cast<size_t>(it - distintas.begin()) : SIZE_MAX;
    };
    std::vector<size_t> posicao(distintas.size(), SIZE_MAX);
    {
        auto cursor = conexao.Consultar("select " + a.Chave + " from " + a.Tabela);
        for (size_t lida = 0; cursor->Proximo(); ++lida) {
            const TValor& v = cursor->Valor(size_t{0});
            if (!v.EhInteiro()) continue;
            const size_t i = indice(v.AsLargeInt());
            // Only the first place where a key is read counts; table keys absent from the rows and
            // values that are not integers are passed over.
            if (i != SIZE_MAX && posicao[i] == SIZE_MAX) posicao[i] = lida;
        }
    }
    std::vector<size_t> chaveDe(chaves.size());
    // Example: table keys read as 20, 5, 9 and row keys 9, 42, 5, 9 give places 2, none, 1, 2,
    // hence the order 2, 0, 3, 1 with key 42 last.
    for (size_t l = 0; l < chaves.size(); ++l) chaveDe[l] = posicao[indice(chaves[l])];
    // The lookup arrays are released before the sort, so they do not add to its peak memory.
    std::vector<size_t>().swap(posicao);
    std::vector<int64_t>().swap(distintas);
    std::vector<size_t> ordem(chaves.size());
    std::iota(ordem.begin(), ordem.end(), size_t{0});
    std::stable_sort(ordem.begin(), ordem.end(), [&](size_t x, size_t y) { return chaveDe[x] < chaveDe[y]; });
    return ordem;
}

}  // namespace

void PorPartes(const TLinhasCompactas& linhas, const std::vector<size_t>& ordem, std::optional<size_t>& linhaComFalha,
               const std::function<void(size_t)>& aoLote, const TExecutarParte& executar) {
    const size_t n = linhas.Tamanho();
    std::vector<size_t> indices;
    for (size_t inicio = 0; inicio < n; inicio += LinhasPorParte) {
        const size_t fim = std::min(n, inicio + LinhasPorParte);
        indices.resize(fim - inicio);
        // An empty ordem means the rows' own order.
        for (size_t i = 0; i < indices.size(); ++i) indices[i] = ordem.empty() ? inicio + i : ordem[inicio + i];
        const TArrayParametros parte = linhas.Parte(indices.data(), indices.size());
        std::function<void(size_t)> aoLoteParte;
        // Progress inside a part is offset by where the part starts, so that the caller sees a
        // count over all rows.
        if (aoLote) aoLoteParte = [&aoLote, inicio](size_t feitos) { aoLote(inicio + feitos); };
        std::optional<size_t> falha;
        try {
            executar(parte, falha, aoLoteParte);
        } catch (...) {
            // The failing index is local to the part; indices maps it back, so with parts of 1000
            // a failure at 4 in the second part reports row ordem[1004].
            if (falha && *falha < indices.size()) linhaComFalha = indices[*falha];
            throw;
        }
    }
}

TMetodoAtualizacao AtualizarPorChave(TConexao& conexao, const TAtualizacaoPorChave& atualizacao,
                                     std::string_view sqlPorLinha, const TArrayParametros& linhas,
                                     std::optional<size_t>& linhaComFalha, const std::function<void(size_t)>& aoLote) {
    // Converts the rows to the compact form and runs the overload below.
    return AtualizarPorChave(conexao, atualizacao, sqlPorLinha, TLinhasCompactas::De(linhas), linhaComFalha, aoLote);
}

TMetodoAtualizacao AtualizarPorChave(TConexao& conexao, const TAtualizacaoPorChave& atualizacao,
                                     std::string_view sqlPorLinha, const TLinhasCompactas& linhas,
                                     std::optional<size_t>& linhaComFalha, const std::function<void(size_t)>& aoLote) {
    linhaComFalha.reset();
    const size_t n = linhas.Tamanho();
    if (n == 0) return TMetodoAtualizacao::Nenhum;
    // Rows of different whole-number keys touch different table rows: they
    // may run in any order, rows of the same key keeping theirs.
    std::vector<int64_t> chaves(n);
    bool inteiras = true;
    const size_t k = linhas.IndiceDe(atualizacao.Chave);
    // Reading stops at the first key that is not an integer; the rows then keep their given order,
    // and the MariaDB path is not tried.
    for (size_t l = 0; l < n && inteiras; ++l) {
        const TValor v = linhas.Valor(l, k);
        inteiras = v.EhInteiro();
        if (inteiras) chaves[l] = v.AsLargeInt();
    }
    // The temporary-table path is reported only when AtualizarPorChaveMariaDB returns true;
    // otherwise the code goes on to the path below.
    if (conexao.Driver() == TDriver::MySQL && inteiras &&
        AtualizarPorChaveMariaDB(conexao, atualizacao, linhas, linhaComFalha, aoLote))
        return TMetodoAtualizacao::TabelaTemporaria;
    std::vector<size_t> ordem;
    if (inteiras) {
        // A Firebird table larger than the page cache is read from disk again
        // for every row in any other order.
        if (conexao.Driver() == TDriver::Firebird) {
            ordem = OrdemDeArmazenamento(conexao, atualizacao, chaves);
        } else {
            ordem.resize(n);
            std::iota(ordem.begin(), ordem.end(), size_t{0});
            std::stable_sort(ordem.begin(), ordem.end(), [&](size_t x, size_t y) { return chaves[x] < chaves[y]; });
        }
    }
    // The keys are released before execution, as only ordem is needed from here on.
    std::vector<int64_t>().swap(chaves);
    PorPartes(linhas, ordem, linhaComFalha, aoLote,
              [&](const TArrayParametros& parte, std::optional<size_t>& falha,
                  const std::function<void(size_t)>& aoLoteParte) {
                  // Fresh options for each part carry only the progress callback, so each part
                  // runs in the order PorPartes built.
                  TOpcoesArrayRapido opcoes;
                  opcoes.AoLote = aoLoteParte;
                  ExecutarArrayRapido(conexao, sqlPorLinha, parte, opcoes, falha);
              });
    // Reported even when ExecutarArrayRapido fell back to one execution per row.
    return TMetodoAtualizacao::ArrayRapido;
}

}  // namespace varelo::db
