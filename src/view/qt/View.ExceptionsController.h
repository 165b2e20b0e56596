#pragma once
// The application-wide error box: every failure that a window's handler does
// not catch itself ends here, named after the window in whose handler it
// surfaced. It lives in the view layer, not in util with the other services,
// because it shows a Qt message box.
#include "platform/Exceptions.h"
#include "presenter/Presenter.Mensagens.h"

#include <QApplication>

#include <exception>
#include <string>
#include <utility>

class QObject;

namespace varelo {

// The object name of the window that holds `sender` (the sender itself when
// it is a window); the module's title when it belongs to no window.
std::string NomeComponente(const QObject* sender);

class TExceptionsController {
public:
    // Shows the error box for `e` as raised in a handler of `sender`. The
    // silent abort shows nothing.
    static void TrataExcecao(const QObject* sender, const std::exception& e);
    // The same for a failure whose window is known by name.
    static void TrataExcecao(const std::string& componente, const std::exception& e);
};

// Runs a handler and hands any failure to the error box; the handler's
// window stays as the failure left it.
template <class F>
void Protegido(const QObject* sender, F&& handler) {
    try {
        std::forward<F>(handler)();
    } catch (const EAbort&) {
        // The handler has told the operator itself.
    } catch (const std::exception& e) {
        TExceptionsController::TrataExcecao(sender, e);
    } catch (...) {
        TExceptionsController::TrataExcecao(sender, Exception("Falha desconhecida"));
    }
}

// The application object: a failure that escapes an event handler anyway is
// reported here instead of ending the process.
class TAplicacaoVarelo : public QApplication {
public:
    TAplicacaoVarelo(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

// The fonts of the windows: "Segoe UI" falls back to the sans-serif faces
// that the system has; Roboto is installed with the program's packages.
void PrepararFontes();

// The toolkit's own buttons ("Close", "OK") in Portuguese, like the rest of
// the windows, when the system has Qt's translations.
void InstalarTraducao();

}  // namespace varelo
