// The technician's check as the database choice window offers it: run on a
// worker while the window says to wait, then its report in a window of its
// own, whose headline says whether everything passed and what to do first.
#include "Gravacao.h"
#include "PastaTemporaria.h"
#include "TestServers.h"
#include "controller/Controller.Aplicacao.h"
#include "presenter/Presenter.FormApontamento.h"
#include "presenter/Presenter.FormVerificacao.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <stdlib.h>
#include <string>

namespace varelo {
namespace {

using C = TControleApontamento;
using V = TControleVerificacao;

// Records the list of databases, the selected index and each report the presenter opens, so a test
// can count reports and read the last one.
class TViewApontamentoTeste : public teste::TJanelaGravada<IViewFormApontamento, TControleApontamento> {
public:
    void DefinirBancos(const std::vector<std::string>& nomes) override { Bancos = nomes; }
    void SelecionarBanco(int indice) override { Selecionado = indice; }
    int BancoSelecionado() const override { return Selecionado; }
    // Relatorios counts the calls, so the helper below can demand exactly one new report per
    // check.
    void AbrirVerificacao(const TResultadoVerificacao& r) override {
        ++Relatorios;
        Relatorio = r;
    }
    std::vector<std::string> Bancos;
    int Selecionado = -1;
    int Relatorios = 0;
    std::optional<TResultadoVerificacao> Relatorio;
};

// Report window that keeps texts, enabled state, focus, caption, the approval flag, what was
// copied and how many times closing was asked.
class TViewVerificacaoTeste : public IViewFormVerificacao {
public:
    void DefinirTexto(TControleVerificacao c, const std::string& t) override { Textos[c] = t; }
    std::string Texto(TControleVerificacao c) const override {
        auto i = Textos.find(c);
        return i == Textos.end() ? std::string() : i->second;
    }
    // Visibility is not recorded; these tests do not assert it.
    void DefinirVisivel(TControleVerificacao, bool) override {}
    void DefinirHabilitado(TControleVerificacao c, bool h) override { Habilitados[c] = h; }
    void Focar(TControleVerificacao c) override { Foco = c; }
    void DefinirLegenda(const std::string& l) override { Legenda = l; }
    void DefinirAprovada(bool a) override { Aprovada = a; }
    void CopiarTexto(const std::string& t) override { Copiado = t; }
    void Fechar() override { ++Fechamentos; }

