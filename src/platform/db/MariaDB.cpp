// MySQL-protocol servers through MariaDB Connector/C: server-side prepared
// statements, utf8mb4 on the wire.
#include "platform/db/Drivers.h"
#include "platform/db/PosseMariaDB.h"

#include <mysql.h>

#include <chrono>
#include <cstring>

namespace varelo::db {

namespace {

[[noreturn]] void FalharConexao(MYSQL* m) {
    throw EMySQLNativeException(mysql_error(m), mysql_errno(m), mysql_sqlstate(m));
}
[[noreturn]] void FalharComando(MYSQL_STMT* s) {
    throw EMySQLNativeException(mysql_stmt_error(s), mysql_stmt_errno(s), mysql_stmt_sqlstate(s));
}

// Input binds of one row: the buffers live as long as the binds.
struct TBindsEntrada {
    std::vector<MYSQL_BIND> Binds;
    std::vector<long long> Inteiros;
    std::vector<double> Flutuantes;
    std::vector<std::string> Textos;
    std::vector<my_bool> Nulos;

    void Preencher(const std::vector<const TValor*>& valores) {
        const size_t n = valores.size();
        Binds.assign(n, MYSQL_BIND{});
        Inteiros.assign(n, 0);
        Flutuantes.assign(n, 0);
        Textos.assign(n, {});
        Nulos.assign(n, 0);
        for (size_t i = 0; i < n; ++i) {
            MYSQL_BIND& b = Binds[i];
            const TValor& v = *valores[i];
            if (v.EhNulo()) {
                b.buffer_type = MYSQL_TYPE_NULL;
                Nulos[i] = 1;
                b.is_null = &Nulos[i];
            } else if (v.EhInteiro()) {
                Inteiros[i] = v.AsLargeInt();
                b.buffer_type = MYSQL_TYPE_LONGLONG;
                b.buffer = &Inteiros[i];
            } else if (v.EhFlutuante()) {
                Flutuantes[i] = v.AsFloat();
                b.buffer_type = MYSQL_TYPE_DOUBLE;
                b.buffer = &Flutuantes[i];
            } else {
                // Texts and exact decimals travel as text: the server converts
                // a decimal text without loss.
                Textos[i] = v.AsString();
                b.buffer_type = MYSQL_TYPE_STRING;
                b.buffer = Textos[i].data();
                b.buffer_length = static_cast<unsigned long>(Textos[i].size());
            }
        }
    }
};

TCampoInfo InfoCampo(const MYSQL_FIELD& f) {
    TCampoInfo c;
    c.Nome = f.name ? f.name : "";
    switch (f.type) {
        case MYSQL_TYPE_TINY:
        case MYSQL_TYPE_SHORT:
        case MYSQL_TYPE_LONG:
        case MYSQL_TYPE_INT24:
        case MYSQL_TYPE_LONGLONG:
        case MYSQL_TYPE_YEAR: c.Tipo = TTipoCampo::Inteiro; break;
        case MYSQL_TYPE_DECIMAL:
        case MYSQL_TYPE_NEWDECIMAL:
            c.Tipo = TTipoCampo::Decimal;
            c.Escala = static_cast<int>(f.decimals);
            // The display length counts the sign and the point.
            c.Precisao = static_cast<int>(f.length) - (f.decimals > 0 ? 1 : 0) - ((f.flags & UNSIGNED_FLAG) ? 0 : 1);
            break;
        case MYSQL_TYPE_FLOAT:
        case MYSQL_TYPE_DOUBLE: c.Tipo = TTipoCampo::Flutuante; break;
        default: c.Tipo = TTipoCampo::Texto;
    }
    return c;
}

TDecimal LerDecimal(const std::string& s) {
    TDecimal d;
    bool negativo = false, depois = false;
    uint64_t m = 0;
    for (char c : s) {
        if (c == '-')
            negativo = true;
        else if (c == '.')
            depois = true;
        else if (c >= '0' && c <= '9') {
            m = m * 10 + static_cast<uint64_t>(c - '0');
            if (depois) ++d.Escala;
        }
    }
    d.Digitos = negativo ? -static_cast<int64_t>(m) : static_cast<int64_t>(m);
    return d;
}

class TCursorMariaDB : public TCursor {
public:
    // The metadata lives until the binds are made from it.
    // With `emSequencia` the rows stay with the server until fetched.
    TCursorMariaDB(std::shared_ptr<MYSQL_STMT> stmt, TMysqlResultado meta, bool emSequencia) : FStmt(std::move(stmt)) {
        MYSQL_STMT* s = FStmt.get();
        unsigned n = mysql_num_fields(meta.get());
        MYSQL_FIELD* campos = mysql_fetch_fields(meta.get());
        for (unsigned i = 0; i < n; ++i) FCampos.push_back(InfoCampo(campos[i]));
        FBinds.assign(n, MYSQL_BIND{});
        FInteiros.assign(n, 0);
        FFlutuantes.assign(n, 0);
        FTextos.assign(n, std::string(64, '\0'));
        FComprimentos.assign(n, 0);
        FNulos.assign(n, 0);
        FErros.assign(n, 0);
        for (unsigned i = 0; i < n; ++i) {
            MYSQL_BIND& b = FBinds[i];
            b.is_null = &FNulos[i];
            b.length = &FComprimentos[i];
            b.error = &FErros[i];
            if (FCampos[i].Tipo == TTipoCampo::Inteiro) {
                b.buffer_type = MYSQL_TYPE_LONGLONG;
                b.buffer = &FInteiros[i];
                b.is_unsigned = (campos[i].flags & UNSIGNED_FLAG) ? 1 : 0;
            } else if (FCampos[i].Tipo == TTipoCampo::Flutuante) {
                b.buffer_type = MYSQL_TYPE_DOUBLE;
                b.buffer = &FFlutuantes[i];
            } else {
                b.buffer_type = MYSQL_TYPE_STRING;
                b.buffer = FTextos[i].data();
                b.buffer_length = static_cast<unsigned long>(FTextos[i].size());
            }
        }
        if (mysql_stmt_bind_result(s, FBinds.data())) FalharComando(s);
        if (!emSequencia && mysql_stmt_store_result(s)) FalharComando(s);
    }
    // The rows the statement holds for this cursor (those not fetched yet are
    // read and dropped); the statement stays.
    ~TCursorMariaDB() override { mysql_stmt_free_result(FStmt.get()); }

