#pragma once
// The database connection of the module: MySQL-protocol servers through
// MariaDB Connector/C, Firebird through its client library (TCP to a server,
// or the database file opened directly when no server is given).
//
// Text crosses this interface as UTF-8. MariaDB connections use utf8mb4;
// Firebird connections use WIN1252, the ERP's own character set, and convert
// at the edge.
#include "platform/db/Erros.h"
#include "platform/db/ParametrosSql.h"
#include "platform/db/Valor.h"

#include <chrono>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace varelo::db {

enum class TDriver { MySQL, Firebird };

// Waiting is always bounded. In seconds; the installation may set others.
inline constexpr int TempoLimiteConexaoPadrao = 10;
// MariaDB's own default for InnoDB's row locks.
inline constexpr int TempoLimiteBloqueioPadrao = 50;

// An ordered name=value parameter list as the connection reads it:
// DriverID (MySQL or FB), Server, Port, User_Name, Password, Database.
// MonitorBy and Protocol are accepted and ignored: no trace is ever sent.
// The time-outs are not lines of the list: they come from the installation.
// The number of a TCP port written in decimal digits, 1 to 65535; 0 for any
// other text. A partly numeric text ("3306x", " 3306", "-1") is not read as
// far as it goes: it would connect somewhere nobody asked for.
unsigned PortaDecimal(std::string_view texto);

struct TParametrosConexao {
    TDriver Driver = TDriver::MySQL;
    std::string Server, Port, UserName, Password, Database;
    // Seconds to wait for a server to answer the connection (the TCP connect
    // and the server's first answer). Only the opening is bounded: a long
    // update is never cut.
    int TempoLimiteConexao = TempoLimiteConexaoPadrao;
    // Seconds a statement waits for a row that another session holds locked
    // before it fails (MariaDB: also metadata and table locks).
    int TempoLimiteBloqueio = TempoLimiteBloqueioPadrao;
    static TParametrosConexao DeLista(const std::vector<std::string>& linhas);
};

// For the drivers: whether a failed opening took the whole connect time-out,
// and the message that says so, with the driver's own words as the cause.
bool EsgotouTempoLimite(std::chrono::steady_clock::time_point inicio, int segundos);
std::string MensagemSemResposta(const std::string& servidor, int segundos, const std::string& causa);

// Rows of an open query, read forwards. Values are those of the current row.
class TCursor {
public:
    virtual ~TCursor() = default;
    // A cursor stands for rows the server keeps for it: one owner only.
    TCursor(const TCursor&) = delete;
    TCursor& operator=(const TCursor&) = delete;
    const std::vector<TCampoInfo>& Campos() const { return FCampos; }
    // Moves to the next row; false after the last.
    virtual bool Proximo() = 0;
    const TValor& Valor(size_t indice) const { return FLinha.at(indice); }
    // By name, without regard to case; raises EFDException for an unknown name.
    const TValor& Valor(std::string_view nome) const;
    size_t IndiceDe(std::string_view nome) const;
    // Reads of the current row's field by name; NULL raises EConvertError.
    std::string AsString(std::string_view nome) const { return Valor(nome).AsString(nome); }
    int32_t AsInteger(std::string_view nome) const { return Valor(nome).AsInteger(nome); }
    double AsFloat(std::string_view nome) const { return Valor(nome).AsFloat(nome); }

protected:
    TCursor() = default;
    std::vector<TCampoInfo> FCampos;
    std::vector<TValor> FLinha;
};

// One prepared statement. Parameters are bound by name, never spliced into
// the statement text. The statement must not outlive its connection.
class TComando {
public:
    virtual ~TComando() = default;
    // The server's statement is freed once, by its one owner.
    TComando(const TComando&) = delete;
    TComando& operator=(const TComando&) = delete;
    // Names of the statement's parameters, in order of occurrence, upper-case.
    const std::vector<std::string>& Parametros() const { return FSql.Parametros; }
    // Runs a query. The cursor keeps what it needs of the statement alive; it
    // must be released before the statement is run again.
    virtual std::unique_ptr<TCursor> Abrir(const TParametros& parametros) = 0;
    // The same for a query of many rows (a whole table), read from the server
    // as they are fetched instead of held by the client first, so that memory
    // does not grow with the table. Until the cursor is released no other
    // statement may run on the connection (MariaDB's protocol has one result
    // in flight); Firebird's cursor reads so anyway.
    virtual std::unique_ptr<TCursor> AbrirEmSequencia(const TParametros& parametros) { return Abrir(parametros); }
    // Runs a statement without rows; returns the rows it changed.
    virtual int64_t Executar(const TParametros& parametros) = 0;
    // Runs the statement once per parameter row, in row order, and returns the
    // rows changed in all. Stops at the first failing row and raises its error;
    // the rows before it stay executed, so callers run it inside a transaction.
    virtual int64_t ExecutarArray(const TArrayParametros& linhas) = 0;

protected:
    explicit TComando(TSqlPreparado sql) : FSql(std::move(sql)) {}
    TSqlPreparado FSql;
};

class TConexao {
public:
    virtual ~TConexao() = default;
    // A copy would close the server's session twice and share its transaction.
    TConexao(const TConexao&) = delete;
    TConexao& operator=(const TConexao&) = delete;
    // Opens a connection; raises the server's own error kind when refused.
    static std::unique_ptr<TConexao> Abrir(const TParametrosConexao& parametros);
    static std::unique_ptr<TConexao> Abrir(const std::vector<std::string>& linhas) {
        return Abrir(TParametrosConexao::DeLista(linhas));
    }

    virtual TDriver Driver() const = 0;
    // Explicit transaction: statements run in it until Commit or Rollback.
    // Outside one, each statement commits on its own.
    virtual void IniciarTransacao() = 0;
    virtual void Commit() = 0;
    virtual void Rollback() = 0;
    virtual bool EmTransacao() const = 0;
    // Whether the server still answers on this connection: one short round
    // trip, false when the server or the network closed the session (a
    // restart, an administrator's kill). Changes nothing on the server.
    virtual bool Responde() = 0;

    virtual std::unique_ptr<TComando> Preparar(std::string_view sql) = 0;

    // The client library's own connection handle (MYSQL* for MariaDB), for the
    // array paths of db/ArrayRapido; nullptr where there is none to offer.
    virtual void* HandleNativo() { return nullptr; }

    // Shortcuts: prepare, run once.
    std::unique_ptr<TCursor> Consultar(std::string_view sql, const TParametros& parametros = {});
    int64_t Executar(std::string_view sql, const TParametros& parametros = {});

protected:
    TConexao() = default;
};

// One explicit transaction of a connection, for the length of a scope: it
// starts in the constructor, and what is not committed by Commit() is rolled
// back by the destructor, on every way out of the scope. A rollback that
// fails in the destructor (a connection the server shut down) is dropped: the
// failure that left the scope is the one to report, and the server undoes an
// open transaction with its session.
class TTransacao {
public:
    // Raises what IniciarTransacao raises (a transaction already active on
    // the connection, which the guard then leaves alone).
    explicit TTransacao(TConexao& conexao);
    ~TTransacao();
    TTransacao(const TTransacao&) = delete;
    TTransacao& operator=(const TTransacao&) = delete;

    // Raises the server's failure; the transaction is then still open and the
    // destructor rolls it back.
    void Commit();

private:
    TConexao& FConexao;
    bool FConcluida = false;
};

}  // namespace varelo::db
