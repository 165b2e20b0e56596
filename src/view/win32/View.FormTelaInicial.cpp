#include "view/win32/View.FormTelaInicial.h"

#include "presenter/Presenter.Aplicacao.h"
#include "view/win32/View.DialogoArquivo.h"
#include "view/win32/View.Ids.h"

#include <algorithm>

namespace varelo::win32 {

namespace {

using C = TControleTelaInicial;

constexpr int kAlturaTopo = 96;
constexpr int kAlturaFaixa = 52;
constexpr int kLarguraColuna = 360;
constexpr int kAlturaBotao = 40;

// A coloured panel holding a flat button that fills it.
HWND PainelBotao(HWND pai, int idPainel, int idBotao, const char* texto, COLORREF cor, HWND& botao) {
    const HWND p = NovoPainel(pai, idPainel, cor);
    TEstiloBotao e;
    e.Fundo = cor;
    e.Fonte = Segoe(14, FW_BOLD);
    e.TextoDesabilitado = RGB(200, 200, 200);
    botao = NovoBotaoPlano(p, idBotao, texto, e);
    return p;
}

bool Mostrado(HWND h) { return h && (GetWindowLongPtrW(h, GWL_STYLE) & WS_VISIBLE); }

}  // namespace

TViewFormTelaInicial::TViewFormTelaInicial(TPresenterAplicacao& aplicacao)
    : TJanelaDe(TPresenterFormTelaInicial::Nome, CorCinzaEscuro), FAplicacao(aplicacao) {
    // Fixed single border, not resizable, the system menu and minimise only.
    Criar(L"VareloTelaInicial", WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN, 0, L"",
          1024, 700, nullptr);
    const HWND h = Handle();
    FMenu = CreateMenu();
    const HMENU integracoes = CreatePopupMenu();
    FMenuIMendes = CreatePopupMenu();
    AppendMenuW(FMenuIMendes, MF_STRING, ids::SMIMendesExportacaoImportacao, L"&Exportação e Importação");
    AppendMenuW(FMenuIMendes, MF_SEPARATOR, 0, nullptr);
    AppendMenuW(FMenuIMendes, MF_STRING, ids::SMRestaurarBackup, L"&Restaurar backup...");
    AppendMenuW(integracoes, MF_POPUP, reinterpret_cast<UINT_PTR>(FMenuIMendes), L"&IMendes");
    AppendMenuW(FMenu, MF_POPUP, reinterpret_cast<UINT_PTR>(integracoes), L"&Integrações");
    SetMenu(h, FMenu);

    // Header: logo, then store, CNPJ and operator.
    pnlTop = NovoPainel(h, ids::pnlTop, CorPainel);
    Associar(C::PainelLogo,
             NovaFigura(pnlTop, ids::pnlTituloLogo, [this](HDC dc, const RECT& r, UINT) { FLogo.Desenhar(dc, r); }));
    Associar(C::TituloLoja, NovoRotulo(pnlTop, ids::lblTituloLoja, "", CorBranca, Roboto(18),
                                       DT_LEFT | DT_SINGLELINE | DT_END_ELLIPSIS));
    Associar(C::TituloCNPJ, NovoRotulo(pnlTop, ids::lblTituloCNPJ, "", CorBranca, Roboto(15),
                                       DT_LEFT | DT_SINGLELINE | DT_END_ELLIPSIS));
    Associar(C::TituloUsuario, NovoRotulo(pnlTop, ids::lblTituloUsuario, "", CorBranca, Segoe(15, FW_BOLD),
                                          DT_LEFT | DT_SINGLELINE | DT_END_ELLIPSIS));
    Associar(C::Modulo, NovoRotulo(h, ids::lblTituloModulo, "", CorBranca, Segoe(20), DT_LEFT | DT_SINGLELINE));

    // The three columns: export, import, progress.
    Associar(C::ColunaExportacao, NovoPainel(h, ids::pnlClientLeft, CorCinzaEscuro));
    Associar(C::ColunaImportacao, NovoPainel(h, ids::pnlClientLeft2, CorCinzaEscuro));
    pnlClientLeft3 = NovoPainel(h, ids::pnlClientLeft3, CorCinzaEscuro);
    const HWND exp = NovoPainel(De(C::ColunaExportacao), ids::pnlExportacao, CorPainel);
    Associar(C::PainelExportacao, exp);
    const HWND imp = NovoPainel(De(C::ColunaImportacao), ids::pnlImportar, CorPainel);
    Associar(C::PainelImportar, imp);
    const HWND prog = NovoPainel(pnlClientLeft3, ids::pnlProgresso, CorPainel);
    Associar(C::PainelProgresso, prog);

    const UINT centro = DT_CENTER | DT_WORDBREAK;
    lblTituloExportacao = NovoRotulo(exp, ids::lblTituloExportacao, "Exportação de planilha para GT++", CorBranca,
                                     Segoe(17, FW_BOLD), centro);
    lblSubtituloExportacao = NovoRotulo(exp, ids::lblSubtituloExportacao,
                                        "Utilize esse módulo para exportar o arquivo de produtos para importação no "
                                        "GT++, do Grupo IMendes, no modelo .csv",
                                        CorBranca, Roboto(13), centro);
    HWND botao = nullptr;
    pnlBtnIniciarExportacao =
        PainelBotao(exp, ids::pnlBtnIniciarExportacao, ids::spdBtnIniciarExportacao, "E&xportar", CorBotaoAzul, botao);
    Associar(C::Exportar, botao);

    lblEscolhaArquivo = NovoRotulo(imp, ids::lblEscolhaArquivo, "Importação de planilha IMendes", CorBranca,
                                   Segoe(17, FW_BOLD), centro);
    lblSubtituloImportacao = NovoRotulo(imp, ids::lblSubtituloImportacao,
                                        "Utilize esse módulo para realizar a atualização dos produtos com base nos "
                                        "dados fiscais fornecidos pelo GT++ do Grupo IMendes, no modelo planilha",
                                        CorBranca, Roboto(13), centro);
    Associar(C::Atencao, NovoRotulo(imp, ids::lblAtencao,
                                    "Atenção: Consulte se o modelo da planilha está correto antes de realizar a "
                                    "importação",
                                    CorBranca, Segoe(13, FW_BOLD), centro));
    Associar(C::NomeArquivo, NovoRotulo(imp, ids::lblNomeArquivo, "", CorCaminho, Roboto(13), centro));
    pnlBtnSelecionar = PainelBotao(imp, ids::pnlBtnSelecionar, ids::spdBtnSelecionar, "&Selecionar um arquivo...",
                                   CorBotaoVerde, botao);
    Associar(C::Selecionar, botao);
    // "Pré-visualizar" beside "Importar": shown, hidden and enabled with it.
    const HWND acoes = NovoPainel(imp, ids::pnlBtnImportar, CorPainel);
    Associar(C::PainelBtnImportar, acoes);
    pnlBtnPrevisualizar = PainelBotao(acoes, ids::pnlBtnPrevisualizar, ids::spdBtnPrevisualizar, "&Pré-visualizar",
                                      CorBotaoPrevia, botao);
    Associar(C::Previsualizar, botao);
    pnlBtnImportarPlanilha =
        PainelBotao(acoes, ids::pnlBtnImportarPlanilha, ids::spdBtnImportar, "I&mportar", CorBotaoAzul, botao);
    Associar(C::Importar, botao);

    Associar(C::ProgressoTitulo,
             NovoRotulo(prog, ids::lblProgressoTitulo, "Progresso...", CorBranca, Roboto(24), DT_LEFT | DT_WORDBREAK));
    // DT_EDITCONTROL breaks a file name longer than the panel is wide, as an
    // edit control does, instead of letting its end run past the edge.
    Associar(C::ProgressoSubtitulo, NovoRotulo(prog, ids::lblProgressoSubtitulo, "Processando componente...", CorBranca,
                                               Segoe(14, FW_BOLD), DT_LEFT | DT_WORDBREAK | DT_EDITCONTROL));

    // As the window opens: no module chosen yet.
    for (C c : {C::ColunaExportacao, C::ColunaImportacao, C::PainelExportacao, C::PainelImportar, C::PainelBtnImportar,
                C::PainelProgresso})
        ShowWindow(De(c), SW_HIDE);
    Dispor();
    FPresenter = std::make_unique<TPresenterFormTelaInicial>(*this, aplicacao);
    FPresenter->FormCreate();
}

TViewFormTelaInicial::~TViewFormTelaInicial() {
    FPrevia.reset();
    // The presenter waits for an operation still running, whose hand-overs
    // reach the overlay: it goes before the overlay.
    FPresenter.reset();
    FLoading.reset();
}

void TViewFormTelaInicial::Mostrar() {
    // Maximised: the whole work area of its monitor, frame included. The
    // size is set too, since without a sizing border some window managers
    // do not maximise it.
    MONITORINFO mi{};
    mi.cbSize = sizeof mi;
    GetMonitorInfoW(MonitorFromWindow(Handle(), MONITOR_DEFAULTTOPRIMARY), &mi);
    SetWindowPos(Handle(), nullptr, mi.rcWork.left, mi.rcWork.top, mi.rcWork.right - mi.rcWork.left,
                 mi.rcWork.bottom - mi.rcWork.top, SWP_NOZORDER | SWP_NOACTIVATE);
    ShowWindow(Handle(), SW_SHOWMAXIMIZED);
    SetForegroundWindow(Handle());
    FPresenter->FormShow();
    Dispor();
}

void TViewFormTelaInicial::DefinirHabilitado(C c, bool habilitado) {
    if (c == C::RestaurarBackup) {
        EnableMenuItem(FMenuIMendes, ids::SMRestaurarBackup,
                       static_cast<UINT>(MF_BYCOMMAND | (habilitado ? MF_ENABLED : MF_GRAYED)));
        return;
    }
    TJanelaDe::DefinirHabilitado(c, habilitado);
}

void TViewFormTelaInicial::Dispor() {
    if (!pnlTop) return;
    RECT c;
    GetClientRect(Handle(), &c);
    const auto pos = [](HWND h, int x, int y, int l, int a) {
        SetWindowPos(h, nullptr, x, y, l, a, SWP_NOZORDER | SWP_NOACTIVATE);
    };
    // Header: the text lines use the whole band when there is no logo.
    pos(pnlTop, 0, 0, c.right, E(kAlturaTopo));
    pos(De(C::PainelLogo), E(8), E(8), E(140), E(80));
    const int xTexto = Mostrado(De(C::PainelLogo)) ? E(8 + 140 + 8) : E(8);
    const int larguraTexto = c.right - xTexto - E(8);
    int y = E(11);
    for (auto [controle, altura] : {std::pair{C::TituloLoja, 26}, {C::TituloCNPJ, 22}, {C::TituloUsuario, 22}}) {
        pos(De(controle), xTexto, y, larguraTexto, E(altura));
        y += E(altura + 2);
    }
    pos(De(C::Modulo), E(16), E(kAlturaTopo + 8), c.right - E(32), E(kAlturaFaixa - 16));

    // The columns share the client's width: at a large scale (150 % on a
    // 1366-pixel screen) three columns of the layout's width would run off
    // the right edge, so they narrow and their texts wrap.
    int colunas = 0;
    for (HWND coluna : {De(C::ColunaExportacao), De(C::ColunaImportacao), pnlClientLeft3})
        if (Mostrado(coluna)) ++colunas;
    const int larguraColuna =
        colunas ? std::min(E(kLarguraColuna), static_cast<int>(c.right - E(12)) / colunas) : E(kLarguraColuna);
    const int larguraPainel = larguraColuna - E(20), larguraInterna = larguraPainel - E(32);

    // A panel's controls one under the other, hidden ones (and empty labels) taking no room.
    const auto empilhar = [&](HWND painel, std::initializer_list<HWND> controles) {
        const int largura = larguraInterna;
        int yy = E(16);
        for (HWND h : controles) {
            if (!Mostrado(h)) continue;
            int altura = E(kAlturaBotao);
            wchar_t classe[32] = {};
            GetClassNameW(h, classe, 32);
            if (std::wstring_view(classe) == L"VareloRotulo") {
                // An empty label (the file's name after an operation) still
                // shows: sized to nothing, or it covers the button below it.
                if (GetWindowTextLengthW(h) == 0) {
                    pos(h, E(16), yy, largura, 0);
                    continue;
                }
                altura = AlturaDoTexto(h, largura);
            }
            pos(h, E(16), yy, largura, altura);
            yy += altura + E(12);
        }
        pos(painel, E(10), E(10), larguraPainel, yy - E(12) + E(16));
    };
    empilhar(De(C::PainelExportacao), {lblTituloExportacao, lblSubtituloExportacao, pnlBtnIniciarExportacao});
    pos(De(C::Exportar), 0, 0, larguraInterna, E(kAlturaBotao));
    empilhar(De(C::PainelImportar), {lblEscolhaArquivo, lblSubtituloImportacao, De(C::Atencao), De(C::NomeArquivo),
                                     pnlBtnSelecionar, De(C::PainelBtnImportar)});
    pos(De(C::Selecionar), 0, 0, larguraInterna, E(kAlturaBotao));
    const int metade = (larguraInterna - E(8)) / 2;
    pos(pnlBtnPrevisualizar, 0, 0, metade, E(kAlturaBotao));
    pos(De(C::Previsualizar), 0, 0, metade, E(kAlturaBotao));
    pos(pnlBtnImportarPlanilha, metade + E(8), 0, metade, E(kAlturaBotao));
    pos(De(C::Importar), 0, 0, metade, E(kAlturaBotao));
    empilhar(De(C::PainelProgresso), {De(C::ProgressoTitulo), De(C::ProgressoSubtitulo)});

    // The columns side by side; a hidden one takes no room.
    int x = E(6);
    const int yColunas = E(kAlturaTopo + kAlturaFaixa);
    for (HWND coluna : {De(C::ColunaExportacao), De(C::ColunaImportacao), pnlClientLeft3}) {
        if (!Mostrado(coluna)) continue;
        pos(coluna, x, yColunas, larguraColuna, c.bottom - yColunas - E(6));
        x += larguraColuna;
    }
    InvalidateRect(Handle(), nullptr, TRUE);
}

bool TViewFormTelaInicial::CarregarLogo(const std::filesystem::path& arquivo) {
    const bool carregado = FLogo.Carregar(arquivo);
    InvalidateRect(De(C::PainelLogo), nullptr, TRUE);
    return carregado;
}

std::string TViewFormTelaInicial::EscolherPlanilha(const std::filesystem::path& pasta) {
    return EscolherArquivo(Handle(), {"", "Planilha IMendes (*.xlsx)", "*.xlsx", pasta.string()}).Destacado;
}

std::string TViewFormTelaInicial::EscolherBackup(const std::filesystem::path& pasta) {
    const TEscolhaArquivo e =
        EscolherArquivo(Handle(), {"Restaurar backup", "Backup de produtos (Backup_Produtos_*.csv)",
                                   "Backup_Produtos_*.csv", pasta.string(), true});
    return e.Confirmado ? e.Arquivo : std::string();
}

void TViewFormTelaInicial::AbrirPrevia(std::shared_ptr<TPresenterFormPrevia> previa) {
    FPrevia = std::make_unique<TViewFormPrevia>(
        Handle(), std::move(previa), [this](const std::string& arquivo) { FPresenter->PreviaImportar(arquivo); },
        [this] {
            // Freed after the message in hand, which is the dialog's own.
            PostMessageW(Handle(), WM_VARELO_FECHAR_PREVIA, 0, 0);
        });
}

TPresenterFormLoading& TViewFormTelaInicial::Sobreposicao() {
    // One overlay for the whole session, made at the first operation.
    if (!FLoading) FLoading = std::make_unique<TViewFormLoading>(Handle(), FAplicacao.Despacho());
    return FLoading->Presenter();
}

LRESULT TViewFormTelaInicial::Mensagem(UINT m, WPARAM w, LPARAM l) {
    switch (m) {
        case WM_CLOSE: FPresenter->FormClose(); return 0;
        case WM_VARELO_FECHAR_PREVIA:
            if (FPrevia && !IsWindowVisible(FPrevia->Handle())) FPrevia.reset();
            return 0;
        case WM_ACTIVATE:
            // A box that closes (the import's question) gives the activation
            // back to this window, which may come after the overlay of the
            // operation it started took it: the overlay, with its Cancelar,
            // keeps the keyboard while it shows.
            if (LOWORD(w) != WA_INACTIVE && FLoading && FLoading->Visivel())
                PostMessageW(Handle(), WM_VARELO_ATIVAR_SOBREPOSICAO, 0, 0);
            return TJanelaDe::Mensagem(m, w, l);
        case WM_VARELO_ATIVAR_SOBREPOSICAO:
            if (FLoading && FLoading->Visivel() && GetActiveWindow() == Handle()) FLoading->Ativar();
            return 0;
        default: return TJanelaDe::Mensagem(m, w, l);
    }
}

void TViewFormTelaInicial::Comando(int id, int codigo, HWND) {
    const bool clique = codigo == BN_CLICKED;
    switch (id) {
        case ids::SMIMendesExportacaoImportacao: FPresenter->SMIMendesClick(); break;
        case ids::SMRestaurarBackup: FPresenter->SMRestaurarBackupClick(); break;
        case ids::spdBtnSelecionar:
            if (clique) FPresenter->spdBtnSelecionarClick();
            break;
        case ids::spdBtnImportar:
            if (clique) FPresenter->spdBtnImportarClick();
            break;
        case ids::spdBtnPrevisualizar:
            if (clique) FPresenter->spdBtnPrevisualizarClick();
            break;
        case ids::spdBtnIniciarExportacao:
            if (clique) FPresenter->spdBtnIniciarExportacaoClick();
            break;
        case IDCANCEL:
            // Esc while the overlay shows asks the running operation to stop,
            // as the overlay's "Cancelar" does; the presenter knows whether one runs.
            if (FLoading && FLoading->Visivel()) FPresenter->btnCancelarClick();
            break;
        case IDOK: {
            // Enter on a focused button presses it.
            const HWND foco = GetFocus();
            if (foco && GetParent(foco) && GetAncestor(foco, GA_ROOT) == Handle()) {
                wchar_t classe[16] = {};
                GetClassNameW(foco, classe, 16);
                if (_wcsicmp(classe, L"Button") == 0) SendMessageW(foco, BM_CLICK, 0, 0);
            }
            break;
        }
        default: break;
    }
}

}  // namespace varelo::win32
