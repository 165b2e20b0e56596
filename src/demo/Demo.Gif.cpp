/*
 * Builds a looping animated GIF89a byte by byte in a string and writes it to the file in one go at
 * the end. The string holds the header and logical screen, a 256-entry global palette of which
 * three entries are used, and the looping application extension. Then comes one frame per
 * `quadros`, each with a graphic control block, an image descriptor and LZW data cut into
 * sub-blocks. Every frame paints eight dots on a ring, and the lit dot advances with the frame
 * index.
 */
#include "demo/Demo.Gif.h"

#include <cmath>
#include <cstdint>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace varelo::demo {

namespace {

// LZW without compression: literal codes only, with a clear code before the
// table would grow past 9-bit codes. Every decoder reads it; size is no issue
// for a picture this small.
std::string CodificarLzw(const std::vector<uint8_t>& indices) {
    // Codes are packed least significant bit first, 9 bits each. The accumulator never holds more
    // than 7 leftover bits plus 9 new ones, so it cannot overflow.
    constexpr unsigned kLimpar = 256, kFim = 257;
    std::string saida;
    uint32_t acumulador = 0;
    int bits = 0;
    auto emitir = [&](unsigned codigo) {
        acumulador |= codigo << bits;
        bits += 9;
        while (bits >= 8) {
            saida.push_back(static_cast<char>(acumulador & 0xFF));
            acumulador >>= 8;
            bits -= 8;
        }
    };
    size_t desdeLimpeza = 0;
    emitir(kLimpar);
    for (uint8_t i : indices) {
        // After a clear, 254 literals make the decoder add 253 entries to its table, which starts
        // at 258, so it ends at 511 and the code width never has to grow to 10 bits.
        if (desdeLimpeza == 254) {
            emitir(kLimpar);
            desdeLimpeza = 0;
        }
        emitir(i);
        ++desdeLimpeza;
    }
    emitir(kFim);
    // Flushes the last partial byte of the final code.
    if (bits > 0) saida.push_back(static_cast<char>(acumulador & 0xFF));
    return saida;
}

// Writes a 16-bit value little-endian, as GIF stores every size and delay.
void Palavra(std::string& s, unsigned v) {
    s.push_back(static_cast<char>(v & 0xFF));
    s.push_back(static_cast<char>((v >> 8) & 0xFF));
}

}  // namespace

void GravarGifCarregando(const std::filesystem::path& arquivo, int lado, int quadros) {
    std::string gif = "GIF89a";
    Palavra(gif, static_cast<unsigned>(lado));
    Palavra(gif, static_cast<unsigned>(lado));
    // Packed byte: global table present, 8-bit colour resolution, table size 2^(7+1) = 256.
    gif.push_back(static_cast<char>(0xF7));  // global table of 256 colours
    gif.push_back(0);                        // background: index 0
    gif.push_back(0);
    // Palette: 0 fuchsia (the overlay makes it transparent), 1 light grey,
    // 2 the module's blue; the rest black.
    std::vector<uint8_t> paleta(256 * 3, 0);
    const uint8_t cores[3][3] = {{255, 0, 255}, {200, 205, 215}, {0, 102, 255}};
    for (int c = 0; c < 3; ++c)
        for (int k = 0; k < 3; ++k) paleta[static_cast<size_t>(c * 3 + k)] = cores[c][k];
    gif.append(reinterpret_cast<const char*>(paleta.data()), paleta.size());
    // Loop forever.
    gif += std::string("\x21\xFF\x0BNETSCAPE2.0\x03\x01\x00\x00\x00", 19);

    const int pontos = 8;
    const double centro = lado / 2.0, raioAnel = lado * 0.34, raioPonto = lado * 0.09;
    for (int q = 0; q < quadros; ++q) {
        // Graphic control: 80 ms per frame, index 0 transparent.
        gif += std::string("\x21\xF9\x04\x09", 4);
        Palavra(gif, 8);
        gif.push_back(0);
        gif.push_back(0);
        // Image separator; the frame covers the whole screen at 0,0 with no local palette.
        gif.push_back(',');
        Palavra(gif, 0);
        Palavra(gif, 0);
        Palavra(gif, static_cast<unsigned>(lado));
        Palavra(gif, static_cast<unsigned>(lado));
        gif.push_back(0);
        std::vector<uint8_t> indices(static_cast<size_t>(lado * lado), 0);
        // With 12 frames, q = 5 lights dot 5*8/12 = 3. Dots 0, 2, 4 and 6 each stay lit for two
        // frames.
        const int aceso = q * pontos / quadros;
        for (int p = 0; p < pontos; ++p) {
            // With the default side of 96, the ring radius is 32.64 around centre 48, and each dot
            // radius is 8.64.
            const double a = 2 * M_PI * p / pontos;
            const double px = centro + raioAnel * std::cos(a), py = centro + raioAnel * std::sin(a);
            for (int y = 0; y < lado; ++y)
                for (int x = 0; x < lado; ++x)
                    if ((x - px) * (x - px) + (y - py) * (y - py) <= raioPonto * raioPonto)
                        indices[static_cast<size_t>(y * lado + x)] = p == aceso ? 2 : 1;
        }
        gif.push_back(8);  // LZW minimum code size
        const std::string dados = CodificarLzw(indices);
        // Each data sub-block is at most 255 bytes, preceded by its length; the zero after the
        // loop ends the frame's data.
        for (size_t i = 0; i < dados.size(); i += 255) {
            const size_t n = std::min<size_t>(255, dados.size() - i);
            gif.push_back(static_cast<char>(n));
            gif.append(dados, i, n);
        }
        gif.push_back(0);
    }
    // GIF trailer byte.
    gif.push_back(';');
    std::ofstream saida(arquivo, std::ios::binary | std::ios::trunc);
    saida << gif;
    // Only a failed flush reports an error, as an exception naming the file.
    if (!saida.flush()) throw std::runtime_error("Não foi possível gravar " + arquivo.string());
}

}  // namespace varelo::demo
