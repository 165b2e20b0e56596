#include "view/win32/View.Entrega.h"

#include "util/Util.VariaveisGlobais.h"
#include "view/win32/View.ExceptionsController.h"

#include <exception>
#include <memory>
#include <mutex>

namespace varelo::win32 {

namespace {

constexpr const wchar_t* kClasseEntrega = L"VareloEntrega";
constexpr WPARAM kEsperada = 1;
constexpr WPARAM kPostada = 2;

struct TPedidoEsperado {
    const std::function<void()>* Trabalho;
    std::exception_ptr Falha;
};

LRESULT CALLBACK ProcEntrega(HWND h, UINT m, WPARAM w, LPARAM l) {
    if (m != WM_VARELO_ENTREGA) return DefWindowProcW(h, m, w, l);
    if (w == kEsperada) {
        auto* pedido = reinterpret_cast<TPedidoEsperado*>(l);
        try {
            (*pedido->Trabalho)();
        } catch (...) {
            pedido->Falha = std::current_exception();
        }
    } else if (w == kPostada) {
        std::unique_ptr<std::function<void()>> trabalho(reinterpret_cast<std::function<void()>*>(l));
        // Nothing waits for it: a failure goes to the error box here.
        Protegido(TituloModulo, *trabalho);
    }
    return 0;
}

}  // namespace

TEntregaJanela::TEntregaJanela() : FThread(GetCurrentThreadId()) {
    static std::once_flag uma;
    std::call_once(uma, [] {
        WNDCLASSEXW c{};
        c.cbSize = sizeof c;
        c.hInstance = GetModuleHandleW(nullptr);
        c.lpfnWndProc = ProcEntrega;
        c.lpszClassName = kClasseEntrega;
        RegisterClassExW(&c);
    });
    // A message-only window: never shown, not enumerated among the windows.
    FJanela = CreateWindowExW(0, kClasseEntrega, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, GetModuleHandleW(nullptr),
                              nullptr);
}

TEntregaJanela::~TEntregaJanela() {
    if (!FJanela) return;
    // Work posted and not yet run is freed with the window's queue.
    MSG m;
    while (PeekMessageW(&m, FJanela, WM_VARELO_ENTREGA, WM_VARELO_ENTREGA, PM_REMOVE)) {
        if (m.wParam == kPostada) delete reinterpret_cast<std::function<void()>*>(m.lParam);
    }
    DestroyWindow(FJanela);
}

bool TEntregaJanela::NaThreadDaJanela() const { return GetCurrentThreadId() == FThread; }

void TEntregaJanela::Executar(const std::function<void()>& trabalho) const {
    if (NaThreadDaJanela()) {
        trabalho();
        return;
    }
    TPedidoEsperado pedido{&trabalho, nullptr};
    SendMessageW(FJanela, WM_VARELO_ENTREGA, kEsperada, reinterpret_cast<LPARAM>(&pedido));
    if (pedido.Falha) std::rethrow_exception(pedido.Falha);
}

void TEntregaJanela::Postar(std::function<void()> trabalho) const {
    auto* p = new std::function<void()>(std::move(trabalho));
    if (!PostMessageW(FJanela, WM_VARELO_ENTREGA, kPostada, reinterpret_cast<LPARAM>(p))) delete p;
}

}  // namespace varelo::win32
