#include "util/Util.VariaveisGlobais.h"

#include "platform/Exceptions.h"
#include "platform/Text.h"
#include "util/Util.Funcoes.h"
#include "util/Util.Provider.Criptografia.h"

#include <fmt/format.h>

namespace varelo {

std::string ApontamentoSelecionado;
std::string BancoSelecionado;
TModelOrbelUsuario* UsuarioLogado = nullptr;
TConfiguracaoInstalacao ConfiguracaoInstalacao;

namespace {
// A whole number of seconds above zero, in decimal digits alone; anything
// else (a sign, a fraction, a unit, a number too large) gives the default.
int LerSegundos(const char* chave, int padrao) {
    const std::string texto = LerConfiguracao(SecaoInstalacao, chave, "");
    if (texto.empty() || texto.size() > 9 || texto.find_first_not_of("0123456789") != std::string::npos) return padrao;
    const int segundos = std::stoi(texto);
    return segundos > 0 ? segundos : padrao;
}
}  // namespace

TConfiguracaoInstalacao LerConfiguracaoInstalacao() {
    TConfiguracaoInstalacao c;
    c.ChaveCriptografia = LerConfiguracao(SecaoInstalacao, "ChaveCriptografia", "");
    c.UsuarioFirebird = LerConfiguracao(SecaoInstalacao, "UsuarioFirebird", "sysdba");
    c.SenhaFirebird = LerConfiguracao(SecaoInstalacao, "SenhaFirebird", "");
    c.TempoLimiteConexao = LerSegundos("TempoLimiteConexao", db::TempoLimiteConexaoPadrao);
    c.TempoLimiteBloqueio = LerSegundos("TempoLimiteBloqueio", db::TempoLimiteBloqueioPadrao);
    return c;
}

void ValidarConfiguracaoInstalacao(const TConfiguracaoInstalacao& c) {
    const size_t tamanho = Utf8ParaCodepoints(c.ChaveCriptografia).size();
    if (tamanho != 12) {
        throw Exception(
            fmt::format("A chave de criptografia da instalação não está configurada. Informe a chave de 12 caracteres "
                        "em ChaveCriptografia, na seção [{}] do arquivo {}.",
                        SecaoInstalacao, CaminhoConfiguracaoInstalacao()));
    }
}

namespace {
// Under the installed key, through the process-wide cipher when there is one.
std::string Cifrar(const std::string& texto) {
    if (UtilProviderCriptografia) return UtilProviderCriptografia->Criptografa(texto);
    TUtilProviderCriptografia local;
    return local.Criptografa(texto);
}
}  // namespace

// Plain texts of 7, 5, 7 and 4 characters: 14, 10, 14 and 8 hexadecimal digits.
std::string ChaveIniUsuario() { return Cifrar("Usuario"); }
std::string ChaveIniSenha() { return Cifrar("Senha"); }
std::string ChaveIniLembrarme() { return Cifrar("Lembrar"); }
std::string ValorLembrarmeAtivo() { return Cifrar("True"); }

void LimparVariaveisGlobais() {
    ApontamentoSelecionado.clear();
    BancoSelecionado.clear();
    UsuarioLogado = nullptr;
}

}  // namespace varelo
