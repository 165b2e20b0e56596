#pragma once
// The program's windows under Wine, as the start-up makes them, over the
// test's own C:\kelmow (kelmo.ini listing the MariaDB test server and a
// second base, the loading animation) and run on a thread of their own; the test's thread is the operator.
#include "JanelasEmTeste.h"
#include "Operador.h"
#include "TestServers.h"
#include "controller/Controller.Aplicacao.h"
#include "view/win32/View.Aplicacao.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <string>

namespace varelo::teste {

class TAmbienteWin32 {
public:
    // `kelmo`: the content of kelmo.ini. The MariaDB client is the build's,
    // beside the test program (a test that logs in fails without it); the
    // Firebird client built beside it is put where the ERP's lies,
    // C:\kelmow\fbclient.dll.
    explicit TAmbienteWin32(const std::string& kelmo);
    ~TAmbienteWin32();

    // kelmo.ini with the given test server first (MariaDB unless told),
    // then a base named OUTRO.
    static std::string KelmoPadrao(TServidor servidor = TServidor::MariaDB);

    win32::TJanelasVarelo& Janelas() { return *FJanelas; }
    TJanelasEmTeste& Thread() { return *FThread; }
    HWND Apontamento() const { return FApontamento; }
    HWND Login() const { return FLogin; }
    HWND TelaInicial() const { return FTelaInicial; }

    // Waits for a dialog owned by one of the program's windows (message box,
    // task dialog, file dialog) whose caption is `legenda`, or any when empty.
    HWND EsperarDialogo(const std::string& legenda = "");

private:
    std::unique_ptr<TModulosDeDados> FModulos;
    std::unique_ptr<TJanelasEmTeste> FThread;
    win32::TJanelasVarelo* FJanelas = nullptr;
    HWND FApontamento = nullptr, FLogin = nullptr, FTelaInicial = nullptr;
};

// The documentation pictures' folder as Wine sees it (VARELO_CAPTURAS, a
// Linux path, on drive Z:); empty when the run takes no pictures.
std::filesystem::path PastaCapturas();

}  // namespace varelo::teste
