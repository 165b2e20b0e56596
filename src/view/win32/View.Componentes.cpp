/*
 * Implements the shared Win32 building blocks: three window classes (panel, label, picture), each
 * keeping a heap record in GWLP_USERDATA that is freed on WM_NCDESTROY, plus subclassed system
 * buttons and controls. Those keep their style or colours twice: in a window property, for lookup
 * from the parent, and as subclass data, which is freed on WM_NCDESTROY. A parent's window
 * procedure passes WM_DRAWITEM and the WM_CTLCOLOR messages to TratarMensagemDeControles, which
 * finds those properties to draw buttons and colour controls. Brushes and fonts are cached by
 * value in process-wide maps under a mutex. Background colours are inherited up the chain of child
 * windows.
 */
#include "view/win32/View.Componentes.h"

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <tuple>

namespace varelo::win32 {

namespace {

constexpr const wchar_t* kClassePainel = L"VareloPainel";
constexpr const wchar_t* kClasseRotulo = L"VareloRotulo";
constexpr const wchar_t* kClasseFigura = L"VareloFigura";
// Property names for the recorded background, a flat button's style and a system control's
// colours; the parent's handling finds them by these names.
constexpr const wchar_t* kPropFundo = L"Varelo.Fundo";
constexpr const wchar_t* kPropBotao = L"Varelo.Botao";
constexpr const wchar_t* kPropControle = L"Varelo.Controle";
// Subclass ids that tell the button and control subclass procedures apart on the same window.
constexpr UINT_PTR kSubclasseBotao = 1;
constexpr UINT_PTR kSubclasseControle = 2;

HINSTANCE Instancia() { return GetModuleHandleW(nullptr); }

struct TDadosPainel {
    COLORREF Moldura = CLR_NONE;
};

struct TDadosRotulo {
    COLORREF Cor = CorBranca;
    TFonte Fonte;
    UINT Formato = DT_LEFT;
};

struct TDadosControle {
    TFonte Fonte;
    COLORREF Texto = CorCinzaEscuro;
    COLORREF Fundo = CorBranca;
    HBRUSH Pincel = nullptr;
};

// One brush per colour, kept for the process's life (a handful of colours).
HBRUSH PincelDe(COLORREF cor) {
    static std::mutex trava;
    static std::map<COLORREF, HBRUSH> pinceis;
    std::lock_guard<std::mutex> t(trava);
    // operator[] inserts a null handle for an unseen colour, so the brush is created only on first
    // use and is written straight into the map through the reference.
    HBRUSH& p = pinceis[cor];
    if (!p) p = CreateSolidBrush(cor);
    return p;
}

// Linear blend per channel, pesoB out of 255 towards b. Example: navy (0,0,128) with white at
// pesoB 40 gives red (0*215+255*40)/255 = 40 and blue (128*215+255*40)/255 = 37720/255 = 147, so
// (40,40,147).
COLORREF Misturar(COLORREF a, COLORREF b, int pesoB) {
    auto m = [&](int x, int y) { return static_cast<BYTE>((x * (255 - pesoB) + y * pesoB) / 255); };
    return RGB(m(GetRValue(a), GetRValue(b)), m(GetGValue(a), GetGValue(b)), m(GetBValue(a), GetBValue(b)));
}

// Answers a WM_CTLCOLOR message. A control made by NovoControle gets its own text and background
// colours. Any other control gets the container's inherited background and keeps its text colour.
// The returned brush fills the rest of the control.
LRESULT CorDeControle(HWND controle, HDC dc, HWND recipiente) {
    if (auto* d = static_cast<TDadosControle*>(GetPropW(controle, kPropControle))) {
        SetTextColor(dc, d->Texto);
        SetBkColor(dc, d->Fundo);
        return reinterpret_cast<LRESULT>(PincelDe(d->Fundo));
    }
    const COLORREF fundo = FundoDe(recipiente);
    SetBkColor(dc, fundo);
    return reinterpret_cast<LRESULT>(PincelDe(fundo));
}

void DesenharBotao(const DRAWITEMSTRUCT& d, const TEstiloBotao& e) {
    const UINT dpi = DpiDe(d.hwndItem);
    const bool pressionado = d.itemState & ODS_SELECTED;
    const bool desabilitado = d.itemState & ODS_DISABLED;
    // A pressed button is lightened 40/255 of the way towards white.
    const COLORREF fundo = pressionado ? Misturar(e.Fundo, CorBranca, 40) : e.Fundo;
    RECT r = d.rcItem;
    FillRect(d.hDC, &r, PincelDe(fundo));
    if (e.Figura && e.LadoFigura == 0) {
        // A picture alone, filling the button.
        e.Figura(d.hDC, r, dpi);
        return;
    }
    const std::string texto = TextoDe(d.hwndItem);
    const std::wstring w = W(texto);
    // DT_HIDEPREFIX hides the ampersand underline while ODS_NOACCEL is set; the ampersand still
    // marks the accelerator.
    UINT formato = DT_CENTER | ((d.itemState & ODS_NOACCEL) ? DT_HIDEPREFIX : 0);
    if (e.Figura) {
        const int lado = Escalar(e.LadoFigura, dpi);
        const int margem = Escalar(6, dpi);
        // The picture is centred across and sits a 6-pixel margin below the top; the text starts 2
        // pixels under it and may wrap. At 144 DPI with LadoFigura 32: side 48, margin 9, so the
        // picture spans top+9 to top+57 and the text starts at top+60.
        RECT figura{(r.left + r.right - lado) / 2, r.top + margem, (r.left + r.right + lado) / 2,
                    r.top + margem + lado};
        e.Figura(d.hDC, figura, dpi);
        r.top = figura.bottom + Escalar(2, dpi);
        formato |= DT_WORDBREAK;
    } else {
        formato |= DT_SINGLELINE | DT_VCENTER;
    }
    SetBkMode(d.hDC, TRANSPARENT);
    SetTextColor(d.hDC, desabilitado ? e.TextoDesabilitado : e.Texto);
    const HGDIOBJ antiga = SelectObject(d.hDC, ObterFonte(e.Fonte, dpi));
    DrawTextW(d.hDC, w.c_str(), static_cast<int>(w.size()), &r, formato);
    SelectObject(d.hDC, antiga);
    // The focus frame is drawn as nested one-pixel rectangles inside the button's edge, 2 layout
    // pixels thick at the button's DPI (3 at 144 DPI).
    if ((d.itemState & ODS_FOCUS) && !(d.itemState & ODS_NOFOCUSRECT)) {
        const int borda = Escalar(2, dpi);
        RECT f = d.rcItem;
        for (int i = 0; i < borda; ++i) {
            FrameRect(d.hDC, &f, PincelDe(e.Foco));
            InflateRect(&f, -1, -1);
        }
    }
}

// Whether the wait cursor is on; read by the button and hand-cursor subclasses at each
// WM_SETCURSOR.
bool Espera = false;

// ref is the TEstiloBotao copied by NovoBotaoPlano. On WM_NCDESTROY the property and the subclass
// are removed before the style is deleted, so the property no longer points at it.
LRESULT CALLBACK SubclasseBotao(HWND h, UINT m, WPARAM w, LPARAM l, UINT_PTR, DWORD_PTR ref) {
    auto* estilo = reinterpret_cast<TEstiloBotao*>(ref);
    switch (m) {
        case WM_SETCURSOR:
            // Only over the client area; borders keep the system's cursor.
            if (LOWORD(l) == HTCLIENT) {
                SetCursor(LoadCursorW(nullptr, Espera ? IDC_WAIT : IDC_HAND));
                return TRUE;
            }
            break;
        case WM_NCDESTROY:
            RemovePropW(h, kPropBotao);
            RemoveWindowSubclass(h, SubclasseBotao, kSubclasseBotao);
            delete estilo;
            break;
        default: break;
    }
    return DefSubclassProc(h, m, w, l);
}

// The same teardown for the colour record made by NovoControle.
LRESULT CALLBACK SubclasseControle(HWND h, UINT m, WPARAM w, LPARAM l, UINT_PTR, DWORD_PTR ref) {
    if (m == WM_NCDESTROY) {
        RemovePropW(h, kPropControle);
        RemoveWindowSubclass(h, SubclasseControle, kSubclasseControle);
        delete reinterpret_cast<TDadosControle*>(ref);
    }
    return DefSubclassProc(h, m, w, l);
}

LRESULT CALLBACK ProcPainel(HWND h, UINT m, WPARAM w, LPARAM l) {
    LRESULT r = 0;
    // Styled buttons and system controls placed on the panel are drawn and coloured here first. A
    // WM_DRAWITEM for any other item is not taken and goes on to the parent below.
    if (TratarMensagemDeControles(h, m, w, l, r)) return r;
    // Null until WM_NCCREATE stores the record that NovoPainel passed as lpCreateParams; messages
    // before it skip the frame.
    auto* d = reinterpret_cast<TDadosPainel*>(GetWindowLongPtrW(h, GWLP_USERDATA));
    switch (m) {
        case WM_NCCREATE: {
            auto* cs = reinterpret_cast<CREATESTRUCTW*>(l);
            SetWindowLongPtrW(h, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(cs->lpCreateParams));
            break;
        }
        case WM_ERASEBKGND: {
            RECT c;
            GetClientRect(h, &c);
            const HDC dc = reinterpret_cast<HDC>(w);
            FillRect(dc, &c, PincelDe(FundoDe(h)));
            // The frame is drawn on the client edge only when a colour was given; CLR_NONE means
            // no frame.
            if (d && d->Moldura != CLR_NONE) FrameRect(dc, &c, PincelDe(d->Moldura));
            return 1;
        }
        case WM_COMMAND:
        case WM_NOTIFY:
        case WM_DRAWITEM:
        case WM_MEASUREITEM:
        // Forwarded so that the top window handles the events of controls nested in panels.
        case WM_CTLCOLORLISTBOX: return SendMessageW(GetParent(h), m, w, l);
        case WM_NCDESTROY:
            // The record is freed and the slot cleared, so any later message reads null.
            RemovePropW(h, kPropFundo);
            delete d;
            SetWindowLongPtrW(h, GWLP_USERDATA, 0);
            break;
        default: break;
    }
    return DefWindowProcW(h, m, w, l);
}

LRESULT CALLBACK ProcRotulo(HWND h, UINT m, WPARAM w, LPARAM l) {
    auto* d = reinterpret_cast<TDadosRotulo*>(GetWindowLongPtrW(h, GWLP_USERDATA));
    switch (m) {
        case WM_NCCREATE: {
            auto* cs = reinterpret_cast<CREATESTRUCTW*>(l);
            SetWindowLongPtrW(h, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(cs->lpCreateParams));
            break;
        }
        case WM_SETTEXT: {
            const LRESULT r = DefWindowProcW(h, m, w, l);
            // The label paints its own text, so a new text must trigger a repaint.
            InvalidateRect(h, nullptr, TRUE);
            return r;
        }
        // The background is filled inside WM_PAINT, together with the text, so nothing is erased
        // on its own.
        case WM_ERASEBKGND: return 1;
        case WM_PAINT: {
            PAINTSTRUCT ps;
            const HDC dc = BeginPaint(h, &ps);
            RECT c;
            GetClientRect(h, &c);
            // The label takes the background found by FundoDe starting at its parent.
            FillRect(dc, &c, PincelDe(FundoDe(GetParent(h))));
            if (d) {
                const std::wstring texto = W(TextoDe(h));
                SetBkMode(dc, TRANSPARENT);
                SetTextColor(dc, d->Cor);
                const HGDIOBJ antiga = SelectObject(dc, ObterFonte(d->Fonte, DpiDe(h)));
                // DT_NOPREFIX shows an ampersand as written.
                UINT formato = d->Formato | DT_NOPREFIX;
                if ((formato & DT_VCENTER) && (formato & DT_WORDBREAK)) {
                    // DrawText centres single lines only: a wrapped text is
                    // centred by its measured height.
                    RECT medida = c;
                    DrawTextW(dc, texto.c_str(), static_cast<int>(texto.size()), &medida, formato | DT_CALCRECT);
                    const int altura = medida.bottom - medida.top;
                    // Example: client 40 high, text measured at 30: the top moves down (40-30)/2 =
                    // 5. A text taller than the client starts at the top and is cut below.
                    if (altura < c.bottom - c.top) c.top += (c.bottom - c.top - altura) / 2;
                    formato &= ~static_cast<UINT>(DT_VCENTER);
                }
                DrawTextW(dc, texto.c_str(), static_cast<int>(texto.size()), &c, formato);
                SelectObject(dc, antiga);
            }
            EndPaint(h, &ps);
            return 0;
        }
        // The dialog manager treats the label as a static control.
        case WM_GETDLGCODE: return DLGC_STATIC;
        // HTTRANSPARENT passes mouse input to the window underneath in the same thread.
        case WM_NCHITTEST: return HTTRANSPARENT;
        case WM_NCDESTROY:
            delete d;
            SetWindowLongPtrW(h, GWLP_USERDATA, 0);
            break;
        default: break;
    }
    return DefWindowProcW(h, m, w, l);
}

LRESULT CALLBACK ProcFigura(HWND h, UINT m, WPARAM w, LPARAM l) {
    auto* d = reinterpret_cast<TDesenhoFigura*>(GetWindowLongPtrW(h, GWLP_USERDATA));
    switch (m) {
        case WM_NCCREATE: {
            auto* cs = reinterpret_cast<CREATESTRUCTW*>(l);
            SetWindowLongPtrW(h, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(cs->lpCreateParams));
            break;
        }
        case WM_ERASEBKGND: return 1;
        case WM_PAINT: {
            PAINTSTRUCT ps;
            const HDC dc = BeginPaint(h, &ps);
            RECT c;
            GetClientRect(h, &c);
            FillRect(dc, &c, PincelDe(FundoDe(GetParent(h))));
            // Draws only when the std::function holds a callable; an empty one leaves just the
            // parent's colour.
            if (d && *d) (*d)(dc, c, DpiDe(h));
            EndPaint(h, &ps);
            return 0;
        }
        case WM_NCHITTEST: return HTTRANSPARENT;
        case WM_NCDESTROY:
            delete d;
            SetWindowLongPtrW(h, GWLP_USERDATA, 0);
            break;
        default: break;
    }
    return DefWindowProcW(h, m, w, l);
}

using TGetDpiForWindow = UINT(WINAPI*)(HWND);

}  // namespace

COLORREF CorSombraBotao() { return GetSysColor(COLOR_BTNSHADOW); }

void DefinirEspera(bool espera) {
    Espera = espera;
    // At once, not only at the next move of the mouse.
    SetCursor(LoadCursorW(nullptr, espera ? IDC_WAIT : IDC_ARROW));
}

bool EmEspera() { return Espera; }

// Converts UTF-8 to UTF-16 and adds a line feed after each carriage return not already followed by
// one: "a\rb" becomes "a\r\nb", "a\r\nb" stays as it is, and a bare "\n" is left alone.
std::wstring TextoDaTela(std::string_view utf8) {
    const std::wstring w = W(utf8);
    std::wstring r;
    r.reserve(w.size());
    for (size_t i = 0; i < w.size(); ++i) {
        r += w[i];
        if (w[i] == L'\r' && (i + 1 >= w.size() || w[i + 1] != L'\n')) r += L'\n';
    }
    return r;
}

// The buffer has one extra slot for the terminator and is then cut to the count actually read,
// since the text may be shorter than the reported length; a read of 0 or less gives an empty
// string.
std::string TextoDe(HWND janela) {
    const int n = GetWindowTextLengthW(janela);
    if (n <= 0) return {};
    std::wstring w(static_cast<size_t>(n) + 1, L'\0');
    const int lidos = GetWindowTextW(janela, w.data(), n + 1);
    w.resize(static_cast<size_t>(lidos > 0 ? lidos : 0));
    return U8(w);
}

void DefinirTexto(HWND janela, std::string_view utf8) { SetWindowTextW(janela, TextoDaTela(utf8).c_str()); }

HFONT ObterFonte(const TFonte& fonte, UINT dpi) {
    static std::mutex trava;
    static std::map<std::tuple<std::wstring, int, int, UINT>, HFONT> fontes;
    std::lock_guard<std::mutex> t(trava);
    // The key holds the DPI, so one TFonte gets a separate HFONT at each scale, and the family is
    // copied into the key so it is compared by content. Familia must not be null. Example: 12
    // pixels at 144 DPI makes a height of -18.
    HFONT& f = fontes[{fonte.Familia, fonte.Pixels, fonte.Peso, dpi}];
    if (!f) {
        // A negative height is the characters' own height, as the layouts give it.
        f = CreateFontW(-Escalar(fonte.Pixels, dpi), 0, 0, 0, fonte.Peso, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                        OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, CLEARTYPE_QUALITY, DEFAULT_PITCH | FF_SWISS,
                        fonte.Familia);
    }
    return f;
}

UINT DpiDe(HWND janela) {
    // GetDpiForWindow exists from Windows 10 1607 on; before it the system's DPI.
    static const auto porJanela = reinterpret_cast<TGetDpiForWindow>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), "GetDpiForWindow")));
    // Falls back when the function is missing, no window is given, or it returns 0.
    if (porJanela && janela) {
        const UINT dpi = porJanela(janela);
        if (dpi > 0) return dpi;
    }
    const HDC tela = GetDC(nullptr);
    const int dpi = GetDeviceCaps(tela, LOGPIXELSY);
    ReleaseDC(nullptr, tela);
    // 96 when the screen's device context gives no usable value.
    return dpi > 0 ? static_cast<UINT>(dpi) : 96;
}

