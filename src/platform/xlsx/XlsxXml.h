#pragma once
// A parser for the plain XML that workbook writers produce, several times
// cheaper than expat on a large worksheet: UTF-8, elements, attributes and
// text with the predefined entities and character references.
//
// It never decides on its own what a document means: it gives exactly the
// events expat (without namespace processing) would give, or declines. It
// declines on whatever lies outside that plain subset (comments, processing
// instructions, CDATA, a DOCTYPE, an encoding other than UTF-8, entity
// references in attribute values, white space or carriage returns inside
// attribute values, non-ASCII names...), on anything not well-formed, and on a
// read failure; the caller then throws away what the events built and reads
// the document again with expat, which gives the exact result or message.
#include <cstddef>
#include <functional>

namespace varelo::xlsx {

class TEventosXml {
public:
    virtual ~TEventosXml() = default;
    // nome: the element's full name; local: its part after the prefix (a
    // suffix of nome). atts: name, value, ..., nullptr.
    virtual void Inicio(const char* nome, const char* local, const char** atts) = 0;
    virtual void Fim(const char* nome, const char* local) = 0;
    // Character data in pieces; only their concatenation means anything.
    virtual void Texto(const char* s, int n) = 0;
};

// Reads at most `tamanho` bytes into `destino`: the count, 0 at the end of the
// document, negative on failure.
using TLerBytes = std::function<long long(char* destino, size_t tamanho)>;

// True when the whole document was parsed; false when it declined (see above).
// Exceptions thrown by the handler pass through unchanged.
bool ParsearXmlSimples(const TLerBytes& ler, TEventosXml& eventos);

}  // namespace varelo::xlsx
