#pragma once
// The single database connection of the process. It is not configured in
// advance: every time it is about to open, the before-connect step builds its
// parameter list from the database pointer chosen last (ApontamentoSelecionado).
#include "platform/db/Conexao.h"

#include <memory>
#include <string>
#include <vector>

namespace varelo {

class TDAOOrbelConexao {
public:
    TDAOOrbelConexao();
    virtual ~TDAOOrbelConexao();
    TDAOOrbelConexao(const TDAOOrbelConexao&) = delete;
    TDAOOrbelConexao& operator=(const TDAOOrbelConexao&) = delete;

    // Opens the connection if it is not open yet (running the before-connect
    // step first) and returns it. Failures of the driver reach the caller.
    db::TConexao& FDConnection1();
    // Opens the connection of a given pointer line, named ABanco in its
    // messages, leaving the process's chosen database alone: the
    // technician's check runs on a worker while the window may change it.
    db::TConexao& AbrirApontamento(const std::string& AApontamento, const std::string& ABanco);
    bool Conectado() const { return FConexao != nullptr; }
    // Before an operation (login, import, preview, restore, export) runs its
    // first statement: a connection that the server or the network closed
    // since the last operation (a server restarted overnight, a session an
    // administrator killed) is noticed by a ping and opened again, once, from
    // the pointer line it was opened with; the log records it. A connection
    // never opened opens as FDConnection1 does. Inside an operation nothing
    // reconnects: a connection lost there fails that operation, all or none.
    db::TConexao& ConexaoParaOperacao();
    // Closes the connection (the next use opens it again with the pointer then chosen).
    void Desconectar();

    // The parameter list, one name=value line each, in order.
    const std::vector<std::string>& Params() const { return FParams; }
    // The list as one text, the lines joined by CR LF.
    std::string ParamsTexto() const;
    // The value of one parameter of the list, empty when it is not there.
    std::string ValorParametro(const std::string& nome) const;

    // The before-connect step: fills Params from ApontamentoSelecionado.
    // Never fails: a failure is logged and the list still ends with the two
    // fixed lines.
    void FDConnection1BeforeConnect();
    // The same from a given pointer line.
    void FDConnection1BeforeConnect(const std::string& apontamento);

private:
    // 1 MySQL (the text has "|"), 2 Firebird with password (has "{"), 0 Firebird.
    static int TipoApontamento(const std::string& A);
    void PrepararMySQL(const std::string& A);
    void PrepararFirebirdComSenha(const std::string& A);
    void PrepararFirebird(const std::string& A);
    void AdicionarLocalizacao(const std::string& L, bool cortar200);
    // Raises Exception, naming the database and the installation's key, when
    // the deciphered values cannot be what the ERP enciphered (control
    // characters, a port that is not a number): the pointer line was
    // enciphered under another key. The driver would only say "Porta ...
    // inválida" or "Cannot transliterate character".
    void VerificarLegibilidade() const;
    // Runs the before-connect step on the line and opens the connection.
    void Abrir(const std::string& apontamento);

    std::vector<std::string> FParams;
    std::unique_ptr<db::TConexao> FConexao;
    // The pointer line the open connection was opened with.
    std::string FApontamentoAberto;
    // The database's name for the messages; empty: BancoSelecionado.
    std::string FBanco;
};

// The process-wide connection data module, created first at start-up.
extern TDAOOrbelConexao* DAOOrbelConexao;

}  // namespace varelo
