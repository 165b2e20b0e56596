/*
 * Prepares a throwaway installation and runs the program's windows against it. The constructor
 * wipes the ERP folder and the configuration, then rewrites them with the given kelmo.ini, the
 * Firebird client if one was built and the loading GIF. It then creates the data modules and
 * starts the windows' thread, which records the three main window handles before the constructor
 * returns. The destructor undoes this in reverse. EsperarDialogo polls the visible windows for a
 * dialog the program opened.
 */
#include "AmbienteWin32.h"

#include "TestServers.h"
#include "demo/Demo.Gif.h"
#include "platform/Paths.h"
#include "util/Util.Funcoes.h"
#include "util/Util.VariaveisGlobais.h"
#include "view/win32/View.FormApontamento.h"
#include "view/win32/View.FormLogin.h"
#include "view/win32/View.FormTelaInicial.h"

#include <cstdlib>
#include <fstream>

namespace varelo::teste {

namespace fs = std::filesystem;

// The Linux path gets backslashes and drive Z:, so "/tmp/fotos" becomes "Z:\tmp\fotos". An unset
// or empty variable yields an empty path.
fs::path PastaCapturas() {
    const char* unix = std::getenv("VARELO_CAPTURAS");
    if (!unix || !*unix) return {};
    std::string caminho = unix;
    for (char& c : caminho)
        if (c == '/') c = '\\';
    return "Z:" + caminho;
}

// For Firebird this gives "[FIREBIRD]\r\n", the server's entry line, then "\r\n[OUTRO]\r\nPONTEIRO
// OUTRO\r\n".
std::string TAmbienteWin32::KelmoPadrao(TServidor servidor) {
    const std::string nome = servidor == TServidor::Firebird ? "FIREBIRD" : "MARIADB";
    return "[" + nome + "]\r\n" + teste::Apontamento(servidor) + "\r\n[OUTRO]\r\nPONTEIRO OUTRO\r\n";
}

TAmbienteWin32::TAmbienteWin32(const std::string& kelmo) {
    InstalarInstalacaoDeTeste();
    std::error_code erro;
    // Errors go into `erro` and are ignored, so a folder left absent by the previous test does not
    // throw.
    fs::remove_all(PastaErp(), erro);
    fs::remove(CaminhoConfiguracao(), erro);
    fs::create_directories(PastaErp() / "Varelo" / "assets");
    std::ofstream(PastaErp() / "kelmo.ini", std::ios::binary) << kelmo;
    const fs::path fbclient = CaminhoExecutavel().parent_path() / "fbclient.dll";
    if (fs::exists(fbclient)) fs::copy_file(fbclient, PastaErp() / "fbclient.dll", erro);
    demo::GravarGifCarregando(PastaErp() / "Varelo" / "assets" / "loading.gif");
    TConfiguracaoInstalacao configuracao = ConfiguracaoInstalacao;
    FModulos = std::make_unique<TModulosDeDados>(configuracao);
    // The lambda runs on the windows' thread. The handles it stores are readable here because
    // TJanelasEmTeste's constructor waits until the lambda has returned.
    FThread = std::make_unique<TJanelasEmTeste>([this] {
        auto janelas = std::make_shared<win32::TJanelasVarelo>();
        FJanelas = janelas.get();
        FApontamento = janelas->Apontamento().Handle();
        FLogin = janelas->Login().Handle();
        FTelaInicial = janelas->TelaInicial().Handle();
        janelas->Iniciar();
        return janelas;
    });
}

TAmbienteWin32::~TAmbienteWin32() {
    // The windows' thread ends and destroys the windows before the data modules are released.
    FThread.reset();
    FModulos.reset();
    ApontamentoSelecionado.clear();
    std::error_code erro;
    fs::remove_all(PastaErp(), erro);
    fs::remove(CaminhoConfiguracao(), erro);
}

HWND TAmbienteWin32::EsperarDialogo(const std::string& legenda) {
    HWND achado = nullptr;
    EsperarAte([&] {
        for (const auto& [h, texto] : JanelasVisiveis()) {
            const HWND dono = GetWindow(h, GW_OWNER);
            const bool nosso = dono == FApontamento || dono == FLogin || dono == FTelaInicial;
            wchar_t classe[32] = {};
            GetClassNameW(h, classe, 32);
            const bool dialogo = std::wstring_view(classe) == L"#32770";
            // The overlay is no dialog.
            if (std::wstring_view(classe) == L"VareloLoading") continue;
            // The three main windows are skipped even though they pass the class test.
            if ((nosso || dialogo) && h != FApontamento && h != FLogin && h != FTelaInicial &&
                (legenda.empty() || texto == legenda)) {
                achado = h;
                return true;
            }
        }
        return false;
    });
    return achado;
}

}  // namespace varelo::teste
