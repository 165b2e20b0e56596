/*
 * Shows an import's preview as a modal dialog built from the presenter's texts, with a combo of
 * filter options and a virtual report list view whose cells the presenter supplies on demand. The
 * constructor creates every control, hands the presenter a locale collation for sorting, sets the
 * row count and shows the dialog through the modal owner. Header clicks re-sort, combo changes
 * re-filter, and each ends in AtualizarTabela so the list redraws. Closing always goes through
 * Fechar; "Importar" closes first and then passes the sheet's path to the callback.
 */
#include "view/win32/View.FormPrevia.h"

#include "view/win32/View.Ids.h"

#include <algorithm>
#include <vector>

namespace varelo::win32 {

namespace {

constexpr COLORREF CorTituloPrevia = RGB(30, 50, 135);

// The descriptions in the collation of the operator's locale, as Explorer
// and the ERP's lists order them; equal texts keep their places.
std::vector<uint32_t> OrdemDaColacao(const std::vector<std::string>& textos) {
    // Each text is converted to UTF-16 once here, not on every comparison the sort makes.
    std::vector<std::wstring> w;
    w.reserve(textos.size());
    for (const auto& t : textos) w.push_back(W(t));
    std::vector<uint32_t> ordem(textos.size());
    // Starts as the identity permutation; the result is indices into `textos`, not sorted texts.
    for (size_t i = 0; i < ordem.size(); ++i) ordem[i] = static_cast<uint32_t>(i);
    std::stable_sort(ordem.begin(), ordem.end(), [&](uint32_t a, uint32_t b) {
        // Case is ignored, so for {"b", "A", "a"} the two "a" compare equal and keep their order,
        // giving {1, 2, 0}. Lengths are passed explicitly, so no terminator is needed.
        return CompareStringEx(LOCALE_NAME_USER_DEFAULT, LINGUISTIC_IGNORECASE, w[a].c_str(),
                               static_cast<int>(w[a].size()), w[b].c_str(), static_cast<int>(w[b].size()), nullptr,
                               nullptr, 0) == CSTR_LESS_THAN;
    });
    return ordem;
}

}  // namespace

TViewFormPrevia::TViewFormPrevia(HWND dono, std::shared_ptr<TPresenterFormPrevia> previa,
                                 std::function<void(const std::string&)> aoImportar, std::function<void()> aoFechar)
    : TJanela("ViewFormPrevia", GetSysColor(COLOR_BTNFACE)),
      FDono(dono, std::move(aoFechar)),
      FPrevia(std::move(previa)),
      FAoImportar(std::move(aoImportar)) {
    // The window must exist before any control is made, since each takes Handle() as its parent.
    Criar(L"VareloPrevia", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, WS_EX_DLGMODALFRAME,
          W(TPresenterFormPrevia::Legenda()), 980, 620, dono);
    const HWND h = Handle();
    // The presenter sorts its descriptions with this function rather than by byte order.
    FPrevia->DefinirColacao(OrdemDaColacao);
    const COLORREF fundo = GetSysColor(COLOR_BTNFACE);
    const COLORREF texto = GetSysColor(COLOR_BTNTEXT);
    lblTitulo = NovoRotulo(h, ids::lblTituloPrevia, TPresenterFormPrevia::Titulo(), CorTituloPrevia, Segoe(17, FW_BOLD),
                           DT_LEFT | DT_SINGLELINE | DT_END_ELLIPSIS);
    lblPlanilha = NovoRotulo(h, ids::lblPlanilha, FPrevia->TextoPlanilha(), texto, Segoe(12), DT_LEFT | DT_WORDBREAK);
    lblResumo = NovoRotulo(h, ids::lblResumo, FPrevia->TextoResumo(), texto, Segoe(12), DT_LEFT | DT_WORDBREAK);
    lblArquivoPrevia =
        NovoRotulo(h, ids::lblArquivoPrevia, FPrevia->TextoArquivoPrevia(), texto, Segoe(12), DT_LEFT | DT_WORDBREAK);
    // A system static, so that Alt+C reaches the list beside it.
    lblColuna =
        NovoControle(h, ids::lblColuna, WC_STATICW, SS_LEFT | SS_CENTERIMAGE, "&Coluna:", Segoe(12), texto, fundo);
    cbxColuna = NovoControle(h, ids::cbxColuna, WC_COMBOBOXW, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, "", Segoe(12),
                             texto, CorBranca);
    for (const auto& o : FPrevia->OpcoesFiltro())
        SendMessageW(cbxColuna, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(W(o).c_str()));
    // Shows the first option so the combo is not blank; CB_SETCURSEL sends no CBN_SELCHANGE, so
    // Filtrar is not called here.
    SendMessageW(cbxColuna, CB_SETCURSEL, 0, 0);
    // A virtual list: the rows come from the presenter when drawn, so a
    // whole shop's changes cost nothing to show.
    tblAlteracoes =
        NovoControle(h, ids::tblAlteracoes, WC_LISTVIEWW,
                     LVS_REPORT | LVS_OWNERDATA | LVS_SHOWSELALWAYS | LVS_SINGLESEL | WS_TABSTOP | WS_BORDER, "",
                     Segoe(12), texto, CorBranca);
    ListView_SetExtendedListViewStyle(tblAlteracoes, LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES | LVS_EX_DOUBLEBUFFER);
    // A list view's first column is always left-aligned: a placeholder goes
    // first and is removed (the columns after it move down to subitems 0 to
    // 4), so that every column takes the alignment the presenter gives it.
    LVCOLUMNW vazia{};
    vazia.mask = LVCF_WIDTH;
    ListView_InsertColumn(tblAlteracoes, 0, &vazia);
    // One width per presenter column, scaled by E, so Quantidade must not exceed these five
    // entries.
    static const int larguras[] = {90, 300, 180, 170, 170};
    for (int c = 0; c < TPresenterFormPrevia::Quantidade; ++c) {
        const std::wstring titulo = W(TPresenterFormPrevia::TituloColuna(c));
        LVCOLUMNW coluna{};
        coluna.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT | LVCF_SUBITEM;
        coluna.fmt = TPresenterFormPrevia::AlinhadaADireita(c) ? LVCFMT_RIGHT : LVCFMT_LEFT;
        coluna.cx = E(larguras[c]);
        coluna.pszText = const_cast<wchar_t*>(titulo.c_str());
        // Subitem c + 1 because the placeholder holds subitem 0 until it is deleted below.
        coluna.iSubItem = c + 1;
        ListView_InsertColumn(tblAlteracoes, c + 1, &coluna);
    }
    ListView_DeleteColumn(tblAlteracoes, 0);
    btnImportar = NovoControle(h, ids::btnImportarPrevia, WC_BUTTONW, BS_PUSHBUTTON | WS_TABSTOP, "&Importar",
                               Segoe(12), texto, fundo);
    btnFechar = NovoControle(h, ids::btnFecharPrevia, WC_BUTTONW, BS_DEFPUSHBUTTON | WS_TABSTOP, "&Fechar", Segoe(12),
                             texto, fundo);
    EnableWindow(btnImportar, FPrevia->PodeImportar() ? TRUE : FALSE);
    AtualizarTabela();
    // Dispor runs once here because the controls did not yet exist when the window was created.
    Dispor();
    FDono.Mostrar(h);
    SetFocus(btnFechar);
}

TViewFormPrevia::~TViewFormPrevia() = default;

void TViewFormPrevia::AtualizarTabela() {
    // Only the count is set; rows are fetched through LVN_GETDISPINFOW. The invalidate is needed
    // because after a sort or filter the count can stay the same while every row changes.
    ListView_SetItemCountEx(tblAlteracoes, static_cast<int>(FPrevia->Linhas()), 0);
    InvalidateRect(tblAlteracoes, nullptr, TRUE);
}

void TViewFormPrevia::Dispor() {
    // Skips layout until btnFechar, the last control created, exists.
    if (!btnFechar) return;
    RECT c;
    GetClientRect(Handle(), &c);
    const int m = E(12), largura = c.right - 2 * m;
    int y = m;
    // Places a control at full width on the current row, then moves y down by its height plus a
    // gap.
    const auto linha = [&](HWND h, int altura) {
        SetWindowPos(h, nullptr, m, y, largura, altura, SWP_NOZORDER | SWP_NOACTIVATE);
        y += altura + E(6);
    };
    linha(lblTitulo, E(28));
    linha(lblPlanilha, AlturaDoTexto(lblPlanilha, largura));
    linha(lblResumo, AlturaDoTexto(lblResumo, largura));
    linha(lblArquivoPrevia, AlturaDoTexto(lblArquivoPrevia, largura));
    SetWindowPos(lblColuna, nullptr, m, y, E(60), E(24), SWP_NOZORDER | SWP_NOACTIVATE);
    // For a drop-down list the 300 is the height of the open list, not of the closed box.
    SetWindowPos(cbxColuna, nullptr, m + E(64), y, E(320), E(300), SWP_NOZORDER | SWP_NOACTIVATE);
    y += E(30);
    const int botoes = E(32);
    // The table takes whatever height is left between the combo row and the buttons.
    SetWindowPos(tblAlteracoes, nullptr, m, y, largura, c.bottom - y - botoes - 2 * m, SWP_NOZORDER | SWP_NOACTIVATE);
    SetWindowPos(btnFechar, nullptr, c.right - m - E(110), c.bottom - m - botoes, E(110), botoes,
                 SWP_NOZORDER | SWP_NOACTIVATE);
    // Offset 228 is Fechar's 110, an 8 gap and this button's 110, so Importar sits just left of
    // Fechar.
    SetWindowPos(btnImportar, nullptr, c.right - m - E(228), c.bottom - m - botoes, E(110), botoes,
                 SWP_NOZORDER | SWP_NOACTIVATE);
}

// The caller frees this dialog, after the message in hand.
void TViewFormPrevia::Fechar() { FDono.Fechar(Handle()); }

LRESULT TViewFormPrevia::Mensagem(UINT m, WPARAM w, LPARAM l) {
    switch (m) {
        case WM_CLOSE: Fechar(); return 0;
        case WM_GETMINMAXINFO: {
            auto* mm = reinterpret_cast<MINMAXINFO*>(l);
            mm->ptMinTrackSize = {E(640), E(420)};
            return 0;
        }
        case WM_NOTIFY: {
            const auto* n = reinterpret_cast<const NMHDR*>(l);
            // Notifications from any other control go on to the base class.
            if (n->hwndFrom != tblAlteracoes) break;
            if (n->code == LVN_GETDISPINFOW) {
                auto* d = reinterpret_cast<NMLVDISPINFOW*>(l);
                if (d->item.mask & LVIF_TEXT) {
                    // The cell text is kept in FCelula because the list view reads pszText after
                    // this handler returns.
                    FCelula = W(FPrevia->Celula(static_cast<size_t>(d->item.iItem), d->item.iSubItem));
                    d->item.pszText = FCelula.data();
                }
                return 0;
            }
            if (n->code == LVN_COLUMNCLICK) {
                const int coluna = reinterpret_cast<const NMLISTVIEW*>(l)->iSubItem;
                // A second click on the same column turns the order around.
                const bool ascendente = FPrevia->ColunaOrdem() != coluna || !FPrevia->Ascendente();
                FPrevia->Ordenar(coluna, ascendente);
                const HWND cabecalho = ListView_GetHeader(tblAlteracoes);
                for (int c = 0; c < TPresenterFormPrevia::Quantidade; ++c) {
                    HDITEMW item{};
                    item.mask = HDI_FORMAT;
                    // Header items are numbered like the columns, so the arrow is cleared on every
                    // other column and set only on the clicked one.
                    Header_GetItem(cabecalho, c, &item);
                    item.fmt &= ~(HDF_SORTUP | HDF_SORTDOWN);
                    if (c == coluna) item.fmt |= ascendente ? HDF_SORTUP : HDF_SORTDOWN;
                    Header_SetItem(cabecalho, c, &item);
                }
                AtualizarTabela();
                return 0;
            }
            break;
        }
        default: break;
    }
    return TJanela::Mensagem(m, w, l);
}

void TViewFormPrevia::Comando(int id, int codigo, HWND) {
    switch (id) {
        case IDCANCEL:
        case ids::btnFecharPrevia:
            // Esc comes as IDCANCEL; the button closes only on a click notification.
            if (id == IDCANCEL || codigo == BN_CLICKED) Fechar();
            break;
        // "Fechar" is the default button: importing needs a click or Alt+I.
        case IDOK: Fechar(); break;
        case ids::btnImportarPrevia:
            if (codigo == BN_CLICKED) {
                // The path is read before closing, and the callback runs after Fechar, so the
                // import starts with the dialog already hidden.
                const std::string arquivo = FPrevia->Arquivo();
                Fechar();
                if (FAoImportar) FAoImportar(arquivo);
            }
            break;
        case ids::cbxColuna:
            if (codigo == CBN_SELCHANGE) {
                // The selection index matches the order in which OpcoesFiltro was added in the
                // constructor.
                FPrevia->Filtrar(static_cast<int>(SendMessageW(cbxColuna, CB_GETCURSEL, 0, 0)));
                AtualizarTabela();
            }
            break;
        default: break;
    }
}

}  // namespace varelo::win32
