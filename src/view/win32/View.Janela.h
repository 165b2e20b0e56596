#pragma once
// The base of the Win32 windows: one window class per kind, the window
// procedure that reaches the object, the DPI the window is laid out for, and
// the background colour it paints.
#include "view/win32/View.Componentes.h"

#include <string>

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

private:
    static LRESULT CALLBACK Proc(HWND h, UINT m, WPARAM w, LPARAM l);

    std::string FNome;
    COLORREF FFundo;
    HWND FHandle = nullptr;
    UINT FDpi = 96;
};

// Centres a window of the given outer size on the work area of the monitor
// nearest to `referencia` (the primary one when null).
RECT RetanguloCentralizado(HWND referencia, int largura, int altura);

}  // namespace varelo::win32
