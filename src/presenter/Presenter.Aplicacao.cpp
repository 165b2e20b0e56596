/*
 * Carries the hand-overs between windows and the error box: each Mostrar call shows a registered
 * window's view and does nothing when none registered, while failures become text for the box.
 */
#include "presenter/Presenter.Aplicacao.h"

#include "platform/Exceptions.h"
#include "presenter/Presenter.FormApontamento.h"
#include "presenter/Presenter.FormLogin.h"
#include "presenter/Presenter.FormTelaInicial.h"
#include "presenter/Presenter.Mensagens.h"
#include "util/Util.Funcoes.h"

namespace varelo {

// The hook posts rather than shows, since it may run on a worker thread.
TPresenterAplicacao::TPresenterAplicacao(IViewAplicacao& view, IPresenterDespacho& despacho)
    : FView(view), FDespacho(despacho) {
    // The log may fail on a worker: the box is shown on the window thread.
    DefinirAvisoFalhaLog(
        [this](const std::string& aviso) { FDespacho.Postar([this, aviso] { FView.MostrarErro(aviso); }); });
}

// Clearing the hook keeps it from calling back into this presenter once it is gone.
TPresenterAplicacao::~TPresenterAplicacao() { DefinirAvisoFalhaLog(nullptr); }

void TPresenterAplicacao::MostrarApontamento() {
    if (FApontamento) FApontamento->View().Mostrar();
}

void TPresenterAplicacao::MostrarLogin() {
    if (FLogin) FLogin->View().Mostrar();
}

void TPresenterAplicacao::MostrarTelaInicial() {
    if (FTelaInicial) FTelaInicial->View().Mostrar();
}

// An empty text shows no box.
void TPresenterAplicacao::TrataExcecao(const std::string& componente, const std::exception& e) {
    const std::string texto = TextoErroAplicacao(componente, e);
    if (!texto.empty()) FView.MostrarErro(texto);
}

// Unknown throws take the same path, under the generic text.
void TPresenterAplicacao::TrataExcecaoDesconhecida(const std::string& componente) {
    TrataExcecao(componente, Exception(TextoFalhaDesconhecida));
}

}  // namespace varelo
