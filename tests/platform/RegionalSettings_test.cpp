/*
 * Tests the regional conversions of numbers, integers and dates against two fixed sets of format
 * settings, one Brazilian and one American. The parse from text is also checked against a plain
 * reference parser on random texts, bit for bit. The process-wide settings are checked for one
 * shared instance on first use from two threads, and for being replaceable by a test. Date serials
 * count days from 1899-12-30, with the time of day as the fraction.
 */
#include "platform/RegionalSettings.h"

#include "FalhaEsperada.h"
#include "platform/Exceptions.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace varelo {
namespace {

// Built once and shared by every test; tests that need another separator copy one and change the
// copy.
const TFormatSettings BR = TFormatSettings::Brasileiro();
const TFormatSettings US = TFormatSettings::Americano();

// The cases mark where exponent form begins: 999999999999999 fits in 15 digits and stays plain,
// 1e15 does not and becomes "1E15"; 0.0001 stays plain while 0.00001 becomes "1E-5". 0.1 + 0.2 is
// 0.30000000000000004, which rounds to "0,3" at 15 digits.
TEST(FloatToStr, FormatoGeralCom15Digitos) {
    struct {
        double valor;
        const char* br;
        const char* us;
    } casos[] = {
        {0, "0", "0"},
        {0.5, "0,5", "0.5"},
        {-17.25, "-17,25", "-17.25"},
        {100, "100", "100"},
        {7891234567895.0, "7891234567895", "7891234567895"},
        {999999999999999.0, "999999999999999", "999999999999999"},
        {1e15, "1E15", "1E15"},
        {1.5e20, "1,5E20", "1.5E20"},
        {0.0001, "0,0001", "0.0001"},
        {0.00001, "1E-5", "1E-5"},
        {0.1 + 0.2, "0,3", "0.3"},
        {12.34, "12,34", "12.34"},
        {1.0 / 3.0, "0,333333333333333", "0.333333333333333"},
    };
    for (const auto& c : casos) {
        EXPECT_EQ(FloatToStr(c.valor, BR), c.br) << c.valor;
        EXPECT_EQ(FloatToStr(c.valor, US), c.us) << c.valor;
    }
}

// Only the set's own decimal separator is accepted, so "17.5" fails under BR; spaces around the
// number are allowed, a fraction may have no integer digits, and thousands separators are refused.
TEST(StrToFloat, SeparadorRegional) {
    EXPECT_DOUBLE_EQ(StrToFloat("17,5", BR), 17.5);
    EXPECT_DOUBLE_EQ(StrToFloat(" -0,25 ", BR), -0.25);
    EXPECT_DOUBLE_EQ(StrToFloat("1,5E2", BR), 150);
    EXPECT_DOUBLE_EQ(StrToFloat("17.5", US), 17.5);
    EXPECT_DOUBLE_EQ(StrToFloat(",5", BR), 0.5);
    for (const char* ruim : {"", "abc", "17.5", "1,2,3", "1E", "1.000,00"}) {
        EXPECT_THROW_MSG(StrToFloat(ruim, BR), EConvertError,
                         std::string("'") + ruim + "' is not a valid floating point value");
    }
}

// The rules of StrToFloat written plainly, as the reference for the real one
// (which builds the number on the stack): NaN for "not a number".
double StrToFloatReferencia(const std::string& texto, const TFormatSettings& fs) {
    // Only space characters are trimmed, so a tab at either end is left in and makes the text fail
    // at the final position check.
    size_t ini = 0, fim = texto.size();
    while (ini < fim && texto[ini] == ' ') ++ini;
    while (fim > ini && texto[fim - 1] == ' ') --fim;
    std::string numero;
    size_t i = ini;
    // The bound is the trimmed end, so trailing spaces are never read as part of the number.
    auto digito = [&](size_t k) { return k < fim && texto[k] >= '0' && texto[k] <= '9'; };
    if (i < fim && (texto[i] == '+' || texto[i] == '-')) {
        if (texto[i] == '-') numero += '-';
        ++i;
    }
    size_t digitos = 0;
    while (digito(i)) numero += texto[i++], ++digitos;
    // The separator may be longer than one character; it is matched whole and replaced by '.',
    // which is what from_chars reads. An empty separator never matches, so no fraction is
    // accepted.
    const std::string& sep = fs.DecimalSeparator;
    if (!sep.empty() && i < fim && texto.compare(i, sep.size(), sep) == 0) {
        numero += '.';
        i += sep.size();
        while (digito(i)) numero += texto[i++], ++digitos;
    }
    // Digits are counted across both parts: "," alone fails, ",5" gives 0.5.
    if (digitos == 0) return NAN;
    if (i < fim && (texto[i] == 'e' || texto[i] == 'E')) {
        numero += 'e';
        ++i;
        if (i < fim && (texto[i] == '+' || texto[i] == '-')) numero += texto[i++];
        size_t exp = 0;
        while (digito(i)) numero += texto[i++], ++exp;
        // An exponent mark needs at least one digit, so "1E" and "1E+" fail.
        if (exp == 0) return NAN;
    }
    if (i != fim) return NAN;
    double r = 0;
    const auto res = std::from_chars(numero.data(), numero.data() + numero.size(), r);
    // An exponent too large for a double, as in "1e400", is turned into NaN here, the same as any
    // other refusal.
    if (res.ec != std::errc() || res.ptr != numero.data() + numero.size() || !std::isfinite(r)) return NAN;
    return r;
}

// Random texts, short and longer than any cell, with one- and two-character
// separators: the same value to the bit, or the same failure.
TEST(StrToFloat, IgualAsRegrasEmTextosAleatorios) {
    // A two-character separator tests whole-separator matching, and an empty one tests texts that
    // can never carry a fraction.
    TFormatSettings doisCaracteres = BR;
    doisCaracteres.DecimalSeparator = ", ";
    TFormatSettings semSeparador = BR;
    semSeparador.DecimalSeparator = "";
    const std::vector<const TFormatSettings*> conjuntos = {&BR, &US, &doisCaracteres, &semSeparador};
    // The repeated 0 and 1 weight the picks towards digits; both separators, the space and 'x'
    // give texts that fail in varied places.
    const std::string alfabeto = "0123456789000111+-eE,. x";
    // A fixed seed gives the same texts on every run.
    std::mt19937 gerador(3);
    for (const TFormatSettings* fs : conjuntos) {
        for (int i = 0; i < 20000; ++i) {
            std::string texto;
            // Every tenth text is 60 to 459 characters long; the others are 0 to 11.
            const size_t tamanho = i % 10 == 0 ? 60 + gerador() % 400 : gerador() % 12;
            for (size_t k = 0; k < tamanho; ++k) texto += alfabeto[gerador() % alfabeto.size()];
            // On every third text, each character becomes a random digit with a chance of 7 in 8.
            if (i % 3 == 0) {
                // Mostly digits, so that long texts are numbers too.
                for (char& c : texto) c = gerador() % 8 != 0 ? static_cast<char>('0' + gerador() % 10) : c;
            }
            const double esperado = StrToFloatReferencia(texto, *fs);
            try {
                const double lido = StrToFloat(texto, *fs);
                ASSERT_FALSE(std::isnan(esperado)) << "aceitou '" << texto << "'";
                // The comparison is by bytes, so 0 and -0 count as different values.
                ASSERT_EQ(std::memcmp(&lido, &esperado, sizeof lido), 0) << texto;
            } catch (const EConvertError& e) {
                ASSERT_TRUE(std::isnan(esperado)) << "recusou '" << texto << "'";
                ASSERT_EQ(std::string(e.what()), "'" + texto + "' is not a valid floating point value");
            }
        }
    }
}

// The first import reaches the settings from two threads at once (the sheet
// reader and the backup). Each test runs in a process of its own, so this is
// the first use; the ThreadSanitizer build reports any race here.
TEST(FormatSettingsProcesso, PrimeiroUsoEmDuasThreads) {
    // Each thread writes only its own slot, and both joins come before either slot is read.
    const TFormatSettings* vistos[2] = {nullptr, nullptr};
    std::thread a([&] { vistos[0] = &FormatSettings(); });
    std::thread b([&] { vistos[1] = &FormatSettings(); });
    a.join();
    b.join();
    // The same address from both threads means a single instance was built.
    EXPECT_EQ(vistos[0], vistos[1]);
    EXPECT_EQ(vistos[0]->DecimalSeparator, TFormatSettings::DoLocale().DecimalSeparator);
}

TEST(StrToInt, ConversaoPadrao) {
    EXPECT_EQ(StrToInt("123"), 123);
    EXPECT_EQ(StrToInt("  -45"), -45);
    EXPECT_EQ(StrToInt("+7"), 7);
    EXPECT_EQ(StrToInt("007"), 7);
    EXPECT_EQ(StrToInt("2147483647"), 2147483647);
    // Written as a subtraction because 2147483648 does not fit in an int literal.
    EXPECT_EQ(StrToInt("-2147483648"), -2147483647 - 1);
    // Hexadecimal forms are refused: a mistyped code must not name another number.
    for (const char* ruim : {"", " ", "abc", "12a", "1.5", "1,5", "2147483648", "-2147483649", "12 ", "$", "$1F",
                             "0x10", "x9", "X1F", "-0x1", "1e3", "+-1", "4294967296", "99999999999999999999"}) {
        // FalhaDe runs the lambda and records the message and type name of what it throws.
        const teste::TFalha falha = teste::FalhaDe<EConvertError>([&] { StrToInt(ruim); });
        EXPECT_EQ(falha.Mensagem, std::string("'") + ruim + "' is not a valid integer value");
        EXPECT_EQ(falha.Tipo, "EConvertError");
    }
}

TEST(DataHora, CodificaEDecodifica) {
    // Day 0 is 1899-12-30, so 1900-01-01 is day 2.
    EXPECT_EQ(CodificarDataHora({1899, 12, 30}), 0.0);
    EXPECT_EQ(CodificarDataHora({1900, 1, 1}), 2.0);
    EXPECT_EQ(CodificarDataHora({2024, 12, 14}), 45640.0);
    // 15:30:45 is 55845 seconds, divided by 86400 to give the fraction of the day.
    const TDataHora d = DecodificarDataHora(45640.0 + (15 * 3600 + 30 * 60 + 45) / 86400.0);
    EXPECT_EQ(d.Ano, 2024);
    EXPECT_EQ(d.Mes, 12);
    EXPECT_EQ(d.Dia, 14);
    EXPECT_EQ(d.Hora, 15);
    EXPECT_EQ(d.Minuto, 30);
    EXPECT_EQ(d.Segundo, 45);
    // A value a hair below the next day rounds up to it.
    const TDataHora quase = DecodificarDataHora(45640.0 + 86399.9999 / 86400.0);
    EXPECT_EQ(quase.Dia, 15);
    EXPECT_EQ(quase.Hora, 0);
}

TEST(DataHora, TextoRegional) {
    const TDateTime tarde = CodificarDataHora({2024, 12, 14, 15, 30, 45});
    const TDateTime manha = CodificarDataHora({2024, 3, 5, 9, 5, 7});
    const TDateTime meiaNoite = CodificarDataHora({2024, 12, 14});
    EXPECT_EQ(DateTimeToStr(tarde, BR), "14/12/2024 15:30:45");
    EXPECT_EQ(DateTimeToStr(manha, BR), "05/03/2024 09:05:07");
    // At exactly midnight the time part is left out.
    EXPECT_EQ(DateTimeToStr(meiaNoite, BR), "14/12/2024");
    // The American set uses a 12-hour clock with AM/PM and no leading zeros on month, day or hour.
    EXPECT_EQ(DateTimeToStr(tarde, US), "12/14/2024 3:30:45 PM");
    EXPECT_EQ(DateTimeToStr(manha, US), "3/5/2024 9:05:07 AM");
    EXPECT_EQ(FormatarHora(CodificarDataHora({2024, 1, 1, 0, 1, 2}), US), "12:01:02 AM");
    // The quoted 'h' in the time format is written as a literal letter.
    EXPECT_EQ(FormatarData(meiaNoite, TFormatSettings{",", "yyyy-MM-dd", "HH'h'mm", ":"}), "2024-12-14");
    EXPECT_EQ(FormatarHora(tarde, TFormatSettings{",", "yyyy-MM-dd", "HH'h'mm", ":"}), "15h30");
}

TEST(FormatSettings, DefinidoPeloTeste) {
    // This replaces the process-wide set that FloatToStr reads when no set is passed; the test
    // leaves BR in place.
    DefinirFormatSettings(US);
    EXPECT_EQ(FormatSettings().DecimalSeparator, ".");
    EXPECT_EQ(FloatToStr(0.5), "0.5");
    DefinirFormatSettings(BR);
    EXPECT_EQ(FloatToStr(0.5), "0,5");
    // The locale's own set always has all four fields.
    const TFormatSettings local = TFormatSettings::DoLocale();
    EXPECT_FALSE(local.DecimalSeparator.empty());
    EXPECT_FALSE(local.ShortDateFormat.empty());
    EXPECT_FALSE(local.LongTimeFormat.empty());
    EXPECT_FALSE(local.TimeSeparator.empty());
}

}  // namespace
}  // namespace varelo
