// Packed parameter rows: every kind of value comes back as it went in, in
// any row, however the rows fall across the blocks.
#include "platform/db/LinhasCompactas.h"

#include "platform/db/Erros.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace varelo::db {
namespace {

// Row l, column k gets valores[(k + l) % 13], so each value lands once in every row and in a
// different column per row; for example, row 1, column 12 gets valores[0], the null.
TEST(LinhasCompactas, ValoresVoltamComoEntraram) {
    // The kinds at their edges: null, the smallest int64, both signed zeros, the smallest
    // denormal, strings either side of 128 bytes, a 20,000-byte string, text with accents, quotes,
    // a semicolon and CR LF, and a decimal with scale 4.
    const std::vector<TValor> valores = {
        TValor(),
        TValor(int64_t{0}),
        TValor(std::numeric_limits<int64_t>::min()),
        TValor(0.0),
        TValor(-0.0),
        TValor(18.5),
        TValor(std::numeric_limits<double>::denorm_min()),
        TValor(std::string()),
        TValor(std::string(127, 'a')),
        TValor(std::string(128, 'b')),
        TValor(std::string(20000, 'c')),
        TValor("CAFÉ \"TORRADO\"; 500G\r\n"),
        TValor(TDecimal{-12345, 4}),
    };
    std::vector<std::string> nomes;
    // Names v0 to v12, one per value, so column k is named "v" + k.
    for (size_t k = 0; k < valores.size(); ++k) nomes.push_back("v" + std::to_string(k));
    TArrayParametros origem(nomes, 3);
    for (size_t l = 0; l < 3; ++l)
        for (size_t k = 0; k < valores.size(); ++k) origem.Valor(l, k) = valores[(k + l) % valores.size()];

    const TLinhasCompactas linhas = TLinhasCompactas::De(origem);
    ASSERT_EQ(linhas.Tamanho(), 3u);
    std::vector<TValor> lidos;
    for (size_t l = 0; l < 3; ++l) {
        // Ler fills the whole row at once while Valor reads a single cell; both paths must agree
        // with the source.
        linhas.Ler(l, lidos);
        for (size_t k = 0; k < valores.size(); ++k) {
            const TValor& esperado = origem.Valor(l, k);
            EXPECT_EQ(lidos[k].Bruto(), esperado.Bruto()) << l << "," << k;
            EXPECT_EQ(linhas.Valor(l, k).Bruto(), esperado.Bruto()) << l << "," << k;
            // A -0.0 must not come back as 0.0, so the sign bit of floating values is compared on
            // its own as well.
            if (esperado.EhFlutuante()) {
                EXPECT_EQ(std::signbit(lidos[k].AsFloat()), std::signbit(esperado.AsFloat()));
            }
        }
    }
    // Parte copies the listed rows in the order given, here row 2 and then row 0.
    const std::vector<size_t> ordem = {2, 0};
    const TArrayParametros parte = linhas.Parte(ordem.data(), ordem.size());
    ASSERT_EQ(parte.Tamanho(), 2u);
    // Column 5 of row 2 holds valores[7], the empty string, and column 5 of row 0 holds
    // valores[5], 18.5.
    EXPECT_EQ(parte.Valor(0, 5).Bruto(), origem.Valor(2, 5).Bruto());
    EXPECT_EQ(parte.Valor(1, 5).Bruto(), origem.Valor(0, 5).Bruto());
    // The lookup ignores case, so "V3" finds column v3; an unknown name throws instead of
    // returning a position.
    EXPECT_EQ(linhas.IndiceDe("V3"), 3u);
    EXPECT_THROW(linhas.IndiceDe("nada"), EFDException);
}

// Numbers are packed short where they are whole numbers of hundredths or
// ten-thousandths: every one still comes back with the very same bits, those
// near the edges of the short forms included.
TEST(LinhasCompactas, NumerosVoltamBitABit) {
    // Values that are whole hundredths, values that are not exact in binary, huge and tiny
    // magnitudes, both infinities, NaN and both zeros.
    const std::vector<double> flutuantes = {1.65,
                                            7.6,
                                            18,
                                            -2.5,
                                            35.42 + 3,
                                            10.0 / 3,
                                            0.1 + 0.2,
                                            -0.01,
                                            123456.7891,
                                            0.00005,
                                            1e-300,
                                            std::numeric_limits<double>::denorm_min(),
                                            999999999999.99,
                                            1e12,
                                            -1e12 + 0.25,
                                            9007199254740993.0,
                                            std::numeric_limits<double>::max(),
                                            std::numeric_limits<double>::infinity(),
                                            -std::numeric_limits<double>::infinity(),
                                            std::numeric_limits<double>::quiet_NaN(),
                                            -0.0,
                                            0.0};
    // Integers just inside and just past 64 and 128, plus the int64 extremes.
    const std::vector<int64_t> inteiros = {0,
                                           1,
                                           -1,
                                           63,
                                           64,
                                           -64,
                                           -65,
                                           127,
                                           128,
                                           1048575,
                                           std::numeric_limits<int64_t>::max(),
                                           std::numeric_limits<int64_t>::min()};
    // Decimals include the int64 minimum at scale 18 and a negative scale.
    const std::vector<TDecimal> decimais = {{0, 0}, {-12345, 4}, {std::numeric_limits<int64_t>::min(), 18}, {7, -2}};
    TLinhasCompactas linhas({"f", "i", "d"});
    // n is the longest list, 22; the shorter lists wrap by modulo, so row 13 takes inteiros[1] = 1
    // and decimais[1] = {-12345, 4}.
    const size_t n = std::max({flutuantes.size(), inteiros.size(), decimais.size()});
    for (size_t l = 0; l < n; ++l) {
        linhas.Flutuante(flutuantes[l % flutuantes.size()]);
        linhas.Inteiro(inteiros[l % inteiros.size()]);
        linhas.Valor(TValor(decimais[l % decimais.size()]));
        // Fechar ends the row; its columns must be given in declared order, one call per column.
        linhas.Fechar();
    }
    // Compares raw bit patterns, so NaN matches NaN and -0.0 differs from 0.0, which a double
    // comparison would not do.
    auto bits = [](double v) {
        uint64_t b;
        std::memcpy(&b, &v, sizeof b);
        return b;
    };
    std::vector<TValor> lidos;
    for (size_t l = 0; l < n; ++l) {
        linhas.Ler(l, lidos);
        ASSERT_TRUE(lidos[0].EhFlutuante()) << l;
        EXPECT_EQ(bits(lidos[0].AsFloat()), bits(flutuantes[l % flutuantes.size()]))
            << flutuantes[l % flutuantes.size()];
        EXPECT_EQ(bits(linhas.Valor(l, 0).AsFloat()), bits(flutuantes[l % flutuantes.size()])) << l;
        EXPECT_EQ(lidos[1].Bruto(), TValor(inteiros[l % inteiros.size()]).Bruto()) << l;
        EXPECT_EQ(linhas.Valor(l, 2).Bruto(), TValor(decimais[l % decimais.size()]).Bruto()) << l;
    }
}

// Rows larger than a block, and many rows, each whole in one block.
TEST(LinhasCompactas, LinhasAtravesDosBlocos) {
    TLinhasCompactas linhas({"codigo", "texto"});
    // 5 << 20 is 5,242,880 bytes, which is bigger than one block.
    const std::string grande(5 << 20, 'x');
    for (int64_t i = 0; i < 200000; ++i) {
        linhas.Inteiro(i);
        // Rows 7, 50007, 100007 and 150007 get the large text; all other rows get their own number
        // as text.
        linhas.Texto(i % 50000 == 7 ? grande : std::to_string(i));
        linhas.Fechar();
    }
    ASSERT_EQ(linhas.Tamanho(), 200000u);
    // Checks the first row, the last row, two rows that hold the large text and one ordinary row
    // in between.
    for (size_t l : {size_t{0}, size_t{7}, size_t{50007}, size_t{123456}, size_t{199999}}) {
        EXPECT_EQ(linhas.Valor(l, 0).AsLargeInt(), static_cast<int64_t>(l));
        EXPECT_EQ(linhas.Valor(l, 1).AsString(), l % 50000 == 7 ? grande : std::to_string(l));
    }
}

TEST(LinhasCompactas, LinhaIncompletaERecusada) {
    TLinhasCompactas linhas({"a", "b"});
    // Only the first of two columns is given, so closing the row must fail.
    linhas.Inteiro(1);
    EXPECT_THROW(linhas.Fechar(), EFDException);
    // The refused row is gone; the next one starts clean.
    linhas.Inteiro(2);
    linhas.Texto("x");
    linhas.Fechar();
    // Only the second, complete row counts.
    ASSERT_EQ(linhas.Tamanho(), 1u);
    EXPECT_EQ(linhas.Valor(0, 0).AsLargeInt(), 2);
}

}  // namespace
}  // namespace varelo::db