void RegistrarClasses() {
    static std::once_flag uma;
    // call_once makes repeated calls harmless. The three classes share one WNDCLASSEX that differs
    // only in procedure and name, and it has no background brush, so each procedure paints its own
    // background.
    std::call_once(uma, [] {
        INITCOMMONCONTROLSEX icc{sizeof icc, ICC_STANDARD_CLASSES | ICC_LISTVIEW_CLASSES | ICC_WIN95_CLASSES};
        InitCommonControlsEx(&icc);
        WNDCLASSEXW c{};
        c.cbSize = sizeof c;
        c.hInstance = Instancia();
        c.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        c.lpfnWndProc = ProcPainel;
        c.lpszClassName = kClassePainel;
        RegisterClassExW(&c);
        c.lpfnWndProc = ProcRotulo;
        c.lpszClassName = kClasseRotulo;
        RegisterClassExW(&c);
        c.lpfnWndProc = ProcFigura;
        c.lpszClassName = kClasseFigura;
        RegisterClassExW(&c);
    });
}

void DefinirFundo(HWND janela, COLORREF cor) {
    // Stored with a high bit so that black is told from "none".
    SetPropW(janela, kPropFundo, reinterpret_cast<HANDLE>(static_cast<uintptr_t>(cor) | 0x100000000ULL));
    InvalidateRect(janela, nullptr, TRUE);
}

