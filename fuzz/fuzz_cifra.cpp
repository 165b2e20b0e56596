// The cipher under the module's provider, with a test key. Any text deciphers
// (a malformed cipher text is no failure); lower-case digits decipher like
// upper-case ones; and the input, read as Latin-1 and as UTF-8, enciphers to
// upper-case hexadecimal digits, two per character, that decipher back (to the
// low 8 bits of each character, for characters past U+00FF).
#include "ApoioFuzz.h"
#include "platform/Text.h"
#include "util/Util.Funcoes.h"
#include "util/Util.Provider.Criptografia.h"
#include "util/Util.VariaveisGlobais.h"

#include <cstdint>
#include <string>
#include <string_view>

using namespace varelo;

namespace {

std::string MaiusculasAscii(std::string texto) {
    for (char& c : texto) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return texto;
}

std::string MinusculasAscii(std::string texto) {
    for (char& c : texto) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return texto;
}

void IdaEVolta(const std::u32string& caracteres) {
    const std::string texto = CodepointsParaUtf8(caracteres);
    const std::string cifrado = UtilProviderCriptografia->Criptografa(texto);
    fuzz::Exigir(cifrado.size() == 2 * caracteres.size(), "dois dígitos por caractere");
    fuzz::Exigir(cifrado.find_first_not_of("0123456789ABCDEF") == std::string::npos, "só dígitos 0-9 e A-F");
    std::u32string baixos;
    for (const char32_t c : caracteres) baixos.push_back(c & 0xFF);
    const std::string esperado = CodepointsParaUtf8(baixos);
    fuzz::Exigir(UtilProviderCriptografia->Descriptografa(cifrado) == esperado, "o texto cifrado volta");
    fuzz::Exigir(UtilProviderCriptografia->Descriptografa(MinusculasAscii(cifrado)) == esperado,
                 "dígitos minúsculos voltam igual");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    static TUtilProviderCriptografia cifra;
    ConfiguracaoInstalacao.ChaveCriptografia = "TESTE1234567";
    UtilProviderCriptografia = &cifra;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* dados, size_t tamanho) {
    const std::string entrada(reinterpret_cast<const char*>(dados), tamanho);
    const int64_t registros = ContadorLog();
    const std::string texto = UtilProviderCriptografia->Descriptografa(entrada);
    fuzz::Exigir(texto == UtilProviderCriptografia->Descriptografa(MaiusculasAscii(entrada)),
                 "maiúsculas e minúsculas decifram igual");
    fuzz::Exigir(Utf8ParaCodepoints(texto).size() == Utf8ParaCodepoints(entrada).size() / 2,
                 "um caractere por par de dígitos");

    std::u32string latin1;
    for (const uint8_t b : std::string_view(entrada)) latin1.push_back(b);
    IdaEVolta(latin1);
    IdaEVolta(Utf8ParaCodepoints(entrada));
    fuzz::Exigir(ContadorLog() == registros, "a cifra nunca falha com uma chave");
    return 0;
}