    bool Proximo() override {
        MYSQL_STMT* s = FStmt.get();
        int rc = mysql_stmt_fetch(s);
        if (rc == MYSQL_NO_DATA) {
            FLinha.clear();
            return false;
        }
        if (rc == 1) FalharComando(s);
        FLinha.assign(FCampos.size(), TValor());
        for (size_t i = 0; i < FCampos.size(); ++i) {
            if (FNulos[i]) continue;
            switch (FCampos[i].Tipo) {
                case TTipoCampo::Inteiro: FLinha[i] = TValor(static_cast<int64_t>(FInteiros[i])); break;
                case TTipoCampo::Flutuante: FLinha[i] = TValor(FFlutuantes[i]); break;
                default: {
                    std::string texto;
                    if (FComprimentos[i] > FTextos[i].size()) {
                        // Longer than the buffer: fetch the whole column.
                        texto.assign(FComprimentos[i], '\0');
                        MYSQL_BIND b{};
                        unsigned long comp = 0;
                        b.buffer_type = MYSQL_TYPE_STRING;
                        b.buffer = texto.data();
                        b.buffer_length = static_cast<unsigned long>(texto.size());
                        b.length = &comp;
                        if (mysql_stmt_fetch_column(s, &b, static_cast<unsigned>(i), 0)) FalharComando(s);
                    } else {
                        texto.assign(FTextos[i].data(), FComprimentos[i]);
                    }
                    if (FCampos[i].Tipo == TTipoCampo::Decimal)
                        FLinha[i] = TValor(LerDecimal(texto));
                    else
                        FLinha[i] = TValor(std::move(texto));
                }
            }
        }
        return true;
    }

private:
    // The statement handle, shared with the command that opened the cursor.
    std::shared_ptr<MYSQL_STMT> FStmt;
    std::vector<MYSQL_BIND> FBinds;
    std::vector<long long> FInteiros;
    std::vector<double> FFlutuantes;
    std::vector<std::string> FTextos;
    std::vector<unsigned long> FComprimentos;
    std::vector<my_bool> FNulos;
    std::vector<my_bool> FErros;
};

class TComandoMariaDB : public TComando {
public:
    TComandoMariaDB(MYSQL* m, TSqlPreparado sql) : TComando(std::move(sql)) {
        TMysqlComando stmt(mysql_stmt_init(m));
        if (!stmt) FalharConexao(m);
        if (mysql_stmt_prepare(stmt.get(), FSql.Sql.data(), static_cast<unsigned long>(FSql.Sql.size())))
            FalharComando(stmt.get());
        FStmt = std::move(stmt);
    }

