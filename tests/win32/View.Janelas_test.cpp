// The Win32 windows under Wine on a display, driven as an operator would:
// keys and clicks through SendInput, what they show read back from the
// controls and the dialogs.
#include "AmbienteWin32.h"
#include "TestServers.h"
#include "XlsxEscritor.h"
#include "controller/Controller.Operacoes.h"
#include "platform/Paths.h"
#include "platform/db/Conexao.h"
#include "presenter/Presenter.Mensagens.h"
#include "util/Util.Funcoes.h"
#include "util/Util.VariaveisGlobais.h"
#include "view/win32/View.FormApontamento.h"
#include "view/win32/View.FormLoading.h"
#include "view/win32/View.FormPrevia.h"
#include "view/win32/View.FormTelaInicial.h"
#include "view/win32/View.Ids.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <regex>
#include <vector>

namespace varelo {
namespace {

namespace fs = std::filesystem;
namespace ids = win32::ids;
using namespace teste;

// The text of a control of a window.
std::string TextoDe(HWND janela, int id) { return Texto(ControleDe(janela, id)); }
bool VisivelDe(HWND janela, int id) { return IsWindowVisible(ControleDe(janela, id)); }

// Answers the next dialog: its texts, then the button pressed.
std::string Responder(TAmbienteWin32& a, const std::string& legenda, const std::string& botao) {
    const HWND d = a.EsperarDialogo(legenda);
    if (!d) return "(nenhum diálogo " + legenda + ")";
    EsperarAssentar(d);
    const std::string textos = TextosDoDialogo(d);
    const HWND b = BotaoDoDialogo(d, botao);
    if (!b) return textos + "\n(sem o botão " + botao + ")";
    Pressionar(b);
    EsperarAte([&] { return !IsWindow(d) || !IsWindowVisible(d); });
    return textos;
}

bool Contem(const std::string& texto, const std::string& parte) { return texto.find(parte) != std::string::npos; }

class JanelasWin32 : public ::testing::Test {
protected:
    void Entrar() {
        Ativar(a.Apontamento());
        Teclar(VK_RETURN);
        ASSERT_TRUE(EsperarAte([&] { return IsWindowVisible(a.Login()); }));
    }
    TAmbienteWin32 a{TAmbienteWin32::KelmoPadrao()};
};

TEST_F(JanelasWin32, EscolhaDoBancoComEnterEntregaALinhaEAbreOLogin) {
    const HWND j = a.Apontamento();
    ASSERT_EQ(EsperarJanela("Varelo v" + VersaoExecutavel()), j);
    EXPECT_EQ(TextoDe(j, ids::lblLoginTitulo), "Varelo");
    EXPECT_EQ(TextoDe(j, ids::lblLoginSubtitulo), TextoEscolhaBanco);
    EXPECT_EQ(TextoDe(j, ids::lblVersao), "v" + VersaoExecutavel());
    const HWND lista = ControleDe(j, ids::lbApontamentos);
    ASSERT_EQ(SendMessageW(lista, LB_GETCOUNT, 0, 0), 2);
    EXPECT_EQ(SendMessageW(lista, LB_GETCURSEL, 0, 0), 0);
    Ativar(j);
    EXPECT_EQ(Foco(j), lista);
    // The arrow keys move the choice; Enter, wherever the focus is, chooses.
    Teclar(VK_DOWN);
    EXPECT_TRUE(EsperarAte([&] { return SendMessageW(lista, LB_GETCURSEL, 0, 0) == 1; }));
    Teclar(VK_UP);
    Teclar(VK_RETURN);
    ASSERT_TRUE(EsperarAte([&] { return IsWindowVisible(a.Login()); }));
    EXPECT_FALSE(IsWindowVisible(j));
    std::string escolhido;
    a.Thread().NaJanela([&] { escolhido = ApontamentoSelecionado; });
    EXPECT_EQ(escolhido, Apontamento(TServidor::MariaDB));
    // The login's title and subtitle come from its presenter; the focus is in the name.
    EXPECT_EQ(TextoDe(a.Login(), ids::lblLoginTituloLogin), "Varelo");
    EXPECT_EQ(TextoDe(a.Login(), ids::lblLoginSubtituloLogin), TextoSubtituloLogin);
    EXPECT_EQ(Foco(a.Login()), ControleDe(a.Login(), ids::edt_nome_usuario));
}

TEST_F(JanelasWin32, CaminhoDoTabNoLogin) {
    Entrar();
    const HWND l = a.Login();
    const HWND nome = ControleDe(l, ids::edt_nome_usuario), senha = ControleDe(l, ids::edt_senha);
    const auto focoEm = [&](HWND esperado) { return EsperarAte([&] { return Foco(l) == esperado; }, 3s); };
    ASSERT_TRUE(focoEm(nome));
    // Tab runs name, password, Lembrar-me, Entrar, Cancelar, "Acesse outro
    // banco" and round again (the store list is hidden); Shift+Tab back.
    const std::vector<HWND> ordem{nome,
                                  senha,
                                  ControleDe(l, ids::ChkLembrarme),
                                  ControleDe(l, ids::btn_entrar_login),
                                  ControleDe(l, ids::btn_cancelar),
                                  ControleDe(l, ids::btn_servidor),
                                  nome};
    for (size_t i = 1; i < ordem.size(); ++i) {
        Teclar(VK_TAB);
        EXPECT_TRUE(focoEm(ordem[i])) << "Tab " << i;
    }
    for (size_t i = ordem.size() - 1; i-- > 0;) {
        Teclar(VK_TAB, true);
        EXPECT_TRUE(focoEm(ordem[i])) << "Shift+Tab " << i;
    }
    // Alt+L is "Lembrar-me" (the captionless window's system menu stays
    // shut, and the clicks after it still arrive).
    Teclar('L', false, true);
    EXPECT_TRUE(EsperarAte(
        [&] { return SendMessageW(ControleDe(l, ids::ChkLembrarme), BM_GETCHECK, 0, 0) == BST_CHECKED; }, 3s));
    Clicar(ControleDe(l, ids::ChkLembrarme));
    EXPECT_TRUE(EsperarAte(
        [&] { return SendMessageW(ControleDe(l, ids::ChkLembrarme), BM_GETCHECK, 0, 0) == BST_UNCHECKED; }, 3s));
    // Enter in the name goes to the password; the name is upper case as typed.
    Clicar(nome);
    Digitar("joão");
    EXPECT_EQ(Texto(nome), "JOÃO");
    Teclar(VK_RETURN);
    EXPECT_TRUE(focoEm(senha));
}

TEST_F(JanelasWin32, NomeVazioDizInformeOUsuario) {
    Entrar();
    const HWND l = a.Login();
    Clicar(ControleDe(l, ids::edt_senha));
    Digitar("x");
    Teclar(VK_RETURN);
    EXPECT_EQ(Responder(a, "Varelo", "OK"), TextoInformeUsuario);
    EXPECT_TRUE(EsperarAte([&] { return Foco(l) == ControleDe(l, ids::edt_nome_usuario); }, 3s));
    EXPECT_FALSE(VisivelDe(l, ids::pnl_loja));
}

TEST_F(JanelasWin32, AcesseOutroBancoVoltaAEscolha) {
    Entrar();
    Clicar(ControleDe(a.Login(), ids::btn_servidor));
    EXPECT_TRUE(EsperarAte([&] { return IsWindowVisible(a.Apontamento()); }));
    EXPECT_FALSE(IsWindowVisible(a.Login()));
}

// On the MariaDB and Firebird test servers, with the Windows build's client
// DLLs (the Firebird one where the ERP's lies, C:\kelmow\fbclient.dll).
class JanelasWin32NoServidor : public ::testing::TestWithParam<TServidor> {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(PrepararProdutos());
        Ativar(a.Apontamento());
        Teclar(VK_RETURN);
        ASSERT_TRUE(EsperarAte([&] { return IsWindowVisible(a.Login()); }));
    }
    void PrepararProdutos() {
        direta = Conectar(GetParam());
        ASSERT_TRUE(direta);
        Limpar();
        for (int codigo : {9101, 9102})
            direta->Executar(
                "insert into produtos (codigo, descricao, ativo, codigoncm, cfop, situacao_tributaria, cbenef) "
                "values (:c, 'TESTE JANELA', 'False', '11111111', '5.102', '000', 'ANTIGO')",
                {{"c", codigo}});
    }
    void TearDown() override {
        if (direta) Limpar();
    }
    void Limpar() { direta->Executar("delete from produtos where codigo in (9101, 9102)"); }
    std::string Produto(int codigo) {
        auto c = direta->Consultar(
            "select codigoncm, cfop, situacao_tributaria, cbenef from produtos where codigo = :c", {{"c", codigo}});
        if (!c->Proximo()) return "ausente";
        std::string r;
        for (size_t i = 0; i < c->Campos().size(); ++i) r += (i ? "|" : "") + c->Valor(i).AsString();
        return r;
    }
    void Logar(const std::string& nome, const std::string& senha) {
        const HWND l = a.Login();
        Clicar(ControleDe(l, ids::edt_nome_usuario));
        Digitar(nome);
        Teclar(VK_TAB);
        Digitar(senha);
        Teclar(VK_RETURN);
    }
    // Logs in as JOÃO and enters with his second store (AÇAÍ).
    void EntrarNaLoja() {
        Logar("joão", "Senh@2");
        const HWND l = a.Login();
        ASSERT_TRUE(EsperarAte([&] { return VisivelDe(l, ids::pnl_loja); }, 30s));
        Teclar(VK_DOWN);
        Teclar(VK_RETURN);
        ASSERT_TRUE(EsperarAte([&] { return IsWindowVisible(a.TelaInicial()); }));
    }
    fs::path Planilha() {
        const fs::path p = PastaErp() / "imendes.xlsx";
        GravarPlanilhaTextos(p, {TitulosIMendes(), LinhaIMendes("9101", "", "0901.21.00", "5102", "60", "18", "20"),
                                 LinhaIMendes("9102", "", "2203.00.00", "5102", "60", "18", "20")});
        return p;
    }
    // "Selecionar um arquivo...": the path typed in the system's dialog, Enter.
    void Escolher(const fs::path& arquivo) {
        const HWND t = a.TelaInicial();
        Clicar(ControleDe(t, ids::spdBtnSelecionar));
        const HWND d = a.EsperarDialogo();
        ASSERT_TRUE(d) << "no file dialog";
        ASSERT_TRUE(EsperarAssentar(d));
        Digitar(arquivo.string());
        Teclar(VK_RETURN);
        ASSERT_TRUE(EsperarAte([&] { return !IsWindow(d) || !IsWindowVisible(d); }));
    }
    // The import's backup, cut to this test's two products, so that a
    // restore leaves the shared test database's other rows as the seed left
    // them; empty when the import wrote none.
    fs::path BackupDosDois() {
        fs::path completo;
        for (const auto& e : fs::directory_iterator(PastaErp() / "Varelo"))
            if (e.path().filename().string().rfind("Backup_Produtos_", 0) == 0) completo = e.path();
        if (completo.empty()) return {};
        const fs::path backup = PastaErp() / "Varelo" / "Backup_Produtos_010126_120000.csv";
        std::ifstream entrada(completo, std::ios::binary);
        std::ofstream saida(backup, std::ios::binary);
        std::string linha;
        for (bool cabecalho = true; std::getline(entrada, linha); cabecalho = false) {
            const std::string codigo = linha.substr(0, linha.find(';'));
            if (cabecalho || codigo == "9101" || codigo == "9102" || codigo == "\"9101\"" || codigo == "\"9102\"")
                saida << linha << "\n";
        }
        return backup;
    }
    bool Esperar() {
        return EsperarAte(
                   [&] {
                       bool andamento = true;
                       a.Thread().NaJanela(
                           [&] { andamento = a.Janelas().TelaInicial().Presenter().OperacaoEmAndamento(); });
                       return !andamento;
                   },
                   60s) ||
               (Fotografar("esperar"), false);
    }

