/*
 * Builds the database choice window, lays its controls out in 96-DPI units, and hands user actions
 * to TPresenterFormApontamento, which drives the view back through the IViewFormApontamento
 * methods. Controls bound with Associar are reached again by their TControleApontamento key
 * through De, and the rest are kept as fields. A message filter intercepts Alt keys aimed at this
 * window before the system sees them. The report window of a check is owned here, and when it
 * closes it is freed later, through a posted private message, instead of from inside its own
 * callback.
 */
#include "view/win32/View.FormApontamento.h"

#include "view/win32/View.FormVerificacao.h"
#include "view/win32/View.Ids.h"
#include "view/win32/View.Laco.h"
#include "view/win32/View.Mensagens.h"

namespace varelo::win32 {

namespace {

using C = TControleApontamento;

// The closed report is freed after the message in hand, which is its own.
constexpr UINT WM_VARELO_FECHAR_VERIFICACAO = WM_APP + 20;

// The white "X" close mark.
void DesenharMarcaFechar(HDC dc, const RECT& r, UINT dpi) {
    // The margin and the pen width both scale with dpi through Escalar, so the cross keeps its
    // proportions on any monitor.
    const int margem = Escalar(7, dpi);
    const HPEN caneta = CreatePen(PS_SOLID, Escalar(3, dpi), CorBranca);
    const HGDIOBJ antiga = SelectObject(dc, caneta);
    // Two diagonals, corner to corner inside the margin, form the X.
    MoveToEx(dc, r.left + margem, r.top + margem, nullptr);
    LineTo(dc, r.right - margem, r.bottom - margem);
    MoveToEx(dc, r.right - margem, r.top + margem, nullptr);
    LineTo(dc, r.left + margem, r.bottom - margem);
    // The old pen is selected back in before the new one is deleted, because a pen still selected
    // into a DC must not be deleted.
    SelectObject(dc, antiga);
    DeleteObject(caneta);
}

}  // namespace

TViewFormApontamento::TViewFormApontamento(TPresenterAplicacao& aplicacao)
    : TJanelaDe(TPresenterFormApontamento::Nome, CorBranca) {
    // The 373 x 370 size matches Dispor: 304 for the upper panel plus 66 for the bottom one.
    Criar(L"VareloApontamento", WS_POPUP | WS_CLIPCHILDREN | WS_SYSMENU | WS_MINIMIZEBOX, WS_EX_APPWINDOW, L"", 373,
          370, nullptr);
    const HWND h = Handle();
    pnlGeral = NovoPainel(h, ids::pnlGeral, CorNavy);
    Associar(C::Titulo, NovoRotulo(pnlGeral, ids::lblLoginTitulo, "", CorBranca, Segoe(33), DT_LEFT | DT_SINGLELINE));
    Associar(C::Subtitulo, NovoRotulo(pnlGeral, ids::lblLoginSubtitulo, "", CorBranca, Segoe(16)));
    lbApontamentos = NovoControle(pnlGeral, ids::lbApontamentos, WC_LISTBOXW,
                                  WS_TABSTOP | WS_VSCROLL | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT, "",
                                  {L"Segoe UI Semibold", 19, FW_SEMIBOLD}, CorCinzaEscuro, CorBranca);
    TEstiloBotao marca;
    marca.Fundo = CorNavy;
    marca.Figura = DesenharMarcaFechar;
    Image1 = NovoBotaoPlano(pnlGeral, ids::Image1, "", marca, false);
    pnlMostBottom = NovoPainel(h, ids::pnlMostBottom, CorNavy);
    // A raised edge, as the layout's tiled bevel.
    pnl_entrar = NovoPainel(pnlMostBottom, ids::pnl_entrar, CorAzulEscuro, RGB(60, 72, 160));
    TEstiloBotao entrar;
    entrar.Fundo = CorAzulEscuro;
    Associar(C::Entrar, NovoBotaoPlano(pnl_entrar, ids::btn_entrar, "Entrar", entrar));
    Associar(C::Versao, NovoRotulo(pnlMostBottom, ids::lblVersao, "", CorSombraBotao(), Segoe(12),
                                   DT_RIGHT | DT_SINGLELINE | DT_VCENTER));
    // The technician's tool, quiet beside the version: the operator's way is "Entrar".
    TEstiloBotao verificar;
    verificar.Fundo = CorNavy;
    verificar.Texto = RGB(200, 200, 230);
    verificar.TextoDesabilitado = RGB(110, 110, 170);
    verificar.Fonte = Segoe(12);
    Associar(C::Verificar, NovoBotaoPlano(pnlMostBottom, ids::btn_verificar, TextoBotaoVerificar, verificar));
    // Runs before the presenter is made, so FormCreate works on controls that are already placed.
    Dispor();
    FPresenter = std::make_unique<TPresenterFormApontamento>(*this, aplicacao);
    FFiltro = AdicionarFiltro([this](MSG& m) { return FiltrarMensagem(m); });
    // Comes after the filter is added, so the keyboard handling is in place from the first thing
    // the presenter shows.
    FPresenter->FormCreate();
}

TViewFormApontamento::~TViewFormApontamento() {
    // Removed first, so no message reaches FiltrarMensagem while the members are being destroyed.
    RemoverFiltro(FFiltro);
    // The report window is closed while this window and its presenter still exist.
    FVerificacao.reset();
}

void TViewFormApontamento::Dispor() {
    // Does nothing until the constructor has made the controls.
    if (!pnlGeral) return;
    const UINT d = Dpi();
    Posicionar(pnlGeral, 0, 0, 373, 304, d);
    Posicionar(De(C::Titulo), 50, 30, 273, 46, d);
    Posicionar(De(C::Subtitulo), 50, 78, 273, 24, d);
    // The top is 304 - 15 - 166 = 123, so the list ends 15 above the panel's lower edge, at 289.
    Posicionar(lbApontamentos, 50, 304 - 15 - 166, 273, 166, d);
    SendMessageW(lbApontamentos, LB_SETITEMHEIGHT, 0, E(25));
    // The right edge is at 336, which leaves 37 to the window's right side.
    Posicionar(Image1, 336 - 29, 15, 29, 29, d);
    Posicionar(pnlMostBottom, 0, 304, 373, 66, d);
    Posicionar(pnl_entrar, 118, 10, 137, 34, d);
    // Placed at 1,1 with 135 x 32 inside the 137 x 34 panel, so a one-pixel rim of the panel's
    // raised edge shows around the button.
    Posicionar(De(C::Entrar), 1, 1, 135, 32, d);
    Posicionar(De(C::Verificar), 5, 44, 110, 22, d);
    Posicionar(De(C::Versao), 200, 44, 168, 22, d);
}

void TViewFormApontamento::Mostrar() {
    ShowWindow(Handle(), SW_SHOW);
    SetForegroundWindow(Handle());
    // The list takes the focus, so the arrow keys pick a database at once.
    SetFocus(lbApontamentos);
    FPresenter->FormShow();
}

void TViewFormApontamento::DefinirBancos(const std::vector<std::string>& nomes) {
    SendMessageW(lbApontamentos, LB_RESETCONTENT, 0, 0);
    // The list has no LBS_SORT, so items keep the order of nomes and BancoSelecionado's index
    // matches the vector's.
    for (const auto& n : nomes) SendMessageW(lbApontamentos, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(W(n).c_str()));
}

void TViewFormApontamento::SelecionarBanco(int indice) {
    // An index of -1 clears the selection.
    SendMessageW(lbApontamentos, LB_SETCURSEL, static_cast<WPARAM>(indice), 0);
}

int TViewFormApontamento::BancoSelecionado() const {
    // Gives LB_ERR (-1) when nothing is selected.
    return static_cast<int>(SendMessageW(lbApontamentos, LB_GETCURSEL, 0, 0));
}

void TViewFormApontamento::AbrirVerificacao(const TResultadoVerificacao& resultado) {
    // The old report is destroyed before the new one is made, so at most one exists.
    FVerificacao.reset();
    FVerificacao = std::make_unique<TViewFormVerificacao>(
        Handle(), resultado, [this] { PostMessageW(Handle(), WM_VARELO_FECHAR_VERIFICACAO, 0, 0); });
}

TViewFormVerificacao* TViewFormApontamento::Verificacao() const {
    // Also null while a closed report is hidden and waiting for its posted release.
    return FVerificacao && FVerificacao->Visivel() ? FVerificacao.get() : nullptr;
}

bool TViewFormApontamento::FiltrarMensagem(MSG& m) {
    // Acts only on messages for this window or its children while it shows, so the Alt keys of
    // other windows pass untouched.
    if (!FPresenter || !Visivel() || !m.hwnd || GetAncestor(m.hwnd, GA_ROOT) != Handle()) return false;
    // A captionless pop-up with a system menu: an Alt key left to the
    // system would open that invisible menu, which then keeps every click.
    // Alt with a caption's letter acts here; any other is dropped.
    if (m.message == WM_SYSKEYDOWN && m.wParam != VK_MENU && m.wParam != VK_F4) {
        if (m.wParam >= 'A' && m.wParam <= 'Z') {
            // For example, Alt+V asks the presenter which control V names, and that control gets
            // clicked.
            if (const auto destino = FPresenter->TeclaAlt(static_cast<char>(m.wParam))) {
                const HWND h = De(*destino);
                // A disabled or hidden target is left alone, as it would be for the mouse.
                if (h && IsWindowEnabled(h) && IsWindowVisible(h)) SendMessageW(h, BM_CLICK, 0, 0);
            }
        }
        // Consumed even when no control matches, so the system never sees it.
        return true;
    }
    // The matching WM_SYSCHAR and key-up are dropped too, but F4 passes, so Alt+F4 still reaches
    // the system and arrives as WM_CLOSE.
    return m.message == WM_SYSCHAR || (m.message == WM_SYSKEYUP && m.wParam != VK_F4);
}

LRESULT TViewFormApontamento::Mensagem(UINT m, WPARAM w, LPARAM l) {
    if (m == WM_CLOSE) {
        // The process's main window: closing it ends the program (while a
        // check runs the presenter says to wait).
        FPresenter->FormClose();
        return 0;
    }
    if (m == WM_VARELO_FECHAR_VERIFICACAO) {
        // If a new report already replaced the closed one before this message arrived, the visible
        // one is kept.
        if (FVerificacao && !FVerificacao->Visivel()) FVerificacao.reset();
        return 0;
    }
    return TJanela::Mensagem(m, w, l);
}

void TViewFormApontamento::Comando(int id, int codigo, HWND) {
    switch (id) {
        case IDOK:  // Enter, whichever control has the focus
            FPresenter->TeclaEnter();
            break;
        case ids::btn_entrar:
            // Only BN_CLICKED counts; other button notifications are ignored.
            if (codigo == BN_CLICKED) FPresenter->btn_entrarClick();
            break;
        case ids::btn_verificar:
            if (codigo == BN_CLICKED) FPresenter->btn_verificarClick();
            break;
        case ids::Image1:
            if (codigo == BN_CLICKED) FPresenter->Image1Click();
            break;
        default: break;
    }
}

}  // namespace varelo::win32
