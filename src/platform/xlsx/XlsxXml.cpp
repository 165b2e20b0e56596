#include "platform/xlsx/XlsxXml.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace varelo::xlsx {

namespace {

constexpr size_t kBloco = 256 * 1024;
// The first read asks for this much; each read that fills its block doubles
// the next, up to kBloco: a small part never gets a large buffer.
constexpr size_t kPrimeiroBloco = 16 * 1024;
// A tag longer than this (an attribute value that never closes, say) is left
// to expat rather than held whole in memory.
constexpr size_t kMaximoTag = 1 << 20;

// Byte classes, looked up once per byte in the loops that see every byte.
// Names: ASCII only, at most one colon, never first or last, and a letter or
// "_" after it. Such names read the same with or without namespace processing.
constexpr uint8_t kInicioNome = 1, kCaracterNome = 2, kBranco = 4;
// Plain in an attribute value: printable ASCII but "<", "&" and the quotes.
constexpr uint8_t kValorSimples = 8;
// Plain in text: printable ASCII but "<", "&", ">" and "]", which need a look.
constexpr uint8_t kTextoSimples = 16;

constexpr std::array<uint8_t, 256> kClasses = [] {
    std::array<uint8_t, 256> t{};
    for (size_t c = 0x20; c < 0x7F; ++c) {
        if (c != '<' && c != '&' && c != '"' && c != '\'') t[c] |= kValorSimples;
        if (c != '<' && c != '&' && c != '>' && c != ']') t[c] |= kTextoSimples;
    }
    for (size_t c = 'a'; c <= 'z'; ++c) t[c] |= kInicioNome | kCaracterNome;
    for (size_t c = 'A'; c <= 'Z'; ++c) t[c] |= kInicioNome | kCaracterNome;
    t['_'] |= kInicioNome | kCaracterNome;
    for (size_t c = '0'; c <= '9'; ++c) t[c] |= kCaracterNome;
    t['.'] |= kCaracterNome;
    t['-'] |= kCaracterNome;
    t[' '] |= kBranco;
    t['\t'] |= kBranco | kTextoSimples;
    t['\n'] |= kBranco | kTextoSimples;
    return t;
}();

bool Tem(unsigned char c, uint8_t classe) { return (kClasses[c] & classe) != 0; }
bool EhInicioNome(unsigned char c) { return Tem(c, kInicioNome); }
bool EhCaracterNome(unsigned char c) { return Tem(c, kCaracterNome); }
bool EhBranco(unsigned char c) { return Tem(c, kBranco); }

// The UTF-8 sequence at p, of which n bytes are at hand: its length when it is
// a character XML admits, 0 when it is not (or is left to expat), -1 when more
// bytes are needed to tell.
int SequenciaUtf8(const unsigned char* p, size_t n) {
    const unsigned char c = p[0];
    int tamanho;
    if (c >= 0xC2 && c <= 0xDF) {
        tamanho = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
        tamanho = 3;
    } else if (c >= 0xF0 && c <= 0xF4) {
        tamanho = 4;
    } else {
        return 0;
    }
    if (n < static_cast<size_t>(tamanho)) return -1;
    for (int k = 1; k < tamanho; ++k) {
        if ((p[k] & 0xC0) != 0x80) return 0;
    }
    if (tamanho == 3) {
        if (c == 0xE0 && p[1] < 0xA0) return 0;                   // overlong
        if (c == 0xED && p[1] >= 0xA0) return 0;                  // surrogates
        if (c == 0xEF && p[1] == 0xBF && p[2] >= 0xBE) return 0;  // U+FFFE, U+FFFF
    } else if (tamanho == 4) {
        if (c == 0xF0 && p[1] < 0x90) return 0;   // overlong
        if (c == 0xF4 && p[1] >= 0x90) return 0;  // past U+10FFFF
    }
    return tamanho;
}

int CodificarUtf8(uint32_t v, char* r) {
    if (v < 0x80) {
        r[0] = static_cast<char>(v);
        return 1;
    }
    if (v < 0x800) {
        r[0] = static_cast<char>(0xC0 | (v >> 6));
        r[1] = static_cast<char>(0x80 | (v & 0x3F));
        return 2;
    }
    if (v < 0x10000) {
        r[0] = static_cast<char>(0xE0 | (v >> 12));
        r[1] = static_cast<char>(0x80 | ((v >> 6) & 0x3F));
        r[2] = static_cast<char>(0x80 | (v & 0x3F));
        return 3;
    }
    r[0] = static_cast<char>(0xF0 | (v >> 18));
    r[1] = static_cast<char>(0x80 | ((v >> 12) & 0x3F));
    r[2] = static_cast<char>(0x80 | ((v >> 6) & 0x3F));
    r[3] = static_cast<char>(0x80 | (v & 0x3F));
    return 4;
}

bool CaracterXml(uint32_t v) {
    return v == 0x9 || v == 0xA || v == 0xD || (v >= 0x20 && v <= 0xD7FF) || (v >= 0xE000 && v <= 0xFFFD) ||
           (v >= 0x10000 && v <= 0x10FFFF);
}

// Steps: 1 done, 0 more bytes needed, -1 declined.
constexpr int kFeito = 1, kFaltaDados = 0, kRecusado = -1;

class TParserSimples {
public:
    TParserSimples(const TLerBytes& ler, TEventosXml& eventos) : FLer(ler), FEventos(eventos) {}

