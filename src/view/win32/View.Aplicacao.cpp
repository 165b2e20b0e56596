#include "view/win32/View.Aplicacao.h"

#include "controller/Controller.Aplicacao.h"
#include "util/Util.VariaveisGlobais.h"
#include "view/win32/View.ExceptionsController.h"
#include "view/win32/View.FormApontamento.h"
#include "view/win32/View.Imagens.h"
#include "view/win32/View.Laco.h"
#include "view/win32/View.Mensagens.h"

#include <memory>
#include <objbase.h>

namespace varelo::win32 {

int ExecutarJanelas() {
    // The file dialog is a COM object of the window thread's apartment.
    const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
    TGdiPlus gdiPlus;
    RegistrarClasses();
    int resultado = 1;
    {
        // The data modules first: without the installation's cipher key no
        // database can be reached, so the program stops here with the reason.
        std::unique_ptr<TModulosDeDados> modulos;
        try {
            modulos = std::make_unique<TModulosDeDados>();
        } catch (const std::exception& e) {
            TExceptionsController::TrataExcecao(TituloModulo, e);
        }
        if (modulos) {
            TViewFormApontamento apontamento;
            apontamento.AoEscolher = [&apontamento](const std::string&, const std::string&) {
                MostrarMensagem(apontamento.Handle(),
                                "As janelas de login e de trabalho do Varelo ainda não existem no Windows: use a "
                                "linha de comando (varelo --help).");
            };
            apontamento.Mostrar();
            resultado = ExecutarLaco();
        }
    }
    if (SUCCEEDED(com)) CoUninitialize();
    return resultado;
}

}  // namespace varelo::win32
