/*
 * Wraps TKaCriptografa so that each encipher or decipher call first loads the key from
 * ConfiguracaoInstalacao. A thrown std::exception is logged, and the call returns its argument
 * unchanged.
 */
#include "util/Util.Provider.Criptografia.h"

#include "util/Util.Funcoes.h"
#include "util/Util.VariaveisGlobais.h"

namespace varelo {

TUtilProviderCriptografia* UtilProviderCriptografia = nullptr;

// Starts from the cipher's own ChavePadrao; both conversions replace it with the installed key
// before use.
TUtilProviderCriptografia::TUtilProviderCriptografia() { FCriptografa.SetKey(TKaCriptografa::ChavePadrao); }

std::string TUtilProviderCriptografia::KeyCripto() const {
    // The key is an installation setting, never a constant of the program.
    return ConfiguracaoInstalacao.ChaveCriptografia;
}

std::string TUtilProviderCriptografia::Criptografa(const std::string& Texto) {
    try {
        // Setting the key on every call picks up a ConfiguracaoInstalacao changed after
        // construction.
        FCriptografa.SetKey(KeyCripto());
        return FCriptografa.TextToCriptoHex(Texto);
    } catch (const std::exception& e) {
        GravarLog(std::string("Ocorreu um erro no tratamento de valores internos TUtilProvider (1):") + e.what());
        return Texto;
    }
}

std::string TUtilProviderCriptografia::Descriptografa(const std::string& Texto) {
    try {
        FCriptografa.SetKey(KeyCripto());
        return FCriptografa.CriptoHexToText(Texto);
    } catch (const std::exception& e) {
        GravarLog(std::string("Ocorreu um erro no tratamento de valores internos TUtilProvider (2):") + e.what());
        return Texto;
    }
}

}  // namespace varelo
