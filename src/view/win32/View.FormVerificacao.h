#pragma once
// The report of the technician's check: a window over the database choice,
// modal to it without a loop of its own (the choice is disabled while it
// shows), with the headline in the verdict's colour, what to do first, the
// report in a read-only edit that scrolls (selectable, in a fixed-pitch
// font, as its columns are lined up with spaces), "Copiar" and "Fechar"
// (the default button, and Esc). It fits the monitor's work area at any DPI.
#include "presenter/Presenter.FormVerificacao.h"
#include "view/win32/View.Janela.h"

#include <array>
#include <functional>

namespace varelo::win32 {

class TViewFormVerificacao : public TJanela, public IViewFormVerificacao {
public:
    // `aoFechar` runs once the window is hidden, whichever way it closed;
    // the owner frees it after the message in hand.
    TViewFormVerificacao(HWND dono, const TResultadoVerificacao& resultado, std::function<void()> aoFechar);
    ~TViewFormVerificacao() override;

    TPresenterFormVerificacao& Presenter() { return FPresenter; }

    // IViewControles
    void DefinirTexto(TControleVerificacao controle, const std::string& texto) override;
    std::string Texto(TControleVerificacao controle) const override;
    void DefinirVisivel(TControleVerificacao controle, bool visivel) override;
    void DefinirHabilitado(TControleVerificacao controle, bool habilitado) override;
    void Focar(TControleVerificacao controle) override;
    // IViewFormVerificacao
    void DefinirLegenda(const std::string& legenda) override;
    void DefinirAprovada(bool aprovada) override;
    void CopiarTexto(const std::string& texto) override;
    void Fechar() override;

protected:
    void Dispor() override;
    LRESULT Mensagem(UINT mensagem, WPARAM w, LPARAM l) override;
    void Comando(int id, int codigo, HWND controle) override;

private:
    HWND De(TControleVerificacao c) const { return FControles[static_cast<size_t>(c)]; }
    bool FiltrarMensagem(MSG& m);

    TDonoModal FDono;
    bool FAprovada = false;
    std::array<HWND, 5> FControles{};
    HFONT FFonteRelatorio = nullptr;
    UINT FDpiFonte = 0;
    int FFiltro = 0;
    TPresenterFormVerificacao FPresenter;
};

}  // namespace varelo::win32
