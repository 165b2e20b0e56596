#pragma once
// Process-wide state shared by the windows and the connection. Touched by the
// window thread only.
#include "platform/db/Conexao.h"

#include <string>

namespace varelo {

class TModelOrbelUsuario;

inline constexpr const char* TituloModulo = "Varelo";

// The pointer line of the database chosen in the database choice window.
extern std::string ApontamentoSelecionado;
// That database's name as kelmo.ini lists it, for messages about it.
extern std::string BancoSelecionado;
// The operator who logged in; owned by the login window's controller.
extern TModelOrbelUsuario* UsuarioLogado;

// Values of the installation, from section "Instalacao" of the installation's
// confvarelo.ini (CaminhoConfiguracaoInstalacao). The program reads that
// section and never writes it.
inline constexpr const char* SecaoInstalacao = "Instalacao";
struct TConfiguracaoInstalacao {
    std::string ChaveCriptografia;           // key "ChaveCriptografia", 12 characters
    std::string UsuarioFirebird = "sysdba";  // key "UsuarioFirebird"
    std::string SenhaFirebird;               // key "SenhaFirebird"
    // Seconds, both drivers; a value that is not a whole number of seconds
    // above zero gives the default.
    int TempoLimiteConexao = db::TempoLimiteConexaoPadrao;    // key "TempoLimiteConexao"
    int TempoLimiteBloqueio = db::TempoLimiteBloqueioPadrao;  // key "TempoLimiteBloqueio"
};
// Reads the section from the installation's settings file.
TConfiguracaoInstalacao LerConfiguracaoInstalacao();
// Raises Exception with a clear message when the key is missing or not
// 12 characters long: without it no pointer line can be read.
void ValidarConfiguracaoInstalacao(const TConfiguracaoInstalacao& c);

// The installation in force. Set at start-up (tests set their own).
extern TConfiguracaoInstalacao ConfiguracaoInstalacao;

// Remember-me constants of the login window (14, 10, 14 and 8 hexadecimal
// digits), derived through the cipher under the installed key, so that
// `ValorLembrarmeAtivo()` always equals the encipherment of "True". The key
// names in the settings file are the encipherment of the first three.
std::string ChaveIniUsuario();
std::string ChaveIniSenha();
std::string ChaveIniLembrarme();
std::string ValorLembrarmeAtivo();

// Clears the state at the end of the process.
void LimparVariaveisGlobais();

}  // namespace varelo