// Returns the first colour recorded on the window or its parents. The walk stops after the first
// window that is not a child, so an owner's colour is never read. Example: a label in a panel in
// the main window gets the panel's colour; with nothing recorded, the system's button face.
COLORREF FundoDe(HWND janela) {
    for (HWND h = janela; h; h = GetParent(h)) {
        const auto v = reinterpret_cast<uintptr_t>(GetPropW(h, kPropFundo));
        // The low 32 bits are the colour; the high bit set by DefinirFundo only makes the value
        // non-zero.
        if (v) return static_cast<COLORREF>(v & 0xFFFFFFFFULL);
        if (!(GetWindowLongPtrW(h, GWL_STYLE) & WS_CHILD)) break;
    }
    return GetSysColor(COLOR_BTNFACE);
}

HWND NovoPainel(HWND pai, int id, COLORREF cor, COLORREF moldura) {
    auto* d = new TDadosPainel{moldura};
    // Created at zero size for Posicionar to place later; WS_EX_CONTROLPARENT lets tab navigation
    // enter its children.
    HWND h = CreateWindowExW(WS_EX_CONTROLPARENT, kClassePainel, L"",
                             WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS, 0, 0, 0, 0, pai,
                             reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), Instancia(), d);
    // On failure the record is freed here and null is returned.
    if (!h) {
        delete d;
        return nullptr;
    }
    DefinirFundo(h, cor);
    return h;
}

