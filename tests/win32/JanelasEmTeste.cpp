/*
 * Runs the windows on a thread of their own, with COM, GDI+, the window classes and a delivery
 * object. The constructor blocks until that thread's queue exists. The destructor posts WM_QUIT
 * and joins the thread.
 */
#include "JanelasEmTeste.h"

#include "view/win32/View.Componentes.h"
#include "view/win32/View.Entrega.h"
#include "view/win32/View.Imagens.h"
#include "view/win32/View.Laco.h"

#include <future>
#include <objbase.h>

namespace varelo::teste {

namespace {
// This is set only while the windows' thread runs, so NaJanela is valid only between construction
// and destruction.
win32::TEntregaJanela* EntregaDaThread = nullptr;
}

TJanelasEmTeste::TJanelasEmTeste(std::function<std::shared_ptr<void>()> criar) {
    std::promise<DWORD> pronto;
    auto id = pronto.get_future();
    // Capturing `pronto` by reference holds only because the constructor blocks on id.get() until
    // set_value.
    FThread = std::thread([&pronto, criar = std::move(criar)] {
        CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
        {
            win32::TGdiPlus gdiPlus;
            win32::RegistrarClasses();
            win32::TEntregaJanela entrega;
            EntregaDaThread = &entrega;
            std::shared_ptr<void> janelas = criar();
            // The queue exists now: the test may post to it.
            MSG m;
            // Peeking creates the thread's queue, so the destructor's WM_QUIT cannot be lost.
            PeekMessageW(&m, nullptr, WM_USER, WM_USER, PM_NOREMOVE);
            pronto.set_value(GetCurrentThreadId());
            win32::ExecutarLaco();
            // The windows are destroyed on their own thread, after the loop.
            janelas.reset();
            EntregaDaThread = nullptr;
        }
        CoUninitialize();
    });
    FThreadId = id.get();
}

TJanelasEmTeste::~TJanelasEmTeste() {
    PostThreadMessageW(FThreadId, WM_QUIT, 0, 0);
    FThread.join();
}

void TJanelasEmTeste::NaJanela(const std::function<void()>& f) { EntregaDaThread->Executar(f); }

}  // namespace varelo::teste
