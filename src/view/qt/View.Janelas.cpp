#include "view/qt/View.Janelas.h"

namespace varelo {

TJanelasVarelo::TJanelasVarelo() {
    FApontamento = std::make_unique<TViewFormApontamento>();
    ViewFormApontamento = FApontamento.get();
    FLoading = std::make_unique<TViewFormLoading>();
    ViewFormLoading = FLoading.get();
    FLogin = std::make_unique<TViewFormLogin>();
    ViewFormLogin = FLogin.get();
    FTelaInicial = std::make_unique<TViewFormTelaInicial>();
    ViewFormTelaInicial = FTelaInicial.get();
}

TJanelasVarelo::~TJanelasVarelo() {
    ViewFormTelaInicial = nullptr;
    FTelaInicial.reset();
    ViewFormLogin = nullptr;
    FLogin.reset();
    ViewFormLoading = nullptr;
    FLoading.reset();
    ViewFormApontamento = nullptr;
    FApontamento.reset();
}

}  // namespace varelo