    TAmbienteWin32 a{TAmbienteWin32::KelmoPadrao(GetParam())};
    std::unique_ptr<db::TConexao> direta;
};

TEST_P(JanelasWin32NoServidor, LoginRecusadoDizQueUsuarioOuSenhaSaoInvalidos) {
    Logar("admin", "errada");
    EXPECT_EQ(Responder(a, "Varelo", "OK"), TextoUsuarioSenhaInvalidos);
    const HWND l = a.Login();
    // Most often the password was mistyped: it is emptied, the name stays.
    EXPECT_TRUE(EsperarAte([&] { return Foco(l) == ControleDe(l, ids::edt_senha); }, 3s));
    EXPECT_EQ(TextoDe(l, ids::edt_nome_usuario), "ADMIN");
    EXPECT_EQ(TextoDe(l, ids::edt_senha), "");
    EXPECT_FALSE(VisivelDe(l, ids::pnl_loja));
}

TEST_P(JanelasWin32NoServidor, LoginLojaImportacaoPreviaECancelamento) {
    ASSERT_NO_FATAL_FAILURE(EntrarNaLoja());
    const HWND t = a.TelaInicial();
    // The caption names the open database, as the login did.
    const std::string banco = GetParam() == teste::TServidor::Firebird ? "FIREBIRD" : "MARIADB";
    EXPECT_EQ(Texto(t), "Varelo v" + VersaoExecutavel() + " - Banco de dados: " + banco);
    EXPECT_EQ(TextoDe(t, ids::lblTituloLoja), "Loja: 5 - LOJA AÇAÍ (AÇAÍ)");
    EXPECT_EQ(TextoDe(t, ids::lblTituloCNPJ), "CNPJ: 12.345.678/0005-14");
    EXPECT_EQ(TextoDe(t, ids::lblTituloUsuario), "Operador(a): 2 - JOÃO");
    EXPECT_FALSE(VisivelDe(t, ids::pnlImportar));

    // Integrações > IMendes > Exportação e Importação.
    PostMessageW(t, WM_COMMAND, ids::SMIMendesExportacaoImportacao, 0);
    ASSERT_TRUE(EsperarAte([&] { return VisivelDe(t, ids::pnlImportar); }));
    EXPECT_EQ(TextoDe(t, ids::lblTituloModulo), TextoTituloModuloIMendes);
    EXPECT_FALSE(VisivelDe(t, ids::pnlBtnImportar));

    // The choice, then the import: its question (answered "Importar"), then
    // its completion dialog.
    const fs::path planilha = Planilha();
    ASSERT_NO_FATAL_FAILURE(Escolher(planilha));
    EXPECT_EQ(TextoDe(t, ids::lblNomeArquivo), planilha.string());
    EXPECT_TRUE(VisivelDe(t, ids::pnlBtnImportar));
    EXPECT_FALSE(VisivelDe(t, ids::lblAtencao));
    Clicar(ControleDe(t, ids::spdBtnImportar));
    const std::string pergunta = Responder(a, "Importação", "Importar");
    EXPECT_TRUE(Contem(pergunta, "Importar a planilha?")) << pergunta;
    EXPECT_TRUE(Contem(pergunta, "Produtos que serão alterados: 2")) << pergunta;
    const std::string conclusao = Responder(a, "Importação", "Fechar");
    EXPECT_TRUE(Contem(conclusao, TextoImportacaoConcluida)) << conclusao;
    EXPECT_TRUE(std::regex_search(
        conclusao, std::regex("Tempo de execução: (?:\\d+[,.]\\d s|\\d+ min \\d\\d s|\\d+ h \\d\\d min \\d\\d s)")))
        << conclusao;
    ASSERT_TRUE(Esperar());
    EXPECT_EQ(TextoDe(t, ids::lblProgressoTitulo), TextoImportacaoConcluida);
    EXPECT_EQ(TextoDe(t, ids::lblNomeArquivo), "");
    EXPECT_FALSE(VisivelDe(t, ids::pnlBtnImportar));
    EXPECT_EQ(Produto(9101), "09012100|5.102|060|SP810001");

    // The preview of a sheet that changes 9102 back: the dialog lists what
    // would change, and closing it writes nothing.
    direta->Executar("update produtos set codigoncm = '11111111' where codigo = 9102");
    ASSERT_NO_FATAL_FAILURE(Escolher(Planilha()));
    Clicar(ControleDe(t, ids::spdBtnPrevisualizar));
    const HWND previa = a.EsperarDialogo("Pré-visualização da importação");
    ASSERT_TRUE(previa);
    EsperarAssentar(previa);
    const HWND tabela = ControleDe(previa, ids::tblAlteracoes);
    EXPECT_EQ(ListView_GetItemCount(tabela), 1);
    wchar_t celula[64] = {};
    // The code first, right-aligned; the new value last.
    ListView_GetItemText(tabela, 0, 0, celula, 64);
    EXPECT_EQ(std::wstring(celula), L"9102");
    LVCOLUMNW coluna{};
    coluna.mask = LVCF_FMT;
    ASSERT_TRUE(ListView_GetColumn(tabela, 0, &coluna));
    EXPECT_EQ(coluna.fmt & LVCFMT_JUSTIFYMASK, LVCFMT_RIGHT);
    ListView_GetItemText(tabela, 0, 4, celula, 64);
    EXPECT_EQ(std::wstring(celula), L"22030000");
    EXPECT_TRUE(Contem(TextoDe(previa, ids::lblResumo), "Produtos que serão alterados: 1"))
        << TextoDe(previa, ids::lblResumo);
    // Enter answers "Fechar", the default: nothing is imported.
    Ativar(previa);
    Teclar(VK_RETURN);
    EXPECT_TRUE(EsperarAte([&] { return !IsWindowVisible(previa); }));
    ASSERT_TRUE(Esperar());
    EXPECT_EQ(TextoDe(t, ids::lblProgressoTitulo), TextoPreviaConcluida);
    EXPECT_EQ(Produto(9102), "11111111|5.102|060|SP810001");

    // Importar asks first, and its question's Cancelar writes nothing. (An
    // Esc behind the click raced the short count that comes before the
    // question: it cancelled the count or reached the question, as the
    // machine's load had it. Esc during a running import is the desktop
    // day's.)
    EXPECT_TRUE(VisivelDe(t, ids::pnlBtnImportar));
    Clicar(ControleDe(t, ids::spdBtnImportar));
    const std::string recusada = Responder(a, "Importação", "Cancelar");
    EXPECT_TRUE(Contem(recusada, "Importar a planilha?")) << recusada;
    ASSERT_TRUE(Esperar());
    EXPECT_EQ(TextoDe(t, ids::lblProgressoTitulo), TextoImportacaoNaoRealizada);
    EXPECT_EQ(Produto(9102), "11111111|5.102|060|SP810001");
    EXPECT_FALSE(IsWindowVisible(a.Janelas().TelaInicial().Loading()->Handle()));
}

TEST_P(JanelasWin32NoServidor, ExportacaoConcluiEFalhaDaImportacaoVaiAoPainelEAMensagem) {
    ASSERT_NO_FATAL_FAILURE(EntrarNaLoja());
    const HWND t = a.TelaInicial();
    PostMessageW(t, WM_COMMAND, ids::SMIMendesExportacaoImportacao, 0);
    ASSERT_TRUE(EsperarAte([&] { return VisivelDe(t, ids::pnlExportacao); }));
    Clicar(ControleDe(t, ids::spdBtnIniciarExportacao));
    const std::string conclusao = Responder(a, "Exportação", "Fechar");
    EXPECT_TRUE(Contem(conclusao, TextoExportacaoConcluida)) << conclusao;
    ASSERT_TRUE(Esperar());
    EXPECT_EQ(TextoDe(t, ids::lblProgressoTitulo), TextoExportacaoConcluida);

    // A sheet of another kind: refused before the backup, the message in a
    // box and in the progress panel, which says what failed.
    const fs::path xls = PastaErp() / "antiga.xls";
    GravarPlanilhaTextos(xls, {TitulosIMendes()});
    ASSERT_NO_FATAL_FAILURE(Escolher(xls));
    Clicar(ControleDe(t, ids::spdBtnImportar));
    const std::string falha = Responder(a, "Varelo", "OK");
    EXPECT_TRUE(Contem(falha, "Tipo de arquivo não suportado")) << falha;
    ASSERT_TRUE(Esperar());
    EXPECT_EQ(TextoDe(t, ids::lblProgressoTitulo), TextoImportacaoFalhou);
    EXPECT_TRUE(Contem(TextoDe(t, ids::lblProgressoSubtitulo), "Tipo de arquivo não suportado"));
    EXPECT_EQ(Produto(9101), "11111111|5.102|000|ANTIGO");
    // "Selecionar um arquivo..." painted whole after the failure.
    EXPECT_EQ(CorNaTela(ControleDe(t, ids::spdBtnSelecionar), 10, 20), win32::CorBotaoVerde);
}

TEST_P(JanelasWin32NoServidor, RestauracaoPerguntaECancelarEOPadrao) {
    ASSERT_NO_FATAL_FAILURE(EntrarNaLoja());
    const HWND t = a.TelaInicial();
    PostMessageW(t, WM_COMMAND, ids::SMIMendesExportacaoImportacao, 0);
    ASSERT_TRUE(EsperarAte([&] { return VisivelDe(t, ids::pnlImportar); }));
    // An import writes the backup of the products as they were.
    ASSERT_NO_FATAL_FAILURE(Escolher(Planilha()));
    Clicar(ControleDe(t, ids::spdBtnImportar));
    Responder(a, "Importação", "Importar");
    Responder(a, "Importação", "Fechar");
    ASSERT_TRUE(Esperar());
    ASSERT_EQ(Produto(9101), "09012100|5.102|060|SP810001");
    const fs::path backup = BackupDosDois();
    ASSERT_FALSE(backup.empty());

    // Integrações > IMendes > Restaurar backup...: the file typed in the
    // dialog, then the question, whose default button writes nothing.
    const auto restaurar = [&] {
        PostMessageW(t, WM_COMMAND, ids::SMRestaurarBackup, 0);
        const HWND d = a.EsperarDialogo("Restaurar backup");
        ASSERT_TRUE(d) << "no file dialog";
        ASSERT_TRUE(EsperarAssentar(d));
        Digitar(backup.string());
        Teclar(VK_RETURN);
    };
    ASSERT_NO_FATAL_FAILURE(restaurar());
    const HWND pergunta = a.EsperarDialogo("Restauração");
    ASSERT_TRUE(pergunta);
    ASSERT_TRUE(EsperarAssentar(pergunta));
    const std::string texto = TextosDoDialogo(pergunta);
    EXPECT_TRUE(Contem(texto, "Restaurar o backup?")) << texto;
    EXPECT_TRUE(Contem(texto, "Produtos que serão alterados: 2")) << texto;
    EXPECT_TRUE(BotaoDoDialogo(pergunta, "Restaurar"));
    Teclar(VK_RETURN);
    ASSERT_TRUE(EsperarAte([&] { return !IsWindow(pergunta); }));
    ASSERT_TRUE(Esperar());
    EXPECT_EQ(TextoDe(t, ids::lblProgressoTitulo), TextoRestauracaoNaoRealizada);
    EXPECT_EQ(Produto(9101), "09012100|5.102|060|SP810001");

    // Again, and "Restaurar": the products as the backup had them.
    ASSERT_NO_FATAL_FAILURE(restaurar());
    EXPECT_TRUE(Contem(Responder(a, "Restauração", "Restaurar"), "Restaurar o backup?"));
    const std::string conclusao = Responder(a, "Restauração", "Fechar");
    EXPECT_TRUE(Contem(conclusao, TextoRestauracaoConcluida)) << conclusao;
    ASSERT_TRUE(Esperar());
    EXPECT_EQ(Produto(9101), "11111111|5.102|000|ANTIGO");
}

INSTANTIATE_TEST_SUITE_P(Servidores, JanelasWin32NoServidor, Servidores(), NomeServidor);

// A whole day by the keyboard alone: the database, the login and the store,
// the menu, the sheet typed in the file dialog, the preview, the import and
// its question, the export and the restore. At each step the focus is where
// the operator goes on, and shows.
class DiaPeloTeclado : public JanelasWin32NoServidor {
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(PrepararProdutos()); }
    bool FocoEm(HWND esperado) {
        return EsperarAte([&] { return Foco(esperado) == esperado; }, 5s);
    }
    // Integrações (Alt+I) > IMendes (I) > the item's letter.
    void Menu(char item) {
        Teclar('I', false, true);
        Teclar('I');
        Teclar(static_cast<WORD>(item));
    }
    // A completion box: its texts, closed with Esc.
    std::string FecharConclusao(const std::string& legenda) {
        const HWND d = a.EsperarDialogo(legenda);
        if (!d) return "(nenhum diálogo " + legenda + ")";
        EsperarAssentar(d);
        const std::string textos = TextosDoDialogo(d);
        Fotografar("conclusao-" + legenda);
        Teclar(VK_ESCAPE);
        if (!EsperarAte([&] { return !IsWindow(d) || !IsWindowVisible(d); }, 5s))
            ADD_FAILURE() << "Esc did not close " << legenda;
        return textos;
    }
    // A question answered by its button's letter; its texts.
    std::string ResponderComLetra(const std::string& legenda, char letra) {
        const HWND d = a.EsperarDialogo(legenda);
        if (!d) return "(nenhum diálogo " + legenda + ")";
        EsperarAssentar(d);
        const std::string textos = TextosDoDialogo(d);
        Fotografar("pergunta-" + legenda);
        Teclar(static_cast<WORD>(letra), false, true);
        if (!EsperarAte([&] { return !IsWindow(d) || !IsWindowVisible(d); }, 5s))
            ADD_FAILURE() << "Alt+" << letra << " did not answer " << legenda;
        return textos;
    }
};

