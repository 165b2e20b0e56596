// The technician's check from the Win32 database choice window under Wine,
// driven as a technician would: "Verificar banco" on a good database and on
// one whose server refuses, and the report's window read back, copied and
// closed. Also its picture for the documentation (disabled, taken by
// scripts/screenshots-windows with the other windows).
#include "AmbienteWin32.h"
#include "TestServers.h"
#include "presenter/Presenter.FormApontamento.h"
#include "presenter/Presenter.Mensagens.h"
#include "util/Util.VariaveisGlobais.h"
#include "view/win32/View.FormApontamento.h"
#include "view/win32/View.Ids.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

namespace varelo {
namespace {

namespace fs = std::filesystem;
namespace ids = win32::ids;
using namespace teste;

bool Contem(const std::string& texto, const std::string& parte) { return texto.find(parte) != std::string::npos; }

std::string TextoDe(HWND janela, int id) { return Texto(ControleDe(janela, id)); }

// kelmo.ini: the test server, then RUIM, whose server refuses connections.
std::string KelmoComRuim(TServidor servidor) {
    TEndereco recusado = Endereco(TServidor::MariaDB);
    recusado.Porta = 1;
    const std::string nome = servidor == TServidor::Firebird ? "FIREBIRD" : "MARIADB";
    return "[" + nome + "]\r\n" + Apontamento(servidor) + "\r\n[RUIM]\r\n" + Apontamento(recusado) + "\r\n";
}

std::string AreaDeTransferencia() {
    std::string r;
    if (!OpenClipboard(nullptr)) return r;
    if (HANDLE h = GetClipboardData(CF_UNICODETEXT)) {
        if (const auto* p = static_cast<const wchar_t*>(GlobalLock(h))) {
            r = windows::Utf16ParaUtf8(p);
            GlobalUnlock(h);
        }
    }
    CloseClipboard();
    return r;
}

class VerificacaoWin32 : public ::testing::TestWithParam<TServidor> {
protected:
    // The report of the check of entry `linha`, by a click or by Alt+V.
    HWND Verificar(int linha, bool peloTeclado) {
        const HWND j = a.Apontamento();
        const HWND lista = ControleDe(j, ids::lbApontamentos);
        const HWND botao = ControleDe(j, ids::btn_verificar);
        a.Thread().NaJanela([&] { SendMessageW(lista, LB_SETCURSEL, static_cast<WPARAM>(linha), 0); });
        Ativar(j);
        if (peloTeclado) {
            Teclar('V', false, true);
        } else {
            Clicar(botao);
        }
        const std::string legenda = "Verificação do banco " + std::string(linha == 0 ? Nome() : "RUIM");
        const HWND r = EsperarJanela(legenda, 60s);
        EXPECT_TRUE(r) << legenda;
        if (!r) return nullptr;
        EXPECT_TRUE(EsperarAssentar(r));
        // The choice waits under it, disabled, its buttons offered again.
        EXPECT_FALSE(IsWindowEnabled(j));
        EXPECT_EQ(TextoDe(j, ids::lblLoginSubtitulo), TextoEscolhaBanco);
        EXPECT_TRUE(IsWindowEnabled(botao));
        EXPECT_TRUE(IsWindowEnabled(ControleDe(j, ids::btn_entrar)));
        return r;
    }
    std::string Nome() const { return GetParam() == TServidor::Firebird ? "FIREBIRD" : "MARIADB"; }
    void Fechar(HWND r, bool comEsc) {
        if (comEsc) {
            Teclar(VK_ESCAPE);
        } else {
            Clicar(ControleDe(r, ids::btnFecharVerificacao));
        }
        EXPECT_TRUE(EsperarAte([&] { return !IsWindow(r) || !IsWindowVisible(r); }));
        EXPECT_TRUE(EsperarAte([&] { return IsWindowEnabled(a.Apontamento()); }));
    }