    std::unique_ptr<TCursor> Abrir(const TParametros& parametros) override { return AbrirCursor(parametros, false); }
    std::unique_ptr<TCursor> AbrirEmSequencia(const TParametros& parametros) override {
        return AbrirCursor(parametros, true);
    }

    int64_t Executar(const TParametros& parametros) override {
        ExecutarLinha(OrdenarParametros(FSql.Parametros, [&](const std::string& n) { return parametros.Procurar(n); }));
        return Afetadas();
    }

    int64_t ExecutarArray(const TArrayParametros& linhas) override {
        std::vector<size_t> indices;
        for (const auto& n : FSql.Parametros) indices.push_back(linhas.IndiceDe(n));
        int64_t total = 0;
        std::vector<const TValor*> valores(indices.size());
        for (size_t l = 0; l < linhas.Tamanho(); ++l) {
            for (size_t k = 0; k < indices.size(); ++k) valores[k] = &linhas.Valor(l, indices[k]);
            ExecutarLinha(valores);
            total += Afetadas();
        }
        return total;
    }

private:
    std::unique_ptr<TCursor> AbrirCursor(const TParametros& parametros, bool emSequencia) {
        ExecutarLinha(OrdenarParametros(FSql.Parametros, [&](const std::string& n) { return parametros.Procurar(n); }));
        TMysqlResultado meta(mysql_stmt_result_metadata(FStmt.get()));
        if (!meta) throw EFDException("O comando não devolveu um conjunto de linhas");
        return std::make_unique<TCursorMariaDB>(FStmt, std::move(meta), emSequencia);
    }

    void ExecutarLinha(const std::vector<const TValor*>& valores) {
        MYSQL_STMT* s = FStmt.get();
        mysql_stmt_free_result(s);
        FEntrada.Preencher(valores);
        if (!valores.empty() && mysql_stmt_bind_param(s, FEntrada.Binds.data())) FalharComando(s);
        if (mysql_stmt_execute(s)) FalharComando(s);
    }
    int64_t Afetadas() {
        my_ulonglong n = mysql_stmt_affected_rows(FStmt.get());
        return n == static_cast<my_ulonglong>(-1) ? 0 : static_cast<int64_t>(n);
    }

