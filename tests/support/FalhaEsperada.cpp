/*
 * Turns type information and the failure currently being handled into readable text for
 * failed-expectation messages.
 */
#include "FalhaEsperada.h"

#include <cstdlib>
#include <cxxabi.h>
#include <memory>

namespace varelo::teste {

std::string NomeDoTipo(const std::type_info& tipo) {
    int status = 0;
    // __cxa_demangle allocates with malloc, so the unique_ptr frees with std::free. On a nonzero
    // status or a null result, the raw mangled name is returned instead.
    std::unique_ptr<char, void (*)(void*)> nome(abi::__cxa_demangle(tipo.name(), nullptr, nullptr, &status), std::free);
    return status == 0 && nome ? std::string(nome.get()) : std::string(tipo.name());
}

std::string DescreverFalhaAtual(const std::type_info& esperado) {
    const std::string texto = "esperava " + NomeDoTipo(esperado) + ", veio ";
    try {
        // Rethrows the active exception so it can be sorted by kind. This must run inside a catch
        // handler, or std::terminate is called.
        throw;
    } catch (const std::exception& e) {
        return texto + KindNameOf(e) + ": " + e.what();
    } catch (...) {
        return texto + "uma falha que não é std::exception";
    }
}

}  // namespace varelo::teste
