#include "controller/Controller.Login.h"

#include "platform/Exceptions.h"
#include "util/Util.Funcoes.h"
#include "util/Util.VariaveisGlobais.h"

#include <fmt/format.h>

namespace varelo {

TControllerLogin::TControllerLogin() : FUsuario(std::make_unique<TModelOrbelUsuario>()) {}
TControllerLogin::~TControllerLogin() = default;

std::shared_ptr<IControllerLogin> TControllerLogin::New() { return std::make_shared<TControllerLogin>(); }

TModelOrbelUsuario& TControllerLogin::Usuario() { return *FUsuario; }

// Every attempt leaves one line in the log: who, on which database, and
// whether it was accepted, refused (and why) or could not be checked. The
// password is never written.
bool TControllerLogin::Validar(const std::string& AUsuario, const std::string& ASenha) {
    const std::string quem = "Login de " + AUsuario + " no banco " +
                             (BancoSelecionado.empty() ? std::string("(não escolhido)") : BancoSelecionado) + ": ";
    try {
        const bool valido = FUsuario->Login(AUsuario, ASenha).Validado();
        if (valido)
            GravarLog(quem + fmt::format("aceito (operador {} - {}, {} loja(s))", FUsuario->Codigo(), FUsuario->Nome(),
                                         FUsuario->Lojas().size()));
        else
            GravarLog(quem + "recusado (usuário e/ou senha inválido(a)(s))");
        return valido;
    } catch (const std::exception& e) {
        const std::string mensagem = MensagemDe(e);
        GravarLog(EmUmaLinha(quem + (mensagem == MensagemTituloRecusado
                                         ? "recusado (" + mensagem + ")"
                                         : "não verificado (" + KindNameOf(e) + ") " + mensagem)));
        throw;
    }
}

}  // namespace varelo
