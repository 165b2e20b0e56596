/*
 * Turns a handler's failure into the application's error text and shows it, unless that text is
 * empty.
 */
#include "view/win32/View.ExceptionsController.h"

#include "presenter/Presenter.Mensagens.h"
#include "view/win32/View.Mensagens.h"

namespace varelo::win32 {

void TExceptionsController::TrataExcecao(const std::string& componente, const std::exception& e) {
    const std::string texto = TextoErroAplicacao(componente, e);
    if (!texto.empty()) MostrarErro(texto);
}

}  // namespace varelo::win32