HWND NovoRotulo(HWND pai, int id, std::string_view texto, COLORREF cor, const TFonte& fonte, UINT formato) {
    auto* d = new TDadosRotulo{cor, fonte, formato};
    HWND h = CreateWindowExW(0, kClasseRotulo, TextoDaTela(texto).c_str(), WS_CHILD | WS_VISIBLE, 0, 0, 0, 0, pai,
                             reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), Instancia(), d);
    if (!h) delete d;
    return h;
}

HWND NovaFigura(HWND pai, int id, TDesenhoFigura desenhar) {
    auto* d = new TDesenhoFigura(std::move(desenhar));
    HWND h = CreateWindowExW(0, kClasseFigura, L"", WS_CHILD | WS_VISIBLE, 0, 0, 0, 0, pai,
                             reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), Instancia(), d);
    if (!h) delete d;
    return h;
}

// Measures with DT_CALCRECT in the label's font and format, without DT_VCENTER. An empty text is
// measured as one space, so an empty label still takes one line. Returns 0 when the window holds
// no record.
int AlturaDoTexto(HWND rotulo, int largura) {
    auto* d = reinterpret_cast<TDadosRotulo*>(GetWindowLongPtrW(rotulo, GWLP_USERDATA));
    if (!d) return 0;
    const std::wstring texto = W(TextoDe(rotulo));
    const HDC dc = GetDC(rotulo);
    const HGDIOBJ antiga = SelectObject(dc, ObterFonte(d->Fonte, DpiDe(rotulo)));
    RECT r{0, 0, largura, 0};
    const std::wstring medido = texto.empty() ? L" " : texto;
    DrawTextW(dc, medido.c_str(), static_cast<int>(medido.size()), &r,
              (d->Formato & ~static_cast<UINT>(DT_VCENTER)) | DT_CALCRECT | DT_NOPREFIX);
    SelectObject(dc, antiga);
    ReleaseDC(rotulo, dc);
    return r.bottom - r.top;
}

