#pragma once
// The database choice window: borderless, 373 x 370, the databases of the
// ERP's kelmo.ini in a list, "Entrar" (or Enter), "Verificar banco" (Alt+V)
// whose report opens in TViewFormVerificacao, and the close mark. The
// process's main window: closing it ends the program.
#include "presenter/Presenter.FormApontamento.h"
#include "view/win32/View.Janela.h"

#include <memory>

namespace varelo::win32 {

class TViewFormVerificacao;

class TViewFormApontamento : public TJanelaDe<IViewFormApontamento, TControleApontamento, 5> {
public:
    explicit TViewFormApontamento(TPresenterAplicacao& aplicacao);
    ~TViewFormApontamento() override;

    TPresenterFormApontamento& Presenter() { return *FPresenter; }

    void Mostrar() override;
    void DefinirBancos(const std::vector<std::string>& nomes) override;
    void SelecionarBanco(int indice) override;
    int BancoSelecionado() const override;
    void AbrirVerificacao(const TResultadoVerificacao& resultado) override;
    // The report window of the last check while it shows.
    TViewFormVerificacao* Verificacao() const;

protected:
    void Dispor() override;
    LRESULT Mensagem(UINT mensagem, WPARAM w, LPARAM l) override;
    void Comando(int id, int codigo, HWND controle) override;

private:
    bool FiltrarMensagem(MSG& m);

    std::unique_ptr<TPresenterFormApontamento> FPresenter;
    std::unique_ptr<TViewFormVerificacao> FVerificacao;
    int FFiltro = 0;
    HWND pnlGeral = nullptr, pnlMostBottom = nullptr, pnl_entrar = nullptr, lbApontamentos = nullptr, Image1 = nullptr;
};

}  // namespace varelo::win32
