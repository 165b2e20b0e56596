#pragma once
// The four windows of the module, created in start-up order (database choice,
// loading overlay, login, main window) and reachable through the process-wide
// references named like them; destroyed in reverse order, the references
// cleared. The data modules must exist before and outlive them.
#include "view/qt/View.FormApontamento.h"
#include "view/qt/View.FormLoading.h"
#include "view/qt/View.FormLogin.h"
#include "view/qt/View.FormTelaInicial.h"

#include <memory>

namespace varelo {

class TJanelasVarelo {
public:
    TJanelasVarelo();
    ~TJanelasVarelo();
    TJanelasVarelo(const TJanelasVarelo&) = delete;
    TJanelasVarelo& operator=(const TJanelasVarelo&) = delete;

    TViewFormApontamento& Apontamento() { return *FApontamento; }
    TViewFormLoading& Loading() { return *FLoading; }
    TViewFormLogin& Login() { return *FLogin; }
    TViewFormTelaInicial& TelaInicial() { return *FTelaInicial; }

private:
    std::unique_ptr<TViewFormApontamento> FApontamento;
    std::unique_ptr<TViewFormLoading> FLoading;
    std::unique_ptr<TViewFormLogin> FLogin;
    std::unique_ptr<TViewFormTelaInicial> FTelaInicial;
};

}  // namespace varelo
