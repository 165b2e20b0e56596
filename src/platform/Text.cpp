/*
 * Converts between UTF-8 and code points, trims and changes the case of ASCII text, and cleans
 * text for a terminal. Utf8ParaCodepoints decodes leniently, turning each byte of a broken
 * sequence into the code point of the same value. AcrescentarUtf8 is the one encoder that both
 * CodepointsParaUtf8 and TextoParaTerminal use.
 */
#include "platform/Text.h"

namespace varelo {

std::u32string Utf8ParaCodepoints(std::string_view texto) {
    std::u32string r;
    r.reserve(texto.size());
    const auto* s = reinterpret_cast<const unsigned char*>(texto.data());
    const size_t n = texto.size();
    size_t i = 0;
    while (i < n) {
        const unsigned c = s[i];
        size_t extra = 0;
        char32_t cp = 0;
        char32_t minimo = 0;
        // An ASCII byte maps to itself; a lead byte selects one to three continuation bytes, its
        // payload bits and the smallest code point that this length may encode.
        if (c < 0x80) {
            r.push_back(c);
            ++i;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            extra = 1, cp = c & 0x1F, minimo = 0x80;
        } else if ((c & 0xF0) == 0xE0) {
            extra = 2, cp = c & 0x0F, minimo = 0x800;
        } else if ((c & 0xF8) == 0xF0) {
            extra = 3, cp = c & 0x07, minimo = 0x10000;
        } else {
            // A stray continuation byte (0x80-0xBF) or any byte from 0xF8 up starts no sequence
            // and is kept as its own value.
            r.push_back(c);
            ++i;
            continue;
        }
        // The last continuation byte, at i + extra, must lie inside the text.
        bool valido = i + extra < n;
        for (size_t k = 1; valido && k <= extra; ++k) {
            const unsigned cc = s[i + k];
            if ((cc & 0xC0) != 0x80) {
                valido = false;
            } else {
                // Example: C3 A9 starts with cp = 0x03, then (0x03 << 6) | 0x29 = 0xE9.
                cp = (cp << 6) | (cc & 0x3F);
            }
        }
        // Overlong forms, values past U+10FFFF and surrogates are refused: C0 80 decodes to 0,
        // below minimo 0x80, so 0xC0 is kept alone and 0x80 is read next as a character of its
        // own.
        if (valido && (cp < minimo || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))) {
            valido = false;
        }
        if (valido) {
            r.push_back(cp);
            i += extra + 1;
        } else {
            // Only the lead byte is consumed, so the bytes after it are decoded afresh.
            r.push_back(c);
            ++i;
        }
    }
    return r;
}

void AcrescentarUtf8(std::string& d, char32_t cp) {
    if (cp < 0x80) {
        d.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        d.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        d.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        d.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        d.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        d.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        d.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        d.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        d.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        d.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

std::string CodepointsParaUtf8(std::u32string_view texto) {
    std::string r;
    // Each code point takes at least one byte, so this reserve is a lower bound.
    r.reserve(texto.size());
    for (char32_t cp : texto) {
        AcrescentarUtf8(r, cp);
    }
    return r;
}

std::string Trim(std::string_view texto) {
    size_t ini = 0;
    size_t fim = texto.size();
    while (ini < fim && EhBrancoOuControle(texto[ini])) ++ini;
    while (fim > ini && EhBrancoOuControle(texto[fim - 1])) --fim;
    // An all-blank text leaves ini equal to fim and yields an empty string.
    return std::string(texto.substr(ini, fim - ini));
}

std::string MaiusculasAscii(std::string_view texto) {
    std::string r(texto);
    for (char& c : r) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return r;
}

std::string MinusculasAscii(std::string_view texto) {
    std::string r(texto);
    for (char& c : r) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return r;
}

bool IguaisSemCaixaAscii(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 'a' + 'A');
        if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 'a' + 'A');
        if (x != y) return false;
    }
    return true;
}

// substr stops at the text's end, so a prefix longer than the text compares unequal rather than
// throwing.
bool ComecaCom(std::string_view texto, std::string_view prefixo) { return texto.substr(0, prefixo.size()) == prefixo; }

std::string TextoParaTerminal(std::string_view texto) {
    std::string r;
    r.reserve(texto.size());
    const std::u32string cps = Utf8ParaCodepoints(texto);
    for (size_t i = 0; i < cps.size(); ++i) {
        const char32_t c = cps[i];
        // CR LF counts as one break and a lone CR as one break, both written as LF.
        if (c == U'\r') {
            r += '\n';
            if (i + 1 < cps.size() && cps[i + 1] == U'\n') ++i;
        } else if (c == U'\n' || c == U'\t') {
            r += static_cast<char>(c);
        } else if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) {
            r += '?';
        } else {
            AcrescentarUtf8(r, c);
        }
    }
    return r;
}

}  // namespace varelo
