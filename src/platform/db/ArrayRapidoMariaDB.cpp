// MariaDB's bulk execution: the parameter values go as column-wise arrays in
// one COM_STMT_BULK_EXECUTE per chunk, and the server runs the statement for
// every row without a round trip each. A chunk must fit the server's
// @@max_allowed_packet (a larger one drops the connection), and a chunk that
// fails part-way keeps the rows before the failing one: callers roll back.
#include "platform/db/ArrayRapidoInterno.h"
#include "platform/db/PosseMariaDB.h"

#include <mysql.h>

#include <cstring>
#include <deque>

namespace varelo::db {

namespace {

[[noreturn]] void Falhar(MYSQL_STMT* s) {
    throw EMySQLNativeException(mysql_stmt_error(s), mysql_stmt_errno(s), mysql_stmt_sqlstate(s));
}

enum class TTipoColuna { Inteiro, Flutuante, Texto };

// The values of one parameter for every row, in execution order.
struct TColuna {
    TTipoColuna Tipo = TTipoColuna::Texto;
    std::vector<long long> Inteiros;
    std::vector<double> Flutuantes;
    // Texts are read where the rows hold them; only decimals are written out
    // as text here (a deque, so that their addresses stay put).
    std::deque<std::string> Textos;
    std::vector<char*> Ponteiros;
    std::vector<unsigned long> Comprimentos;
    std::vector<char> Indicadores;  // STMT_INDICATOR_NULL / NONE
    std::vector<my_bool> Nulos;
    bool TemNulo = false;
};

unsigned long long MaxAllowedPacket(MYSQL* m) {
    unsigned long long r = 1024 * 1024;  // the servers' smallest default
    if (mysql_query(m, "select @@max_allowed_packet") == 0) {
        if (TMysqlResultado res{mysql_store_result(m)}) {
            if (MYSQL_ROW row = mysql_fetch_row(res.get()); row && row[0]) r = std::strtoull(row[0], nullptr, 10);
        }
    } else {
        throw EMySQLNativeException(mysql_error(m), mysql_errno(m), mysql_sqlstate(m));
    }
    return r;
}

// MariaDB 10.2 and later announce bulk execution; MySQL never does.
bool ServidorComBulk(MYSQL* m) {
    unsigned long basicas = 0, estendidas = 0;
    if (mariadb_get_infov(m, MARIADB_CONNECTION_SERVER_CAPABILITIES, &basicas)) return false;
    if (mariadb_get_infov(m, MARIADB_CONNECTION_EXTENDED_SERVER_CAPABILITIES, &estendidas)) return false;
    if (basicas & CLIENT_MYSQL) return false;
    return (estendidas & (MARIADB_CLIENT_STMT_BULK_OPERATIONS >> 32)) != 0;
}

}  // namespace

bool ExecutarArrayMariaDB(TConexao& conexao, std::string_view sql, const TArrayParametros& linhas,
                          const TOpcoesArrayRapido& opcoes, std::optional<size_t>& linhaComFalha) {
    auto* m = static_cast<MYSQL*>(conexao.HandleNativo());
    if (!m) return false;
    const TSqlPreparado prep = ConverterParametros(sql);
    const size_t np = prep.Parametros.size();
    const size_t n = linhas.Tamanho();
    const std::vector<size_t> ordem = OrdemDeExecucao(linhas, opcoes);

    // Column arrays, each typed after its values; a column that mixes kinds
    // is left to the general path.
    std::vector<TColuna> colunas(np);
    for (size_t k = 0; k < np; ++k) {
        const size_t indice = linhas.IndiceDe(prep.Parametros[k]);
        TColuna& c = colunas[k];
        bool definido = false;
        for (size_t l = 0; l < n && !definido; ++l) {
            const TValor& v = linhas.Valor(l, indice);
            if (v.EhNulo()) continue;
            c.Tipo = v.EhInteiro()     ? TTipoColuna::Inteiro
                     : v.EhFlutuante() ? TTipoColuna::Flutuante
                                       : TTipoColuna::Texto;
            definido = true;
        }
        c.Indicadores.assign(n, STMT_INDICATOR_NONE);
        c.Nulos.assign(n, 0);
        if (c.Tipo == TTipoColuna::Inteiro)
            c.Inteiros.assign(n, 0);
        else if (c.Tipo == TTipoColuna::Flutuante)
            c.Flutuantes.assign(n, 0);
        else {
            c.Ponteiros.assign(n, nullptr);
            c.Comprimentos.assign(n, 0);
        }
        for (size_t p = 0; p < n; ++p) {
            const TValor& v = linhas.Valor(ordem[p], indice);
            if (v.EhNulo()) {
                c.Indicadores[p] = STMT_INDICATOR_NULL;
                c.Nulos[p] = 1;
                c.TemNulo = true;
                continue;
            }
            switch (c.Tipo) {
                case TTipoColuna::Inteiro:
                    if (!v.EhInteiro()) return false;
                    c.Inteiros[p] = v.AsLargeInt();
                    break;
                case TTipoColuna::Flutuante:
                    if (!v.EhFlutuante()) return false;
                    c.Flutuantes[p] = v.AsFloat();
                    break;
                case TTipoColuna::Texto:
                    if (v.EhInteiro() || v.EhFlutuante()) return false;
                    if (const auto* texto = std::get_if<std::string>(&v.Bruto())) {
                        // The library only reads the buffers it is given.
                        c.Ponteiros[p] = const_cast<char*>(texto->data());
                        c.Comprimentos[p] = static_cast<unsigned long>(texto->size());
                    } else {
                        // Exact decimals travel as their text, like texts.
                        const std::string& decimal = c.Textos.emplace_back(v.AsString());
                        c.Ponteiros[p] = const_cast<char*>(decimal.data());
                        c.Comprimentos[p] = static_cast<unsigned long>(decimal.size());
                    }
                    break;
            }
        }
    }

    const TMysqlComando comando(mysql_stmt_init(m));
    MYSQL_STMT* const stmt = comando.get();
    if (!stmt) throw EMySQLNativeException(mysql_error(m), mysql_errno(m), mysql_sqlstate(m));
    if (mysql_stmt_prepare(stmt, prep.Sql.data(), static_cast<unsigned long>(prep.Sql.size()))) Falhar(stmt);
    if (mysql_stmt_param_count(stmt) != np) throw EFDException("Número de parâmetros diferente do comando");
    std::vector<MYSQL_BIND> binds(np);

    // Binds of the rows from p on: arrays of `tamanho` rows, or one row when 0.
    auto ligar = [&](size_t p, unsigned tamanho) {
        if (mysql_stmt_attr_set(stmt, STMT_ATTR_ARRAY_SIZE, &tamanho)) Falhar(stmt);
        for (size_t k = 0; k < np; ++k) {
            TColuna& c = colunas[k];
            MYSQL_BIND& b = binds[k];
            b = MYSQL_BIND{};
            if (tamanho > 0) {
                if (c.TemNulo) b.u.indicator = c.Indicadores.data() + p;
            } else {
                b.is_null = c.Nulos.data() + p;
            }
            switch (c.Tipo) {
                case TTipoColuna::Inteiro:
                    b.buffer_type = MYSQL_TYPE_LONGLONG;
                    b.buffer = c.Inteiros.data() + p;
                    break;
                case TTipoColuna::Flutuante:
                    b.buffer_type = MYSQL_TYPE_DOUBLE;
                    b.buffer = c.Flutuantes.data() + p;
                    break;
                case TTipoColuna::Texto:
                    b.buffer_type = MYSQL_TYPE_STRING;
                    b.length = c.Comprimentos.data() + p;
                    if (tamanho > 0)
                        b.buffer = c.Ponteiros.data() + p;
                    else {
                        b.buffer = c.Ponteiros[p];
                        b.buffer_length = c.Comprimentos[p];
                    }
                    break;
            }
        }
        if (mysql_stmt_bind_param(stmt, binds.data())) Falhar(stmt);
    };

    // One execution per row for positions [de, ate).
    auto porLinha = [&](size_t de, size_t ate, bool avisar) {
        for (size_t p = de; p < ate; ++p) {
            ligar(p, 0);
            if (mysql_stmt_execute(stmt)) {
                EMySQLNativeException e(mysql_stmt_error(stmt), mysql_stmt_errno(stmt), mysql_stmt_sqlstate(stmt));
                if (ErroDeLinha(e)) linhaComFalha = ordem[p];
                throw e;
            }
            if (avisar && opcoes.AoLote && ((p + 1) % LinhasPorAviso == 0 || p + 1 == ate)) opcoes.AoLote(p + 1);
        }
    };

    if (!ServidorComBulk(m)) {
        // MySQL and old servers: no bulk execution.
        porLinha(0, n, true);
        return true;
    }

    // Chunks of at most half the packet limit, by the size the rows take on
    // the wire (value, length prefix and indicator byte per parameter).
    const unsigned long long limite =
        opcoes.BytesPorLote ? opcoes.BytesPorLote : std::max<unsigned long long>(MaxAllowedPacket(m) / 2, 16 * 1024);
    size_t inicio = 0;
    while (inicio < n) {
        unsigned long long bytes = 64;
        size_t fim = inicio;
        while (fim < n) {
            unsigned long long linha = 0;
            for (const TColuna& c : colunas) linha += 1 + (c.Tipo == TTipoColuna::Texto ? 9 + c.Comprimentos[fim] : 8);
            if (fim > inicio && bytes + linha > limite) break;
            bytes += linha;
            ++fim;
        }
        ligar(inicio, static_cast<unsigned>(fim - inicio));
        if (mysql_stmt_execute(stmt)) {
            EMySQLNativeException erro(mysql_stmt_error(stmt), mysql_stmt_errno(stmt), mysql_stmt_sqlstate(stmt));
            if (!ErroDeLinha(erro) || ConflitoDeBloqueio(erro)) throw erro;
            // The server does not say which row failed: the chunk's rows run
            // again one by one (those before the failure only write the same
            // values again) until the failing one fails by itself.
            porLinha(inicio, fim, false);
            // Every row passed by itself, so the failure came from the way the
            // bulk execution ran them: each row runs again as an array of its
            // own, as the chunk ran it, until one fails the same way. Written
            // more than once, the rows only get the same values again, and the
            // caller rolls the transaction back.
            for (size_t p = inicio; p < fim; ++p) {
                ligar(p, 1);
                if (mysql_stmt_execute(stmt)) {
                    EMySQLNativeException daLinha(mysql_stmt_error(stmt), mysql_stmt_errno(stmt),
                                                  mysql_stmt_sqlstate(stmt));
                    if (ErroDeLinha(daLinha)) linhaComFalha = ordem[p];
                    throw daLinha;
                }
            }
            throw erro;
        }
        inicio = fim;
        if (opcoes.AoLote) opcoes.AoLote(fim);
    }
    return true;
}

namespace {

std::string Identificador(const std::string& nome) {
    std::string r = "`";
    for (char c : nome) r += c == '`' ? std::string("``") : std::string(1, c);
    return r + "`";
}

}  // namespace

TCargaPorChave::TCargaPorChave(TConexao& conexao, const TAtualizacaoPorChave& a)
    : FConexao(conexao), FCarga(Identificador("varelo_carga_" + a.Tabela)), FChave(a.Chave) {
    const std::string tabela = Identificador(a.Tabela);
    const std::string chave = Identificador(a.Chave);
    std::string colunas, parametros, repetidas, atribuicoes;
    for (const std::string& c : a.Colunas) {
        const std::string col = Identificador(c);
        colunas += ", " + col;
        parametros += ", :" + c;
        repetidas += std::string(repetidas.empty() ? "" : ", ") + col + " = values(" + col + ")";
        atribuicoes += std::string(atribuicoes.empty() ? "" : ", ") + tabela + "." + col + " = " + FCarga + "." + col;
    }
    // Later rows of a key replace the earlier ones, in row order: within a
    // part, and a later part after an earlier one.
    FInsercao = "insert into " + FCarga + " (" + chave + colunas + ") values (:" + a.Chave + parametros +
                ") on duplicate key update " + repetidas;
    FChaveCarga = FCarga + "." + chave;
    FAplicacao = "update " + tabela + " join " + FCarga + " on " + tabela + "." + chave + " = " + FCarga + "." + chave +
                 " set " + atribuicoes;
    FConexao.Executar("drop temporary table if exists " + FCarga);
    // The target's own column types (and NOT NULL), so that a value the
    // table would refuse is refused here, at its row; InnoDB, so that strict
    // mode refuses it on every row as the update would. The key is BIGINT, as
    // the key parameter is bound.
    FConexao.Executar("create temporary table " + FCarga + " (" + chave + " bigint not null, primary key (" + chave +
                      ")) engine = InnoDB select " + chave + colunas + " from " + tabela + " where 1 = 0");
}

std::unique_ptr<TCargaPorChave> TCargaPorChave::Criar(TConexao& conexao, const TAtualizacaoPorChave& a) {
    auto* m = static_cast<MYSQL*>(conexao.HandleNativo());
    if (conexao.Driver() != TDriver::MySQL || !m || !ServidorComBulk(m)) return nullptr;
    try {
        return std::unique_ptr<TCargaPorChave>(new TCargaPorChave(conexao, a));
    } catch (const std::exception& e) {
        if (!ErroDeLinha(e)) throw;
        // No right to create temporary tables, or no InnoDB.
        return nullptr;
    }
}

TCargaPorChave::~TCargaPorChave() {
    try {
        FConexao.Executar("drop temporary table if exists " + FCarga);
    } catch (const std::exception&) {
        // Gone with the connection, or dropped by the server's own cleanup.
    }
}

void TCargaPorChave::Carregar(const TArrayParametros& parte, std::optional<size_t>& linhaComFalha,
                              const std::function<void(size_t)>& aoLote) {
    TOpcoesArrayRapido opcoes;
    opcoes.ChaveOrdenacao = FChave;
    opcoes.AoLote = aoLote;
    if (!ExecutarArrayMariaDB(FConexao, FInsercao, parte, opcoes, linhaComFalha)) {
        auto comando = FConexao.Preparar(FInsercao);
        ExecutarPorLinhaComAviso(*comando, parte, OrdemDeExecucao(parte, opcoes), 0, parte.Tamanho(), linhaComFalha,
                                 aoLote);
    }
}

void TCargaPorChave::Esvaziar() { FConexao.Executar("delete from " + FCarga); }

void TCargaPorChave::Aplicar(std::optional<int64_t>& chaveComFalha) {
    chaveComFalha.reset();
    try {
        FConexao.Executar(FAplicacao);
    } catch (const std::exception& e) {
        if (!ErroDeLinha(e) || ConflitoDeBloqueio(e)) throw;
        // The server undid the statement and does not say which row it
        // refused (a trigger, a constraint): each key's row is applied again
        // by itself, in key order, until one fails by itself.
        std::vector<int64_t> chaves;
        {
            auto cursor = FConexao.Consultar("select " + FChaveCarga + " from " + FCarga + " order by " + FChaveCarga);
            while (cursor->Proximo()) chaves.push_back(cursor->Valor(size_t{0}).AsLargeInt());
        }
        auto porChave = FConexao.Preparar(FAplicacao + " where " + FChaveCarga + " = :varelo_chave");
        for (const int64_t chave : chaves) {
            try {
                porChave->Executar({{"varelo_chave", TValor(chave)}});
            } catch (const std::exception& daLinha) {
                if (ErroDeLinha(daLinha)) chaveComFalha = chave;
                throw;
            }
        }
        throw;
    }
}

bool AtualizarPorChaveMariaDB(TConexao& conexao, const TAtualizacaoPorChave& a, const TLinhasCompactas& linhas,
                              std::optional<size_t>& linhaComFalha, const std::function<void(size_t)>& aoLote) {
    // The caller checked that every key is a whole number.
    const auto carga = TCargaPorChave::Criar(conexao, a);
    if (!carga) return false;
    PorPartes(linhas, {}, linhaComFalha, aoLote,
              [&](const TArrayParametros& parte, std::optional<size_t>& falha,
                  const std::function<void(size_t)>& aoLoteParte) { carga->Carregar(parte, falha, aoLoteParte); });
    std::optional<int64_t> chaveComFalha;
    try {
        carga->Aplicar(chaveComFalha);
    } catch (...) {
        // The row of that key that the update wrote: the last one.
        if (chaveComFalha) {
            const size_t k = linhas.IndiceDe(a.Chave);
            for (size_t l = linhas.Tamanho(); l-- > 0;) {
                const TValor v = linhas.Valor(l, k);
                if (v.EhInteiro() && v.AsLargeInt() == *chaveComFalha) {
                    linhaComFalha = l;
                    break;
                }
            }
        }
        throw;
    }
    return true;
}

}  // namespace varelo::db
