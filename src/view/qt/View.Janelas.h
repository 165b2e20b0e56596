#pragma once
// The four windows of the module, created in start-up order (database choice,
// loading overlay, login, main window) and reachable through the process-wide
// references named like them; destroyed in reverse order, the references
// cleared. Before them, what their presenters share: the hand-over to the
// window thread and the program's error box. The data modules must exist
// before and outlive them.
#include "presenter/Presenter.Aplicacao.h"
#include "view/qt/View.Despacho.h"
#include "view/qt/View.FormApontamento.h"
#include "view/qt/View.FormLoading.h"
#include "view/qt/View.FormLogin.h"
#include "view/qt/View.FormTelaInicial.h"

#include <memory>

namespace varelo {

// The program's part for the presenters in Qt: the error box, the end of the loop.
class TViewAplicacaoQt : public IViewAplicacao {
public:
    void MostrarErro(const std::string& texto) override;
    void Encerrar() override;
};

class TJanelasVarelo {
public:
    TJanelasVarelo();
    ~TJanelasVarelo();
    TJanelasVarelo(const TJanelasVarelo&) = delete;
    TJanelasVarelo& operator=(const TJanelasVarelo&) = delete;

    TPresenterAplicacao& Aplicacao() { return *FAplicacao; }
    TViewFormApontamento& Apontamento() { return *FApontamento; }
    TViewFormLoading& Loading() { return *FLoading; }
    TViewFormLogin& Login() { return *FLogin; }
    TViewFormTelaInicial& TelaInicial() { return *FTelaInicial; }

private:
    std::unique_ptr<TDespachoQt> FDespacho;
    TViewAplicacaoQt FViewAplicacao;
    std::unique_ptr<TPresenterAplicacao> FAplicacao;
    std::unique_ptr<TViewFormApontamento> FApontamento;
    std::unique_ptr<TViewFormLoading> FLoading;
    std::unique_ptr<TViewFormLogin> FLogin;
    std::unique_ptr<TViewFormTelaInicial> FTelaInicial;
};

}  // namespace varelo
