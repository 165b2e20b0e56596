#include "view/win32/View.FormApontamento.h"

#include "platform/Exceptions.h"
#include "util/Util.Apontamentos.h"
#include "util/Util.Funcoes.h"
#include "util/Util.VariaveisGlobais.h"
#include "view/win32/View.ExceptionsController.h"
#include "view/win32/View.Ids.h"

#include <fmt/format.h>

namespace varelo::win32 {

namespace {

// The white "X" close mark.
void DesenharMarcaFechar(HDC dc, const RECT& r, UINT dpi) {
    const int margem = Escalar(7, dpi);
    const HPEN caneta = CreatePen(PS_SOLID, Escalar(3, dpi), CorBranca);
    const HGDIOBJ antiga = SelectObject(dc, caneta);
    MoveToEx(dc, r.left + margem, r.top + margem, nullptr);
    LineTo(dc, r.right - margem, r.bottom - margem);
    MoveToEx(dc, r.right - margem, r.top + margem, nullptr);
    LineTo(dc, r.left + margem, r.bottom - margem);
    SelectObject(dc, antiga);
    DeleteObject(caneta);
}

}  // namespace

TViewFormApontamento::TViewFormApontamento() : TJanela("ViewFormApontamento", CorBranca) {
    Criar(L"VareloApontamento", WS_POPUP | WS_CLIPCHILDREN | WS_SYSMENU | WS_MINIMIZEBOX, WS_EX_APPWINDOW, L"", 373,
          370, nullptr);
    const HWND h = Handle();
    pnlGeral = NovoPainel(h, ids::pnlGeral, CorNavy);
    lblLoginTitulo = NovoRotulo(pnlGeral, ids::lblLoginTitulo, "Varelo", CorBranca, Segoe(33), DT_LEFT | DT_SINGLELINE);
    lblLoginSubtitulo = NovoRotulo(pnlGeral, ids::lblLoginSubtitulo, "Escolha o banco de dados", CorBranca, Segoe(16));
    lbApontamentos = NovoControle(pnlGeral, ids::lbApontamentos, WC_LISTBOXW,
                                  WS_TABSTOP | WS_VSCROLL | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT, "",
                                  {L"Segoe UI Semibold", 19, FW_SEMIBOLD}, CorCinzaEscuro, CorBranca);
    TEstiloBotao marca;
    marca.Fundo = CorNavy;
    marca.Figura = DesenharMarcaFechar;
    Image1 = NovoBotaoPlano(pnlGeral, ids::Image1, "", marca, false);
    pnlMostBottom = NovoPainel(h, ids::pnlMostBottom, CorNavy);
    pnl_entrar = NovoPainel(pnlMostBottom, ids::pnl_entrar, CorAzulEscuro);
    TEstiloBotao entrar;
    entrar.Fundo = CorAzulEscuro;
    btn_entrar = NovoBotaoPlano(pnl_entrar, ids::btn_entrar, "Entrar", entrar);
    lblVersao = NovoRotulo(pnlMostBottom, ids::lblVersao, "", CorSombraBotao(), Segoe(12),
                           DT_RIGHT | DT_SINGLELINE | DT_VCENTER);
    Dispor();
    Protegido(Nome(), [this] { FormCreate(); });
}

void TViewFormApontamento::Dispor() {
    if (!pnlGeral) return;
    const UINT d = Dpi();
    Posicionar(pnlGeral, 0, 0, 373, 304, d);
    Posicionar(lblLoginTitulo, 50, 30, 273, 46, d);
    Posicionar(lblLoginSubtitulo, 50, 78, 273, 24, d);
    Posicionar(lbApontamentos, 50, 304 - 15 - 166, 273, 166, d);
    SendMessageW(lbApontamentos, LB_SETITEMHEIGHT, 0, E(25));
    Posicionar(Image1, 336 - 29, 15, 29, 29, d);
    Posicionar(pnlMostBottom, 0, 304, 373, 66, d);
    Posicionar(pnl_entrar, 118, 10, 137, 34, d);
    Posicionar(btn_entrar, 1, 1, 135, 32, d);
    Posicionar(lblVersao, 5, 44, 363, 22, d);
}

void TViewFormApontamento::FormCreate() {
    SetWindowTextW(Handle(), W(std::string(TituloModulo) + " v" + VersaoExecutavel()).c_str());
    std::vector<std::string> nomes;
    auto preencher = [&] {
        for (const auto& n : nomes)
            SendMessageW(lbApontamentos, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(W(n).c_str()));
    };
    try {
        CarregarApontamentos(CaminhoApontamentos(), nomes, FArrValorApontamentos);
    } catch (...) {
        // What was read before a failure stays in both lists.
        preencher();
        throw;
    }
    preencher();
    SendMessageW(lbApontamentos, LB_SETCURSEL, 0, 0);
}

void TViewFormApontamento::FormShow() { DefinirTexto(lblVersao, "v" + VersaoExecutavel()); }

void TViewFormApontamento::Mostrar() {
    ShowWindow(Handle(), SW_SHOW);
    SetForegroundWindow(Handle());
    SetFocus(lbApontamentos);
    Protegido(Nome(), [this] { FormShow(); });
}

void TViewFormApontamento::Esconder() { ShowWindow(Handle(), SW_HIDE); }

void TViewFormApontamento::btn_entrarClick() {
    const auto i = static_cast<int>(SendMessageW(lbApontamentos, LB_GETCURSEL, 0, 0));
    if (i < 0 || static_cast<size_t>(i) >= FArrValorApontamentos.size())
        throw EArgumentOutOfRangeException(fmt::format("Índice da lista fora dos limites ({})", i));
    const auto n = static_cast<int>(SendMessageW(lbApontamentos, LB_GETTEXTLEN, static_cast<WPARAM>(i), 0));
    std::wstring nome(static_cast<size_t>(n > 0 ? n : 0) + 1, L'\0');
    SendMessageW(lbApontamentos, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(nome.data()));
    nome.resize(static_cast<size_t>(n > 0 ? n : 0));
    if (AoEscolher) AoEscolher(U8(nome), FArrValorApontamentos[static_cast<size_t>(i)]);
}

LRESULT TViewFormApontamento::Mensagem(UINT m, WPARAM w, LPARAM l) {
    switch (m) {
        case WM_CLOSE:
            // The process's main window: closing it ends the program.
            PostQuitMessage(0);
            return 0;
        default: return TJanela::Mensagem(m, w, l);
    }
}

void TViewFormApontamento::Comando(int id, int codigo, HWND) {
    switch (id) {
        case IDOK:  // Enter, whichever control has the focus
        case ids::btn_entrar:
            if (id == IDOK || codigo == BN_CLICKED) btn_entrarClick();
            break;
        case ids::Image1:
            if (codigo == BN_CLICKED) SendMessageW(Handle(), WM_CLOSE, 0, 0);
            break;
        default: break;
    }
}

}  // namespace varelo::win32
