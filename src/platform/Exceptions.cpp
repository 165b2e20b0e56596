/*
 * Gives a kind name and an operator-facing message to any std::exception, and builds the standard
 * file error. Failures of our own kinds answer through KindName; any other failure is named by its
 * demangled C++ type.
 */
#include "platform/Exceptions.h"

#include <cstdlib>
#include <cstring>
#include <cxxabi.h>
#include <memory>
#include <new>
#include <typeinfo>

namespace varelo {

std::string KindNameOf(const std::exception& e) {
    if (const auto* nosso = dynamic_cast<const Exception*>(&e)) {
        return nosso->KindName();
    }
    const char* bruto = typeid(e).name();
    int status = 0;
    // __cxa_demangle allocates with malloc, so the unique_ptr frees with std::free. When status is
    // not 0, the mangled name is returned as it is.
    std::unique_ptr<char, void (*)(void*)> nome(abi::__cxa_demangle(bruto, nullptr, nullptr, &status), std::free);
    return status == 0 && nome ? std::string(nome.get()) : std::string(bruto);
}

EInOutError ErroDeArquivo(const std::string& acao, const std::filesystem::path& caminho, int erro) {
    return EInOutError("Não foi possível " + acao + " o arquivo \"" + caminho.string() + "\": " + std::strerror(erro));
}

std::string MensagemDe(const std::exception& e) {
    if (dynamic_cast<const std::bad_alloc*>(&e)) return MensagemMemoriaInsuficiente;
    return e.what();
}

}  // namespace varelo
