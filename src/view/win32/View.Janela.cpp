#include "view/win32/View.Janela.h"

#include "view/win32/View.ExceptionsController.h"
#include "view/win32/View.Laco.h"

#include <algorithm>
#include <set>

namespace varelo::win32 {

TJanela::TJanela(std::string nome, COLORREF fundo) : FNome(std::move(nome)), FFundo(fundo) {}

TJanela::~TJanela() {
    if (FHandle) {
        RemoverJanelaDeDialogo(FHandle);
        SetWindowLongPtrW(FHandle, GWLP_USERDATA, 0);
        DestroyWindow(FHandle);
    }
}

void TJanela::Criar(const wchar_t* classe, DWORD estilo, DWORD estiloEstendido, const std::wstring& legenda,
                    int largura, int altura, HWND dono) {
    RegistrarClasses();
    static std::set<std::wstring> registradas;
    if (registradas.insert(classe).second) {
        WNDCLASSEXW c{};
        c.cbSize = sizeof c;
        c.hInstance = GetModuleHandleW(nullptr);
        c.lpfnWndProc = Proc;
        c.lpszClassName = classe;
        c.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        c.hIcon = LoadIconW(c.hInstance, MAKEINTRESOURCEW(1));
        c.hIconSm = c.hIcon;
        RegisterClassExW(&c);
    }
    // The layout's size at the DPI of the monitor the window opens on.
    FDpi = DpiDe(dono);
    const RECT r = RetanguloCentralizado(dono, Escalar(largura, FDpi), Escalar(altura, FDpi));
    CreateWindowExW(estiloEstendido | WS_EX_CONTROLPARENT, classe, legenda.c_str(), estilo, r.left, r.top,
                    r.right - r.left, r.bottom - r.top, dono, nullptr, GetModuleHandleW(nullptr), this);
    RegistrarJanelaDeDialogo(FHandle);
}

LRESULT CALLBACK TJanela::Proc(HWND h, UINT m, WPARAM w, LPARAM l) {
    if (m == WM_NCCREATE) {
        auto* j = static_cast<TJanela*>(reinterpret_cast<CREATESTRUCTW*>(l)->lpCreateParams);
        j->FHandle = h;
        SetWindowLongPtrW(h, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(j));
        DefinirFundo(h, j->FFundo);
    }
    auto* j = reinterpret_cast<TJanela*>(GetWindowLongPtrW(h, GWLP_USERDATA));
    if (!j) return DefWindowProcW(h, m, w, l);
    LRESULT r = 0;
    // No failure may cross the system's code: it ends in the error box here.
    bool tratada = false;
    Protegido(j->FNome, [&] {
        r = j->Mensagem(m, w, l);
        tratada = true;
    });
    return tratada ? r : DefWindowProcW(h, m, w, l);
}

void TJanela::DarFoco(HWND controle) {
    if (!controle || !IsChild(FHandle, controle)) return;
    FFoco = controle;
    if (GetActiveWindow() == FHandle && IsWindowEnabled(FHandle)) SetFocus(controle);
}

LRESULT TJanela::Mensagem(UINT m, WPARAM w, LPARAM l) {
    LRESULT r = 0;
    if (TratarMensagemDeControles(FHandle, m, w, l, r)) return r;
    switch (m) {
        case WM_ACTIVATE:
            // A plain window forgets its focus when a box or a dialog takes
            // the activation; the dialog manager's way is kept here: the
            // control that had the focus (or was given it meanwhile) gets it
            // back, so that typing never goes nowhere.
            if (LOWORD(w) == WA_INACTIVE) {
                const HWND foco = GetFocus();
                if (foco && IsChild(FHandle, foco)) FFoco = foco;
            } else if (FFoco && IsWindow(FFoco) && IsChild(FHandle, FFoco) && IsWindowVisible(FFoco) &&
                       IsWindowEnabled(FFoco) && !HIWORD(w)) {
                SetFocus(FFoco);
                return 0;
            }
            break;
        case WM_ERASEBKGND: {
            RECT c;
            GetClientRect(FHandle, &c);
            const HBRUSH p = CreateSolidBrush(FundoDe(FHandle));
            FillRect(reinterpret_cast<HDC>(w), &c, p);
            DeleteObject(p);
            return 1;
        }
        case WM_SIZE: Dispor(); return 0;
        case WM_DPICHANGED: {
            // Per-monitor DPI: the system suggests the new outer rectangle.
            FDpi = HIWORD(w);
            AtualizarFontes(FHandle);
            const auto* r2 = reinterpret_cast<const RECT*>(l);
            SetWindowPos(FHandle, nullptr, r2->left, r2->top, r2->right - r2->left, r2->bottom - r2->top,
                         SWP_NOZORDER | SWP_NOACTIVATE);
            Dispor();
            InvalidateRect(FHandle, nullptr, TRUE);
            return 0;
        }
        case WM_COMMAND: Comando(LOWORD(w), HIWORD(w), reinterpret_cast<HWND>(l)); return 0;
        default: break;
    }
    return DefWindowProcW(FHandle, m, w, l);
}

RECT RetanguloCentralizado(HWND referencia, int largura, int altura) {
    const HMONITOR monitor = referencia ? MonitorFromWindow(referencia, MONITOR_DEFAULTTONEAREST)
                                        : MonitorFromPoint({0, 0}, MONITOR_DEFAULTTOPRIMARY);
    MONITORINFO mi{};
    mi.cbSize = sizeof mi;
    GetMonitorInfoW(monitor, &mi);
    const RECT& a = mi.rcWork;
    // Never larger than the work area (a small screen, a large scale): the
    // caption and the buttons stay on the screen.
    if (a.right > a.left && a.bottom > a.top) {
        largura = std::min(largura, static_cast<int>(a.right - a.left));
        altura = std::min(altura, static_cast<int>(a.bottom - a.top));
    }
    const int x = a.left + (a.right - a.left - largura) / 2;
    const int y = a.top + (a.bottom - a.top - altura) / 2;
    return {x, y, x + largura, y + altura};
}

TDonoModal::~TDonoModal() {
    if (!FFechada) EnableWindow(FDono, TRUE);
}

void TDonoModal::Mostrar(HWND janela) {
    EnableWindow(FDono, FALSE);
    ShowWindow(janela, SW_SHOW);
    SetForegroundWindow(janela);
}

void TDonoModal::Fechar(HWND janela) {
    if (FFechada) return;
    FFechada = true;
    EnableWindow(FDono, TRUE);
    ShowWindow(janela, SW_HIDE);
    SetForegroundWindow(FDono);
    if (FAoFechar) FAoFechar();
}

}  // namespace varelo::win32
