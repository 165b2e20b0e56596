#pragma once
// The hand-over from a worker to the window thread: the worker never touches
// a window; it hands a piece of work to the window thread, either waiting for
// it (SendMessage: the window thread runs it between two messages, also
// while a modal dialog is open) or not (PostMessage). A failure of a piece
// that the worker waits for is raised again on the worker.
#include "presenter/Presenter.Despacho.h"
#include "view/win32/View.Win32.h"

#include <functional>
#include <map>

namespace varelo::win32 {

class TEntregaJanela : public IPresenterDespacho {
public:
    // Made on the window thread, whose messages will run the work.
    TEntregaJanela();
    ~TEntregaJanela() override;
    TEntregaJanela(const TEntregaJanela&) = delete;
    TEntregaJanela& operator=(const TEntregaJanela&) = delete;

    // Runs `trabalho` on the window thread and waits for it (at once when
    // called there).
    void Executar(const std::function<void()>& trabalho) override;
    // Queues `trabalho` for the window thread and returns.
    void Postar(std::function<void()> trabalho) override;
    // After about `milissegundos`, on the window thread (a timer of its own).
    void PostarApos(int milissegundos, std::function<void()> trabalho) override;
    bool NaThreadDaJanela() const;

private:
    static LRESULT CALLBACK Proc(HWND h, UINT m, WPARAM w, LPARAM l);

    HWND FJanela = nullptr;
    DWORD FThread = 0;
    std::map<UINT_PTR, std::function<void()>> FTemporizados;
    UINT_PTR FProximoTemporizador = 1;
};

}  // namespace varelo::win32