TEST_P(DiaPeloTeclado, DoBancoARestauracaoSemOMouse) {
    // The database choice: the list has the focus; Enter chooses.
    const HWND j = a.Apontamento();
    ASSERT_TRUE(EsperarAssentar(j));
    EXPECT_TRUE(FocoEm(ControleDe(j, ids::lbApontamentos)));
    Teclar(VK_RETURN);

    // The login: the name, Tab, the password, Enter; the store list, Enter.
    const HWND l = a.Login();
    ASSERT_TRUE(EsperarAte([&] { return IsWindowVisible(l); }));
    const HWND nome = ControleDe(l, ids::edt_nome_usuario), senha = ControleDe(l, ids::edt_senha);
    ASSERT_TRUE(FocoEm(nome));
    Digitar("joão");
    Teclar(VK_TAB);
    ASSERT_TRUE(FocoEm(senha));
    Digitar("Senh@2");
    Teclar(VK_RETURN);
    ASSERT_TRUE(EsperarAte([&] { return VisivelDe(l, ids::pnl_loja); }, 30s));
    const HWND lojas = ControleDe(l, ids::cbx_lojas);
    EXPECT_TRUE(EsperarAte([&] { return Foco(l) == lojas || GetParent(Foco(l)) == lojas; }, 5s));
    Teclar(VK_DOWN);
    Teclar(VK_RETURN);
    const HWND t = a.TelaInicial();
    ASSERT_TRUE(EsperarAte([&] { return IsWindowVisible(t); }));
    ASSERT_TRUE(EsperarAssentar(t));
    EXPECT_EQ(TextoDe(t, ids::lblTituloLoja), "Loja: 5 - LOJA AÇAÍ (AÇAÍ)");

    // The menu by its letters: the module opens with the focus on Exportar.
    Menu('E');
    ASSERT_TRUE(EsperarAte([&] { return VisivelDe(t, ids::pnlImportar); }));
    const HWND exportar = ControleDe(t, ids::spdBtnIniciarExportacao),
               selecionar = ControleDe(t, ids::spdBtnSelecionar),
               previsualizar = ControleDe(t, ids::spdBtnPrevisualizar), importar = ControleDe(t, ids::spdBtnImportar);
    EXPECT_TRUE(FocoEm(exportar));
    Fotografar("teclado-modulo");

    // Tab to "Selecionar um arquivo...", Space; the path typed, Enter.
    Teclar(VK_TAB);
    ASSERT_TRUE(FocoEm(selecionar));
    EXPECT_TRUE(FocoVisivel(selecionar));
    Teclar(VK_SPACE);
    const HWND dialogo = a.EsperarDialogo();
    ASSERT_TRUE(dialogo) << "no file dialog";
    ASSERT_TRUE(EsperarAssentar(dialogo));
    const fs::path planilha = Planilha();
    Digitar(planilha.string());
    Teclar(VK_RETURN);
    ASSERT_TRUE(EsperarAte([&] { return !IsWindow(dialogo) || !IsWindowVisible(dialogo); }));
    EXPECT_EQ(TextoDe(t, ids::lblNomeArquivo), planilha.string());
    // The next step: Pré-visualizar.
    ASSERT_TRUE(FocoEm(previsualizar));
    EXPECT_TRUE(FocoVisivel(previsualizar));

    // Enter previews; the dialog's Fechar has the focus; Esc closes it and
    // writes nothing; the focus goes on to Importar.
    Teclar(VK_RETURN);
    const HWND previa = a.EsperarDialogo("Pré-visualização da importação");
    ASSERT_TRUE(previa);
    ASSERT_TRUE(EsperarAssentar(previa));
    EXPECT_TRUE(FocoEm(ControleDe(previa, ids::btnFecharPrevia)));
    Fotografar("teclado-previa");
    Teclar(VK_ESCAPE);
    ASSERT_TRUE(EsperarAte([&] { return !IsWindowVisible(previa); }));
    ASSERT_TRUE(Esperar());
    EXPECT_EQ(Produto(9101), "11111111|5.102|000|ANTIGO");
    ASSERT_TRUE(FocoEm(importar));

    // Enter imports after the question, answered with Alt+I; Esc closes the
    // completion; no sheet is chosen any more: the focus is on Selecionar.
    Teclar(VK_RETURN);
    const std::string pergunta = ResponderComLetra("Importação", 'I');
    EXPECT_TRUE(Contem(pergunta, "Importar a planilha?")) << pergunta;
    const std::string conclusao = FecharConclusao("Importação");
    EXPECT_TRUE(Contem(conclusao, TextoImportacaoConcluida)) << conclusao;
    ASSERT_TRUE(Esperar());
    EXPECT_EQ(Produto(9101), "09012100|5.102|060|SP810001");
    EXPECT_TRUE(FocoEm(selecionar));
    Fotografar("teclado-importacao");
    // "Selecionar um arquivo..." moved up as the file's name went: painted
    // whole, its upper part too.
    EXPECT_EQ(CorNaTela(selecionar, 10, 20), win32::CorBotaoVerde);

    // Shift+Tab back to Exportar, Enter; Esc closes its completion; the
    // focus stays on Exportar.
    Teclar(VK_TAB, true);
    ASSERT_TRUE(FocoEm(exportar));
    Teclar(VK_RETURN);
    const std::string exportacao = FecharConclusao("Exportação");
    EXPECT_TRUE(Contem(exportacao, TextoExportacaoConcluida)) << exportacao;
    ASSERT_TRUE(Esperar());
    EXPECT_EQ(TextoDe(t, ids::lblProgressoTitulo), TextoExportacaoConcluida);
    EXPECT_TRUE(FocoEm(exportar));

    // The restore by the menu (R): the backup typed in its dialog, the
    // question answered with Alt+R, the completion closed with Esc.
    const fs::path backup = BackupDosDois();
    ASSERT_FALSE(backup.empty());
    Menu('R');
    const HWND restaurar = a.EsperarDialogo("Restaurar backup");
    ASSERT_TRUE(restaurar) << "no file dialog";
    ASSERT_TRUE(EsperarAssentar(restaurar));
    Digitar(backup.string());
    Teclar(VK_RETURN);
    const std::string restauracao = ResponderComLetra("Restauração", 'R');
    EXPECT_TRUE(Contem(restauracao, "Restaurar o backup?")) << restauracao;
    const std::string restaurado = FecharConclusao("Restauração");
    EXPECT_TRUE(Contem(restaurado, TextoRestauracaoConcluida)) << restaurado;
    ASSERT_TRUE(Esperar());
    EXPECT_EQ(Produto(9101), "11111111|5.102|000|ANTIGO");
    EXPECT_TRUE(FocoEm(selecionar));
    EXPECT_EQ(CorNaTela(selecionar, 10, 20), win32::CorBotaoVerde);
}

