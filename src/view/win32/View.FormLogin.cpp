#include "view/win32/View.FormLogin.h"

#include "view/win32/View.Ids.h"
#include "view/win32/View.Imagens.h"
#include "view/win32/View.Laco.h"

namespace varelo::win32 {

namespace {

using C = TControleLogin;

// A white outline of a person beside a padlock, on a 64-pixel grid.
void DesenharUsuarioCadeado(HDC dc, const RECT& r, UINT dpi) {
    TPincelSuave p(dc, r, dpi / 96.0);
    p.DefinirCaneta(CorBranca, 2.5);
    p.Elipse(10, 8, 18, 18);
    p.Bezier(2, 56, 2, 36, 36, 36, 36, 56);
    p.Retangulo(36, 36, 24, 20);
    p.Arco(41, 24, 14, 22, 180, 180);
    p.Linha(48, 43, 48, 49);
}

// A database drum, on a 32-pixel grid.
void DesenharBanco(HDC dc, const RECT& r, UINT) {
    TPincelSuave p(dc, r, (r.right - r.left) / 32.0);
    p.DefinirCaneta(CorCinzaEscuro, 2);
    p.Elipse(5, 3, 22, 8);
    p.Linha(5, 7, 5, 25);
    p.Linha(27, 7, 27, 25);
    p.Arco(5, 12, 22, 8, 0, 180);
    p.Arco(5, 21, 22, 8, 0, 180);
}

}  // namespace

TViewFormLogin::TViewFormLogin(TPresenterAplicacao& aplicacao) : TJanelaDe(TPresenterFormLogin::Nome, CorCinzaClaro) {
    Criar(L"VareloLogin", WS_POPUP | WS_CLIPCHILDREN | WS_SYSMENU | WS_MINIMIZEBOX, WS_EX_APPWINDOW, L"", 833, 559,
          nullptr);
    const HWND h = Handle();
    const TFonte rotulo = Segoe(11, FW_BOLD);
    pnl_central = NovoPainel(h, ids::pnl_central, CorCinzaClaro);
    pnl_principal = NovoPainel(pnl_central, ids::pnl_principal, CorBranca, CorCinza);

    pnl_usuario = NovoPainel(pnl_principal, ids::pnl_usuario, CorBranca);
    lbl_nome_usuario = NovoRotulo(pnl_usuario, ids::lbl_nome_usuario, "NOME DO OPERADOR", CorCinzaEscuro, rotulo,
                                  DT_LEFT | DT_SINGLELINE);
    // Upper case while typing; the presenter decides the whole tab order.
    Associar(C::NomeUsuario, NovoControle(pnl_usuario, ids::edt_nome_usuario, WC_EDITW, ES_UPPERCASE | ES_AUTOHSCROLL,
                                          "", {L"Arial", 13, FW_BOLD}, CorCinza, CorBranca));
    pnl_barra_nome = NovoPainel(pnl_usuario, ids::pnl_barra_nome, CorSilver);

    pnl_senha = NovoPainel(pnl_principal, ids::pnl_senha, CorBranca);
    lbl_senha = NovoRotulo(pnl_senha, ids::lbl_senha, "SENHA", CorCinzaEscuro, rotulo, DT_LEFT | DT_SINGLELINE);
    Associar(C::Senha, NovoControle(pnl_senha, ids::edt_senha, WC_EDITW, ES_PASSWORD | ES_AUTOHSCROLL, "",
                                    {L"Arial", 13, FW_BOLD}, CorCinza, CorBranca));
    SendMessageW(De(C::Senha), EM_SETPASSWORDCHAR, L'*', 0);
    pnl_barra_senha = NovoPainel(pnl_senha, ids::pnl_barra_senha, CorSilver);
    SendMessageW(De(C::NomeUsuario), EM_SETCUEBANNER, TRUE, reinterpret_cast<LPARAM>(L"Informe o usuário"));
    SendMessageW(De(C::Senha), EM_SETCUEBANNER, TRUE, reinterpret_cast<LPARAM>(L"Digite sua senha"));

    pnlLembrarme = NovoPainel(pnl_principal, ids::pnlLembrarme, CorBranca);
    Associar(C::Lembrarme, NovoControle(pnlLembrarme, ids::ChkLembrarme, WC_BUTTONW, BS_AUTOCHECKBOX | WS_TABSTOP,
                                        "&Lembrar-me", Segoe(12), CorCinzaEscuro, CorBranca));

    const HWND pnl_loja = NovoPainel(pnl_principal, ids::pnl_loja, CorBranca);
    Associar(C::PainelLoja, pnl_loja);
    lbl_loja = NovoRotulo(pnl_loja, ids::lbl_loja, "ESCOLHA A LOJA", CorCinzaEscuro, rotulo, DT_LEFT | DT_SINGLELINE);
    // A plain selection list, so that a store is always chosen.
    // The fields' own face.
    Associar(C::Lojas, NovoControle(pnl_loja, ids::cbx_lojas, WC_COMBOBOXW, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP,
                                    "", {L"Arial", 13, FW_BOLD}, CorCinzaEscuro, CorBranca));
    pnl_barra_loja = NovoPainel(pnl_loja, ids::pnl_barra_loja, CorSilver);

    pnl_entrar = NovoPainel(pnl_principal, ids::pnl_entrar_login, CorNavy);
    TEstiloBotao entrar;
    entrar.Fundo = CorNavy;
    Associar(C::Entrar, NovoBotaoPlano(pnl_entrar, ids::btn_entrar_login, "&Entrar", entrar));
    pnl_cancelar = NovoPainel(pnl_principal, ids::pnl_cancelar, CorQuaseBranca);
    TEstiloBotao cancelar;
    cancelar.Fundo = CorQuaseBranca;
    // Dark grey on the near-white panel, about 11:1, as an enabled button
    // reads (silver there was about 1.7:1 and looked disabled).
    cancelar.Texto = CorCinzaEscuro;
    cancelar.TextoDesabilitado = RGB(220, 220, 220);
    cancelar.Foco = CorNavy;
    Associar(C::Cancelar, NovoBotaoPlano(pnl_cancelar, ids::btn_cancelar, "&Cancelar", cancelar));
    // Last in the tab order, as in the keyboard's way through the window.
    TEstiloBotao servidor;
    servidor.Fundo = CorBranca;
    servidor.Texto = CorCinzaEscuro;
    servidor.TextoDesabilitado = CorSilver;
    servidor.Foco = CorNavy;
    servidor.Fonte = Segoe(11);
    servidor.Figura = DesenharBanco;
    servidor.LadoFigura = 24;
    Associar(C::Servidor, NovoBotaoPlano(pnl_principal, ids::btn_servidor, "Acesse outro &banco", servidor));

    // Over the white card.
    pnl_suspenso = NovoPainel(pnl_central, ids::pnl_suspenso, CorNavy);
    Associar(C::Titulo,
             NovoRotulo(pnl_suspenso, ids::lblLoginTituloLogin, "", CorBranca, Segoe(33), DT_LEFT | DT_SINGLELINE));
    Associar(C::Subtitulo, NovoRotulo(pnl_suspenso, ids::lblLoginSubtituloLogin, "", CorBranca, Segoe(16)));
    Associar(C::Banco, NovoRotulo(pnl_suspenso, ids::lbl_banco_login, "", CorBranca, Segoe(13, FW_BOLD)));
    img_logo_empresa = NovaFigura(pnl_suspenso, ids::img_logo_empresa, DesenharUsuarioCadeado);
    SetWindowPos(pnl_suspenso, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);

    // The window fills the work area of its monitor.
    MONITORINFO mi{};
    mi.cbSize = sizeof mi;
    GetMonitorInfoW(MonitorFromWindow(h, MONITOR_DEFAULTTOPRIMARY), &mi);
    SetWindowPos(h, nullptr, mi.rcWork.left, mi.rcWork.top, mi.rcWork.right - mi.rcWork.left,
                 mi.rcWork.bottom - mi.rcWork.top, SWP_NOZORDER | SWP_NOACTIVATE);
    Dispor();
    FFiltro = AdicionarFiltro([this](MSG& m) { return FiltrarMensagem(m); });
    FPresenter = std::make_unique<TPresenterFormLogin>(*this, aplicacao);
    FPresenter->FormCreate();
}

TViewFormLogin::~TViewFormLogin() {
    RemoverFiltro(FFiltro);
    // The presenter waits for a validation still running.
    FPresenter.reset();
}

void TViewFormLogin::Dispor() {
    if (!pnl_central) return;
    const UINT d = Dpi();
    // Centred, halves rounded to the even neighbour.
    RECT c;
    GetClientRect(Handle(), &c);
    // The card gives up height on a short work area (at 96 DPI units).
    const TApertoLogin a = ApertoLogin(MulDiv(c.bottom, 96, static_cast<int>(d)));
    const int p = a.SubidaPrincipal, s = a.SubidaSuspenso;
    const int largura = E(833), altura = E(TApertoLogin::Altura - a.Corte);
    const auto metade = [](int v) { return static_cast<int>(std::nearbyint(v / 2.0)); };
    SetWindowPos(pnl_central, nullptr, metade(c.right - largura), metade(c.bottom - altura), largura, altura,
                 SWP_NOZORDER | SWP_NOACTIVATE);
    Posicionar(pnl_principal, 8, 36, 769, 489 - a.Corte, d);
    Posicionar(De(C::Servidor), 9, 120 - p, 105, 65, d);
    Posicionar(pnl_usuario, 480, 120 - p, 255, 45, d);
    Posicionar(lbl_nome_usuario, 0, 0, 255, 17, d);
    Posicionar(De(C::NomeUsuario), 0, 20, 255, 22, d);
    Posicionar(pnl_barra_nome, 0, 44, 255, 1, d);
    Posicionar(pnl_senha, 480, 208 - p, 255, 45, d);
    Posicionar(lbl_senha, 0, 0, 255, 17, d);
    Posicionar(De(C::Senha), 0, 20, 255, 22, d);
    Posicionar(pnl_barra_senha, 0, 44, 255, 1, d);
    Posicionar(pnlLembrarme, 471, 272 - p, 264, 34, d);
    Posicionar(De(C::Lembrarme), 264 - 96, 7, 96, 20, d);
    // A pixel wider than the controls in it need: at 150 % their offset and
    // width, each rounded up, would end a pixel past a panel of 264.
    Posicionar(De(C::PainelLoja), 471, 319 - p, 265, 67, d);
    Posicionar(lbl_loja, 9, 8, 255, 17, d);
    // A drop-down's height is its list's; the box itself takes the font's.
    // In line with the fields above (9 pixels into the store panel).
    Posicionar(De(C::Lojas), 9, 30, 255, 200, d);
    Posicionar(pnl_barra_loja, 9, 56, 255, 1, d);
    Posicionar(pnl_entrar, 480, 392 - p, 128, 41, d);
    Posicionar(De(C::Entrar), 0, 0, 128, 41, d);
    Posicionar(pnl_cancelar, 607, 392 - p, 128, 41, d);
    Posicionar(De(C::Cancelar), 0, 0, 128, 41, d);
    Posicionar(pnl_suspenso, 128, 11, 345, 534 - a.Corte, d);
    Posicionar(De(C::Titulo), 24, 130 - s, 300, 50, d);
    Posicionar(De(C::Subtitulo), 24, 189 - s, 207, 42, d);
    Posicionar(De(C::Banco), 24, 234 - s, 300, 30, d);
    Posicionar(img_logo_empresa, 128, 267 - s, 64, 64, d);
}

void TViewFormLogin::Mostrar() {
    ShowWindow(Handle(), SW_SHOW);
    SetForegroundWindow(Handle());
    FPresenter->FormShow();
}

bool TViewFormLogin::Lembrarme() const { return SendMessageW(De(C::Lembrarme), BM_GETCHECK, 0, 0) == BST_CHECKED; }

void TViewFormLogin::DefinirLembrarme(bool marcado) {
    SendMessageW(De(C::Lembrarme), BM_SETCHECK, marcado ? BST_CHECKED : BST_UNCHECKED, 0);
}

void TViewFormLogin::DefinirLojas(const std::vector<std::string>& lojas) {
    const HWND cbx = De(C::Lojas);
    SendMessageW(cbx, CB_RESETCONTENT, 0, 0);
    for (const auto& l : lojas) SendMessageW(cbx, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(W(l).c_str()));
    SendMessageW(cbx, CB_SETCURSEL, lojas.empty() ? static_cast<WPARAM>(-1) : 0, 0);
}

int TViewFormLogin::LojaSelecionada() const { return static_cast<int>(SendMessageW(De(C::Lojas), CB_GETCURSEL, 0, 0)); }

void TViewFormLogin::SelecionarTexto(TControleLogin controle) {
    if (controle == C::NomeUsuario || controle == C::Senha) SendMessageW(De(controle), EM_SETSEL, 0, -1);
}

void TViewFormLogin::Atalho(TControleLogin controle) {
    const HWND h = De(controle);
    if (!h || !IsWindowEnabled(h) || !IsWindowVisible(h)) return;
    switch (controle) {
        case C::Lembrarme:
            SetFocus(h);
            SendMessageW(h, BM_CLICK, 0, 0);
            break;
        case C::Entrar:
        case C::Cancelar:
        case C::Servidor: SendMessageW(h, BM_CLICK, 0, 0); break;
        default:
            SetFocus(h);
            SelecionarTexto(controle);
            break;
    }
}

TControleLogin TViewFormLogin::ControleComFoco() const {
    TControleLogin c = C::Nenhum;
    HWND foco = GetFocus();
    // The combo box's own edit or list belongs to it.
    for (HWND h = foco; h && h != Handle(); h = GetParent(h))
        if (ControleDe(h, c)) return c;
    return C::Nenhum;
}

bool TViewFormLogin::FiltrarMensagem(MSG& m) {
    if (!FPresenter || !Visivel() || !m.hwnd || GetAncestor(m.hwnd, GA_ROOT) != Handle()) return false;
    // The window is a captionless pop-up with a system menu: an Alt key left
    // to the system would open that invisible menu, which then keeps every
    // click. Alt with a caption's letter acts here; any other is dropped.
    if (m.message == WM_SYSKEYDOWN && m.wParam != VK_MENU && m.wParam != VK_F4) {
        if (m.wParam >= 'A' && m.wParam <= 'Z') {
            if (const auto destino = FPresenter->TeclaAlt(static_cast<char>(m.wParam))) Atalho(*destino);
        }
        return true;
    }
    if (m.message == WM_SYSCHAR || (m.message == WM_SYSKEYUP && m.wParam != VK_F4)) return true;
    if (m.message != WM_KEYDOWN) return false;
    if (m.wParam == VK_TAB) {
        if (const auto destino = FPresenter->TeclaTab(ControleComFoco(), GetKeyState(VK_SHIFT) < 0)) {
            // The keyboard is in use: the focus mark shows from now on.
            SendMessageW(Handle(), WM_CHANGEUISTATE, MAKEWPARAM(UIS_CLEAR, UISF_HIDEFOCUS | UISF_HIDEACCEL), 0);
            Focar(*destino);
            if (*destino == C::NomeUsuario || *destino == C::Senha) SelecionarTexto(*destino);
            return true;
        }
        return false;
    }
    if (m.wParam == VK_ESCAPE) {
        // An open drop-down closes with its own Esc first.
        if (SendMessageW(De(C::Lojas), CB_GETDROPPEDSTATE, 0, 0)) return false;
        FPresenter->TeclaEsc();
        return true;
    }
    if (m.wParam == VK_RETURN) {
        // An open drop-down closes with its own Enter first.
        if (SendMessageW(De(C::Lojas), CB_GETDROPPEDSTATE, 0, 0)) return false;
        return FPresenter->TeclaEnter(ControleComFoco());
    }
    return false;
}

LRESULT TViewFormLogin::Mensagem(UINT m, WPARAM w, LPARAM l) {
    if (m == WM_CLOSE) {
        // The system's close command ends the program, as "Cancelar" does.
        FPresenter->btn_fecharClick();
        return 0;
    }
    // The system menu by the keyboard (Alt alone, Alt+Space, F10): a
    // captionless window would open it where nobody sees it.
    if (m == WM_SYSCOMMAND && (w & 0xFFF0) == SC_KEYMENU) return 0;
    return TJanelaDe::Mensagem(m, w, l);
}

void TViewFormLogin::Comando(int id, int codigo, HWND) {
    switch (id) {
        case IDOK: {
            // Enter on a focused button presses it.
            const HWND foco = GetFocus();
            if (foco == De(C::Entrar) || foco == De(C::Cancelar) || foco == De(C::Servidor))
                SendMessageW(foco, BM_CLICK, 0, 0);
            break;
        }
        case ids::btn_entrar_login:
            if (codigo == BN_CLICKED) FPresenter->btn_entrarClick();
            break;
        case ids::btn_cancelar:
            if (codigo == BN_CLICKED) FPresenter->btn_fecharClick();
            break;
        case ids::btn_servidor:
            if (codigo == BN_CLICKED) FPresenter->btn_servidorClick();
            break;
        default: break;
    }
}

}  // namespace varelo::win32
