/*
 * Builds the report window of the check and runs it for TPresenterFormVerificacao. The constructor
 * creates five controls into FControles, indexed by TControleVerificacao, and installs a key
 * filter. It then lets the presenter fill the controls through FormCreate, lays them out and shows
 * the window through TDonoModal. After that the presenter writes through the setters; each setter
 * whose change can alter a height lays the window out again with Dispor. The report's text is
 * given CR LF endings going in and loses its CRs coming out, so the presenter only ever deals with
 * LF.
 */
#include "view/win32/View.FormVerificacao.h"

#include "view/win32/View.Ids.h"
#include "view/win32/View.Laco.h"

#include <algorithm>
#include <cstring>

namespace varelo::win32 {

namespace {

using C = TControleVerificacao;

// The title is created in CorReprovada, which matches FAprovada's starting value of false, so
// DefinirAprovada(false) leaves it alone.
constexpr COLORREF CorAprovada = RGB(20, 110, 40);
constexpr COLORREF CorReprovada = RGB(180, 40, 40);

// An edit breaks lines on CR LF only; the presenter's texts end them with LF.
std::wstring ComCrLf(std::string_view utf8) {
    // Adds a CR only before an LF that lacks one: "a\nb" becomes "a\r\nb", while "a\r\nb" stays as
    // it is. The reserve leaves room for about one added CR per 40 characters.
    const std::wstring w = W(utf8);
    std::wstring r;
    r.reserve(w.size() + w.size() / 40);
    for (size_t i = 0; i < w.size(); ++i) {
        if (w[i] == L'\n' && (i == 0 || w[i - 1] != L'\r')) r += L'\r';
        r += w[i];
    }
    return r;
}

// Drops every CR, not only those before an LF: "a\r\nb" gives "a\nb".
std::string SemCr(std::string texto) {
    std::string r;
    r.reserve(texto.size());
    for (char c : texto)
        if (c != '\r') r += c;
    return r;
}

}  // namespace

// Members are built in declaration order, so FPresenter, declared last, receives *this before any
// control exists. Until then De returns null and the setters do nothing.
TViewFormVerificacao::TViewFormVerificacao(HWND dono, const TResultadoVerificacao& resultado,
                                           std::function<void()> aoFechar)
    : TJanela(TPresenterFormVerificacao::Nome, GetSysColor(COLOR_BTNFACE)),
      FDono(dono, std::move(aoFechar)),
      FPresenter(*this, resultado) {
    // At most the work area: RetanguloCentralizado keeps it on the screen.
    Criar(L"VareloVerificacao", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, WS_EX_DLGMODALFRAME, L"", 760, 540, dono);
    const HWND h = Handle();
    const COLORREF fundo = GetSysColor(COLOR_BTNFACE);
    const COLORREF texto = GetSysColor(COLOR_BTNTEXT);
    FControles[static_cast<size_t>(C::Titulo)] =
        NovoRotulo(h, ids::lblTituloVerificacao, "", CorReprovada, Segoe(17, FW_BOLD), DT_LEFT | DT_WORDBREAK);
    FControles[static_cast<size_t>(C::Orientacao)] =
        NovoRotulo(h, ids::lblOrientacaoVerificacao, "", texto, Segoe(13), DT_LEFT | DT_WORDBREAK);
    // This font is replaced by the DPI-scaled one that Dispor makes.
    FControles[static_cast<size_t>(C::Relatorio)] =
        NovoControle(h, ids::memRelatorioVerificacao, WC_EDITW,
                     ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL | WS_VSCROLL | WS_TABSTOP | WS_BORDER, "",
                     {L"Consolas", 13, FW_NORMAL}, texto, CorBranca);
    FControles[static_cast<size_t>(C::Copiar)] =
        NovoControle(h, ids::btnCopiarVerificacao, WC_BUTTONW, BS_PUSHBUTTON | WS_TABSTOP, "", Segoe(12), texto, fundo);
    // Fechar is created last, so Dispor treats its handle as the sign that all five controls
    // exist.
    FControles[static_cast<size_t>(C::Fechar)] = NovoControle(
        h, ids::btnFecharVerificacao, WC_BUTTONW, BS_DEFPUSHBUTTON | WS_TABSTOP, "", Segoe(12), texto, fundo);
    // The filter's id is kept so the destructor can remove exactly this filter.
    FFiltro = AdicionarFiltro([this](MSG& m) { return FiltrarMensagem(m); });
    FPresenter.FormCreate();
    // The layout runs after FormCreate, so the label heights fit the texts the presenter has just
    // set.
    Dispor();
    // Its activation gives the focus to the control the presenter chose.
    FDono.Mostrar(h);
}

TViewFormVerificacao::~TViewFormVerificacao() {
    // The filter goes first, so no key reaches this object while it is being torn down.
    RemoverFiltro(FFiltro);
    if (FFonteRelatorio) DeleteObject(FFonteRelatorio);
}

void TViewFormVerificacao::Dispor() {
    // Guards against layouts that run while Criar is still working, before the controls exist.
    if (!De(C::Fechar)) return;
    // The report's font: fixed pitch whichever family the system has.
    if (FDpiFonte != Dpi()) {
        const HFONT nova =
            CreateFontW(-E(13), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                        CLIP_DEFAULT_PRECIS, CLEARTYPE_QUALITY, FIXED_PITCH | FF_MODERN, L"Consolas");
        // If CreateFontW fails, the old font and FDpiFonte stay as they are, so the next layout
        // tries again.
        if (nova) {
            SendMessageW(De(C::Relatorio), WM_SETFONT, reinterpret_cast<WPARAM>(nova), TRUE);
            // The new font is set before the old one is deleted, so the edit never holds a deleted
            // font.
            if (FFonteRelatorio) DeleteObject(FFonteRelatorio);
            FFonteRelatorio = nova;
            FDpiFonte = Dpi();
        }
    } else if (FFonteRelatorio) {
        // A change of DPI gave every system control its own font again.
        SendMessageW(De(C::Relatorio), WM_SETFONT, reinterpret_cast<WPARAM>(FFonteRelatorio), TRUE);
    }
    RECT c;
    GetClientRect(Handle(), &c);
    // Rows are stacked from the top margin with an E(8) gap between them. If E(12) is 12, a client
    // area 736 wide gives each row a width of 712.
    const int m = E(12), largura = c.right - 2 * m;
    int y = m;
    const auto linha = [&](HWND h, int altura) {
        SetWindowPos(h, nullptr, m, y, largura, altura, SWP_NOZORDER | SWP_NOACTIVATE);
        y += altura + E(8);
    };
    linha(De(C::Titulo), AlturaDoTexto(De(C::Titulo), largura));
    linha(De(C::Orientacao), AlturaDoTexto(De(C::Orientacao), largura));
    const int botoes = E(32);
    // The report takes what is left, never less than a few lines: it scrolls.
    const int altura = std::max(E(60), static_cast<int>(c.bottom) - y - botoes - 2 * m);
    SetWindowPos(De(C::Relatorio), nullptr, m, y, largura, altura, SWP_NOZORDER | SWP_NOACTIVATE);
    // Fechar sits flush with the right margin. Copiar is placed E(228) from the margin, which is
    // two 110 widths plus an 8 gap.
    SetWindowPos(De(C::Fechar), nullptr, c.right - m - E(110), c.bottom - m - botoes, E(110), botoes,
                 SWP_NOZORDER | SWP_NOACTIVATE);
    SetWindowPos(De(C::Copiar), nullptr, c.right - m - E(228), c.bottom - m - botoes, E(110), botoes,
                 SWP_NOZORDER | SWP_NOACTIVATE);
}

void TViewFormVerificacao::DefinirTexto(TControleVerificacao controle, const std::string& texto) {
    const HWND h = De(controle);
    if (!h) return;
    // The report's height does not depend on its text, so it needs no relayout. The labels wrap,
    // so their heights follow their text.
    if (controle == C::Relatorio) {
        SetWindowTextW(h, ComCrLf(texto).c_str());
    } else {
        win32::DefinirTexto(h, texto);
        Dispor();
    }
}

std::string TViewFormVerificacao::Texto(TControleVerificacao controle) const {
    const HWND h = De(controle);
    if (!h) return {};
    // Undoes ComCrLf, so the presenter reads back the LF-only text it wrote.
    return controle == C::Relatorio ? SemCr(TextoDe(h)) : TextoDe(h);
}

void TViewFormVerificacao::DefinirVisivel(TControleVerificacao controle, bool visivel) {
    if (HWND h = De(controle)) ShowWindow(h, visivel ? SW_SHOW : SW_HIDE);
    Dispor();
}

void TViewFormVerificacao::DefinirHabilitado(TControleVerificacao controle, bool habilitado) {
    if (HWND h = De(controle)) EnableWindow(h, habilitado);
}

void TViewFormVerificacao::Focar(TControleVerificacao controle) { DarFoco(De(controle)); }

void TViewFormVerificacao::DefinirLegenda(const std::string& legenda) { SetWindowTextW(Handle(), W(legenda).c_str()); }

// The early return needs an existing title; with no title, one is created whatever the verdict.
void TViewFormVerificacao::DefinirAprovada(bool aprovada) {
    // A painted label keeps the colour it was made with: a new one takes
    // its place.
    if (aprovada == FAprovada && De(C::Titulo)) return;
    FAprovada = aprovada;
    const HWND antigo = De(C::Titulo);
    // The text is read before the label is destroyed and carried over to the replacement label.
    const std::string texto = antigo ? TextoDe(antigo) : std::string();
    if (antigo) DestroyWindow(antigo);
    FControles[static_cast<size_t>(C::Titulo)] =
        NovoRotulo(Handle(), ids::lblTituloVerificacao, texto, aprovada ? CorAprovada : CorReprovada,
                   Segoe(17, FW_BOLD), DT_LEFT | DT_WORDBREAK);
    Dispor();
}

void TViewFormVerificacao::CopiarTexto(const std::string& texto) {
    const std::wstring w = ComCrLf(texto);
    if (!OpenClipboard(Handle())) return;
    EmptyClipboard();
    // Includes the terminating null: "ab" takes 3 wide characters, which is 6 bytes.
    const size_t bytes = (w.size() + 1) * sizeof(wchar_t);
    if (HGLOBAL g = GlobalAlloc(GMEM_MOVEABLE, bytes)) {
        if (void* p = GlobalLock(g)) {
            std::memcpy(p, w.c_str(), bytes);
            GlobalUnlock(g);
            // The clipboard owns it from here on.
            if (!SetClipboardData(CF_UNICODETEXT, g)) GlobalFree(g);
        } else {
            // If the lock fails, the memory is freed; the clipboard is left emptied with nothing
            // set.
            GlobalFree(g);
        }
    }
    CloseClipboard();
}

void TViewFormVerificacao::Fechar() { FDono.Fechar(Handle()); }

bool TViewFormVerificacao::FiltrarMensagem(MSG& m) {
    // Acts only on key-down messages sent to windows inside this top-level window, and only while
    // it is not closed.
    if (FDono.Fechada() || !m.hwnd || GetAncestor(m.hwnd, GA_ROOT) != Handle() || m.message != WM_KEYDOWN) return false;
    // A multi-line edit wants every key for itself; in this window Esc
    // closes and Enter presses the default button wherever the focus is,
    // and Tab leaves the report.
    if (m.hwnd != De(C::Relatorio)) return false;
    switch (m.wParam) {
        case VK_ESCAPE: FPresenter.TeclaEsc(); return true;
        case VK_RETURN: FPresenter.btnFecharClick(); return true;
        case VK_TAB: {
            // GetKeyState sets the high bit, which makes the value negative, while Shift is held,
            // so Shift+Tab moves backwards.
            const HWND proximo = GetNextDlgTabItem(Handle(), m.hwnd, GetKeyState(VK_SHIFT) < 0);
            if (proximo) SetFocus(proximo);
            return true;
        }
        default: return false;
    }
}

LRESULT TViewFormVerificacao::Mensagem(UINT m, WPARAM w, LPARAM l) {
    switch (m) {
        // Closing from the title bar takes the same presenter path as Esc, instead of letting the
        // default handling destroy the window.
        case WM_CLOSE: FPresenter.TeclaEsc(); return 0;
        case WM_GETMINMAXINFO: {
            auto* mm = reinterpret_cast<MINMAXINFO*>(l);
            // The minimum size is scaled with E, so it follows the DPI.
            mm->ptMinTrackSize = {E(360), E(260)};
            return 0;
        }
        default: break;
    }
    return TJanela::Mensagem(m, w, l);
}

void TViewFormVerificacao::Comando(int id, int codigo, HWND) {
    switch (id) {
        // IDCANCEL and IDOK take the same presenter paths as Esc and the Fechar button.
        case IDCANCEL: FPresenter.TeclaEsc(); break;
        case IDOK: FPresenter.btnFecharClick(); break;
        case ids::btnFecharVerificacao:
            if (codigo == BN_CLICKED) FPresenter.btnFecharClick();
            break;
        case ids::btnCopiarVerificacao:
            if (codigo == BN_CLICKED) FPresenter.btnCopiarClick();
            break;
        default: break;
    }
}

}  // namespace varelo::win32
