/*
 * Tests which database the database choice window preselects. Each helper builds a fresh view and
 * presenter over a kelmo.ini with three entries, as a new session would. Entering one with Enter
 * sets the global ApontamentoSelecionado and BancoSelecionado, and the next window preselects that
 * entry if kelmo.ini still has it.
 */
#include "Gravacao.h"
#include "PastaTemporaria.h"
#include "presenter/Presenter.FormApontamento.h"
#include "util/Util.VariaveisGlobais.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace varelo {
namespace {

class TViewApontamentoTeste : public teste::TJanelaGravada<IViewFormApontamento, TControleApontamento> {
public:
    void DefinirBancos(const std::vector<std::string>& nomes) override { Bancos = nomes; }
    void SelecionarBanco(int indice) override { Selecionado = indice; }
    int BancoSelecionado() const override { return Selecionado; }
    // Reports are ignored; only the list and the selection matter here.
    void AbrirVerificacao(const TResultadoVerificacao&) override {}
    std::vector<std::string> Bancos;
    int Selecionado = -1;
};

class Apontamento : public ::testing::Test {
protected:
    void SetUp() override {
        ::setenv("KELMOW_DIR", pasta.Caminho().c_str(), 1);
        // Three entries, in order LOJA, MATRIZ and TESTE, at indices 0, 1 and 2.
        teste::GravarBytes(pasta / "kelmo.ini", "[LOJA]\r\nlinha1\r\n[MATRIZ]\r\nlinha2\r\n[TESTE]\r\nlinha3\r\n");
    }
    void TearDown() override {
        ::unsetenv("KELMOW_DIR");
        // Globals set by Enter are cleared so they cannot leak into other tests.
        ApontamentoSelecionado.clear();
        BancoSelecionado.clear();
    }
    // One morning: the window made and shown, the preselected entry.
    int Preselecionado() {
        TViewApontamentoTeste view;
        TPresenterFormApontamento apontamento{view, aplicacao};
        apontamento.FormCreate();
        // FormShow is called as well, so the selection is checked as the user would see it.
        apontamento.FormShow();
        EXPECT_EQ(view.Bancos, (std::vector<std::string>{"LOJA", "MATRIZ", "TESTE"}));
        return view.Selecionado;
    }
    void Escolher(int indice) {
        TViewApontamentoTeste view;
        TPresenterFormApontamento apontamento{view, aplicacao};
        apontamento.FormCreate();
        // Stands in for the user choosing the entry before pressing Enter.
        view.Selecionado = indice;
        EXPECT_TRUE(apontamento.TeclaEnter());
    }

    teste::PastaTemporaria pasta;
    teste::TDespachoTeste despacho;
    teste::TViewAplicacaoTeste aplicacaoView;
    TPresenterAplicacao aplicacao{aplicacaoView, despacho};
};

// The database entered last is preselected the next time, so that the
// morning's Enter opens it again; the first one until there is one, or when
// it has left kelmo.ini.
TEST_F(Apontamento, PreselecionaOUltimoBancoUsado) {
    EXPECT_EQ(Preselecionado(), 0);
    // Entering TESTE stores its line and its name in the globals.
    Escolher(2);
    EXPECT_EQ(ApontamentoSelecionado, "linha3");
    EXPECT_EQ(BancoSelecionado, "TESTE");
    EXPECT_EQ(Preselecionado(), 2);
    Escolher(1);
    EXPECT_EQ(Preselecionado(), 1);
    // MATRIZ, entered last, is renamed to NOVO; with its name gone the window falls back to index
    // 0.
    teste::GravarBytes(pasta / "kelmo.ini", "[LOJA]\r\nlinha1\r\n[NOVO]\r\nlinha2\r\n[TESTE]\r\nlinha3\r\n");
    TViewApontamentoTeste view;
    TPresenterFormApontamento apontamento{view, aplicacao};
    apontamento.FormCreate();
    EXPECT_EQ(view.Selecionado, 0);
    // A last entry that has left kelmo.ini raises no application error.
    EXPECT_TRUE(aplicacaoView.Erros.empty()) << ::testing::PrintToString(aplicacaoView.Erros);
}

}  // namespace
}  // namespace varelo
