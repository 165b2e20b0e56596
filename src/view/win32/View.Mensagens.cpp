#include "view/win32/View.Mensagens.h"

#include "util/Util.VariaveisGlobais.h"

namespace varelo::win32 {

namespace {

using TTaskDialogIndirect = HRESULT(WINAPI*)(const TASKDIALOGCONFIG*, int*, int*, BOOL*);

// Taken from Common Controls 6 at run time: with an older comctl32 (a
// program without the manifest) the boxes fall back to MessageBox instead of
// the program failing to start.
TTaskDialogIndirect FuncaoTaskDialog() {
    static const auto f = [] {
        HMODULE comctl = GetModuleHandleW(L"comctl32.dll");
        if (!comctl) comctl = LoadLibraryW(L"comctl32.dll");
        return comctl ? reinterpret_cast<TTaskDialogIndirect>(
                            reinterpret_cast<void*>(GetProcAddress(comctl, "TaskDialogIndirect")))
                      : nullptr;
    }();
    return f;
}

}  // namespace

void MostrarMensagem(HWND dono, const std::string& texto) {
    MessageBoxW(dono, TextoDaTela(texto).c_str(), W(TituloModulo).c_str(), MB_OK);
}

void MostrarErro(const std::string& texto) {
    // No owner: centred on the screen; task-modal: every window of the program waits.
    MessageBoxW(nullptr, TextoDaTela(texto).c_str(), W(TituloModulo).c_str(), MB_OK | MB_ICONERROR | MB_TASKMODAL);
}

void MostrarConclusao(HWND dono, const std::string& legenda, const std::string& titulo, const std::string& texto) {
    const std::wstring l = W(legenda), t = W(titulo), x = TextoDaTela(texto);
    if (const auto taskDialog = FuncaoTaskDialog()) {
        TASKDIALOGCONFIG c{};
        c.cbSize = sizeof c;
        c.hwndParent = dono;
        c.dwFlags = TDF_ALLOW_DIALOG_CANCELLATION | TDF_POSITION_RELATIVE_TO_WINDOW | TDF_SIZE_TO_CONTENT;
        // "Fechar" answers as Cancel does, so that Esc closes the box: Wine's
        // task dialog closes on Esc only through a button of that identifier.
        const TASKDIALOG_BUTTON fechar[] = {{IDCANCEL, L"Fechar"}};
        c.cButtons = 1;
        c.pButtons = fechar;
        c.nDefaultButton = IDCANCEL;
        c.pszWindowTitle = l.c_str();
        c.pszMainInstruction = t.c_str();
        c.pszContent = x.c_str();
        int botao = 0;
        if (SUCCEEDED(taskDialog(&c, &botao, nullptr, nullptr))) return;
    }
    MessageBoxW(dono, (t + L"\r\n\r\n" + x).c_str(), l.c_str(), MB_OK);
}

bool Confirmar(HWND dono, const std::string& legenda, const std::string& titulo, const std::string& texto,
               const std::string& botaoConfirmar, const std::string& botaoCancelar, bool confirmarPadrao) {
    const std::wstring l = W(legenda), t = W(titulo), x = TextoDaTela(texto);
    const std::wstring sim = W(botaoConfirmar), nao = W(botaoCancelar);
    if (const auto taskDialog = FuncaoTaskDialog()) {
        const TASKDIALOG_BUTTON botoes[] = {{IDOK, sim.c_str()}, {IDCANCEL, nao.c_str()}};
        TASKDIALOGCONFIG c{};
        c.cbSize = sizeof c;
        c.hwndParent = dono;
        c.dwFlags = TDF_ALLOW_DIALOG_CANCELLATION | TDF_POSITION_RELATIVE_TO_WINDOW;
        c.pszWindowTitle = l.c_str();
        c.pszMainIcon = TD_WARNING_ICON;
        c.pszMainInstruction = t.c_str();
        c.pszContent = x.c_str();
        c.cButtons = 2;
        c.pButtons = botoes;
        c.nDefaultButton = confirmarPadrao ? IDOK : IDCANCEL;
        int botao = 0;
        if (SUCCEEDED(taskDialog(&c, &botao, nullptr, nullptr))) return botao == IDOK;
    }
    return MessageBoxW(dono, (t + L"\r\n\r\n" + x).c_str(), l.c_str(),
                       MB_OKCANCEL | MB_ICONWARNING | (confirmarPadrao ? MB_DEFBUTTON1 : MB_DEFBUTTON2)) == IDOK;
}

}  // namespace varelo::win32

namespace varelo::win32 {

bool Confirmar(HWND dono, const TPergunta& p) {
    return Confirmar(dono, p.Legenda, p.Titulo, p.Texto, p.BotaoConfirmar, p.BotaoCancelar, p.ConfirmarPadrao);
}

}  // namespace varelo::win32