bool TextoCabe(HWND controle) {
    RECT c;
    if (!GetClientRect(controle, &c)) return true;
    wchar_t classe[32] = {};
    GetClassNameW(controle, classe, 32);
    const auto* botao = static_cast<const TEstiloBotao*>(GetPropW(controle, kPropBotao));
    // A label is recognised by its class name, a flat button by its style property.
    const bool ehRotulo = std::wstring_view(classe) == kClasseRotulo;
    if (!botao && !ehRotulo) return true;
    const std::wstring texto = W(TextoDe(controle));
    if (texto.empty()) return true;
    const UINT dpi = DpiDe(controle);
    UINT formato = DT_CALCRECT;
    TFonte fonte;
    int largura = c.right, altura = c.bottom;
    // Buttons are measured on one line, less the focus frame on both sides: 100 wide at 96 DPI
    // leaves 96. A button with a picture, and any empty text, counts as fitting.
    if (botao) {
        if (botao->Figura) return true;
        fonte = botao->Fonte;
        formato |= DT_SINGLELINE;
        // The focus frame takes its border on each side.
        largura -= 2 * Escalar(2, dpi);
    } else {
        const auto* d = reinterpret_cast<TDadosRotulo*>(GetWindowLongPtrW(controle, GWLP_USERDATA));
        if (!d) return true;
        fonte = d->Fonte;
        // Labels keep their wrapping but drop centring and ellipsis, so the whole text is measured
        // rather than a shortened one.
        formato |= (d->Formato & ~static_cast<UINT>(DT_VCENTER | DT_END_ELLIPSIS | DT_PATH_ELLIPSIS)) | DT_NOPREFIX;
    }
    const HDC dc = GetDC(controle);
    const HGDIOBJ antiga = SelectObject(dc, ObterFonte(fonte, dpi));
    RECT r{0, 0, largura, 0};
    DrawTextW(dc, texto.c_str(), static_cast<int>(texto.size()), &r, formato);
    SelectObject(dc, antiga);
    ReleaseDC(controle, dc);
    // Fits only when both the measured width and the measured height are within the client
    // rectangle.
    return r.right - r.left <= largura && r.bottom - r.top <= altura;
}