INSTANTIATE_TEST_SUITE_P(Servidores, DiaPeloTeclado, ::testing::Values(TServidor::MariaDB), NomeServidor);

// Cancelling an import while it writes: another session holds product
// 9101's row (a till's open sale), so the import waits in its update until
// the test lets go, after the cancel. The overlay's Cancelar, then Esc: each
// time the message names the backup and no product changed.
class ImportacaoEmAndamento : public DiaPeloTeclado {};

TEST_P(ImportacaoEmAndamento, CancelarEEscDuranteAGravacaoNaoAlteramNadaENomeiamOBackup) {
    Ativar(a.Apontamento());
    Teclar(VK_RETURN);
    ASSERT_TRUE(EsperarAte([&] { return IsWindowVisible(a.Login()); }));
    ASSERT_NO_FATAL_FAILURE(EntrarNaLoja());
    const HWND t = a.TelaInicial();
    PostMessageW(t, WM_COMMAND, ids::SMIMendesExportacaoImportacao, 0);
    ASSERT_TRUE(EsperarAte([&] { return VisivelDe(t, ids::pnlImportar); }));
    for (const bool comEsc : {false, true}) {
        SCOPED_TRACE(comEsc ? "Esc" : "Cancelar");
        ASSERT_NO_FATAL_FAILURE(Escolher(Planilha()));
        auto trava = Conectar(GetParam());
        ASSERT_TRUE(trava);
        trava->IniciarTransacao();
        trava->Executar("update produtos set descricao = descricao where codigo = 9101");
        // Pressed as the keyboard does: the cancel is what is tried here.
        Pressionar(ControleDe(t, ids::spdBtnImportar));
        EXPECT_TRUE(Contem(Responder(a, "Importação", "Importar"), "Importar a planilha?"));
        // The backup is written and the update waits for the row.
        const HWND sobreposicao = a.Janelas().TelaInicial().Loading()->Handle();
        const HWND cancelar = ControleDe(sobreposicao, ids::btnCancelar);
        ASSERT_TRUE(EsperarAte(
            [&] { return IsWindowVisible(cancelar) && TextoDe(sobreposicao, ids::lblPasso) == TextoPassoImportacao; },
            30s))
            << TextoDe(sobreposicao, ids::lblPasso);
        Fotografar(std::string("cancelamento-") + (comEsc ? "esc" : "botao"));
        if (comEsc) {
            EXPECT_TRUE(EsperarAte([&] { return Foco(sobreposicao) == cancelar; }, 3s));
            Teclar(VK_ESCAPE);
        } else {
            Clicar(cancelar);
        }
        EXPECT_TRUE(EsperarAte([&] { return VisivelDe(sobreposicao, ids::lblCancelamento); }, 5s) ||
                    (Fotografar("cancelamento-sem-aviso"), false));
        // The row is let go: the update goes on, sees the cancel, rolls back.
        trava->Rollback();
        const std::string mensagem = Responder(a, "Varelo", "OK");
        EXPECT_TRUE(Contem(mensagem, TextoOperacaoCancelada)) << mensagem;
        EXPECT_TRUE(Contem(mensagem, "Backup_Produtos_")) << mensagem;
        ASSERT_TRUE(Esperar());
        EXPECT_EQ(TextoDe(t, ids::lblProgressoTitulo), TextoCancelada);
        EXPECT_EQ(Produto(9101), "11111111|5.102|000|ANTIGO");
        EXPECT_EQ(Produto(9102), "11111111|5.102|000|ANTIGO");
        EXPECT_FALSE(IsWindowVisible(sobreposicao));
    }
}

