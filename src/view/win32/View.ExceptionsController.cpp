#include "view/win32/View.ExceptionsController.h"

#include "view/win32/View.Mensagens.h"

namespace varelo::win32 {

void TExceptionsController::TrataExcecao(const std::string& componente, const std::exception& e) {
    if (dynamic_cast<const EAbort*>(&e)) return;
    MostrarErro("Componente: " + componente + "\r" + "Mensagem:  " + KindNameOf(e) + "\r" + MensagemDe(e));
}

}  // namespace varelo::win32