    std::map<TControleVerificacao, std::string> Textos;
    std::map<TControleVerificacao, bool> Habilitados;
    // Optional so that a test can tell that focus was never set from a focus set to the first
    // control.
    std::optional<TControleVerificacao> Foco;
    std::string Legenda;
    // Left empty until the presenter calls DefinirAprovada, so EXPECT_EQ against false proves that
    // a call happened.
    std::optional<bool> Aprovada;
    std::string Copiado;
    int Fechamentos = 0;
};

bool Contem(const std::string& texto, const std::string& parte) { return texto.find(parte) != std::string::npos; }

// A check line with its outcome and title; the third member stays empty.
TItemVerificacao Item(bool ok, const std::string& titulo) { return {ok, titulo, {}}; }

// --- The headline, from what the check found ---

struct TCasoResumo {
    const char* Nome;
    TVerificacao Verificacao;
    const char* Titulo;
    // Compared as a prefix, so each case pins only the start of the guidance.
    const char* Orientacao;  // its beginning
};

TVerificacaoBanco Banco(const std::string& nome, std::vector<TItemVerificacao> itens) { return {nome, itens}; }

const TItemVerificacao ClienteOk = Item(true, "Biblioteca cliente do Firebird: /x/libfbclient.so.2");
const TItemVerificacao ConexaoOk = Item(true, "Conexão aberta: Firebird 3.0.11");
const TItemVerificacao TabelaOk = Item(true, "Tabela produtos: as 26 colunas que o Varelo usa existem");
const TItemVerificacao PastaOk = Item(true, "Pasta do Varelo: /x/Varelo aceita a gravação dos backups");

TEST(VerificacaoResumo, TituloEOQueFazerPrimeiro) {
    // Each case gives the check's findings, the expected headline and the start of the guidance.
    // In "o primeiro banco ruim…", B fails at the table and C at the library; both are named, but
    // the guidance speaks of B only because it comes first.
    const TCasoResumo casos[] = {
        {"um banco bom",
         {{Banco("LOJA", {ClienteOk, ConexaoOk, TabelaOk})}, PastaOk},
         "Tudo certo com o banco LOJA",
         "A biblioteca cliente carrega, a conexão abre, a tabela produtos tem as colunas que o Varelo usa e a pasta "
         "do Varelo aceita os backups."},
        {"dois bancos bons",
         {{Banco("A", {ClienteOk, ConexaoOk, TabelaOk}), Banco("B", {ClienteOk, ConexaoOk, TabelaOk})}, PastaOk},
         "Tudo certo com os 2 bancos",
         "Em cada banco a biblioteca cliente carrega"},
        {"sem biblioteca",
         {{Banco("LOJA", {Item(false, "Biblioteca cliente do Firebird: nenhuma pôde ser carregada")})}, PastaOk},
         "Problemas encontrados: banco LOJA",
         "Primeiro: nenhuma biblioteca cliente serviu para o banco LOJA. Instale"},
        {"conexão recusada, e a pasta também",
         {{Banco("LOJA", {ClienteOk, Item(false, "Conexão: não abriu (servidor x)")})},
          Item(false, "Pasta do Varelo: /x/Varelo não existe")},
         "Problemas encontrados: banco LOJA, pasta do Varelo",
         "Primeiro: a conexão com o banco LOJA não abriu. Confira o apontamento"},
        {"o primeiro banco ruim é o que vem primeiro",
         {{Banco("A", {ClienteOk, ConexaoOk, TabelaOk}),
           Banco("B", {ClienteOk, ConexaoOk, Item(false, "Tabela produtos: 1 coluna com problema")}),
           Banco("C", {Item(false, "Biblioteca cliente do MariaDB/MySQL: nenhuma pôde ser carregada")})},
          PastaOk},
         "Problemas encontrados: banco B, banco C",
         "Primeiro: a tabela produtos do banco B não tem o que o Varelo usa."},
        {"sem linha de apontamento",
         {{Banco("LOJA", {Item(false, "Apontamento: o banco não tem linha de apontamento no kelmo.ini")})}, PastaOk},
         "Problemas encontrados: banco LOJA",
         "Primeiro: acrescente ao kelmo.ini a linha de apontamento do banco LOJA."},
        {"só a pasta",
         {{Banco("LOJA", {ClienteOk, ConexaoOk, TabelaOk})}, Item(false, "Pasta do Varelo: /x/Varelo não aceita")},
         "Problemas encontrados: pasta do Varelo",
         "Primeiro: dê aos operadores o direito de gravar na pasta do Varelo"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.Nome);
        // The name passed in is the selected entry; it comes back in r.Banco whatever databases
        // the findings list.
        const TResultadoVerificacao r = ResumirVerificacao("LOJA", c.Verificacao);
        // The summary's verdict must match the findings' own Ok().
        EXPECT_EQ(r.Ok, c.Verificacao.Ok());
        EXPECT_EQ(r.Banco, "LOJA");
        EXPECT_EQ(r.Titulo, c.Titulo);
        // rfind with position 0 returns 0 only when the guidance starts with the expected text.
        EXPECT_EQ(r.Orientacao.rfind(c.Orientacao, 0), 0u) << r.Orientacao;
        // The full report is left as TextoVerificacao produces it; the summary only adds the
        // headline and guidance on top.
        EXPECT_EQ(r.Texto, TextoVerificacao(c.Verificacao));
    }
}

// --- The report window ---

TEST(JanelaDaVerificacao, TextosFocoCopiaEFechamento) {
    // A summary built by hand, so this test depends only on the report window's presenter and not
    // on a real check.
    TResultadoVerificacao r;
    r.Banco = "LOJA";
    r.Titulo = "Problemas encontrados: banco LOJA";
    r.Orientacao = "Primeiro: a conexão com o banco LOJA não abriu.";
    r.Texto = "Banco LOJA\n  [FALHA] Conexão: não abriu\n";
    TViewVerificacaoTeste view;
    TPresenterFormVerificacao p{view, r};
    p.FormCreate();
    // With a database name, the caption names that database.
    EXPECT_EQ(view.Legenda, "Verificação do banco LOJA");
    EXPECT_EQ(view.Textos[V::Titulo], r.Titulo);
    EXPECT_EQ(view.Textos[V::Orientacao], r.Orientacao);
    EXPECT_EQ(view.Textos[V::Relatorio], r.Texto);
    EXPECT_EQ(view.Textos[V::Copiar], "&Copiar");
    EXPECT_EQ(view.Textos[V::Fechar], "&Fechar");
    EXPECT_EQ(view.Aprovada, false);
    EXPECT_TRUE(view.Habilitados[V::Copiar]);
    // Closing is the focused button, so Enter dismisses the report.
    EXPECT_EQ(view.Foco, V::Fechar);

    // What is copied reads alone: the headline, what to do, the report.
    p.btnCopiarClick();
    // Headline, then guidance, then a blank line and the report, so the pasted text makes sense
    // without the window.
    EXPECT_EQ(view.Copiado, r.Titulo + "\n" + r.Orientacao + "\n\n" + r.Texto);
    // The button's caption changes to confirm the copy; the view is not asked to close.
    EXPECT_EQ(view.Textos[V::Copiar], "&Copiado");
    EXPECT_EQ(view.Fechamentos, 0);
    p.TeclaEsc();
    p.btnFecharClick();
    // Esc and the Fechar button each ask the view to close once, so two requests.
    EXPECT_EQ(view.Fechamentos, 2);

    // Without a database name the caption speaks of all databases, and Ok true turns the approval
    // flag on.
    r.Banco.clear();
    r.Ok = true;
    TViewVerificacaoTeste todos;
    TPresenterFormVerificacao t{todos, r};
    t.FormCreate();
    EXPECT_EQ(todos.Legenda, "Verificação dos bancos de dados");
    EXPECT_EQ(todos.Aprovada, true);
}

// --- The database choice window's button, on the servers ---

class VerificacaoNaJanela : public ::testing::TestWithParam<teste::TServidor> {
protected:
    void SetUp() override {
        ::setenv("KELMOW_DIR", pasta.Caminho().c_str(), 1);
        // The Varelo folder must exist for the folder line of the check to pass.
        std::filesystem::create_directories(pasta / "Varelo");
        // The pointer lines first: they install a cipher of their own, which
        // the data modules then replace. RUIM's server refuses connections.
        teste::TEndereco recusado = teste::Endereco(GetParam());
        // Same server with its port changed to 1, so connecting to RUIM is refused.
        recusado.Porta = 1;
        teste::GravarBytes(pasta / "kelmo.ini", "[LOJA]\r\n" + teste::Apontamento(GetParam()) + "\r\n[RUIM]\r\n" +
                                                    teste::Apontamento(recusado) + "\r\n");
        TConfiguracaoInstalacao c;
        c.ChaveCriptografia = teste::ChaveCriptografiaTeste;
        c.UsuarioFirebird = teste::ServidoresTeste().UsuarioFirebird;
        c.SenhaFirebird = teste::ServidoresTeste().SenhaFirebird;
        // Built only after kelmo.ini is written, so its cipher replaces the one the pointer lines
        // installed.
        modulos = std::make_unique<TModulosDeDados>(c);
    }
    void TearDown() override {
        // The data modules go before the variable is removed, while the folder they were set up
        // with is still named.
        modulos.reset();
        ::unsetenv("KELMOW_DIR");
    }
    // "Verificar banco" on entry `indice`: what the window shows while the
    // check runs, then at its end.
    void Verificar(TViewApontamentoTeste& view, TPresenterFormApontamento& p, int indice) {
        // The index stands for the user's choice in the list: 0 is LOJA, 1 is RUIM, -1 is no
        // selection.
        view.Selecionado = indice;
        view.Mostrar();
        // Counted before clicking, so the end of the helper can require exactly one new report.
        const int antes = view.Relatorios;
        p.btn_verificarClick();
        // The worker has started, and the window shows the wait: wait cursor, the "checking"
        // subtitle, and both Entrar and Verificar disabled.
        EXPECT_TRUE(p.VerificacaoEmAndamento());
        EXPECT_TRUE(view.Espera);
        EXPECT_EQ(view.Textos[C::Subtitulo], TextoVerificando);
        EXPECT_FALSE(view.EstaHabilitado(C::Entrar));
        EXPECT_FALSE(view.EstaHabilitado(C::Verificar));
        // While disabled, Alt+V activates nothing.
        EXPECT_EQ(p.TeclaAlt('V'), std::nullopt);
        // Enter and a second click change nothing; closing says to wait.
        EXPECT_TRUE(p.TeclaEnter());
        p.btn_verificarClick();
        // Closing the window and the image's click both refuse and leave the application running;
        // the last message box asks the user to wait.
        EXPECT_FALSE(p.FormClose());
        EXPECT_FALSE(p.Image1Click());
        EXPECT_EQ(aplicacaoView.Encerramentos, 0);
        ASSERT_FALSE(view.Boxes.empty());
        EXPECT_EQ(view.Boxes.back().Texto, TextoAguardeOperacao);
        EXPECT_TRUE(view.Visivel()) << "Enter went through during the check";

        // Drains the test thread's queue until the worker's result has reached the presenter;
        // fails after the dispatcher's limit rather than hanging.
        ASSERT_TRUE(despacho.EsperarAte([&] { return !p.VerificacaoEmAndamento(); }));
        EXPECT_EQ(view.Relatorios, antes + 1);
        EXPECT_FALSE(view.Espera);
        // At the end the window is restored: the normal subtitle, both buttons enabled, and focus
        // back on Verificar.
        EXPECT_EQ(view.Textos[C::Subtitulo], TextoEscolhaBanco);
        EXPECT_TRUE(view.EstaHabilitado(C::Entrar));
        EXPECT_TRUE(view.EstaHabilitado(C::Verificar));
        EXPECT_EQ(view.Foco, C::Verificar);
        // The accelerator is matched without regard to case: lowercase 'v' also gives Verificar.
        EXPECT_EQ(p.TeclaAlt('v'), C::Verificar);
        // A failed check is reported in the report window, never as an application error.
        EXPECT_TRUE(aplicacaoView.Erros.empty()) << ::testing::PrintToString(aplicacaoView.Erros);
    }

