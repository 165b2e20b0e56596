/*
 * Moves work from worker threads onto the thread that built this object, through a hidden
 * message-only window whose procedure runs each piece. Executar sends a message that carries a
 * request on its own stack and waits, so the work runs inside the window thread's message handling
 * and any exception comes back in the request to be rethrown on the caller. Postar puts the work
 * on the heap and posts it, and the procedure takes ownership and frees it. PostarApos keeps the
 * work in a map keyed by timer id until WM_TIMER fires. The window's user data points back at this
 * object, and the destructor clears it before destroying the window.
 */
#include "view/win32/View.Entrega.h"

#include "util/Util.VariaveisGlobais.h"
#include "view/win32/View.ExceptionsController.h"

#include <exception>
#include <memory>
#include <mutex>

namespace varelo::win32 {

namespace {

constexpr const wchar_t* kClasseEntrega = L"VareloEntrega";
// The wParam tells Proc what lParam points at: a waited request on the sender's stack, or a posted
// function on the heap that Proc now owns.
constexpr WPARAM kEsperada = 1;
constexpr WPARAM kPostada = 2;

struct TPedidoEsperado {
    // Points at the caller's function, valid only while Executar is blocked in SendMessageW.
    const std::function<void()>* Trabalho;
    std::exception_ptr Falha;
};

}  // namespace

LRESULT CALLBACK TEntregaJanela::Proc(HWND h, UINT m, WPARAM w, LPARAM l) {
    if (m == WM_TIMER) {
        auto* e = reinterpret_cast<TEntregaJanela*>(GetWindowLongPtrW(h, GWLP_USERDATA));
        // Window timers repeat until killed, so killing it first makes each PostarApos run once.
        KillTimer(h, w);
        // A timer that fires after the destructor cleared the user data is ignored.
        if (!e) return 0;
        const auto i = e->FTemporizados.find(w);
        if (i == e->FTemporizados.end()) return 0;
        // Moved out and erased before running, so the work can call PostarApos again without
        // touching the entry it runs from.
        std::function<void()> trabalho = std::move(i->second);
        e->FTemporizados.erase(i);
        Protegido(TituloModulo, trabalho);
        return 0;
    }
    if (m != WM_VARELO_ENTREGA) return DefWindowProcW(h, m, w, l);
    if (w == kEsperada) {
        auto* pedido = reinterpret_cast<TPedidoEsperado*>(l);
        try {
            (*pedido->Trabalho)();
        } catch (...) {
            // Kept in the request instead of being shown, so that Executar can rethrow it on the
            // waiting thread.
            pedido->Falha = std::current_exception();
        }
    } else if (w == kPostada) {
        // Takes ownership of the pointer made in Postar, so it is freed when Proc returns.
        std::unique_ptr<std::function<void()>> trabalho(reinterpret_cast<std::function<void()>*>(l));
        // Nothing waits for it: a failure goes to the error box here.
        Protegido(TituloModulo, *trabalho);
    }
    return 0;
}

TEntregaJanela::TEntregaJanela() : FThread(GetCurrentThreadId()) {
    // The window class is registered only once per process, however many instances are made.
    static std::once_flag uma;
    std::call_once(uma, [] {
        WNDCLASSEXW c{};
        c.cbSize = sizeof c;
        c.hInstance = GetModuleHandleW(nullptr);
        c.lpfnWndProc = Proc;
        c.lpszClassName = kClasseEntrega;
        RegisterClassExW(&c);
    });
    // A message-only window: never shown, not enumerated among the windows.
    FJanela = CreateWindowExW(0, kClasseEntrega, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, GetModuleHandleW(nullptr),
                              nullptr);
    // Lets Proc find this object when a timer message arrives.
    SetWindowLongPtrW(FJanela, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

TEntregaJanela::~TEntregaJanela() {
    if (!FJanela) return;
    // Work posted and not yet run is freed with the window's queue.
    MSG m;
    // Only the posted kind owns heap memory that must be freed here.
    while (PeekMessageW(&m, FJanela, WM_VARELO_ENTREGA, WM_VARELO_ENTREGA, PM_REMOVE)) {
        if (m.wParam == kPostada) delete reinterpret_cast<std::function<void()>*>(m.lParam);
    }
    SetWindowLongPtrW(FJanela, GWLP_USERDATA, 0);
    DestroyWindow(FJanela);
}

bool TEntregaJanela::NaThreadDaJanela() const { return GetCurrentThreadId() == FThread; }

void TEntregaJanela::Executar(const std::function<void()>& trabalho) {
    if (NaThreadDaJanela()) {
        trabalho();
        return;
    }
    // Stays on this stack until SendMessageW returns, which happens only after Proc has run the
    // work.
    TPedidoEsperado pedido{&trabalho, nullptr};
    SendMessageW(FJanela, WM_VARELO_ENTREGA, kEsperada, reinterpret_cast<LPARAM>(&pedido));
    if (pedido.Falha) std::rethrow_exception(pedido.Falha);
}

void TEntregaJanela::Postar(std::function<void()> trabalho) {
    auto* p = new std::function<void()>(std::move(trabalho));
    // If the queue refuses the message, nothing else would own p.
    if (!PostMessageW(FJanela, WM_VARELO_ENTREGA, kPostada, reinterpret_cast<LPARAM>(p))) delete p;
}

void TEntregaJanela::PostarApos(int milissegundos, std::function<void()> trabalho) {
    // Each call gets a fresh id, so pending delays never share or replace a timer.
    const UINT_PTR id = FProximoTemporizador++;
    FTemporizados[id] = std::move(trabalho);
    // A negative delay becomes 0, for example -5 gives 0.
    SetTimer(FJanela, id, static_cast<UINT>(milissegundos > 0 ? milissegundos : 0), nullptr);
}

}  // namespace varelo::win32
