/*
 * Stands in for a toolkit's dispatcher in tests: any thread queues actions stamped with a due time
 * under FTrava, and only the test's own thread runs them, through Processar or the loop in
 * EsperarAte. Executar connects a worker to that thread by posting and then blocking until the
 * action has run.
 */
#include "Gravacao.h"

namespace varelo::teste {

void TDespachoTeste::Postar(std::function<void()> acao) {
    {
        std::lock_guard<std::mutex> trava(FTrava);
        FFila.push_back({std::chrono::steady_clock::now(), std::move(acao)});
    }
    FSinal.notify_all();
}

void TDespachoTeste::Executar(const std::function<void()>& acao) {
    // On the owning thread, posting and waiting would never end, since nothing else drains the
    // queue, so the action runs at once.
    if (std::this_thread::get_id() == FDono) {
        acao();
        return;
    }
    std::mutex feito;
    std::condition_variable sinal;
    bool pronto = false;
    std::exception_ptr falha;
    Postar([&] {
        try {
            acao();
        } catch (...) {
            falha = std::current_exception();
        }
        std::lock_guard<std::mutex> trava(feito);
        pronto = true;
        sinal.notify_all();
    });
    std::unique_lock<std::mutex> trava(feito);
    sinal.wait(trava, [&] { return pronto; });
    // An exception thrown by the action on the test thread resurfaces in the worker that asked for
    // it.
    if (falha) std::rethrow_exception(falha);
}

void TDespachoTeste::PostarApos(int milissegundos, std::function<void()> acao) {
    std::lock_guard<std::mutex> trava(FTrava);
    FFila.push_back({std::chrono::steady_clock::now() + std::chrono::milliseconds(milissegundos), std::move(acao)});
}

bool TDespachoTeste::Processar() {
    std::vector<std::function<void()>> devidas;
    {
        std::lock_guard<std::mutex> trava(FTrava);
        const auto agora = std::chrono::steady_clock::now();
        for (auto i = FFila.begin(); i != FFila.end();) {
            if (i->Quando <= agora) {
                devidas.push_back(std::move(i->Acao));
                i = FFila.erase(i);
            } else {
                ++i;
            }
        }
    }
    // Actions run outside the lock, so they may post more; those wait for the next call.
    for (auto& acao : devidas) acao();
    return !devidas.empty();
}

bool TDespachoTeste::EsperarAte(const std::function<bool()>& pronto) {
    const auto limite = std::chrono::steady_clock::now() + std::chrono::minutes(3);
    while (!pronto()) {
        if (std::chrono::steady_clock::now() > limite) return false;
        // Sleep only when nothing was due; the 5 ms wait also picks up PostarApos items, which
        // send no signal.
        if (!Processar()) {
            std::unique_lock<std::mutex> trava(FTrava);
            FSinal.wait_for(trava, std::chrono::milliseconds(5));
        }
    }
    return true;
}

}  // namespace varelo::teste
