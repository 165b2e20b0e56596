#pragma once
// The login window: borderless, filling the work area, light grey, the login
// group centred in it. Name and password, "Lembrar-me", the store list after
// the first "Entrar", "Cancelar" and "Acesse outro banco".
#include "presenter/Presenter.FormLogin.h"
#include "view/win32/View.Janela.h"

#include <memory>

namespace varelo::win32 {

class TViewFormLogin : public TJanelaDe<IViewFormLogin, TControleLogin, static_cast<size_t>(TControleLogin::Nenhum)> {
public:
    explicit TViewFormLogin(TPresenterAplicacao& aplicacao);
    ~TViewFormLogin() override;

    TPresenterFormLogin& Presenter() { return *FPresenter; }

    void Mostrar() override;
    bool Lembrarme() const override;
    void DefinirLembrarme(bool marcado) override;
    void DefinirLojas(const std::vector<std::string>& lojas) override;
    int LojaSelecionada() const override;
    void SelecionarTexto(TControleLogin controle) override;

protected:
    void Dispor() override;
    LRESULT Mensagem(UINT mensagem, WPARAM w, LPARAM l) override;
    void Comando(int id, int codigo, HWND controle) override;

private:
    // The application-wide message hook: Tab, Enter, Esc and Alt in the
    // window's controls.
    bool FiltrarMensagem(MSG& m);
    // Alt with a letter: presses or focuses the control the presenter names.
    void Atalho(TControleLogin controle);
    TControleLogin ControleComFoco() const;

    std::unique_ptr<TPresenterFormLogin> FPresenter;
    int FFiltro = 0;
    HWND pnl_central = nullptr, pnl_principal = nullptr, pnl_suspenso = nullptr;
    HWND pnl_usuario = nullptr, pnl_senha = nullptr, pnlLembrarme = nullptr, pnl_entrar = nullptr,
         pnl_cancelar = nullptr;
    HWND lbl_nome_usuario = nullptr, lbl_senha = nullptr, lbl_loja = nullptr, img_logo_empresa = nullptr;
    HWND pnl_barra_nome = nullptr, pnl_barra_senha = nullptr, pnl_barra_loja = nullptr;
};

}  // namespace varelo::win32
