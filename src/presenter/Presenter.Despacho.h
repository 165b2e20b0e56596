#pragma once
// The hand-over to the window thread. Workers of the presenters run on
// std::thread and never touch a window: what they have to show is handed to
// the window thread through this interface, which each skin implements with
// its own message loop (a queued call in Qt, PostMessage/SendMessage on Win32).
#include <functional>

namespace varelo {

class IPresenterDespacho {
public:
    virtual ~IPresenterDespacho() = default;
    // Queues `acao` for the window thread and returns at once; callable from
    // any thread. Actions run in the order they were posted.
    virtual void Postar(std::function<void()> acao) = 0;
    // Runs `acao` on the window thread and waits until it has run. Called
    // from the window thread itself it runs at once. A failure inside `acao`
    // is raised again in the caller.
    virtual void Executar(const std::function<void()>& acao) = 0;
    // Queues `acao` for the window thread after about `milissegundos`; from
    // the window thread only.
    virtual void PostarApos(int milissegundos, std::function<void()> acao) = 0;
};

}  // namespace varelo
