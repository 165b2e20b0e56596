/*
 * Implements the presenter's dispatch interface with Qt. Each action runs on the thread this
 * object belongs to, either queued, blocking until done, or after a delay.
 */
#include "view/qt/View.Despacho.h"

#include <QThread>
#include <QTimer>

#include <exception>

namespace varelo {

TDespachoQt::TDespachoQt(QObject* parent) : QObject(parent) { setObjectName(QStringLiteral("Despacho")); }

void TDespachoQt::Postar(std::function<void()> acao) {
    QMetaObject::invokeMethod(this, std::move(acao), Qt::QueuedConnection);
}

void TDespachoQt::Executar(const std::function<void()>& acao) {
    // When the caller is already on that thread, the action runs directly, because a blocking
    // queued call to its own thread would deadlock.
    if (QThread::currentThread() == thread()) {
        acao();
        return;
    }
    std::exception_ptr falha;
    QMetaObject::invokeMethod(
        this,
        [&] {
            try {
                acao();
            } catch (...) {
                falha = std::current_exception();
            }
        },
        Qt::BlockingQueuedConnection);
    // An exception thrown on the window thread is carried back and rethrown in the calling thread.
    if (falha) std::rethrow_exception(falha);
}

void TDespachoQt::PostarApos(int milissegundos, std::function<void()> acao) {
    QTimer::singleShot(milissegundos, this, std::move(acao));
}

}  // namespace varelo
