// Pictures of the Win32 windows for the documentation, taken by
// scripts/screenshots: not a test of its own (disabled; the script runs it
// with --gtest_also_run_disabled_tests). At each picture the program writes
// <name>.pedido with the window's rectangle into VARELO_CAPTURAS and waits
// for the script to write <name>.feito once it has taken the screen.
#include "AmbienteWin32.h"
#include "TestServers.h"
#include "XlsxEscritor.h"
#include "controller/Controller.Operacoes.h"
#include "platform/Paths.h"
#include "platform/db/Conexao.h"
#include "presenter/Presenter.Operacao.h"
#include "view/win32/View.FormTelaInicial.h"
#include "view/win32/View.Ids.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

namespace varelo {
namespace {

namespace fs = std::filesystem;
namespace ids = win32::ids;
using namespace teste;

// The window's rectangle (or `largura` x `altura` from its top-left), then
// the script's answer.
void Foto(const std::string& nome, HWND janela, int largura = 0, int altura = 0) {
    ASSERT_TRUE(EsperarAte([&] { return IsWindowVisible(janela); }));
    // Painted and settled.
    std::this_thread::sleep_for(700ms);
    RECT r;
    GetWindowRect(janela, &r);
    const int l = largura ? largura : r.right - r.left, a = altura ? altura : r.bottom - r.top;
    const fs::path pasta = PastaCapturas();
    std::ofstream(pasta / (nome + ".pedido")) << r.left << " " << r.top << " " << l << " " << a << "\n";
    ASSERT_TRUE(EsperarAte([&] { return fs::exists(pasta / (nome + ".feito")); }, 30s)) << nome;
}

TEST(DISABLED_Capturas, JanelasDoWindows) {
    ASSERT_FALSE(PastaCapturas().empty()) << "VARELO_CAPTURAS names the pictures' folder";
    auto direta = Conectar(TServidor::MariaDB);
    ASSERT_TRUE(direta);
    direta->Executar("delete from produtos where codigo in (9101, 9102)");
    for (int codigo : {9101, 9102})
        direta->Executar(
            "insert into produtos (codigo, descricao, ativo, codigoncm, cfop, situacao_tributaria, cbenef) "
            "values (:c, 'CAFE TORRADO 500G', 'False', '11111111', '5.102', '000', 'ANTIGO')",
            {{"c", codigo}});
    TAmbienteWin32 a(TAmbienteWin32::KelmoPadrao());
    // The store's logo, a JPEG that the script drew: the header loads it
    // for store AÇAÍ (CNPJ 12.345.678/0005-14).
    std::error_code erro;
    fs::copy_file(PastaCapturas() / "logo.jpg", PastaErp() / "logo12345678000514.jpg", erro);

    ASSERT_TRUE(EsperarAssentar(a.Apontamento()));
    Foto("janela-apontamento", a.Apontamento());
    Teclar(VK_RETURN);

    const HWND l = a.Login();
    ASSERT_TRUE(EsperarAte([&] { return IsWindowVisible(l); }));
    Clicar(ControleDe(l, ids::edt_nome_usuario));
    Digitar("joão");
    Teclar(VK_TAB);
    Digitar("Senh@2");
    Teclar(VK_RETURN);
    ASSERT_TRUE(EsperarAte([&] { return IsWindowVisible(ControleDe(l, ids::pnl_loja)); }, 30s));
    Foto("janela-login", l);
    Teclar(VK_DOWN);
    Teclar(VK_RETURN);

    const HWND t = a.TelaInicial();
    ASSERT_TRUE(EsperarAssentar(t));
    // The menu by the keyboard: Alt, then down into Integrações, right into IMendes.
    Teclar(VK_MENU);
    Teclar(VK_DOWN);
    Teclar(VK_RIGHT);
    Foto("menu-integracoes", t, 520, 170);
    Teclar(VK_RETURN);
    ASSERT_TRUE(EsperarAte([&] { return IsWindowVisible(ControleDe(t, ids::pnlImportar)); }));
    Foto("janela-principal", t);

    // The overlay as an import shows it, with its step, counts and "Cancelar".
    auto cancelamento = std::make_shared<TCancelamento>();
    TPresenterFormLoading* sobreposicao = nullptr;
    a.Thread().NaJanela([&] {
        sobreposicao = &a.Janelas().TelaInicial().Sobreposicao();
        sobreposicao->IniciarAcompanhamento(cancelamento);
        sobreposicao->DefinirPasso(TextoPassoImportacao);
        sobreposicao->View().Mostrar(false);
    });
    TProgresso p;
    p.Passo = TextoPassoImportacao;
    p.LinhasLidas = 12345;
    p.TotalLinhas = 48000;
    sobreposicao->AoProgresso()(p);
    Foto("sobreposicao-progresso", a.Janelas().TelaInicial().Loading()->Handle());
    a.Thread().NaJanela([&] {
        sobreposicao->EncerrarAcompanhamento();
        sobreposicao->View().Esconder();
    });

    // An export: its completion dialog, then the window after it.
    Clicar(ControleDe(t, ids::spdBtnIniciarExportacao));
    const HWND conclusao = a.EsperarDialogo("Exportação");
    ASSERT_TRUE(conclusao);
    ASSERT_TRUE(EsperarAssentar(conclusao));
    Foto("dialogo-conclusao", conclusao);
    Teclar(VK_RETURN);
    ASSERT_TRUE(EsperarAte([&] { return !IsWindow(conclusao); }));
    Foto("janela-principal-exportacao", t);

    // The preview of a sheet that changes both products.
    const fs::path planilha = PastaErp() / "imendes.xlsx";
    GravarPlanilhaTextos(planilha, {TitulosIMendes(), LinhaIMendes("9101", "", "0901.21.00", "5102", "60", "18", "20"),
                                    LinhaIMendes("9102", "", "2203.00.00", "5102", "60", "18", "20")});
    Clicar(ControleDe(t, ids::spdBtnSelecionar));
    const HWND arquivo = a.EsperarDialogo();
    ASSERT_TRUE(arquivo);
    ASSERT_TRUE(EsperarAssentar(arquivo));
    Digitar(planilha.string());
    Teclar(VK_RETURN);
    ASSERT_TRUE(EsperarAte([&] { return IsWindowVisible(ControleDe(t, ids::pnlBtnImportar)); }));
    Clicar(ControleDe(t, ids::spdBtnPrevisualizar));
    const HWND previa = a.EsperarDialogo("Pré-visualização da importação");
    ASSERT_TRUE(previa);
    ASSERT_TRUE(EsperarAssentar(previa));
    Foto("dialogo-previa", previa);
    Teclar(VK_ESCAPE);
    direta->Executar("delete from produtos where codigo in (9101, 9102)");
}

}  // namespace
}  // namespace varelo