    bool Executar() {
        while (!FFimDocumento && FFim - FIni < 64) {
            if (!Ler()) return false;
        }
        if (FFim - FIni >= 3 && std::memcmp(Dados() + FIni, "\xEF\xBB\xBF", 3) == 0) FIni += 3;
        if (FFim - FIni >= 5 && std::memcmp(Dados() + FIni, "<?xml", 5) == 0 && !Declaracao()) return false;
        for (;;) {
            if (FIni == FFim) {
                if (FFimDocumento) break;
                if (!Ler()) return false;
                continue;
            }
            const char c = Dados()[FIni];
            int passo;
            if (FAbertos.empty()) {
                if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
                    ++FIni;
                    continue;
                }
                if (c != '<' || FRaizFechada) return false;
                passo = Tag();
            } else {
                passo = c == '<' ? Tag() : Texto();
            }
            if (passo == kRecusado) return false;
            if (passo == kFaltaDados && (FFimDocumento || !Ler())) return false;
        }
        return FRaizFechada;
    }

private:
    char* Dados() { return FBuffer.get(); }

    // Keeps what is not consumed at the front and appends one block.
    bool Ler() {
        if (FIni > 0) {
            std::memmove(Dados(), Dados() + FIni, FFim - FIni);
            FFim -= FIni;
            FIni = 0;
        }
        if (FCapacidade < FFim + FBloco) {
            // Never zeroed: only the bytes read are ever looked at.
            const size_t capacidade = std::max(FFim + FBloco, 2 * FCapacidade);
            auto novo = std::make_unique_for_overwrite<char[]>(capacidade);
            if (FFim > 0) std::memcpy(novo.get(), Dados(), FFim);
            FBuffer = std::move(novo);
            FCapacidade = capacidade;
        }
        const long long lidos = FLer(Dados() + FFim, FBloco);
        if (lidos < 0 || static_cast<unsigned long long>(lidos) > FBloco) return false;
        if (lidos == 0) FFimDocumento = true;
        if (static_cast<size_t>(lidos) == FBloco && FBloco < kBloco) FBloco *= 2;
        FFim += static_cast<size_t>(lidos);
        return true;
    }

