/*
 * Shows the shell's file-open dialog for one existing file-system file. It reports the chosen path
 * and, apart from it, the last file highlighted while the dialog was open. EscolherArquivo sets up
 * the dialog from the request (one filter, title, start folder) and attaches a stack-held event
 * sink. The sink records each highlighted file and can re-sort the view at each folder change.
 * Paths come back as UTF-8, and folders or items with no file-system path are never reported.
 */
#include "view/win32/View.DialogoArquivo.h"

#include <shobjidl.h>

namespace varelo::win32 {

namespace {

// A COM pointer released at the end of its scope.
template <class T>
struct TCom {
    T* p = nullptr;
    ~TCom() {
        if (p) p->Release();
    }
    T* operator->() const { return p; }
    // Lets a holder stand where a T** out parameter is expected; each use here is on a fresh,
    // empty holder.
    T** operator&() { return &p; }
};

// Returns the path as UTF-8 only when it names an existing item that is not a directory; otherwise
// an empty string. The shell-allocated string is freed either way.
std::string CaminhoDoItem(IShellItem* item) {
    if (!item) return {};
    PWSTR caminho = nullptr;
    std::string r;
    if (SUCCEEDED(item->GetDisplayName(SIGDN_FILESYSPATH, &caminho)) && caminho) {
        const DWORD atributos = GetFileAttributesW(caminho);
        if (atributos != INVALID_FILE_ATTRIBUTES && !(atributos & FILE_ATTRIBUTE_DIRECTORY)) r = U8(caminho);
    }
    if (caminho) CoTaskMemFree(caminho);
    return r;
}

// When a file was last written (the shell's System.DateModified).
constexpr PROPERTYKEY kDataModificacao = {
    {0xB725F130, 0x47EF, 0x101A, {0xA5, 0xF1, 0x02, 0x60, 0x8C, 0x9E, 0xEB, 0xAC}}, 14};

// The folder's view in details, sorted by date, newest first. Best effort:
// a shell that does not offer it leaves the view as it is.
void MostrarMaisNovosPrimeiro(IFileDialog* dialogo) {
    TCom<IServiceProvider> servicos;
    if (FAILED(dialogo->QueryInterface(IID_IServiceProvider, reinterpret_cast<void**>(&servicos)))) return;
    TCom<IFolderView2> vista;
    if (FAILED(servicos->QueryService(SID_SFolderView, IID_IFolderView2, reinterpret_cast<void**>(&vista)))) return;
    // -1 keeps the current icon size.
    vista->SetViewModeAndIconSize(FVM_DETAILS, -1);
    const SORTCOLUMN ordem{kDataModificacao, SORT_DESCENDING};
    vista->SetSortColumns(&ordem, 1);
}

// Follows the highlighted file while the dialog is open. COM interfaces
// have no virtual destructor: an object is freed through Release.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"
class TEventos : public IFileDialogEvents {
public:
    TEventos(std::string& destacado, bool maisNovosPrimeiro)
        : FDestacado(destacado), FMaisNovosPrimeiro(maisNovosPrimeiro) {}