HWND NovoBotaoPlano(HWND pai, int id, std::string_view texto, TEstiloBotao estilo, bool paradaTab) {
    HWND h = CreateWindowExW(0, WC_BUTTONW, W(texto).c_str(),
                             WS_CHILD | WS_VISIBLE | BS_OWNERDRAW | (paradaTab ? WS_TABSTOP : 0), 0, 0, 0, 0, pai,
                             reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), Instancia(), nullptr);
    if (!h) return nullptr;
    // The style is copied to the heap and reached two ways: through the property, for WM_DRAWITEM
    // at the parent, and through the subclass data, which frees it on WM_NCDESTROY.
    auto* e = new TEstiloBotao(std::move(estilo));
    SetPropW(h, kPropBotao, e);
    SetWindowSubclass(h, SubclasseBotao, kSubclasseBotao, reinterpret_cast<DWORD_PTR>(e));
    return h;
}

HWND NovoControle(HWND pai, int id, const wchar_t* classe, DWORD estilo, std::string_view texto, const TFonte& fonte,
                  COLORREF corTexto, COLORREF fundo) {
    HWND h = CreateWindowExW(0, classe, W(texto).c_str(), WS_CHILD | WS_VISIBLE | estilo, 0, 0, 0, 0, pai,
                             reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), Instancia(), nullptr);
    if (!h) return nullptr;
    auto* d = new TDadosControle{fonte, corTexto, fundo, nullptr};
    SetPropW(h, kPropControle, d);
    SetWindowSubclass(h, SubclasseControle, kSubclasseControle, reinterpret_cast<DWORD_PTR>(d));
    // The font is picked at the parent's DPI; FALSE asks for no redraw, as the control has zero
    // size until it is placed.
    SendMessageW(h, WM_SETFONT, reinterpret_cast<WPARAM>(ObterFonte(fonte, DpiDe(pai))), FALSE);
    return h;
}

