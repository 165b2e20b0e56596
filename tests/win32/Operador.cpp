/*
 * Drives this process's Win32 windows from a test the way a person at the screen would: it finds
 * windows and controls, sends keystrokes and mouse clicks through SendInput, and reads back text,
 * focus, colours and layout. Lookups enumerate windows with a callback whose LPARAM points to a
 * small struct on the caller's stack, which collects the result and stops the walk early on a
 * match. Each wait goes through EsperarAte, which polls every 20 ms up to a limit. Each injected
 * batch of input is followed by a short pause so that the window thread can process it.
 */
#include "Operador.h"

#include "view/win32/View.Componentes.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

namespace varelo::teste {

namespace {

struct TBusca {
    std::wstring Legenda;
    HWND Achada = nullptr;
    std::vector<std::pair<HWND, std::string>>* Todas = nullptr;
};

// Only visible windows of this process count. With Todas set, every such window is collected;
// otherwise the walk stops at the first exact caption match.
BOOL CALLBACK Enumerar(HWND h, LPARAM l) {
    auto* b = reinterpret_cast<TBusca*>(l);
    DWORD processo = 0;
    GetWindowThreadProcessId(h, &processo);
    if (processo != GetCurrentProcessId() || !IsWindowVisible(h)) return TRUE;
    wchar_t legenda[512] = {};
    GetWindowTextW(h, legenda, 512);
    if (b->Todas) {
        b->Todas->emplace_back(h, windows::Utf16ParaUtf8(legenda));
        return TRUE;
    }
    if (b->Legenda == legenda) {
        b->Achada = h;
        return FALSE;
    }
    return TRUE;
}

void Enviar(std::vector<INPUT>& entradas) {
    SendInput(static_cast<UINT>(entradas.size()), entradas.data(), sizeof(INPUT));
    // Input goes through the system's queue: give the window thread its turn.
    std::this_thread::sleep_for(30ms);
}

INPUT Tecla(WORD vk, bool solta) {
    INPUT i{};
    i.type = INPUT_KEYBOARD;
    i.ki.wVk = vk;
    i.ki.dwFlags = solta ? KEYEVENTF_KEYUP : 0;
    return i;
}

}  // namespace

bool EsperarAte(const std::function<bool()>& condicao, std::chrono::milliseconds limite) {
    const auto fim = std::chrono::steady_clock::now() + limite;
    while (!condicao()) {
        if (std::chrono::steady_clock::now() > fim) return false;
        std::this_thread::sleep_for(20ms);
    }
    return true;
}

HWND EsperarJanela(const std::string& legenda, std::chrono::milliseconds limite) {
    // Todas stays null, so Enumerar searches for the caption instead of collecting. The
    // enumeration runs again on every poll, and nullptr is returned if the limit passes.
    TBusca b{windows::Utf8ParaUtf16(legenda)};
    EsperarAte(
        [&] {
            EnumWindows(Enumerar, reinterpret_cast<LPARAM>(&b));
            return b.Achada != nullptr;
        },
        limite);
    return b.Achada;
}

std::vector<std::pair<HWND, std::string>> JanelasVisiveis() {
    std::vector<std::pair<HWND, std::string>> todas;
    TBusca b;
    b.Todas = &todas;
    EnumWindows(Enumerar, reinterpret_cast<LPARAM>(&b));
    return todas;
}

// EnumChildWindows reaches every descendant, not only direct children, so when two controls share
// an identifier the first one in enumeration order is returned; nullptr if none matches.
HWND ControleDe(HWND janela, int id) {
    struct T {
        int Id;
        HWND Achado;
    } t{id, nullptr};
    EnumChildWindows(
        janela,
        [](HWND h, LPARAM l) -> BOOL {
            auto* p = reinterpret_cast<T*>(l);
            if (GetDlgCtrlID(h) == p->Id) {
                p->Achado = h;
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&t));
    return t.Achado;
}

std::string Texto(HWND janela) {
    wchar_t texto[4096] = {};
    // WM_GETTEXT through SendMessage: the window thread answers it.
    SendMessageTimeoutW(janela, WM_GETTEXT, 4096, reinterpret_cast<LPARAM>(texto), SMTO_ABORTIFHUNG, 5000, nullptr);
    return windows::Utf16ParaUtf8(texto);
}

std::string TextosDoDialogo(HWND dialogo) {
    struct T {
        std::string Textos;
    } t;
    EnumChildWindows(
        dialogo,
        [](HWND h, LPARAM l) -> BOOL {
            auto* p = reinterpret_cast<T*>(l);
            wchar_t classe[64] = {};
            GetClassNameW(h, classe, 64);
            // Buttons are skipped so that only the dialog's message and labels are joined; the
            // comparison ignores case.
            if (!IsWindowVisible(h) || _wcsicmp(classe, L"Button") == 0) return TRUE;
            const std::string texto = Texto(h);
            if (!texto.empty()) p->Textos += (p->Textos.empty() ? "" : "\n") + texto;
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&t));
    return t.Textos;
}

HWND BotaoDoDialogo(HWND dialogo, const std::string& texto) {
    struct T {
        std::string Texto;
        HWND Achado;
    } t{texto, nullptr};
    EnumChildWindows(
        dialogo,
        [](HWND h, LPARAM l) -> BOOL {
            auto* p = reinterpret_cast<T*>(l);
            wchar_t classe[64] = {};
            GetClassNameW(h, classe, 64);
            if (_wcsicmp(classe, L"Button") != 0) return TRUE;
            std::string s = Texto(h);
            // Removes the accelerator marks, so "&Importar" matches "Importar".
            std::erase(s, '&');
            if (s == p->Texto) {
                p->Achado = h;
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&t));
    return t.Achado;
}

HWND Foco(HWND qualquerJanelaDaThread) {
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    // Gives the focus window of the thread that owns the given window, whichever window of that
    // thread has it; nullptr when none does.
    GetGUIThreadInfo(GetWindowThreadProcessId(qualquerJanelaDaThread, nullptr), &info);
    return info.hwndFocus;
}

void Teclar(WORD tecla, bool shift, bool alt) {
    // Modifiers go down before the key and come up after it in reverse order. All of them go in
    // one SendInput call, so other input cannot arrive between them.
    std::vector<INPUT> e;
    if (shift) e.push_back(Tecla(VK_SHIFT, false));
    if (alt) e.push_back(Tecla(VK_MENU, false));
    e.push_back(Tecla(tecla, false));
    e.push_back(Tecla(tecla, true));
    if (alt) e.push_back(Tecla(VK_MENU, true));
    if (shift) e.push_back(Tecla(VK_SHIFT, true));
    Enviar(e);
}

void Digitar(const std::string& utf8) {
    std::vector<INPUT> e;
    for (wchar_t c : windows::Utf8ParaUtf16(utf8)) {
        INPUT i{};
        i.type = INPUT_KEYBOARD;
        // With KEYEVENTF_UNICODE the UTF-16 unit itself is typed, independent of the keyboard
        // layout, so "ã" needs no dead key. A character outside the BMP goes as its two surrogate
        // units.
        i.ki.wScan = c;
        i.ki.dwFlags = KEYEVENTF_UNICODE;
        e.push_back(i);
        i.ki.dwFlags = KEYEVENTF_UNICODE | KEYEVENTF_KEYUP;
        e.push_back(i);
    }
    Enviar(e);
}

void Clicar(HWND controle) {
    // A click on a window that is not in front yet (a dialog just closed,
    // the window manager still giving the focus back) may only activate it.
    const HWND raiz = GetAncestor(controle, GA_ROOT);
    // The wait result is ignored, and the click is sent anyway after 3 s.
    EsperarAte([&] { return GetForegroundWindow() == raiz; }, 3s);
    std::this_thread::sleep_for(100ms);
    RECT r;
    GetWindowRect(controle, &r);
    const int x = (r.left + r.right) / 2, y = (r.top + r.bottom) / 2;
    const int largura = GetSystemMetrics(SM_CXVIRTUALSCREEN), altura = GetSystemMetrics(SM_CYVIRTUALSCREEN);
    const int esquerda = GetSystemMetrics(SM_XVIRTUALSCREEN), topo = GetSystemMetrics(SM_YVIRTUALSCREEN);
    std::vector<INPUT> e(3);
    for (auto& i : e) {
        i.type = INPUT_MOUSE;
        // Absolute coordinates span 0 to 65535 across the virtual desktop. For example, with left
        // 0, width 1366 and x 683, MulDiv(683, 65535, 1365) gives 32792, the middle.
        i.mi.dx = MulDiv(x - esquerda, 65535, largura - 1);
        i.mi.dy = MulDiv(y - topo, 65535, altura - 1);
    }
    e[0].mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_VIRTUALDESK;
    e[1].mi.dwFlags = MOUSEEVENTF_LEFTDOWN | MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_VIRTUALDESK;
    e[2].mi.dwFlags = MOUSEEVENTF_LEFTUP | MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_VIRTUALDESK;
    Enviar(e);
}

// SetForegroundWindow may be refused; the wait of up to 2 s then times out silently.
void Ativar(HWND janela) {
    SetForegroundWindow(janela);
    EsperarAte([&] { return GetForegroundWindow() == janela; }, 2s);
}

}  // namespace varelo::teste

namespace varelo::teste {

bool EsperarAssentar(HWND janela) {
    RECT antes{};
    int iguais = 0;
    return EsperarAte([&] {
        RECT agora{};
        if (!IsWindowVisible(janela) || !GetWindowRect(janela, &agora)) return false;
        // Counts consecutive polls with an unchanged rectangle while the window is in front, and
        // any change resets the count. Three equal polls, about 60 ms apart at the 20 ms poll,
        // mean the window has settled.
        iguais = EqualRect(&antes, &agora) && GetForegroundWindow() == janela ? iguais + 1 : 0;
        antes = agora;
        return iguais >= 3;
    });
}

// Posted, not sent: the call returns at once and the window thread handles the click in its own
// loop. A dialog's modal loop started by the click therefore cannot block the test.
void Pressionar(HWND botao) { PostMessageW(botao, BM_CLICK, 0, 0); }

}  // namespace varelo::teste

namespace varelo::teste {

namespace {

std::string Descrever(HWND h) {
    wchar_t classe[64] = {};
    GetClassNameW(h, classe, 64);
    std::string texto = Texto(h);
    // Keeps the report readable: longer texts are cut to 40 characters plus "...".
    if (texto.size() > 40) texto = texto.substr(0, 40) + "...";
    return windows::Utf16ParaUtf8(classe) + " " + std::to_string(GetDlgCtrlID(h)) + " \"" + texto + "\"";
}

std::string Retangulo(const RECT& r) {
    return "(" + std::to_string(r.left) + "," + std::to_string(r.top) + ")-(" + std::to_string(r.right) + "," +
           std::to_string(r.bottom) + ")";
}

bool Dentro(const RECT& dentro, const RECT& fora) {
    return dentro.left >= fora.left && dentro.top >= fora.top && dentro.right <= fora.right &&
           dentro.bottom <= fora.bottom;
}

}  // namespace

std::string ForaDeVista(HWND janela, bool controles) {
    std::string problemas;
    MONITORINFO mi{};
    mi.cbSize = sizeof mi;
    GetMonitorInfoW(MonitorFromWindow(janela, MONITOR_DEFAULTTONEAREST), &mi);
    // What the operator needs: the client area and the caption (a
    // maximised window's frame lies past the screen's edge, as it should).
    RECT r{};
    GetClientRect(janela, &r);
    // Converts the client rectangle's two corners to screen coordinates so that it can be compared
    // with the monitor's work area.
    MapWindowPoints(janela, nullptr, reinterpret_cast<POINT*>(&r), 2);
    if (!Dentro(r, mi.rcWork))
        problemas += "janela " + Retangulo(r) + " fora da área de trabalho " + Retangulo(mi.rcWork) + "\n";
    // The caption can be taken: its middle is on the work area.
    TITLEBARINFO titulo{};
    titulo.cbSize = sizeof titulo;
    // Only windows with the full WS_CAPTION style are checked, and only when the system reports a
    // non-empty title bar.
    if ((GetWindowLongPtrW(janela, GWL_STYLE) & WS_CAPTION) == WS_CAPTION && GetTitleBarInfo(janela, &titulo) &&
        !IsRectEmpty(&titulo.rcTitleBar)) {
        const POINT meio{(titulo.rcTitleBar.left + titulo.rcTitleBar.right) / 2,
                         (titulo.rcTitleBar.top + titulo.rcTitleBar.bottom) / 2};
        if (!PtInRect(&mi.rcWork, meio))
            problemas += "barra de título " + Retangulo(titulo.rcTitleBar) + " fora da área de trabalho\n";
    }
    if (!controles) return problemas;
    struct T {
        std::string* Problemas;
        HWND Raiz;
    } t{&problemas, janela};
    EnumChildWindows(
        janela,
        [](HWND h, LPARAM l) -> BOOL {
            auto* p = reinterpret_cast<T*>(l);
            // Only what shows: the control and every parent up to the window visible.
            if (!IsWindowVisible(h)) return TRUE;
            const HWND pai = GetParent(h);
            RECT c{}, area{};
            GetWindowRect(h, &c);
            // Each control's window rectangle is compared with its own parent's client area in
            // screen coordinates, so controls nested in panels are checked against the panel.
            GetClientRect(pai, &area);
            MapWindowPoints(pai, nullptr, reinterpret_cast<POINT*>(&area), 2);
            // A drop-down's window is as tall as its list; the box is what shows.
            wchar_t classe[64] = {};
            GetClassNameW(h, classe, 64);
            if (_wcsicmp(classe, L"ComboBox") == 0) {
                COMBOBOXINFO ci{};
                ci.cbSize = sizeof ci;
                // rcButton is in the combo box's client coordinates, so bottom plus top gives the
                // box height with the button's top margin repeated below it. For example, a button
                // spanning 2 to 22 gives a height of 24.
                if (GetComboBoxInfo(h, &ci)) c.bottom = c.top + (ci.rcButton.bottom + ci.rcButton.top);
            }
            // Zero-sized controls are skipped.
            if (c.right > c.left && c.bottom > c.top && !Dentro(c, area))
                *p->Problemas += Descrever(h) + " " + Retangulo(c) + " além de " + Retangulo(area) + "\n";
            if (!win32::TextoCabe(h)) *p->Problemas += Descrever(h) + " com o texto cortado\n";
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&t));
    return problemas;
}

COLORREF CorNaTela(HWND controle, int x, int y) {
    RECT r{};
    GetWindowRect(controle, &r);
    const HDC tela = GetDC(nullptr);
    // x and y are percentages of the window rectangle: with a width of 200 and x = 10, the pixel
    // is 20 px from the left edge. The screen DC returns what is actually painted there, including
    // any window lying on top.
    const COLORREF cor =
        GetPixel(tela, r.left + MulDiv(r.right - r.left, x, 100), r.top + MulDiv(r.bottom - r.top, y, 100));
    ReleaseDC(nullptr, tela);
    return cor;
}

bool FocoVisivel(HWND controle) {
    const auto estado = SendMessageW(controle, WM_QUERYUISTATE, 0, 0);
    // The focus mark is hidden only when the UISF_HIDEFOCUS bit is set in the control's UI state.
    return !(estado & UISF_HIDEFOCUS);
}

void Fotografar(const std::string& nome) {
    const char* unix = std::getenv("VARELO_FOTOS");
    // Without the variable, or with it empty, no picture is requested and there is no wait.
    if (!unix || !*unix) return;
    std::string caminho = unix;
    for (char& c : caminho)
        if (c == '/') c = '\\';
    // The Unix folder becomes a Z: drive path with backslashes.
    const std::filesystem::path pasta = "Z:" + caminho;
    // Painted and settled.
    std::this_thread::sleep_for(500ms);
    std::ofstream(pasta / (nome + ".pedido")) << nome << "\n";
    // The result of the wait is ignored; after 30 s without the .feito file the test simply goes
    // on.
    EsperarAte([&] { return std::filesystem::exists(pasta / (nome + ".feito")); }, 30s);
}

}  // namespace varelo::teste
