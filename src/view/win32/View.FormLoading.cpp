/*
 * Builds the loading overlay and shows it centred on its owner, either as the square animation
 * alone or widened, with a panel of progress texts and a Cancelar button beneath it. The presenter
 * drives that panel through the TControleLoading methods. Ajustar, part of the view interface,
 * resizes and recentres the window, and Dispor then lays the panel out from the measured heights
 * of its texts. A window timer steps through the picture's frames, each with its own delay, only
 * between Mostrar and Esconder. Clicking Cancelar, Esc, and Enter on the button all reach the
 * presenter's btnCancelarClick.
 */
#include "view/win32/View.FormLoading.h"

#include "platform/Exceptions.h"
#include "platform/Paths.h"
#include "view/win32/View.ExceptionsController.h"
#include "view/win32/View.Ids.h"

namespace varelo::win32 {

namespace {
constexpr int kLadoAnimacao = 200;
constexpr int kLarguraAcompanhamento = 380;
// Margins, gaps and the button height are in 96-DPI units and are scaled through E.
constexpr int kMargemX = 14, kMargemY = 12, kEspaco = 6, kAlturaCancelar = 34;
// The id of the only timer this window sets.
constexpr UINT_PTR kTemporizadorAnimacao = 1;
}  // namespace

std::filesystem::path CaminhoAnimacaoLoading() { return PastaErp() / "Varelo" / "assets" / "loading.gif"; }

TViewFormLoading::TViewFormLoading(HWND dono, IPresenterDespacho& despacho)
    : TJanela("ViewFormLoading", CorPainel), FDono(dono) {
    // Over its owner, without border and without a taskbar button.
    Criar(L"VareloLoading", WS_POPUP | WS_CLIPCHILDREN, WS_EX_TOOLWINDOW, L"", kLadoAnimacao, kLadoAnimacao, dono);
    const HWND h = Handle();
    imgGIFLoading =
        NovaFigura(h, ids::imgGIFLoading, [this](HDC dc, const RECT& r, UINT) { FAnimacao.Desenhar(dc, r); });
    pnlAcompanhamento = NovoPainel(h, ids::pnlAcompanhamento, CorPainel);
    lblPasso = NovoRotulo(pnlAcompanhamento, ids::lblPasso, "", CorBranca, Segoe(14, FW_BOLD));
    lblContagem = NovoRotulo(pnlAcompanhamento, ids::lblContagem, "", CorBranca, Roboto(13));
    lblCancelamento = NovoRotulo(pnlAcompanhamento, ids::lblCancelamento, "", CorAviso, Segoe(13, FW_BOLD));
    // It has id 0, so it sends no command of its own and is reached only through its field.
    pnlCancelar = NovoPainel(pnlAcompanhamento, 0, CorBotaoCancelar);
    TEstiloBotao cancelar;
    cancelar.Fundo = CorBotaoCancelar;
    cancelar.TextoDesabilitado = RGB(200, 200, 200);
    cancelar.Fonte = Segoe(14, FW_BOLD);
    btnCancelar = NovoBotaoPlano(pnlCancelar, ids::btnCancelar, "&Cancelar", cancelar);
    // Hidden at start, so the overlay begins as the animation square alone.
    ShowWindow(pnlAcompanhamento, SW_HIDE);
    // A failure while it prepares itself reaches the error box; the overlay
    // is still made and shown, without its picture.
    Protegido(Nome(), [this] {
        const auto caminho = CaminhoAnimacaoLoading();
        if (!FAnimacao.Carregar(caminho)) throw EInOutError("Não foi possível carregar a animação " + caminho.string());
    });
    Dispor();
    // The presenter is made last, after the controls and the layout exist.
    FPresenter = std::make_unique<TPresenterFormLoading>(*this, despacho);
}

TViewFormLoading::~TViewFormLoading() {
    // Stops the timer while the window still exists.
    Animar(false);
    FPresenter.reset();
}

HWND TViewFormLoading::De(TControleLoading c) const {
    switch (c) {
        case TControleLoading::Animacao: return imgGIFLoading;
        case TControleLoading::Acompanhamento: return pnlAcompanhamento;
        case TControleLoading::Passo: return lblPasso;
        case TControleLoading::Contagem: return lblContagem;
        case TControleLoading::Cancelamento: return lblCancelamento;
        case TControleLoading::Cancelar: return btnCancelar;
    }
    return nullptr;
}

void TViewFormLoading::DefinirTexto(TControleLoading c, const std::string& texto) {
    if (HWND h = De(c)) win32::DefinirTexto(h, texto);
}

std::string TViewFormLoading::Texto(TControleLoading c) const { return De(c) ? TextoDe(De(c)) : std::string(); }

void TViewFormLoading::DefinirVisivel(TControleLoading c, bool visivel) {
    // The button is seen with its coloured panel.
    HWND h = c == TControleLoading::Cancelar ? pnlCancelar : De(c);
    if (h) ShowWindow(h, visivel ? SW_SHOW : SW_HIDE);
}

void TViewFormLoading::DefinirHabilitado(TControleLoading c, bool habilitado) {
    if (HWND h = De(c)) EnableWindow(h, habilitado);
}

void TViewFormLoading::Focar(TControleLoading c) {
    if (HWND h = De(c)) SetFocus(h);
}

int TViewFormLoading::AlturaAcompanhamento() const {
    // Texts wrap within the panel width minus both margins: E(380 - 28) = E(352).
    const int largura = E(kLarguraAcompanhamento - 2 * kMargemX);
    int altura = E(kMargemY);
    for (HWND l : {lblPasso, lblContagem, lblCancelamento}) {
        // The step line always counts; the other two lines count only when they are visible.
        if (IsWindowVisible(l) || (l == lblPasso)) altura += AlturaDoTexto(l, largura) + E(kEspaco);
    }
    if (GetWindowLongPtrW(pnlCancelar, GWL_STYLE) & WS_VISIBLE) altura += E(kAlturaCancelar) + E(kEspaco);
    // Drops the gap after the last item. For example, a step line alone, 20 high at 96 DPI, gives
    // 12 + 20 + 6 - 6 + 12 = 44.
    return altura - E(kEspaco) + E(kMargemY);
}

void TViewFormLoading::Dispor() {
    if (!imgGIFLoading) return;
    // Reads the WS_VISIBLE style instead of using IsWindowVisible, so the answer holds even while
    // the overlay itself is hidden.
    const bool acompanhando = GetWindowLongPtrW(pnlAcompanhamento, GWL_STYLE) & WS_VISIBLE;
    const int largura = acompanhando ? E(kLarguraAcompanhamento) : E(kLadoAnimacao);
    // Centres the animation across the width, for example at x = (380 - 200) / 2 = 90 at 96 DPI.
    SetWindowPos(imgGIFLoading, nullptr, (largura - E(kLadoAnimacao)) / 2, 0, E(kLadoAnimacao), E(kLadoAnimacao),
                 SWP_NOZORDER | SWP_NOACTIVATE);
    if (!acompanhando) return;
    const int interna = E(kLarguraAcompanhamento - 2 * kMargemX);
    int y = E(kMargemY);
    for (HWND l : {lblPasso, lblContagem, lblCancelamento}) {
        // Uses the same rule as AlturaAcompanhamento, so the panel's height fits what is placed
        // here.
        if (l != lblPasso && !(GetWindowLongPtrW(l, GWL_STYLE) & WS_VISIBLE)) continue;
        const int a = AlturaDoTexto(l, interna);
        SetWindowPos(l, nullptr, E(kMargemX), y, interna, a, SWP_NOZORDER | SWP_NOACTIVATE);
        y += a + E(kEspaco);
    }
    // Placed after the last text even when hidden; AlturaAcompanhamento decides whether its height
    // counts.
    SetWindowPos(pnlCancelar, nullptr, E(kMargemX), y, interna, E(kAlturaCancelar), SWP_NOZORDER | SWP_NOACTIVATE);
    SetWindowPos(btnCancelar, nullptr, 0, 0, interna, E(kAlturaCancelar), SWP_NOZORDER | SWP_NOACTIVATE);
    // The panel starts just under the animation square.
    SetWindowPos(pnlAcompanhamento, nullptr, 0, E(kLadoAnimacao), largura, AlturaAcompanhamento(),
                 SWP_NOZORDER | SWP_NOACTIVATE);
}

void TViewFormLoading::Ajustar() {
    const bool acompanhando = GetWindowLongPtrW(pnlAcompanhamento, GWL_STYLE) & WS_VISIBLE;
    const int largura = acompanhando ? E(kLarguraAcompanhamento) : E(kLadoAnimacao);
    const int altura = E(kLadoAnimacao) + (acompanhando ? AlturaAcompanhamento() : 0);
    // Centred over the window that owns it.
    RECT dono{};
    GetWindowRect(FDono, &dono);
    // Centres on the owner, for example an owner from 100 to 900 and a width of 380 give x = (1000
    // - 380) / 2 = 310.
    const int x = (dono.left + dono.right - largura) / 2, y = (dono.top + dono.bottom - altura) / 2;
    SetWindowPos(Handle(), nullptr, x, y, largura, altura, SWP_NOZORDER | SWP_NOACTIVATE);
    Dispor();
    InvalidateRect(Handle(), nullptr, TRUE);
}

void TViewFormLoading::Mostrar(bool ativar) {
    Ajustar();
    // SW_SHOWNOACTIVATE leaves the activation and the focus where they were.
    ShowWindow(Handle(), ativar ? SW_SHOW : SW_SHOWNOACTIVATE);
    if (ativar) Ativar();
    Animar(true);
}

void TViewFormLoading::Ativar() {
    // The keyboard reaches "Cancelar" at once: Enter, Space or Esc.
    SetForegroundWindow(Handle());
    SetFocus(btnCancelar);
}

void TViewFormLoading::Esconder() {
    // Read before hiding, because hiding the window moves the activation elsewhere.
    const bool tinhaFoco = GetForegroundWindow() == Handle();
    Animar(false);
    ShowWindow(Handle(), SW_HIDE);
    // Gives the foreground back to the owner only when the overlay held it.
    if (tinhaFoco && FDono) SetForegroundWindow(FDono);
}

void TViewFormLoading::Animar(bool rodar) {
    if (!Handle()) return;
    // With 0 or 1 frame no timer is needed; FRodando stays true for a single still frame that has
    // loaded.
    if (!rodar || FAnimacao.Quadros() < 2) {
        KillTimer(Handle(), kTemporizadorAnimacao);
        FRodando = rodar && !FAnimacao.Vazia();
        return;
    }
    FRodando = true;
    // Uses the current frame's delay; each tick in Mensagem then re-arms the timer with the next
    // frame's delay.
    SetTimer(Handle(), kTemporizadorAnimacao, FAnimacao.AtrasoMs(FQuadro), nullptr);
}

LRESULT TViewFormLoading::Mensagem(UINT m, WPARAM w, LPARAM l) {
    if (m == WM_TIMER && w == kTemporizadorAnimacao) {
        // The timer exists only when there are at least two frames, so the modulo never divides by
        // zero. With 12 frames, frame 11 wraps to 0.
        FQuadro = (FQuadro + 1) % FAnimacao.Quadros();
        FAnimacao.SelecionarQuadro(FQuadro);
        // FALSE means no erase, so the new frame paints straight over the old one.
        InvalidateRect(imgGIFLoading, nullptr, FALSE);
        SetTimer(Handle(), kTemporizadorAnimacao, FAnimacao.AtrasoMs(FQuadro), nullptr);
        return 0;
    }
    return TJanela::Mensagem(m, w, l);
}

void TViewFormLoading::Comando(int id, int codigo, HWND) {
    // Esc, which arrives as IDCANCEL, acts as a click on Cancelar.
    if ((id == ids::btnCancelar && codigo == BN_CLICKED) || id == IDCANCEL) {
        FPresenter->btnCancelarClick();
    } else if (id == IDOK && GetFocus() == btnCancelar) {
        // Enter presses the button only when it has the focus; otherwise it is ignored.
        SendMessageW(btnCancelar, BM_CLICK, 0, 0);
    }
}

}  // namespace varelo::win32