    // Shared with the cursors it opened, which may outlive the command.
    std::shared_ptr<MYSQL_STMT> FStmt;
    TBindsEntrada FEntrada;
};

class TConexaoMariaDB : public TConexao {
public:
    // A failure anywhere here closes the handle with its owner.
    explicit TConexaoMariaDB(const TParametrosConexao& p) : FMysql(mysql_init(nullptr)) {
        if (!FMysql) throw EFDException("Memória insuficiente para a conexão MySQL");
        MYSQL* m = FMysql.get();
        mysql_options(m, MYSQL_SET_CHARSET_NAME, "utf8mb4");
        // No port: the client library's default.
        const unsigned porta = p.Port.empty() ? 0 : PortaDecimal(p.Port);
        if (!p.Port.empty() && porta == 0) throw EFDException("Porta '" + p.Port + "' inválida");
        // Bounds the TCP connect and the wait for the server's greeting; with
        // no time-out a server that accepts and never answers holds the
        // client for ever. No read or write time-out: the same bound on every
        // later read would cut a long update that is still running.
        const unsigned tempoLimite = static_cast<unsigned>(p.TempoLimiteConexao);
        mysql_options(m, MYSQL_OPT_CONNECT_TIMEOUT, &tempoLimite);
        const auto inicio = std::chrono::steady_clock::now();
        if (!mysql_real_connect(m, p.Server.c_str(), p.UserName.c_str(), p.Password.c_str(),
                                p.Database.empty() ? nullptr : p.Database.c_str(), porta, nullptr, 0)) {
            const unsigned codigo = mysql_errno(m);
            std::string mensagem = mysql_error(m);
            // The client library's own errors (CR_...), not the server's answers.
            if (codigo >= 2000 && codigo < 3000 && EsgotouTempoLimite(inicio, p.TempoLimiteConexao))
                mensagem = MensagemSemResposta(p.Port.empty() ? p.Server : p.Server + ":" + p.Port,
                                               p.TempoLimiteConexao, mensagem);
            throw EMySQLNativeException(mensagem, codigo, mysql_sqlstate(m));
        }
        DefinirTempoLimiteBloqueio(p.TempoLimiteBloqueio);
    }

    TDriver Driver() const override { return TDriver::MySQL; }

    void IniciarTransacao() override {
        if (FEmTransacao) throw EFDException("Já existe uma transação ativa");
        if (mysql_query(FMysql.get(), "START TRANSACTION")) FalharConexao(FMysql.get());
        FEmTransacao = true;
    }
    void Commit() override {
        if (!FEmTransacao) return;
        if (mysql_commit(FMysql.get())) FalharConexao(FMysql.get());
        FEmTransacao = false;
    }
    void Rollback() override {
        if (!FEmTransacao) return;
        FEmTransacao = false;
        if (mysql_rollback(FMysql.get())) FalharConexao(FMysql.get());
    }
    bool EmTransacao() const override { return FEmTransacao; }

    // The client never reconnects on its own (MYSQL_OPT_RECONNECT stays
    // off): a ping on a closed session only fails.
    bool Responde() override { return mysql_ping(FMysql.get()) == 0; }

    std::unique_ptr<TComando> Preparar(std::string_view sql) override {
        return std::make_unique<TComandoMariaDB>(FMysql.get(), ConverterParametros(sql));
    }
    void* HandleNativo() override { return FMysql.get(); }

private:
    // A row lock held by another session (a till's open sale) fails the
    // statement after this many seconds instead of the server's own setting,
    // as the Firebird transactions do; a metadata or table lock likewise
    // (a MyISAM table, a running ALTER), whose server default is a day.
    void DefinirTempoLimiteBloqueio(int segundos) {
        for (const char* variavel : {"innodb_lock_wait_timeout", "lock_wait_timeout"}) {
            const std::string sql = "set session " + std::string(variavel) + " = " + std::to_string(segundos);
            if (mysql_query(FMysql.get(), sql.c_str()) == 0) continue;
            // A server whose variable is unknown or read-only (an old MySQL,
            // no InnoDB) keeps its own: that is no reason to refuse the login.
            const unsigned codigo = mysql_errno(FMysql.get());
            if (codigo >= 2000 && codigo < 3000) FalharConexao(FMysql.get());
        }
    }

    TMysql FMysql;
    bool FEmTransacao = false;
};

}  // namespace

std::unique_ptr<TConexao> AbrirMariaDB(const TParametrosConexao& parametros) {
    return std::make_unique<TConexaoMariaDB>(parametros);
}

}  // namespace varelo::db