    teste::PastaTemporaria pasta;
    std::unique_ptr<TModulosDeDados> modulos;
    // Declared before aplicacao, which is built from references to aplicacaoView and despacho;
    // members are built in this order and destroyed in reverse.
    teste::TDespachoTeste despacho;
    teste::TViewAplicacaoTeste aplicacaoView;
    TPresenterAplicacao aplicacao{aplicacaoView, despacho};
};

TEST_P(VerificacaoNaJanela, BancoBomEBancoRuim) {
    TViewApontamentoTeste view;
    TPresenterFormApontamento p{view, aplicacao};
    p.FormCreate();
    // Only Verificar answers to an Alt key here; 'E' gives nothing.
    EXPECT_EQ(p.TeclaAlt('V'), C::Verificar);
    EXPECT_EQ(p.TeclaAlt('E'), std::nullopt);

    ASSERT_NO_FATAL_FAILURE(Verificar(view, p, 0));
    ASSERT_TRUE(view.Relatorio);
    EXPECT_TRUE(view.Relatorio->Ok) << view.Relatorio->Texto;
    EXPECT_EQ(view.Relatorio->Banco, "LOJA");
    EXPECT_EQ(view.Relatorio->Titulo, "Tudo certo com o banco LOJA");
    EXPECT_EQ(view.Relatorio->Texto.rfind("Banco LOJA\n  [OK]    Biblioteca cliente do ", 0), 0u)
        << view.Relatorio->Texto;
    EXPECT_TRUE(Contem(view.Relatorio->Texto, "Verificação concluída: tudo certo com o banco e a pasta.\n"));
    // Only the selected entry is checked; the report never mentions RUIM.
    EXPECT_FALSE(Contem(view.Relatorio->Texto, "RUIM"));

    ASSERT_NO_FATAL_FAILURE(Verificar(view, p, 1));
    EXPECT_FALSE(view.Relatorio->Ok);
    EXPECT_EQ(view.Relatorio->Titulo, "Problemas encontrados: banco RUIM");
    // The refused connection is the first problem, so the guidance starts with it.
    EXPECT_EQ(view.Relatorio->Orientacao.rfind("Primeiro: a conexão com o banco RUIM não abriu.", 0), 0u)
        << view.Relatorio->Orientacao;
    // The failure line carries the server's address from the test configuration.
    EXPECT_TRUE(Contem(view.Relatorio->Texto, "  [FALHA] Conexão: não abriu (servidor 127.0.0.1"))
        << view.Relatorio->Texto;

    // After the check "Entrar" opens the chosen database as before.
    EXPECT_TRUE(p.TeclaEnter());
    EXPECT_EQ(BancoSelecionado, "RUIM");
    // Globals cleared so that later tests start with no database chosen.
    ApontamentoSelecionado.clear();
    BancoSelecionado.clear();
}

// With no entry selected every database is checked; a kelmo.ini that cannot
// be read is a report of its own, which says where to look.
TEST_P(VerificacaoNaJanela, TodosOsBancosEKelmoAusente) {
    // An empty name checks every entry: LOJA passes and RUIM fails, so the headline names only
    // RUIM.
    auto r = TPresenterFormApontamento::Verificar("");
    EXPECT_FALSE(r.Ok);
    EXPECT_EQ(r.Titulo, "Problemas encontrados: banco RUIM");
    EXPECT_TRUE(Contem(r.Texto, "Banco LOJA\n  [OK]")) << r.Texto;

    // Without kelmo.ini there is nothing to check; the Varelo folder, created empty, goes too.
    std::filesystem::remove(pasta / "Varelo");
    std::filesystem::remove(pasta / "kelmo.ini");
    TViewApontamentoTeste view;
    TPresenterFormApontamento p{view, aplicacao};
    p.FormCreate();
    // Cleared after FormCreate, so the helper's final check on Erros covers only what the
    // verification reports.
    aplicacaoView.Erros.clear();
    // No entry selected, so the check covers every database.
    ASSERT_NO_FATAL_FAILURE(Verificar(view, p, -1));
    ASSERT_TRUE(view.Relatorio);
    r = *view.Relatorio;
    EXPECT_FALSE(r.Ok);
    // No database name: the report is about the check as a whole.
    EXPECT_EQ(r.Banco, "");
    EXPECT_EQ(r.Titulo, "A verificação não pôde ser feita");
    EXPECT_TRUE(Contem(r.Orientacao, "kelmo.ini")) << r.Orientacao;
    EXPECT_EQ(r.Texto, "Arquivo de apontamento não encontrado\n");
}

// The window closed while a check runs: the presenter waits for it and
// nothing reaches the window afterwards.
TEST_P(VerificacaoNaJanela, JanelaDestruidaDuranteAVerificacao) {
    // On the heap, so that the view outlives the presenter and can still be inspected.
    auto view = std::make_unique<TViewApontamentoTeste>();
    {
        TPresenterFormApontamento p{*view, aplicacao};
        p.FormCreate();
        view->Selecionado = 1;
        // Checks RUIM, whose refused connection keeps the worker busy for a while.
        p.btn_verificarClick();
    }
    // Runs whatever the worker posted until nothing more is due.
    while (despacho.Processar()) {
    }
    // No report reached the view, although the check had started before the presenter went away.
    EXPECT_EQ(view->Relatorios, 0);
}

// Each fixture test runs once per test server that teste::Servidores lists, named by
// teste::NomeServidor.
INSTANTIATE_TEST_SUITE_P(Servidores, VerificacaoNaJanela, teste::Servidores(), teste::NomeServidor);

}  // namespace
}  // namespace varelo
