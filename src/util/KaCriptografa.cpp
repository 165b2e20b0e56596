/*
 * Holds a plain text and its two ciphered forms under one key, and each setter recomputes the
 * other two from the value it gets. Every conversion turns UTF-8 into code points, then reverses
 * and combines them to cipher, or combines and reverses them to read back, so each character's
 * byte depends only on its position. The hex form keeps only each combined character's low 8 bits,
 * as two digits per character.
 */
#include "util/KaCriptografa.h"

#include "platform/Exceptions.h"
#include "platform/Text.h"

#include <algorithm>

namespace varelo {

namespace {
constexpr const char* kDigitos = "0123456789ABCDEF";
}

TKaCriptografa::TKaCriptografa() : FKey(ChavePadrao) {}

void TKaCriptografa::SetKey(const std::string& valor) {
    // A new key leaves the held texts meaning nothing under it, so all three are emptied rather
    // than recomputed.
    if (valor == FKey) return;
    FKey = valor;
    FText.clear();
    FCriptoBin.clear();
    FCriptoHex.clear();
}

void TKaCriptografa::SetText(const std::string& valor) {
    if (valor == FText) return;
    FText = valor;
    FCriptoBin = TextToCriptoBin(FText);
    FCriptoHex = TextToCriptoHex(FText);
}

void TKaCriptografa::SetCriptoBin(const std::string& valor) {
    if (valor == FCriptoBin) return;
    FCriptoBin = valor;
    // The hex form is rebuilt from the recovered text, not from the binary one, so both ciphered
    // forms follow the same text.
    FText = CriptoBinToText(FCriptoBin);
    FCriptoHex = TextToCriptoHex(FText);
}

void TKaCriptografa::SetCriptoHex(const std::string& valor) {
    if (valor == FCriptoHex) return;
    FCriptoHex = valor;
    FText = CriptoHexToText(FCriptoHex);
    FCriptoBin = TextToCriptoBin(FText);
}

// Position i (from 1) is combined with (key[(i mod L) + 1] + i) mod 256, key
// positions counted from 1: the key's second character first, its first
// character at position L. Only the low 8 bits of a character change.
std::u32string TKaCriptografa::Combinar(std::u32string texto) const {
    // An empty text returns before the key is read, so an empty key raises only when there is
    // something to combine.
    if (texto.empty()) return texto;
    const std::u32string chave = Utf8ParaCodepoints(FKey);
    if (chave.empty()) throw Exception("Chave de criptografia vazia");
    const size_t l = chave.size();
    for (size_t i = 1; i <= texto.size(); ++i) {
        // With a four-character key, position 1 uses chave[1] and position 4 uses chave[0];
        // exclusive or undoes itself, so the same call both ciphers and deciphers.
        const unsigned m = (static_cast<unsigned>(chave[i % l] & 0xFF) + static_cast<unsigned>(i)) & 0xFF;
        texto[i - 1] ^= m;
    }
    return texto;
}

std::u32string TKaCriptografa::InverterTexto(std::u32string texto) {
    std::reverse(texto.begin(), texto.end());
    return texto;
}

std::string TKaCriptografa::ByteParaHex(unsigned byte) { return {kDigitos[(byte >> 4) & 0xF], kDigitos[byte & 0xF]}; }

unsigned TKaCriptografa::HexParaByte(char32_t c1, char32_t c2) {
    auto valor = [](char32_t c) -> int {
        if (c >= 'a' && c <= 'z') c = c - 'a' + 'A';
        for (int k = 0; k < 16; ++k) {
            if (static_cast<char32_t>(kDigitos[k]) == c) return k;
        }
        return -1;
    };
    // A character that is no digit counts as -1: "G0" gives 240, "0G" 255.
    return static_cast<unsigned>(valor(c1) * 16 + valor(c2)) & 0xFF;
}

std::string TKaCriptografa::TextToCriptoBin(const std::string& texto) const {
    return CodepointsParaUtf8(Combinar(InverterTexto(Utf8ParaCodepoints(texto))));
}

std::string TKaCriptografa::CriptoBinToText(const std::string& texto) const {
    return CodepointsParaUtf8(InverterTexto(Combinar(Utf8ParaCodepoints(texto))));
}

std::string TKaCriptografa::TextToCriptoHex(const std::string& texto) const {
    const std::u32string cifrado = Combinar(InverterTexto(Utf8ParaCodepoints(texto)));
    std::string r;
    r.reserve(cifrado.size() * 2);
    for (char32_t c : cifrado) r += ByteParaHex(static_cast<unsigned>(c) & 0xFF);
    return r;
}

std::string TKaCriptografa::CriptoHexToText(const std::string& texto) const {
    const std::u32string hex = Utf8ParaCodepoints(texto);
    std::u32string bin;
    bin.reserve(hex.size() / 2);
    // Digits are taken in pairs; an odd last digit is dropped, so "41B" reads as one byte from
    // "41".
    for (size_t k = 0; k + 1 < hex.size(); k += 2) bin.push_back(HexParaByte(hex[k], hex[k + 1]));
    return CodepointsParaUtf8(InverterTexto(Combinar(std::move(bin))));
}

}  // namespace varelo