    TAmbienteWin32 a{KelmoComRuim(GetParam())};
};

TEST_P(VerificacaoWin32, BancoBomEBancoRecusado) {
    const HWND j = a.Apontamento();
    ASSERT_TRUE(EsperarAssentar(j));
    EXPECT_EQ(TextoDe(j, ids::btn_verificar), "&Verificar banco");

    HWND r = Verificar(0, false);
    ASSERT_TRUE(r);
    EXPECT_EQ(TextoDe(r, ids::lblTituloVerificacao), "Tudo certo com o banco " + Nome());
    const HWND relatorio = ControleDe(r, ids::memRelatorioVerificacao);
    EXPECT_TRUE(GetWindowLongW(relatorio, GWL_STYLE) & ES_READONLY);
    const std::string texto = Texto(relatorio);
    EXPECT_EQ(texto.rfind("Banco " + Nome() + "\r\n  [OK]    Biblioteca cliente do ", 0), 0u) << texto;
    EXPECT_TRUE(Contem(texto, "Verificação concluída: tudo certo com o banco e a pasta.\r\n")) << texto;
    // The default button has the focus: Enter or Esc closes.
    EXPECT_EQ(Foco(r), ControleDe(r, ids::btnFecharVerificacao));
    // Within the monitor's work area.
    RECT janela, area;
    GetWindowRect(r, &janela);
    MONITORINFO mi{};
    mi.cbSize = sizeof mi;
    GetMonitorInfoW(MonitorFromWindow(r, MONITOR_DEFAULTTONEAREST), &mi);
    area = mi.rcWork;
    EXPECT_TRUE(janela.left >= area.left && janela.top >= area.top && janela.right <= area.right &&
                janela.bottom <= area.bottom);

    // "Copiar" (Alt+C): the headline, what passed, the report, with CR LF.
    Teclar('C', false, true);
    EXPECT_TRUE(EsperarAte([&] { return TextoDe(r, ids::btnCopiarVerificacao) == "&Copiado"; }));
    const std::string copiado = AreaDeTransferencia();
    EXPECT_EQ(copiado.rfind("Tudo certo com o banco " + Nome() + "\r\n", 0), 0u) << copiado;
    EXPECT_TRUE(Contem(copiado, texto)) << copiado;
    // Tab reaches the report, to scroll and select it by the keyboard; Esc
    // there still closes the window.
    Ativar(r);
    a.Thread().NaJanela([&] { SetFocus(ControleDe(r, ids::btnFecharVerificacao)); });
    Teclar(VK_TAB);
    EXPECT_TRUE(EsperarAte([&] { return Foco(r) == relatorio; }, 3s));
    Fechar(r, true);

    // The refused server, by the keyboard: what failed and what to do first.
    r = Verificar(1, true);
    ASSERT_TRUE(r);
    EXPECT_EQ(TextoDe(r, ids::lblTituloVerificacao), "Problemas encontrados: banco RUIM");
    EXPECT_EQ(TextoDe(r, ids::lblOrientacaoVerificacao).rfind("Primeiro: a conexão com o banco RUIM não abriu.", 0), 0u)
        << TextoDe(r, ids::lblOrientacaoVerificacao);
    EXPECT_TRUE(
        Contem(Texto(ControleDe(r, ids::memRelatorioVerificacao)), "  [FALHA] Conexão: não abriu (servidor 127.0.0.1"));
    Fechar(r, false);

    // The choice goes on as before: Enter opens the login of the chosen database.
    Ativar(j);
    Teclar(VK_RETURN);
    EXPECT_TRUE(EsperarAte([&] { return IsWindowVisible(a.Login()); }));
}

INSTANTIATE_TEST_SUITE_P(Servidores, VerificacaoWin32, Servidores(), NomeServidor);

// --- The picture for the documentation ---

TEST(DISABLED_Capturas, RelatorioDaVerificacao) {
    const fs::path pasta = PastaCapturas();
    ASSERT_FALSE(pasta.empty()) << "VARELO_CAPTURAS names the pictures' folder";
    TAmbienteWin32 a(KelmoComRuim(TServidor::MariaDB));
    ASSERT_TRUE(EsperarAssentar(a.Apontamento()));
    Ativar(a.Apontamento());
    Teclar('V', false, true);
    const HWND r = EsperarJanela("Verificação do banco MARIADB", 60s);
    ASSERT_TRUE(r);
    ASSERT_TRUE(EsperarAssentar(r));
    std::this_thread::sleep_for(700ms);
    RECT q;
    GetWindowRect(r, &q);
    std::ofstream(pasta / "dialogo-verificacao.pedido")
        << q.left << " " << q.top << " " << q.right - q.left << " " << q.bottom - q.top << "\n";
    ASSERT_TRUE(EsperarAte([&] { return fs::exists(pasta / "dialogo-verificacao.feito"); }, 30s));
    Teclar(VK_ESCAPE);
    ASSERT_TRUE(EsperarAte([&] { return !IsWindowVisible(r); }));
}

}  // namespace
}  // namespace varelo
