/*
 * Runs the window thread's message loop with two shared lists: the windows that get the dialog
 * keys, and numbered filters. TratarMensagem passes each message to every filter in order of
 * number, then to IsDialogMessageW when its top-level window is registered, and only then
 * translates and dispatches it; ExecutarLaco repeats this until GetMessageW returns 0 or -1.
 */
#include "view/win32/View.Laco.h"

#include <algorithm>
#include <map>
#include <vector>

namespace varelo::win32 {

namespace {
// Only the window thread touches these.
std::vector<HWND>& JanelasDeDialogo() {
    static std::vector<HWND> j;
    return j;
}
std::map<int, TFiltroMensagem>& Filtros() {
    static std::map<int, TFiltroMensagem> f;
    return f;
}
}  // namespace

void RegistrarJanelaDeDialogo(HWND janela) {
    auto& j = JanelasDeDialogo();
    // A second registration is ignored, so one removal clears the window.
    if (std::find(j.begin(), j.end(), janela) == j.end()) j.push_back(janela);
}

void RemoverJanelaDeDialogo(HWND janela) {
    auto& j = JanelasDeDialogo();
    j.erase(std::remove(j.begin(), j.end(), janela), j.end());
}

int AdicionarFiltro(TFiltroMensagem filtro) {
    // Numbers start at 1 and are never reused, so removing an old filter cannot drop a newer one.
    static int proximo = 0;
    Filtros()[++proximo] = std::move(filtro);
    return proximo;
}

void RemoverFiltro(int numero) { Filtros().erase(numero); }

bool TratarMensagem(MSG& m) {
    if (m.message == WM_QUIT) return false;
    // Filters come and go with their windows, never from inside a filter.
    for (const auto& [numero, filtro] : Filtros())
        if (filtro(m)) return true;
    // A key sent to a control counts for its top-level window, the one that registers.
    const HWND raiz = m.hwnd ? GetAncestor(m.hwnd, GA_ROOT) : nullptr;
    if (raiz) {
        const auto& j = JanelasDeDialogo();
        if (std::find(j.begin(), j.end(), raiz) != j.end() && IsDialogMessageW(raiz, &m)) return true;
    }
    TranslateMessage(&m);
    DispatchMessageW(&m);
    return true;
}

int ExecutarLaco() {
    MSG m;
    for (;;) {
        const BOOL r = GetMessageW(&m, nullptr, 0, 0);
        // An error (-1) ends the loop as WM_QUIT does.
        if (r == 0 || r == -1) break;
        TratarMensagem(m);
    }
    // After WM_QUIT, wParam holds the exit code given to PostQuitMessage.
    return static_cast<int>(m.wParam);
}

}  // namespace varelo::win32
