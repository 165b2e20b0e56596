#include "Exceptions.h"

#include <cxxabi.h>

#include <cstdlib>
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
    std::unique_ptr<char, void (*)(void*)> nome(abi::__cxa_demangle(bruto, nullptr, nullptr, &status), std::free);
    return status == 0 && nome ? std::string(nome.get()) : std::string(bruto);
}

std::string MensagemDe(const std::exception& e) {
    if (dynamic_cast<const std::bad_alloc*>(&e)) return MensagemMemoriaInsuficiente;
    return e.what();
}

}  // namespace varelo
