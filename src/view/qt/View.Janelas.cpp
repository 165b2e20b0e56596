/*
 * Creates the dispatcher, the application presenter and the four windows, each after what it
 * depends on, and publishes each window through its process-wide pointer. Teardown runs in reverse
 * and clears each pointer before that window is destroyed.
 */
#include "view/qt/View.Janelas.h"

#include "view/qt/View.Mensagens.h"

#include <QCoreApplication>

namespace varelo {

// The qualified name reaches the free error box in View.Mensagens, not this member.
void TViewAplicacaoQt::MostrarErro(const std::string& texto) { varelo::MostrarErro(texto); }

void TViewAplicacaoQt::Encerrar() { QCoreApplication::quit(); }

TJanelasVarelo::TJanelasVarelo() {
    FDespacho = std::make_unique<TDespachoQt>();
    // The presenter takes the view and the dispatcher, so FDespacho must exist first;
    // FViewAplicacao is a plain member built before the body.
    FAplicacao = std::make_unique<TPresenterAplicacao>(FViewAplicacao, *FDespacho);
    FApontamento = std::make_unique<TViewFormApontamento>(*FAplicacao);
    ViewFormApontamento = FApontamento.get();
    FLoading = std::make_unique<TViewFormLoading>();
    ViewFormLoading = FLoading.get();
    FLogin = std::make_unique<TViewFormLogin>(*FAplicacao);
    ViewFormLogin = FLogin.get();
    FTelaInicial = std::make_unique<TViewFormTelaInicial>(*FAplicacao);
    ViewFormTelaInicial = FTelaInicial.get();
}

TJanelasVarelo::~TJanelasVarelo() {
    // The pointer is cleared before the reset, so nothing that reaches the window through it sees
    // a destroyed window.
    ViewFormTelaInicial = nullptr;
    FTelaInicial.reset();
    ViewFormLogin = nullptr;
    FLogin.reset();
    ViewFormLoading = nullptr;
    FLoading.reset();
    ViewFormApontamento = nullptr;
    FApontamento.reset();
    // The presenter and the dispatcher go last because every window was built on them.
    FAplicacao.reset();
    FDespacho.reset();
}

}  // namespace varelo