    // <?xml version="1.0" (encoding="UTF-8")? (standalone="yes"|"no")? ?>
    bool Declaracao() {
        size_t fim;
        for (;;) {
            const std::string_view vista(Dados() + FIni, FFim - FIni);
            fim = vista.find("?>");
            if (fim != std::string_view::npos) break;
            if (FFimDocumento || vista.size() > 4096 || !Ler()) return false;
        }
        const std::string_view d(Dados() + FIni + 5, fim - 5);
        size_t p = 0;
        int campo = 0;  // the fields read so far: version, then encoding, then standalone, each optional but the first
        for (;;) {
            const size_t antes = p;
            while (p < d.size() && EhBranco(static_cast<unsigned char>(d[p]))) ++p;
            if (p == d.size()) break;
            if (p == antes) return false;
            const size_t inicioNome = p;
            while (p < d.size() && d[p] >= 'a' && d[p] <= 'z') ++p;
            const std::string_view nome = d.substr(inicioNome, p - inicioNome);
            if (p + 1 >= d.size() || d[p] != '=' || (d[p + 1] != '"' && d[p + 1] != '\'')) return false;
            const char aspa = d[p + 1];
            const size_t fimValor = d.find(aspa, p + 2);
            if (fimValor == std::string_view::npos) return false;
            const std::string_view valor = d.substr(p + 2, fimValor - p - 2);
            p = fimValor + 1;
            if (campo == 0 && nome == "version" && valor == "1.0") {
                campo = 1;
            } else if (campo == 1 && nome == "encoding" && (valor == "UTF-8" || valor == "utf-8")) {
                campo = 2;
            } else if (campo >= 1 && campo <= 2 && nome == "standalone" && (valor == "yes" || valor == "no")) {
                campo = 3;
            } else {
                return false;
            }
        }
        if (campo == 0) return false;
        FIni += fim + 2;
        return true;
    }

    // More bytes are needed to finish the tag that starts at FIni; one that
    // grows past the limit is left to expat.
    int FaltaNaTag() const { return FFim - FIni > kMaximoTag ? kRecusado : kFaltaDados; }

    // A name at p: p ends past it, local at its part after the prefix. The
    // byte after the name must be at hand to know where it ends.
    int Nome(size_t& p, size_t& local) {
        const char* b = Dados();
        if (p >= FFim) return FaltaNaTag();
        if (!EhInicioNome(static_cast<unsigned char>(b[p]))) return kRecusado;
        local = p++;
        bool prefixo = false;
        for (;; ++p) {
            if (p >= FFim) return FaltaNaTag();
            const auto c = static_cast<unsigned char>(b[p]);
            if (EhCaracterNome(c)) continue;
            if (c != ':' || prefixo) return kFeito;
            if (p + 1 >= FFim) return FaltaNaTag();
            if (!EhInicioNome(static_cast<unsigned char>(b[p + 1]))) return kFeito;
            prefixo = true;
            local = p + 1;
        }
    }

    // Blanks at p; the byte after them must be at hand.
    bool PularBrancos(size_t& p) const {
        const char* b = FBuffer.get();
        while (p < FFim && EhBranco(static_cast<unsigned char>(b[p]))) ++p;
        return p < FFim;
    }

