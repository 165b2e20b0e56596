#pragma once
// What the program as a whole does for the presenters, and the flow between
// the windows: database choice → login → main window, each hiding itself
// before the next is shown, and the one error box of the program.
#include "presenter/Presenter.Despacho.h"

#include <exception>
#include <string>
#include <utility>

namespace varelo {

class IViewAplicacao {
public:
    virtual ~IViewAplicacao() = default;
    // The application-wide error box: error icon, one OK button, centred on
    // the screen, modal; each CR a line break.
    virtual void MostrarErro(const std::string& texto) = 0;
    // Asks the message loop to end after the message in hand.
    virtual void Encerrar() = 0;
};

class TPresenterFormApontamento;
class TPresenterFormLogin;
class TPresenterFormTelaInicial;

// The program's presenters share this: the skin's services and the way from
// one window to the next. The windows' presenters register themselves.
class TPresenterAplicacao {
public:
    // While it lives, a log that cannot be written is told once in the
    // error box, where the operator sees it (the windows have no console).
    TPresenterAplicacao(IViewAplicacao& view, IPresenterDespacho& despacho);
    ~TPresenterAplicacao();
    TPresenterAplicacao(const TPresenterAplicacao&) = delete;
    TPresenterAplicacao& operator=(const TPresenterAplicacao&) = delete;

    IViewAplicacao& View() { return FView; }
    IPresenterDespacho& Despacho() { return FDespacho; }

    void Registrar(TPresenterFormApontamento* p) { FApontamento = p; }
    void Registrar(TPresenterFormLogin* p) { FLogin = p; }
    void Registrar(TPresenterFormTelaInicial* p) { FTelaInicial = p; }

    // Shows that window (not modal); the one that hands over has hidden itself.
    void MostrarApontamento();
    void MostrarLogin();
    void MostrarTelaInicial();
    void Encerrar() { FView.Encerrar(); }

    // Shows the error box for `e` as raised in a handler of the window
    // `componente`; the silent abort shows nothing.
    void TrataExcecao(const std::string& componente, const std::exception& e);

    // Runs a handler of the window `componente` and hands any failure to the
    // error box; the window stays as the failure left it.
    template <class F>
    void Protegido(const std::string& componente, F&& handler) {
        try {
            std::forward<F>(handler)();
        } catch (const std::exception& e) {
            TrataExcecao(componente, e);
        } catch (...) {
            TrataExcecaoDesconhecida(componente);
        }
    }

private:
    void TrataExcecaoDesconhecida(const std::string& componente);

    IViewAplicacao& FView;
    IPresenterDespacho& FDespacho;
    TPresenterFormApontamento* FApontamento = nullptr;
    TPresenterFormLogin* FLogin = nullptr;
    TPresenterFormTelaInicial* FTelaInicial = nullptr;
};

}  // namespace varelo
