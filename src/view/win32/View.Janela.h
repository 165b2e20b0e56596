#pragma once
// The base of the Win32 windows: one window class per kind, the window
// procedure that reaches the object, the DPI the window is laid out for, and
// the background colour it paints.
#include "view/win32/View.Componentes.h"

#include <functional>
#include <string>
#include <utility>

namespace varelo::win32 {

class TJanela {
public:
    virtual ~TJanela();
    TJanela(const TJanela&) = delete;
    TJanela& operator=(const TJanela&) = delete;

    HWND Handle() const { return FHandle; }
    // The object name the error box shows for a failure in this window's handlers.
    const std::string& Nome() const { return FNome; }
    UINT Dpi() const { return FDpi; }
    int E(int pixels) const { return Escalar(pixels, FDpi); }
    bool Visivel() const { return FHandle && IsWindowVisible(FHandle); }

protected:
    TJanela(std::string nome, COLORREF fundo);
    // Creates the window (the class is registered on the first call).
    void Criar(const wchar_t* classe, DWORD estilo, DWORD estiloEstendido, const std::wstring& legenda, int largura,
               int altura, HWND dono);
    // Places the controls for the current DPI and client size.
    virtual void Dispor() {}
    // The window's own messages; the default handles painting, the
    // controls' colours, DPI changes and sizing.
    virtual LRESULT Mensagem(UINT mensagem, WPARAM w, LPARAM l);
    // A control's command (button clicks, menu items, IDOK and IDCANCEL).
    virtual void Comando(int /*id*/, int /*codigo*/, HWND /*controle*/) {}

    HWND Controle(int id) const { return GetDlgItem(FHandle, id); }
    // Gives the focus to a control of this window; while the window is not
    // the active one (a box or a dialog over it) the control gets it when
    // the window is active again.
    void DarFoco(HWND controle);

private:
    static LRESULT CALLBACK Proc(HWND h, UINT m, WPARAM w, LPARAM l);

    std::string FNome;
    COLORREF FFundo;
    HWND FHandle = nullptr;
    UINT FDpi = 96;
    // The control that has the focus when the window is active again.
    HWND FFoco = nullptr;
};

// Centres a window of the given outer size on the work area of the monitor
// nearest to `referencia` (the primary one when null), no larger than it.
RECT RetanguloCentralizado(HWND referencia, int largura, int altura);

// The owner's side of a modal window (the preview, the check's report): the
// owner is disabled while the window shows and enabled again when it closes,
// or when the window goes without closing.
class TDonoModal {
public:
    TDonoModal(HWND dono, std::function<void()> aoFechar) : FDono(dono), FAoFechar(std::move(aoFechar)) {}
    ~TDonoModal();
    TDonoModal(const TDonoModal&) = delete;
    TDonoModal& operator=(const TDonoModal&) = delete;

    // Disables the owner, shows the window and activates it.
    void Mostrar(HWND janela);
    // Once: the owner first, so that it takes the activation back, then the
    // window hidden, then the caller's follow-up.
    void Fechar(HWND janela);
    bool Fechada() const { return FFechada; }

private:
    HWND FDono;
    std::function<void()> FAoFechar;
    bool FFechada = false;
};

}  // namespace varelo::win32

// Included below for the template; kept apart from the base above.
#include "presenter/Presenter.Janela.h"
#include "view/win32/View.Mensagens.h"

#include <array>
#include <cmath>

namespace varelo::win32 {

// A window that a presenter drives: the boxes it owns and its controls,
// named by the window's enumeration (N of them), as the presenter sees them.
template <class IView, class TControle, size_t N>
class TJanelaDe : public TJanela, public IView {
public:
    void Esconder() override { ShowWindow(Handle(), SW_HIDE); }
    bool Visivel() const override { return TJanela::Visivel(); }
    void DefinirLegenda(const std::string& legenda) override { SetWindowTextW(Handle(), W(legenda).c_str()); }
    void DefinirEspera(bool espera) override { win32::DefinirEspera(espera); }
    void MostrarMensagem(const std::string& texto) override { win32::MostrarMensagem(Handle(), texto); }
    void MostrarConclusao(const TConclusao& c) override {
        win32::MostrarConclusao(Handle(), c.Legenda, c.Titulo, c.Texto);
    }
    bool Confirmar(const TPergunta& p) override { return win32::Confirmar(Handle(), p); }

    void DefinirTexto(TControle c, const std::string& texto) override {
        if (HWND h = De(c)) win32::DefinirTexto(h, texto);
        // A label's height follows its text.
        Dispor();
    }
    std::string Texto(TControle c) const override { return De(c) ? TextoDe(De(c)) : std::string(); }
    void DefinirVisivel(TControle c, bool visivel) override {
        if (HWND h = De(c)) ShowWindow(h, visivel ? SW_SHOW : SW_HIDE);
        Dispor();
    }
    void DefinirHabilitado(TControle c, bool habilitado) override {
        if (HWND h = De(c)) EnableWindow(h, habilitado);
    }
    void Focar(TControle c) override {
        if (HWND h = De(c)) DarFoco(h);
    }

protected:
    using TJanela::TJanela;
    HWND De(TControle c) const {
        const auto i = static_cast<size_t>(c);
        return i < N ? FControles[i] : nullptr;
    }
    void Associar(TControle c, HWND h) { FControles[static_cast<size_t>(c)] = h; }
    // The control of a window handle, when it is one of the enumeration's.
    bool ControleDe(HWND h, TControle& c) const {
        for (size_t i = 0; i < N; ++i) {
            if (h && FControles[i] == h) {
                c = static_cast<TControle>(i);
                return true;
            }
        }
        return false;
    }

private:
    std::array<HWND, N> FControles{};
};

}  // namespace varelo::win32