    // A tag at FIni ("<"), parsed in one pass; nothing is given to the handler
    // before the whole tag is known to be well-formed.
    int Tag() {
        char* b = Dados();
        size_t p = FIni + 1;
        if (p >= FFim) return FaltaNaTag();
        if (b[p] == '/') return TagDeFim(p + 1);

        const size_t inicioNome = p;
        size_t local;
        if (const int r = Nome(p, local); r != kFeito) return r;
        const size_t fimNome = p;
        bool vazio = false;
        size_t fim;
        FAtributos.clear();
        for (;;) {
            const size_t antes = p;
            if (!PularBrancos(p)) return FaltaNaTag();
            if (b[p] == '>') {
                fim = p;
                break;
            }
            if (b[p] == '/') {
                if (p + 1 >= FFim) return FaltaNaTag();
                if (b[p + 1] != '>') return kRecusado;
                vazio = true;
                fim = p + 1;
                break;
            }
            if (p == antes) return kRecusado;
            const size_t inicioAtributo = p;
            size_t localAtributo;
            if (const int r = Nome(p, localAtributo); r != kFeito) return r;
            const size_t fimAtributo = p;
            if (!PularBrancos(p)) return FaltaNaTag();
            if (b[p] != '=') return kRecusado;
            ++p;
            if (!PularBrancos(p)) return FaltaNaTag();
            if (b[p] != '"' && b[p] != '\'') return kRecusado;
            const char aspa = b[p++];
            const size_t inicioValor = p;
            for (;;) {
                while (p < FFim && Tem(static_cast<unsigned char>(b[p]), kValorSimples)) ++p;
                if (p >= FFim) return FaltaNaTag();
                const auto c = static_cast<unsigned char>(b[p]);
                if (c == static_cast<unsigned char>(aspa)) break;
                if (c == '"' || c == '\'') {
                    ++p;
                    continue;
                }
                if (c == '<' || c == '&') return kRecusado;
                // White space inside a value is normalized by expat; left to it.
                if (c < 0x80) return kRecusado;
                const int n = SequenciaUtf8(reinterpret_cast<const unsigned char*>(b + p), FFim - p);
                if (n < 0) return FaltaNaTag();
                if (n == 0) return kRecusado;
                p += static_cast<size_t>(n);
            }
            const size_t fimValor = p++;
            const size_t tamanho = fimAtributo - inicioAtributo;
            for (const TAtributo& a : FAtributos) {
                if (a.FimNome - a.InicioNome != tamanho) continue;
                size_t i = 0;
                while (i < tamanho && b[a.InicioNome + i] == b[inicioAtributo + i]) ++i;
                if (i == tamanho) return kRecusado;  // the same attribute twice
            }
            FAtributos.push_back({inicioAtributo, fimAtributo, inicioValor, fimValor});
        }

        // The names of the open elements are kept; past the tag limit they are
        // left to expat too, whose memory is bounded.
        if (!vazio && FNomesAbertos.size() + (fimNome - inicioNome) > kMaximoTag) return kRecusado;

        // Well-formed: the names and values become C strings in place.
        b[fimNome] = '\0';
        FPonteiros.clear();
        for (const TAtributo& a : FAtributos) {
            b[a.FimNome] = '\0';
            b[a.FimValor] = '\0';
            FPonteiros.push_back(b + a.InicioNome);
            FPonteiros.push_back(b + a.InicioValor);
        }
        FPonteiros.push_back(nullptr);
        FIni = fim + 1;
        FColchetes = 0;
        if (!vazio) {
            FAbertos.push_back(
                {static_cast<uint32_t>(FNomesAbertos.size()), static_cast<uint32_t>(local - inicioNome)});
            FNomesAbertos.append(b + inicioNome, fimNome - inicioNome);
        }
        FEventos.Inicio(b + inicioNome, b + local, FPonteiros.data());
        if (vazio) {
            if (FAbertos.empty()) FRaizFechada = true;
            FEventos.Fim(b + inicioNome, b + local);
        }
        return kFeito;
    }

    // "</" seen; p at the name, which must be that of the open element.
    int TagDeFim(size_t p) {
        if (FAbertos.empty()) return kRecusado;
        char* b = Dados();
        const TAberto topo = FAbertos.back();
        const size_t tamanho = FNomesAbertos.size() - topo.Inicio;
        if (FFim - p <= tamanho) return FaltaNaTag();
        if (std::memcmp(b + p, FNomesAbertos.data() + topo.Inicio, tamanho) != 0) return kRecusado;
        size_t q = p + tamanho;
        // A longer name only starts the same.
        if (EhCaracterNome(static_cast<unsigned char>(b[q])) || b[q] == ':') return kRecusado;
        if (!PularBrancos(q)) return FaltaNaTag();
        if (b[q] != '>') return kRecusado;
        b[p + tamanho] = '\0';
        FNomesAbertos.resize(topo.Inicio);
        FAbertos.pop_back();
        if (FAbertos.empty()) FRaizFechada = true;
        FIni = q + 1;
        FColchetes = 0;
        FEventos.Fim(b + p, b + p + topo.Local);
        return kFeito;
    }

    void Emitir(size_t inicio, size_t fim) {
        if (fim > inicio) FEventos.Texto(Dados() + inicio, static_cast<int>(fim - inicio));
    }

