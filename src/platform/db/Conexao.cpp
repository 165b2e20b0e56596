/*
 * Holds the connection layer's driver-independent parts: reading a name=value list into connection
 * parameters, checking a port's digits, finding a cursor's field by name, judging whether a failed
 * opening used up its time-out, and choosing the driver. Consultar and Executar prepare a
 * statement on each call and run it once. TTransacao starts a transaction when built and rolls it
 * back when destroyed, unless Commit returned first.
 */
#include "platform/db/Conexao.h"

#include "platform/Text.h"
#include "platform/db/Drivers.h"

namespace varelo::db {

// Names are matched without regard to case. A line with no '=' gets an empty value. A later
// duplicate overwrites an earlier one, so "Port=1" then "port=2" leaves Port "2".
TParametrosConexao TParametrosConexao::DeLista(const std::vector<std::string>& linhas) {
    TParametrosConexao p;
    bool temDriver = false;
    for (const std::string& linha : linhas) {
        size_t igual = linha.find('=');
        std::string nome = MaiusculasAscii(linha.substr(0, igual));
        std::string valor = igual == std::string::npos ? std::string() : linha.substr(igual + 1);
        if (nome == "DRIVERID") {
            std::string d = MaiusculasAscii(valor);
            // The value is upper-cased before comparing, so "fb" selects Firebird; the error
            // message quotes it as written.
            if (d == "MYSQL")
                p.Driver = TDriver::MySQL;
            else if (d == "FB")
                p.Driver = TDriver::Firebird;
            else
                throw EFDException("Driver '" + valor + "' desconhecido");
            temDriver = true;
        } else if (nome == "SERVER")
            p.Server = valor;
        else if (nome == "PORT")
            p.Port = valor;
        else if (nome == "USER_NAME")
            p.UserName = valor;
        else if (nome == "PASSWORD")
            p.Password = valor;
        else if (nome == "DATABASE")
            p.Database = valor;
        // MonitorBy, Protocol and anything else: not used by this layer.
    }
    // Without this check the field's default, MySQL, would be used for a list that named no
    // driver.
    if (!temDriver) throw EFDException("A lista de parâmetros da conexão não define DriverID");
    return p;
}

unsigned PortaDecimal(std::string_view texto) {
    // The five-digit limit caps the sum at 99999, within unsigned. "70000" passes this check but
    // fails the range test below and gives 0.
    if (texto.empty() || texto.size() > 5 || texto.find_first_not_of("0123456789") != std::string_view::npos) return 0;
    unsigned porta = 0;
    for (const char c : texto) porta = porta * 10 + static_cast<unsigned>(c - '0');
    return porta <= 65535 ? porta : 0;
}

size_t TCursor::IndiceDe(std::string_view nome) const {
    std::string n = MaiusculasAscii(nome);
    // The first field whose name matches wins when a result has duplicate names.
    for (size_t i = 0; i < FCampos.size(); ++i)
        if (MaiusculasAscii(FCampos[i].Nome) == n) return i;
    throw EFDException("Campo '" + std::string(nome) + "' não encontrado");
}

const TValor& TCursor::Valor(std::string_view nome) const {
    size_t i = IndiceDe(nome);
    // FLinha is empty before the first Proximo and after the last one.
    if (i >= FLinha.size()) throw EFDException("Não há linha corrente");
    return FLinha[i];
}

bool EsgotouTempoLimite(std::chrono::steady_clock::time_point inicio, int segundos) {
    // The client libraries count the time-out with their own clocks; a
    // failure a little before it still is the time-out.
    const auto decorrido = std::chrono::steady_clock::now() - inicio;
    // Counts 900 ms per second, so with a 10-second limit a failure after 9 s counts as the
    // time-out.
    return decorrido >= std::chrono::milliseconds(segundos * 900LL);
}

std::string MensagemSemResposta(const std::string& servidor, int segundos, const std::string& causa) {
    return "O servidor de banco de dados " + servidor + " não respondeu em " + std::to_string(segundos) +
           (segundos == 1 ? " segundo" : " segundos") + " (" + causa + ")";
}

std::unique_ptr<TConexao> TConexao::Abrir(const TParametrosConexao& parametros) {
    if (parametros.Driver == TDriver::Firebird) return AbrirFirebird(parametros);
    return AbrirMariaDB(parametros);
}

std::unique_ptr<TCursor> TConexao::Consultar(std::string_view sql, const TParametros& parametros) {
    auto comando = Preparar(sql);
    return comando->Abrir(parametros);
}

int64_t TConexao::Executar(std::string_view sql, const TParametros& parametros) {
    auto comando = Preparar(sql);
    return comando->Executar(parametros);
}

TTransacao::TTransacao(TConexao& conexao) : FConexao(conexao) { FConexao.IniciarTransacao(); }

TTransacao::~TTransacao() {
    if (FConcluida) return;
    try {
        FConexao.Rollback();
    } catch (...) {
        // Never from a destructor, which may run for another failure.
    }
}

void TTransacao::Commit() {
    FConexao.Commit();
    // Set only after Commit returns, so a commit that raises leaves the destructor to roll back.
    FConcluida = true;
}

}  // namespace varelo::db
