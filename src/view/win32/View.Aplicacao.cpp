/*
 * Builds the program's windows over one application presenter and takes them down in reverse
 * order. The constructor registers the window classes before any form exists. It then makes the
 * presenter over the view and the hand-over, and then each form holding that presenter. The
 * destructor serves messages while the main window's operation runs, and frees the forms before
 * the presenter they refer to.
 */
#include "view/win32/View.Aplicacao.h"

#include "view/win32/View.FormApontamento.h"
#include "view/win32/View.FormLogin.h"
#include "view/win32/View.FormTelaInicial.h"
#include "view/win32/View.Mensagens.h"

namespace varelo::win32 {

void TViewAplicacao::MostrarErro(const std::string& texto) { win32::MostrarErro(texto); }

void TViewAplicacao::Encerrar() { PostQuitMessage(0); }

TJanelasVarelo::TJanelasVarelo() {
    RegistrarClasses();
    FAplicacao = std::make_unique<TPresenterAplicacao>(FView, FEntrega);
    FApontamento = std::make_unique<TViewFormApontamento>(*FAplicacao);
    FLogin = std::make_unique<TViewFormLogin>(*FAplicacao);
    FTelaInicial = std::make_unique<TViewFormTelaInicial>(*FAplicacao);
}

TJanelasVarelo::~TJanelasVarelo() {
    // An operation still running hands its last steps to this thread: they
    // are served until it ends, before its window goes.
    while (FTelaInicial && FTelaInicial->Presenter().OperacaoEmAndamento()) {
        MSG m;
        while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
            // A quit posted meanwhile is removed and dropped, so waiting for the operation goes
            // on.
            if (m.message == WM_QUIT) continue;
            TranslateMessage(&m);
            DispatchMessageW(&m);
        }
        // Sleeps up to 50 ms or until input arrives, so the wait does not spin between rounds.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
    }
    FTelaInicial.reset();
    FLogin.reset();
    FApontamento.reset();
    FAplicacao.reset();
}

void TJanelasVarelo::Iniciar() { FApontamento->Mostrar(); }

}  // namespace varelo::win32