    // Character data up to the next "<", as expat gives it: line ends made
    // "\n", references replaced.
    int Texto() {
        const char* b = Dados();
        size_t p = FIni, inicio = FIni;
        while (p < FFim) {
            if (Tem(static_cast<unsigned char>(b[p]), kTextoSimples)) {
                do {
                    ++p;
                } while (p < FFim && Tem(static_cast<unsigned char>(b[p]), kTextoSimples));
                FColchetes = 0;
                continue;
            }
            const auto c = static_cast<unsigned char>(b[p]);
            if (c >= 0x20 && c < 0x7F) {
                if (c == '<') break;
                if (c == '&') {
                    Emitir(inicio, p);
                    FIni = p;
                    const int passo = Referencia(p);
                    if (passo != kFeito) return passo;
                    inicio = p;
                    FColchetes = 0;
                    continue;
                }
                if (c == '>' && FColchetes >= 2) return kRecusado;  // "]]>" may not appear in text
                FColchetes = c == ']' ? FColchetes + 1 : 0;
                ++p;
                continue;
            }
            FColchetes = 0;
            if (c == '\n' || c == '\t') {
                ++p;
                continue;
            }
            if (c == '\r') {
                Emitir(inicio, p);
                if (p + 1 == FFim && !FFimDocumento) {
                    FIni = p;
                    return kFaltaDados;
                }
                FEventos.Texto("\n", 1);
                p += p + 1 < FFim && b[p + 1] == '\n' ? 2 : 1;
                inicio = p;
                continue;
            }
            if (c < 0x80) return kRecusado;
            const int n = SequenciaUtf8(reinterpret_cast<const unsigned char*>(b + p), FFim - p);
            if (n == 0) return kRecusado;
            if (n < 0) {
                Emitir(inicio, p);
                FIni = p;
                return kFaltaDados;
            }
            p += static_cast<size_t>(n);
        }
        Emitir(inicio, p);
        FIni = p;
        return kFeito;
    }

    // "&...;" at p: the predefined entities and character references.
    int Referencia(size_t& p) {
        const char* b = Dados();
        const size_t limite = std::min(FFim, p + 12);
        size_t fim = p + 1;
        while (fim < limite && b[fim] != ';') ++fim;
        if (fim == limite) return limite == FFim && !FFimDocumento ? kFaltaDados : kRecusado;
        const std::string_view nome(b + p + 1, fim - p - 1);
        char caracter[4];
        int tamanho = 1;
        if (nome == "amp") {
            caracter[0] = '&';
        } else if (nome == "lt") {
            caracter[0] = '<';
        } else if (nome == "gt") {
            caracter[0] = '>';
        } else if (nome == "quot") {
            caracter[0] = '"';
        } else if (nome == "apos") {
            caracter[0] = '\'';
        } else if (nome.size() >= 2 && nome[0] == '#') {
            const bool hexadecimal = nome[1] == 'x';
            size_t i = hexadecimal ? 2 : 1;
            if (i == nome.size()) return kRecusado;
            uint32_t valor = 0;
            for (; i < nome.size(); ++i) {
                const char d = nome[i];
                uint32_t digito;
                if (d >= '0' && d <= '9') {
                    digito = static_cast<uint32_t>(d - '0');
                } else if (hexadecimal && (d | 0x20) >= 'a' && (d | 0x20) <= 'f') {
                    digito = static_cast<uint32_t>((d | 0x20) - 'a' + 10);
                } else {
                    return kRecusado;
                }
                valor = valor * (hexadecimal ? 16 : 10) + digito;
                if (valor > 0x10FFFF) return kRecusado;
            }
            if (!CaracterXml(valor)) return kRecusado;
            tamanho = CodificarUtf8(valor, caracter);
        } else {
            return kRecusado;
        }
        FEventos.Texto(caracter, tamanho);
        p = fim + 1;
        return kFeito;
    }

    const TLerBytes& FLer;
    TEventosXml& FEventos;
    std::unique_ptr<char[]> FBuffer;
    size_t FCapacidade = 0;
    size_t FBloco = kPrimeiroBloco;
    size_t FIni = 0, FFim = 0;
    bool FFimDocumento = false;
    bool FRaizFechada = false;
    // The open elements: their names one after the other in FNomesAbertos.
    struct TAberto {
        uint32_t Inicio;  // in FNomesAbertos
        uint32_t Local;   // from the start of the name
    };
    std::vector<TAberto> FAbertos;
    std::string FNomesAbertos;
    struct TAtributo {
        size_t InicioNome, FimNome, InicioValor, FimValor;
    };
    std::vector<TAtributo> FAtributos;
    std::vector<const char*> FPonteiros;
    int FColchetes = 0;  // "]" just before, in the current text
};

}  // namespace

bool ParsearXmlSimples(const TLerBytes& ler, TEventosXml& eventos) {
    TParserSimples parser(ler, eventos);
    return parser.Executar();
}

}  // namespace varelo::xlsx