    IFACEMETHODIMP QueryInterface(REFIID riid, void** ppv) override {
        if (riid == IID_IUnknown || riid == IID_IFileDialogEvents) {
            *ppv = static_cast<IFileDialogEvents*>(this);
            AddRef();
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    IFACEMETHODIMP_(ULONG) AddRef() override { return ++FReferencias; }
    // Release never frees the object; the count only follows the dialog's references.
    IFACEMETHODIMP_(ULONG) Release() override { return --FReferencias; }

    // A folder or an item with no file path leaves the last recorded file in place.
    IFACEMETHODIMP OnSelectionChange(IFileDialog* dialogo) override {
        TCom<IShellItem> item;
        if (SUCCEEDED(dialogo->GetCurrentSelection(&item))) {
            const std::string caminho = CaminhoDoItem(item.p);
            if (!caminho.empty()) FDestacado = caminho;
        }
        return S_OK;
    }
    IFACEMETHODIMP OnFileOk(IFileDialog*) override { return S_OK; }
    IFACEMETHODIMP OnFolderChanging(IFileDialog*, IShellItem*) override { return S_OK; }
    // Applied at each folder change when the request asked for it.
    IFACEMETHODIMP OnFolderChange(IFileDialog* dialogo) override {
        if (FMaisNovosPrimeiro) MostrarMaisNovosPrimeiro(dialogo);
        return S_OK;
    }
    IFACEMETHODIMP OnShareViolation(IFileDialog*, IShellItem*, FDE_SHAREVIOLATION_RESPONSE*) override { return S_OK; }
    IFACEMETHODIMP OnTypeChange(IFileDialog*) override { return S_OK; }
    IFACEMETHODIMP OnOverwrite(IFileDialog*, IShellItem*, FDE_OVERWRITE_RESPONSE*) override { return S_OK; }

private:
    std::string& FDestacado;
    bool FMaisNovosPrimeiro;
    // Lives on the stack of EscolherArquivo, longer than the dialog.
    ULONG FReferencias = 1;
};
#pragma GCC diagnostic pop

}  // namespace

TEscolhaArquivo EscolherArquivo(HWND dono, const TPedidoArquivo& pedido) {
    TEscolhaArquivo escolha;
    TCom<IFileOpenDialog> dialogo;
    // If the dialog cannot be created, the result stays empty with Confirmado false.
    if (FAILED(CoCreateInstance(CLSID_FileOpenDialog, nullptr, CLSCTX_INPROC_SERVER, IID_IFileOpenDialog,
                                reinterpret_cast<void**>(&dialogo))))
        return escolha;
    const std::wstring nome = W(pedido.NomeFiltro), padrao = W(pedido.PadraoFiltro);
    const COMDLG_FILTERSPEC filtro{nome.c_str(), padrao.c_str()};
    dialogo->SetFileTypes(1, &filtro);
    dialogo->SetFileTypeIndex(1);
    DWORD opcoes = 0;
    dialogo->GetOptions(&opcoes);
    // Adds to the dialog's defaults: the file and path must exist, only file-system items are
    // accepted, and the process's current directory is left unchanged.
    dialogo->SetOptions(opcoes | FOS_FILEMUSTEXIST | FOS_PATHMUSTEXIST | FOS_FORCEFILESYSTEM | FOS_NOCHANGEDIR);
    if (!pedido.Titulo.empty()) dialogo->SetTitle(W(pedido.Titulo).c_str());
    if (!pedido.Pasta.empty()) {
        TCom<IShellItem> pasta;
        // A start folder the shell cannot parse is ignored, and the dialog keeps its own choice.
        if (SUCCEEDED(SHCreateItemFromParsingName(W(pedido.Pasta).c_str(), nullptr, IID_IShellItem,
                                                  reinterpret_cast<void**>(&pasta))))
            dialogo->SetFolder(pasta.p);
    }
    TEventos eventos(escolha.Destacado, pedido.MaisNovosPrimeiro);
    DWORD cookie = 0;
    // Unadvise runs only when Advise succeeded, and before eventos leaves scope.
    const bool avisando = SUCCEEDED(dialogo->Advise(&eventos, &cookie));
    if (SUCCEEDED(dialogo->Show(dono))) {
        TCom<IShellItem> resultado;
        if (SUCCEEDED(dialogo->GetResult(&resultado))) {
            escolha.Arquivo = CaminhoDoItem(resultado.p);
            // Cancel, a failed Show or a result without a file path leaves Confirmado false. On
            // confirmation the chosen file also becomes Destacado, replacing whatever was last
            // highlighted.
            escolha.Confirmado = !escolha.Arquivo.empty();
            if (escolha.Confirmado) escolha.Destacado = escolha.Arquivo;
        }
    }
    if (avisando) dialogo->Unadvise(cookie);
    return escolha;
}

}  // namespace varelo::win32
