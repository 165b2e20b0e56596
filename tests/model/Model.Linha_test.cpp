/*
 * Tests TLinha, a row of 78 text columns reached either by index 0–77 or by named accessors
 * Coluna_A through Coluna__BZ. Reads trim blanks and control bytes at both ends, while writes
 * store the text as given. AtribuirColunas fills the row from a vector or from a reader row and
 * drops values past the 78th. A seeded random test compares arbitrary writes against a plain
 * vector of texts, and a last test checks that NomesColunas is in column order.
 */
#include "model/Model.Linha.h"
#include "platform/Exceptions.h"
#include "platform/Text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <random>
#include <string>
#include <vector>

namespace varelo {
namespace {

TEST(TLinha, NovaTemAs78ColunasVazias) {
    const TLinha l;
    // Index 78 and index -1 are both out of range for Coluna and for ColunaAparada.
    for (int k = 0; k < TLinha::TotalColunas; ++k) EXPECT_EQ(l.Coluna(k), "") << k;
    EXPECT_THROW(l.Coluna(78), EArgumentOutOfRangeException);
    EXPECT_THROW(l.Coluna(-1), EArgumentOutOfRangeException);
    EXPECT_THROW(l.ColunaAparada(78), EArgumentOutOfRangeException);
    EXPECT_THROW(l.ColunaAparada(-1), EArgumentOutOfRangeException);
}

TEST(TLinha, PropriedadesSeguemAsPosicoes) {
    TLinha l;
    l.SetColuna_A("a");
    l.SetColuna_Z("z");
    // Two-letter names use a double underscore and follow A–Z: AA is 26, AP is 26 + 15 = 41, AZ is
    // 51, BZ is 26 + 26 + 25 = 77.
    l.SetColuna__AA("aa");
    l.SetColuna__AP("ap");
    l.SetColuna__BZ("bz");
    EXPECT_EQ(l.Coluna(0), "a");
    EXPECT_EQ(l.Coluna(25), "z");
    EXPECT_EQ(l.Coluna(26), "aa");
    EXPECT_EQ(l.Coluna(41), "ap");
    EXPECT_EQ(l.Coluna(77), "bz");
    // Writing by index 51 is seen through Coluna__AZ, while its neighbour BA (52) stays empty.
    l.SetColuna(51, "az");
    EXPECT_EQ(l.Coluna__AZ(), "az");
    EXPECT_EQ(l.Coluna__BA(), "");
    EXPECT_EQ(l.Coluna_B(), "");
}

TEST(TLinha, LeituraTiraBrancosEControlesDasPontas) {
    struct Caso {
        std::string gravado, lido;
    };
    // Only bytes at code 32 or below are cut, and only at the ends. Accented letters inside "Ação"
    // are untouched.
    const std::vector<Caso> casos = {
        {"  ID  ", "ID"},
        {"   ", ""},
        {"\t\r\nx y\x01\x1f", "x y"},
        {"\xc2\xa0nbsp\xc2\xa0", "\xc2\xa0nbsp\xc2\xa0"},  // U+00A0 is above code 32
        {"Ação", "Ação"},
    };
    for (const auto& c : casos) {
        TLinha l;
        l.SetColuna_C(c.gravado);
        EXPECT_EQ(l.Coluna_C(), c.lido);
    }
}

TEST(TLinha, AtribuirColunasDescartaAlemDa78) {
    // Values "0" to "99"; only the first 78 are kept, so the last column holds "77".
    std::vector<std::string> valores(100);
    for (size_t i = 0; i < valores.size(); ++i) valores[i] = std::to_string(i);
    TLinha l;
    l.AtribuirColunas(std::move(valores));
    EXPECT_EQ(l.Coluna_A(), "0");
    EXPECT_EQ(l.Coluna__BZ(), "77");
    TLinha curta;
    // A short list fills its columns and leaves the rest empty.
    curta.AtribuirColunas({"x", "y"});
    EXPECT_EQ(curta.Coluna_B(), "y");
    EXPECT_EQ(curta.Coluna_C(), "");
}

// Rows from the workbook reader come in one piece; past the 78th column
// they are cut like any other.
TEST(TLinha, AtribuirLinhaInteiraDoLeitor) {
    xlsx::TLinhaTextos valores;
    // Each value has a blank at both ends, so reads give "v0" and so on.
    for (size_t i = 0; i < 100; ++i) valores.Definir(i, " v" + std::to_string(i) + " ");
    TLinha l;
    l.AtribuirColunas(std::move(valores));
    EXPECT_EQ(l.Coluna_A(), "v0");
    EXPECT_EQ(l.Coluna__BZ(), "v77");
    // Overwriting one column of a reader row leaves its neighbours as they were.
    l.SetColuna(3, "");
    EXPECT_EQ(l.Coluna_D(), "");
    EXPECT_EQ(l.Coluna_E(), "v4");
}

// Writing columns in any order, over longer and shorter texts, reads back as a
// plain list of texts would.
TEST(TLinha, GravacoesEmQualquerOrdemIguaisAUmaListaDeTextos) {
    // A fixed seed gives the same sequence on every run, so a failing round repeats.
    std::mt19937 gerador(11);
    const std::vector<std::string> amostras = {"", "x", " y ", "Descrição com mais de quinze letras", "\t7\r\n", "0,5"};
    for (int rodada = 0; rodada < 200; ++rodada) {
        TLinha l;
        std::vector<std::string> esperado(TLinha::TotalColunas);
        // Odd rounds start from AtribuirColunas with 0–49 values, even rounds from a new row. Then
        // 30 writes land on random columns, often over earlier ones.
        if (rodada % 2 == 1) {
            std::vector<std::string> inicial(gerador() % 50);
            for (auto& t : inicial) t = amostras[gerador() % amostras.size()];
            for (size_t k = 0; k < inicial.size(); ++k) esperado[k] = inicial[k];
            l.AtribuirColunas(std::move(inicial));
        }
        for (int g = 0; g < 30; ++g) {
            const int k = static_cast<int>(gerador() % TLinha::TotalColunas);
            const std::string& t = amostras[gerador() % amostras.size()];
            l.SetColuna(k, t);
            esperado[static_cast<size_t>(k)] = t;
        }
        for (int k = 0; k < TLinha::TotalColunas; ++k) {
            // The model row holds the last text written; reading through either accessor must give
            // its Trim.
            ASSERT_EQ(l.Coluna(k), Trim(esperado[static_cast<size_t>(k)])) << "rodada " << rodada << ", coluna " << k;
            ASSERT_EQ(l.ColunaAparada(k), l.Coluna(k));
        }
    }
}

// The names sorted with letters folded to upper case and the underscore above
// every letter give the column order; a single underscore would not.
TEST(TLinha, OrdemDosNomesEAOrdemDasColunas) {
    const auto& nomes = TLinha::NomesColunas();
    // Compares letters folded to upper case, one byte at a time; on a shared prefix the shorter
    // name comes first. '_' is 95 and 'Z' is 90, so "Coluna_Z" sorts before "Coluna__AA".
    auto menor = [](std::string_view a, std::string_view b) {
        for (size_t i = 0; i < std::min(a.size(), b.size()); ++i) {
            const int ca = std::toupper(static_cast<unsigned char>(a[i]));
            const int cb = std::toupper(static_cast<unsigned char>(b[i]));
            if (ca != cb) return ca < cb;
        }
        return a.size() < b.size();
    };
    std::vector<std::string_view> ordenados(nomes.begin(), nomes.end());
    std::sort(ordenados.begin(), ordenados.end(), menor);
    // Sorting must leave the list exactly as NomesColunas returns it.
    EXPECT_TRUE(std::equal(ordenados.begin(), ordenados.end(), nomes.begin()));
    EXPECT_EQ(nomes[0], "Coluna_A");
    EXPECT_EQ(nomes[26], "Coluna__AA");
    EXPECT_EQ(nomes[77], "Coluna__BZ");
    // With a single underscore, AA would sort before B and break the index order.
    EXPECT_TRUE(menor("Coluna_AA", "Coluna_B"));
    EXPECT_TRUE(menor("Coluna_Z", "Coluna__AA"));
}

}  // namespace
}  // namespace varelo