INSTANTIATE_TEST_SUITE_P(Servidores, ImportacaoEmAndamento, ::testing::Values(TServidor::MariaDB), NomeServidor);

// A day at the display's scale: 96 DPI, or the DPI that the run gives Wine
// (VARELO_WINE_DPI, 144 for Windows' 150 % on 1366x768). Each window lies in
// the screen's work area, every control in its parent, and no text is cut:
// the database choice, the login, the main window after an import and after
// an export, the file dialog, the preview, the question and the completion.
class DiaNaEscala : public DiaPeloTeclado {};

TEST_P(DiaNaEscala, CadaJanelaNaAreaDeTrabalhoComTextosInteiros) {
    const char* pedido = std::getenv("VARELO_WINE_DPI");
    const UINT esperado = pedido && *pedido ? static_cast<UINT>(std::stoi(pedido)) : 96;
    const std::string escala = std::to_string(esperado);
    const HWND j = a.Apontamento();
    ASSERT_TRUE(EsperarAssentar(j));
    UINT dpi = 0;
    a.Thread().NaJanela([&] { dpi = a.Janelas().Apontamento().Dpi(); });
    ASSERT_EQ(dpi, esperado) << "the windows are laid out at another DPI than the run gives Wine";
    Fotografar(escala + "-apontamento");
    EXPECT_EQ(ForaDeVista(j), "");
    Teclar(VK_RETURN);

    const HWND l = a.Login();
    ASSERT_TRUE(EsperarAte([&] { return IsWindowVisible(l); }));
    ASSERT_TRUE(FocoEm(ControleDe(l, ids::edt_nome_usuario)));
    EXPECT_EQ(ForaDeVista(l), "");
    Digitar("joão");
    Teclar(VK_TAB);
    Digitar("Senh@2");
    Teclar(VK_RETURN);
    ASSERT_TRUE(EsperarAte([&] { return VisivelDe(l, ids::pnl_loja); }, 30s));
    Fotografar(escala + "-login");
    EXPECT_EQ(ForaDeVista(l), "");
    Teclar(VK_DOWN);
    Teclar(VK_RETURN);

    const HWND t = a.TelaInicial();
    ASSERT_TRUE(EsperarAte([&] { return IsWindowVisible(t); }));
    ASSERT_TRUE(EsperarAssentar(t));
    PostMessageW(t, WM_COMMAND, ids::SMIMendesExportacaoImportacao, 0);
    ASSERT_TRUE(EsperarAte([&] { return VisivelDe(t, ids::pnlImportar); }));
    EXPECT_EQ(ForaDeVista(t), "");

    // The file dialog, then the preview.
    Clicar(ControleDe(t, ids::spdBtnSelecionar));
    const HWND arquivo = a.EsperarDialogo();
    ASSERT_TRUE(arquivo) << "no file dialog";
    ASSERT_TRUE(EsperarAssentar(arquivo));
    Fotografar(escala + "-arquivo");
    EXPECT_EQ(ForaDeVista(arquivo, false), "");
    Digitar(Planilha().string());
    Teclar(VK_RETURN);
    ASSERT_TRUE(EsperarAte([&] { return !IsWindow(arquivo) || !IsWindowVisible(arquivo); }));
    EXPECT_EQ(ForaDeVista(t), "");
    Clicar(ControleDe(t, ids::spdBtnPrevisualizar));
    const HWND previa = a.EsperarDialogo("Pré-visualização da importação");
    ASSERT_TRUE(previa);
    ASSERT_TRUE(EsperarAssentar(previa));
    Fotografar(escala + "-previa");
    EXPECT_EQ(ForaDeVista(previa), "");
    Teclar(VK_ESCAPE);
    ASSERT_TRUE(EsperarAte([&] { return !IsWindowVisible(previa); }));
    ASSERT_TRUE(Esperar());
    Fotografar(escala + "-principal-previa");
    EXPECT_EQ(ForaDeVista(t), "");

    // The import: its question and its completion in the work area; the
    // result card in the window, "Selecionar um arquivo..." whole.
    Clicar(ControleDe(t, ids::spdBtnImportar));
    const HWND pergunta = a.EsperarDialogo("Importação");
    ASSERT_TRUE(pergunta);
    ASSERT_TRUE(EsperarAssentar(pergunta));
    Fotografar(escala + "-pergunta");
    EXPECT_EQ(ForaDeVista(pergunta, false), "");
    Pressionar(BotaoDoDialogo(pergunta, "Importar"));
    const HWND conclusao = a.EsperarDialogo("Importação");
    ASSERT_TRUE(conclusao);
    ASSERT_TRUE(EsperarAssentar(conclusao));
    EXPECT_EQ(ForaDeVista(conclusao, false), "");
    Pressionar(BotaoDoDialogo(conclusao, "Fechar"));
    ASSERT_TRUE(Esperar());
    Fotografar(escala + "-principal-importacao");
    EXPECT_EQ(ForaDeVista(t), "");
    EXPECT_EQ(CorNaTela(ControleDe(t, ids::spdBtnSelecionar), 10, 20), win32::CorBotaoVerde);

    // The export: the file's name whole in the result card.
    Clicar(ControleDe(t, ids::spdBtnIniciarExportacao));
    EXPECT_TRUE(Contem(Responder(a, "Exportação", "Fechar"), TextoExportacaoConcluida));
    ASSERT_TRUE(Esperar());
    Fotografar(escala + "-principal-exportacao");
    EXPECT_TRUE(Contem(TextoDe(t, ids::lblProgressoSubtitulo), ".csv"));
    EXPECT_EQ(ForaDeVista(t), "");
}

INSTANTIATE_TEST_SUITE_P(Servidores, DiaNaEscala, ::testing::Values(TServidor::MariaDB), NomeServidor);

}  // namespace
}  // namespace varelo
