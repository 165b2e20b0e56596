#include "view/win32/View.Programa.h"

#include "controller/Controller.Aplicacao.h"
#include "util/Util.VariaveisGlobais.h"
#include "view/win32/View.Aplicacao.h"
#include "view/win32/View.Componentes.h"
#include "view/win32/View.ExceptionsController.h"
#include "view/win32/View.Imagens.h"
#include "view/win32/View.Laco.h"

#include <objbase.h>

namespace varelo::win32 {

int ExecutarJanelas() {
    // The file dialog is a COM object of the window thread's apartment.
    const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
    int resultado = 1;
    {
        TGdiPlus gdiPlus;
        RegistrarClasses();
        // The data modules first: without the installation's cipher key no
        // database can be reached, so the program stops here with the reason.
        std::unique_ptr<TModulosDeDados> modulos;
        try {
            modulos = std::make_unique<TModulosDeDados>();
        } catch (const std::exception& e) {
            TExceptionsController::TrataExcecao(TituloModulo, e);
        }
        if (modulos) {
            TJanelasVarelo janelas;
            janelas.Iniciar();
            resultado = ExecutarLaco();
        }
    }
    if (SUCCEEDED(com)) CoUninitialize();
    return resultado;
}

}  // namespace varelo::win32
