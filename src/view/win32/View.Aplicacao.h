#pragma once
// The windows' program on Windows: the hand-over to the window thread, the
// error box and the end of the loop for the presenters, the windows in
// start-up order (database choice, login, main window; the overlay is made
// by the main window at its first operation).
#include "presenter/Presenter.Aplicacao.h"
#include "view/win32/View.Entrega.h"

#include <memory>

namespace varelo::win32 {

class TViewFormApontamento;
class TViewFormLogin;
class TViewFormTelaInicial;

class TViewAplicacao : public IViewAplicacao {
public:
    void MostrarErro(const std::string& texto) override;
    void Encerrar() override;
};

// Made on the window thread, after COM, GDI+ and the data modules.
class TJanelasVarelo {
public:
    TJanelasVarelo();
    ~TJanelasVarelo();
    TJanelasVarelo(const TJanelasVarelo&) = delete;
    TJanelasVarelo& operator=(const TJanelasVarelo&) = delete;

    // Shows the database choice window, the only one visible at start.
    void Iniciar();

    TPresenterAplicacao& Aplicacao() { return *FAplicacao; }
    TEntregaJanela& Entrega() { return FEntrega; }
    TViewFormApontamento& Apontamento() { return *FApontamento; }
    TViewFormLogin& Login() { return *FLogin; }
    TViewFormTelaInicial& TelaInicial() { return *FTelaInicial; }

private:
    TEntregaJanela FEntrega;
    TViewAplicacao FView;
    std::unique_ptr<TPresenterAplicacao> FAplicacao;
    std::unique_ptr<TViewFormApontamento> FApontamento;
    std::unique_ptr<TViewFormLogin> FLogin;
    std::unique_ptr<TViewFormTelaInicial> FTelaInicial;
};

}  // namespace varelo::win32
