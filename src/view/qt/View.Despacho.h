#pragma once
// The hand-over to the window thread in Qt: queued calls to an object that
// lives on that thread. What is still queued when the object goes is dropped.
#include "presenter/Presenter.Despacho.h"

#include <QObject>

namespace varelo {

class TDespachoQt : public QObject, public IPresenterDespacho {
public:
    explicit TDespachoQt(QObject* parent = nullptr);

    void Postar(std::function<void()> acao) override;
    void Executar(const std::function<void()>& acao) override;
    void PostarApos(int milissegundos, std::function<void()> acao) override;
};

}  // namespace varelo
