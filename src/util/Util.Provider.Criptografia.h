#pragma once
#include "util/KaCriptografa.h"

#include <memory>
#include <string>

namespace varelo {

// The cipher as the module uses it: the installed key set before every use,
// failures logged and the argument returned unchanged.
class TUtilProviderCriptografia {
public:
    TUtilProviderCriptografia();
    std::string Criptografa(const std::string& Texto);
    std::string Descriptografa(const std::string& Texto);
    // The installed key (from ConfiguracaoInstalacao), put together one
    // character at a time.
    std::string KeyCripto() const;

private:
    TKaCriptografa FCriptografa;
};

// The process-wide instance, created fourth at start-up (tests install theirs).
extern TUtilProviderCriptografia* UtilProviderCriptografia;

}  // namespace varelo
