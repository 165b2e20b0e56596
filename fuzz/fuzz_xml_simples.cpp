// The simple XML parser of the workbook reader against expat. Its rule: what
// it accepts, expat accepts too and reports with the very same events, however
// the document is cut into blocks; what it declines goes to expat. The first
// byte of the input chooses the block size, the rest is the document.
#include "ApoioFuzz.h"
#include "platform/xlsx/XlsxXml.h"

#include <expat.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

using namespace varelo;

namespace {

// Events as one text: "<name a=[v]...>", "</name>", and the character data.
struct TRegistro final : xlsx::TEventosXml {
    // Holds the events of one parse as text, so two parsers are compared with a single string
    // comparison.
    std::string Log;
    // Returns the part after the first colon, or the whole name when there is none. expat is
    // created here without namespace processing and gives qualified names, so its local names are
    // derived with this.
    static const char* LocalEsperado(const char* nome) {
        const char* dois = std::strchr(nome, ':');
        return dois != nullptr ? dois + 1 : nome;
    }
    void Inicio(const char* nome, const char* local, const char** atts) override {
        fuzz::Exigir(std::strcmp(local, LocalEsperado(nome)) == 0, "o nome local é o que segue o prefixo");
        Log += '<';
        Log += nome;
        // Attributes come as name and value pairs, ended by a null pointer.
        for (; *atts != nullptr; atts += 2) {
            Log += ' ';
            Log += atts[0];
            Log += "=[";
            Log += atts[1];
            Log += ']';
        }
        Log += '>';
    }
    void Fim(const char* nome, const char* local) override {
        fuzz::Exigir(std::strcmp(local, LocalEsperado(nome)) == 0, "o nome local é o que segue o prefixo");
        Log += "</";
        Log += nome;
        Log += '>';
    }
    // Text is appended without separators, so the same characters delivered in different pieces
    // give the same log. Only an empty piece is rejected.
    void Texto(const char* s, int n) override {
        fuzz::Exigir(n > 0, "nenhum texto vazio");
        Log.append(s, static_cast<size_t>(n));
    }
};

bool PorExpat(std::string_view xml, std::string& log) {
    TRegistro r;
    XML_Parser p = XML_ParserCreate(nullptr);
    XML_SetUserData(p, &r);
    XML_SetElementHandler(
        p,
        [](void* d, const XML_Char* nome, const XML_Char** atts) {
            static_cast<TRegistro*>(d)->Inicio(nome, TRegistro::LocalEsperado(nome), atts);
        },
        [](void* d, const XML_Char* nome) { static_cast<TRegistro*>(d)->Fim(nome, TRegistro::LocalEsperado(nome)); });
    XML_SetCharacterDataHandler(p, [](void* d, const XML_Char* s, int n) { static_cast<TRegistro*>(d)->Texto(s, n); });
    // The whole document goes in one call marked final, so expat sees no block boundaries.
    const bool ok = XML_Parse(p, xml.data(), static_cast<int>(xml.size()), XML_TRUE) == XML_STATUS_OK;
    XML_ParserFree(p);
    log = std::move(r.Log);
    return ok;
}

bool PeloSimples(std::string_view xml, size_t bloco, std::string& log) {
    TRegistro r;
    size_t pos = 0;
    const bool ok = xlsx::ParsearXmlSimples(
        [&](char* destino, size_t tamanho) -> long long {
            const size_t n = std::min({tamanho, bloco, xml.size() - pos});
            std::memcpy(destino, xml.data() + pos, n);
            pos += n;
            return static_cast<long long>(n);
        },
        r);
    log = std::move(r.Log);
    return ok;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* dados, size_t tamanho) {
    if (tamanho == 0) return 0;
    // Blocks range from 1 to 16 bytes.
    const size_t bloco = 1 + dados[0] % 16;
    const std::string_view xml(reinterpret_cast<const char*>(dados) + 1, tamanho - 1);
    std::string porBlocos, inteiro, expat;
    const bool aceitoPorBlocos = PeloSimples(xml, bloco, porBlocos);
    // xml.size() + 1 never limits a read, so only the parser's own request sets the size of each
    // piece.
    const bool aceitoInteiro = PeloSimples(xml, xml.size() + 1, inteiro);
    fuzz::Exigir(aceitoPorBlocos == aceitoInteiro, "o corte em blocos não muda o que o parser simples aceita");
    // A declined document is not compared with expat here.
    if (!aceitoInteiro) return 0;
    fuzz::Exigir(porBlocos == inteiro, "o corte em blocos não muda os eventos");
    fuzz::Exigir(PorExpat(xml, expat), "o que o parser simples aceita o expat também aceita");
    if (inteiro != expat) fuzz::Falhar("eventos diferentes do expat:\n" + inteiro + "\n" + expat);
    return 0;
}
