#pragma once
// The application-wide error box of the Win32 windows: a failure that a
// window's handler does not catch itself ends here, named after the window in
// whose handler it surfaced. Window procedures call handlers through
// Protegido, so that no failure crosses the system's code.
#include "platform/Exceptions.h"

#include <exception>
#include <string>
#include <utility>

namespace varelo::win32 {

class TExceptionsController {
public:
    // Shows the error box for `e` raised in a handler of the window named
    // `componente`. The silent abort shows nothing.
    static void TrataExcecao(const std::string& componente, const std::exception& e);
};

// Runs a handler and hands any failure to the error box.
template <class F>
void Protegido(const std::string& componente, F&& handler) {
    try {
        std::forward<F>(handler)();
    } catch (const EAbort&) {
        // The handler has told the operator itself.
    } catch (const std::exception& e) {
        TExceptionsController::TrataExcecao(componente, e);
    } catch (...) {
        TExceptionsController::TrataExcecao(componente, Exception("Falha desconhecida"));
    }
}

}  // namespace varelo::win32