void AtualizarFontes(HWND raiz) {
    // EnumChildWindows visits all descendants, not only direct children. Only windows with a
    // NovoControle record are changed, each to the font at its own DPI, with a redraw.
    EnumChildWindows(
        raiz,
        [](HWND h, LPARAM) -> BOOL {
            if (auto* d = static_cast<TDadosControle*>(GetPropW(h, kPropControle)))
                SendMessageW(h, WM_SETFONT, reinterpret_cast<WPARAM>(ObterFonte(d->Fonte, DpiDe(h))), TRUE);
            return TRUE;
        },
        0);
}

// WM_DRAWITEM is taken only for buttons made by NovoBotaoPlano. Each WM_CTLCOLOR message listed is
// always taken, with the control's own colours or the container's background.
bool TratarMensagemDeControles(HWND janela, UINT mensagem, WPARAM w, LPARAM l, LRESULT& resultado) {
    switch (mensagem) {
        case WM_DRAWITEM: {
            const auto* d = reinterpret_cast<const DRAWITEMSTRUCT*>(l);
            if (d->CtlType != ODT_BUTTON) return false;
            const auto* e = static_cast<const TEstiloBotao*>(GetPropW(d->hwndItem, kPropBotao));
            if (!e) return false;
            DesenharBotao(*d, *e);
            resultado = TRUE;
            return true;
        }
        case WM_CTLCOLORSTATIC:
        case WM_CTLCOLORBTN:
        case WM_CTLCOLOREDIT:
        case WM_CTLCOLORLISTBOX:
            resultado = CorDeControle(reinterpret_cast<HWND>(l), reinterpret_cast<HDC>(w), janela);
            return true;
        default: return false;
    }
}

// Example at 120 DPI: (10, 20, 100, 24) becomes (13, 25, 125, 30), since MulDiv rounds 12.5 up.
void Posicionar(HWND controle, int x, int y, int largura, int altura, UINT dpi) {
    SetWindowPos(controle, nullptr, Escalar(x, dpi), Escalar(y, dpi), Escalar(largura, dpi), Escalar(altura, dpi),
                 SWP_NOZORDER | SWP_NOACTIVATE);
}

void CursorDeMao(HWND controle) {
    // A captureless lambda converts to a SUBCLASSPROC. Id 3 keeps it apart from the button and
    // control subclasses. Like SubclasseBotao, it shows the wait cursor while Espera is set.
    SetWindowSubclass(
        controle,
        [](HWND h, UINT m, WPARAM w, LPARAM l, UINT_PTR, DWORD_PTR) -> LRESULT {
            if (m == WM_SETCURSOR && LOWORD(l) == HTCLIENT) {
                SetCursor(LoadCursorW(nullptr, Espera ? IDC_WAIT : IDC_HAND));
                return TRUE;
            }
            return DefSubclassProc(h, m, w, l);
        },
        3, 0);
}

}  // namespace varelo::win32
