// Number formats, Excel serials and the regional texts of dates.
#include "platform/xlsx/XlsxTexto.h"

#include "platform/Exceptions.h"
#include "platform/RegionalSettings.h"
#include "platform/xlsx/XlsxLinha.h"

#include <gtest/gtest.h>

#include <charconv>
#include <random>
#include <string>
#include <vector>

namespace varelo::xlsx {
namespace {

// A code with any day, month or year letter is Data, even when hours stand beside it; one with
// only hour, minute, second or AM/PM parts is Hora; all else, including text and scientific codes,
// is Numero.
TEST(XlsxFormato, CodigosPersonalizados) {
    struct Caso {
        const char* codigo;
        TClasseFormato classe;
    };
    const TClasseFormato N = TClasseFormato::Numero, D = TClasseFormato::Data, H = TClasseFormato::Hora;
    // Brackets holding a colour, a currency with locale, a locale or a condition are skipped, but
    // [h], [mm] and [ss] are elapsed-time fields and count as time.
    const std::vector<Caso> casos = {
        {"General", N},
        {"0.00", N},
        {"#,##0.00;[Red]-#,##0.00", N},
        {"0.00E+00", N},
        {"@", N},
        {"0.00\" dias\"", N},  // quoted text is no date
        {"0\\d", N},           // escaped d
        {"0_m", N},            // _x leaves room for m
        {"0*d", N},            // *x repeats d
        {"[Red]0.00", N},
        {"[$R$-416] #,##0.00", N},
        {"[>=100]0;0", N},
        {"0;dd/mm/yyyy", N},  // only the first section counts
        {"dd/mm/yyyy", D},
        {"DD/MM/YYYY", D},
        {"[$-416]dd/mm/yyyy;@", D},
        {"[$-F800]dddd\\,\\ mmmm\\ dd\\,\\ yyyy", D},
        {"mmm-yy", D},
        {"m", D},  // m alone is the month
        {"yyyy-mm-dd hh:mm:ss", D},
        {"d/m/yyyy\\ h:mm", D},
        {"hh:mm", H},
        {"h:mm:ss", H},
        {"mm:ss", H},  // m before s is minutes
        {"[h]:mm:ss", H},
        {"[mm]:ss", H},
        {"[ss]", H},
        {"h:mm AM/PM", H},
        {"h A/P", H},
        {"[Blue]hh:mm;@", H},
        {"\"Hora \"hh", H},
    };
    for (const auto& c : casos) {
        EXPECT_EQ(ClassificarCodigoFormato(c.codigo), c.classe) << c.codigo;
    }
}

TEST(XlsxFormato, EmbutidosDecidemPeloId) {
    // Ids below 164 are decided by id alone: the two date ranges and the two time ranges below,
    // every other id a number.
    for (uint32_t id = 0; id < 164; ++id) {
        const bool data = (id >= 14 && id <= 17) || id == 22;
        const bool hora = (id >= 18 && id <= 21) || (id >= 45 && id <= 47);
        const TClasseFormato esperado = data   ? TClasseFormato::Data
                                        : hora ? TClasseFormato::Hora
                                               : TClasseFormato::Numero;
        EXPECT_EQ(ClassificarFormato(id, nullptr), esperado) << id;
    }
    const std::string geral = "General", data = "dd/mm/yyyy";
    // The id outranks the code: 14 stays a date even when the stylesheet gives General for it.
    EXPECT_EQ(ClassificarFormato(14, &geral), TClasseFormato::Data);
    // From 164 on the id says nothing, so the code decides, and with no code the cell is a number.
    EXPECT_EQ(ClassificarFormato(164, &data), TClasseFormato::Data);
    EXPECT_EQ(ClassificarFormato(164, nullptr), TClasseFormato::Numero);
}

TEST(XlsxSerial, SistemasDe1900E1904) {
    const TFormatSettings br = TFormatSettings::Brasileiro();
    auto texto = [&](double serial, bool d1904) {
        const auto v = SerialParaDateTime(serial, d1904);
        return v ? DataHoraParaTexto(*v, TClasseFormato::Data, br) : std::string("-");
    };
    EXPECT_EQ(texto(1, false), "01/01/1900");
    // Serial 60 has no real day in the 1900 system and shows as 28/02/1900, the same as 59; from
    // 61 on each serial is one real day again.
    EXPECT_EQ(texto(59, false), "28/02/1900");
    EXPECT_EQ(texto(60, false), "28/02/1900");
    EXPECT_EQ(texto(61, false), "01/03/1900");
    EXPECT_EQ(texto(45306, false), "15/01/2024");
    // The 1904 system starts at day 0 and runs 1462 days behind: 45306 in 1900 and 43844 in 1904
    // (45306 - 1462) are both 15/01/2024.
    EXPECT_EQ(texto(0, true), "01/01/1904");
    EXPECT_EQ(texto(43844, true), "15/01/2024");
    // 2958465 is the last serial that gives a date; one more, or a negative serial, gives no value
    // and so "-".
    EXPECT_EQ(texto(2958465, false), "31/12/9999");
    EXPECT_EQ(texto(2958466, false), "-");
    EXPECT_EQ(texto(-0.5, false), "-");
}

TEST(XlsxSerial, HoraSozinhaSoNoDiaZeroEComFormatoDeHora) {
    const TFormatSettings br = TFormatSettings::Brasileiro();
    // With Hora the date is left off only when the whole part is zero: 0.5 is 43200 seconds, shown
    // as 12:00:00, while 1.5 keeps its day.
    EXPECT_EQ(DataHoraParaTexto(0.5, TClasseFormato::Hora, br), "12:00:00");
    // Day zero is 30/12/1899, so with Data even a pure time carries that date.
    EXPECT_EQ(DataHoraParaTexto(0.5, TClasseFormato::Data, br), "30/12/1899 12:00:00");
    EXPECT_EQ(DataHoraParaTexto(1.5, TClasseFormato::Hora, br), "31/12/1899 12:00:00");
    EXPECT_EQ(DataHoraParaTexto(0.0, TClasseFormato::Hora, br), "00:00:00");
    // 0.49999 days is 11:59:59.136: rounded to 11:59:59, not truncated to 11:59:58.
    EXPECT_EQ(DataHoraParaTexto(0.49999, TClasseFormato::Hora, br), "11:59:59");
    // The cut lies at half a second: 0.499994 days is 43199.48 s, rounded to 43199 (11:59:59);
    // 0.499995 is 43199.57 s, rounded to 43200 (12:00:00).
    EXPECT_EQ(DataHoraParaTexto(0.499994, TClasseFormato::Hora, br), "11:59:59");
    EXPECT_EQ(DataHoraParaTexto(0.499995, TClasseFormato::Hora, br), "12:00:00");
}

class XlsxTextoParaData : public ::testing::TestWithParam<bool> {
protected:
    TFormatSettings fs = GetParam() ? TFormatSettings::Brasileiro() : TFormatSettings::Americano();
};

// Every date or date-and-time text the reader writes converts back to the
// same value (to the second).
TEST_P(XlsxTextoParaData, InversoDoTextoDoLeitor) {
    // A fixed seed draws the same 2000 serials on every run, so a failing text can be reproduced.
    std::mt19937_64 gerador(12345);
    // The range ends at 2958465, the last serial that still turns into a date.
    std::uniform_real_distribution<double> dias(1, 2958465);
    for (int i = 0; i < 2000; ++i) {
        double valor = dias(gerador);
        // Every third value is a whole day, so texts without a time part are checked as well as
        // those with one.
        if (i % 3 == 0) valor = std::floor(valor);
        const std::string texto = DataHoraParaTexto(valor, TClasseFormato::Data, fs);
        // The text keeps whole seconds, so both sides are compared in seconds, the expected one
        // rounded to the nearest second.
        const double segundos = std::round(valor * 86400.0);
        ASSERT_NEAR(TextoParaData(texto, fs) * 86400.0, segundos, 1e-3) << texto;
    }
}

TEST_P(XlsxTextoParaData, TextosInvalidos) {
    const bool br = GetParam();
    // Each text breaks one rule: month 13, a day the month lacks, no year, a wrong separator,
    // trailing letters, an hour out of range, a time alone, year 10000, a zero day; the empty and
    // blank ones hold no date.
    const std::vector<std::string> invalidos = {"",
                                                " ",
                                                "abc",
                                                "15/13/2024",
                                                br ? "31/02/2024" : "2/31/2024",
                                                "15/01",
                                                "15-01-2024",
                                                "15/01/2024x",
                                                br ? "15/01/2024 25:00:00" : "1/15/2024 13:00:00 PM",
                                                "10:30:00",
                                                "1/1/10000",
                                                "0/1/2024"};
    for (const auto& t : invalidos) {
        try {
            TextoParaData(t, fs);
            ADD_FAILURE() << "aceitou '" << t << "'";
        } catch (const EConvertError& e) {
            // The message quotes the text exactly as it was given, blanks included.
            EXPECT_EQ(std::string(e.what()), "'" + t + "' is not a valid date");
        }
    }
}

// The format is read once and kept while it stays the same; a new format in
// the next call counts at once.
TEST(XlsxTextoParaDataFormatos, FormatoQueMudaEntreChamadas) {
    struct Caso {
        std::string formato, texto;
    };
    // The last format repeats the first and the outer loop runs twice, so each format follows a
    // different one; a format kept from the call before would show up as a wrong value.
    const std::vector<Caso> casos = {{"dd/MM/yyyy", "05/01/2024"},
                                     {"M/d/yyyy", "1/5/2024"},
                                     {"yyyy-MM-dd", "2024-01-05"},
                                     {"'Dia' d 'de' M 'de' yyyy", "Dia 5 de 1 de 2024"},
                                     {"dd/MM/yyyy", "05/01/2024"}};
    const double esperado = CodificarDataHora({2024, 1, 5});
    for (int volta = 0; volta < 2; ++volta) {
        for (const auto& c : casos) {
            // A fresh TFormatSettings each time, so only ShortDateFormat differs between calls.
            TFormatSettings fs;
            fs.ShortDateFormat = c.formato;
            EXPECT_EQ(TextoParaData(c.texto, fs), esperado) << c.formato;
            // A text with a trailing letter is refused under whichever format is current.
            EXPECT_THROW(TextoParaData(c.formato == "M/d/yyyy" ? "05/01/2024x" : "1/5/2024x", fs), EConvertError);
        }
        TFormatSettings semCampos;
        // A format with no day, month or year fields accepts no text at all.
        semCampos.ShortDateFormat = "";
        EXPECT_THROW(TextoParaData("05/01/2024", semCampos), EConvertError);
    }
}

TEST_P(XlsxTextoParaData, FormasAceitas) {
    const bool br = GetParam();
    const double d = CodificarDataHora({2024, 1, 5});
    // Leading zeros are optional, and blanks around the text are trimmed.
    EXPECT_EQ(TextoParaData(br ? "05/01/2024" : "1/5/2024", fs), d);
    EXPECT_EQ(TextoParaData(br ? "5/1/2024" : "01/05/2024", fs), d);
    EXPECT_EQ(TextoParaData(br ? "  05/01/2024  " : "  1/5/2024 ", fs), d);
    EXPECT_EQ(TextoParaData(br ? "29/02/2024" : "2/29/2024", fs), CodificarDataHora({2024, 2, 29}));
    const double tarde = CodificarDataHora({2024, 1, 5, 13, 4, 5});
    // The time follows the date: 24-hour in the Brasileiro settings, 12-hour with PM in the
    // Americano ones; EXPECT_NEAR because a time is a fraction of a day.
    EXPECT_NEAR(TextoParaData(br ? "05/01/2024 13:04:05" : "1/5/2024 1:04:05 PM", fs), tarde, 1e-9);
    // Seconds may be left off (13:04 reads as 13:04:00), and pm is read in lower case as well.
    EXPECT_NEAR(TextoParaData(br ? "05/01/2024 13:04" : "1/5/2024 1:04:05 pm", fs),
                br ? CodificarDataHora({2024, 1, 5, 13, 4}) : tarde, 1e-9);
}

INSTANTIATE_TEST_SUITE_P(Regionais, XlsxTextoParaData, ::testing::Values(true, false),
                         [](const auto& caso) { return caso.param ? "Brasileiro" : "Americano"; });

TEST(XlsxColunas, LetrasENumeros) {
    EXPECT_EQ(ColunaDeLetras("A"), 1u);
    // Letters are read in either case.
    EXPECT_EQ(ColunaDeLetras("z"), 26u);
    EXPECT_EQ(ColunaDeLetras("AA"), 27u);
    // Columns count in base 26 with no zero digit: BZ is 2×26 + 26 = 78, and XFD is 24×676 + 6×26
    // + 4 = 16384, the last column.
    EXPECT_EQ(ColunaDeLetras("BZ"), 78u);
    EXPECT_EQ(ColunaDeLetras("XFD"), 16384u);
    // Past XFD, with a digit, or empty, the result is 0, which no column has.
    EXPECT_EQ(ColunaDeLetras("XFE"), 0u);
    EXPECT_EQ(ColunaDeLetras("A1"), 0u);
    EXPECT_EQ(ColunaDeLetras(""), 0u);
    // Round trips at each boundary where the letter count or first letter changes: Z/AA at 26/27,
    // AZ/BA at 52/53, ZZ/AAA at 702/703.
    for (uint32_t c : {1u, 26u, 27u, 52u, 53u, 78u, 702u, 703u, 16384u})
        EXPECT_EQ(ColunaDeLetras(LetrasDeColuna(c)), c);
}

}  // namespace
}  // namespace varelo::xlsx

namespace varelo::xlsx {
namespace {

// The shortcut for plain cell texts must write exactly what FloatToStr writes.
TEST(XlsxNumero, AtalhoIgualAFloatToStr) {
    // Fixed texts cover signs, -0, leading and trailing zeros, exponents, a missing digit before
    // or after the point, and 15 to 16 significant digits.
    const std::vector<std::string> textos = {"0",
                                             "-0",
                                             "1",
                                             "-1",
                                             "10",
                                             "7891234567890",
                                             "123456789012345",
                                             "1234567890123456",
                                             "0.5",
                                             "-0.5",
                                             "1.65",
                                             "0.0001",
                                             "0.00001",
                                             "0.001234",
                                             "100.25",
                                             "1.50",
                                             "01",
                                             "00.5",
                                             "1e5",
                                             "1E-5",
                                             "33.33333333333334",
                                             "0.30000000000000004",
                                             "123456789.123456",
                                             "12345678901234.5",
                                             "-0.0",
                                             ".5",
                                             "5.",
                                             "9999999999999999"};
    std::mt19937_64 gerador(7);
    std::vector<std::string> todos = textos;
    // Random texts of 0 to 16 integer digits and 0 to 7 decimals, a quarter of them negative; with
    // no integer digits a single 0 is written.
    for (int i = 0; i < 20000; ++i) {
        const int inteiros = static_cast<int>(gerador() % 17);
        const int fracao = static_cast<int>(gerador() % 8);
        std::string t = gerador() % 4 == 0 ? "-" : "";
        for (int k = 0; k < inteiros; ++k) t += static_cast<char>('0' + gerador() % 10);
        if (inteiros == 0) t += '0';
        if (fracao > 0) {
            t += '.';
            for (int k = 0; k < fracao; ++k) t += static_cast<char>('0' + gerador() % 10);
        }
        todos.push_back(t);
    }
    for (const TFormatSettings& fs : {TFormatSettings::Brasileiro(), TFormatSettings::Americano()}) {
        for (const auto& t : todos) {
            const double valor = std::stod(t);
            // The full path, given both the text and its value, must agree with FloatToStr of that
            // value.
            ASSERT_EQ(NumeroParaTexto(t, valor, fs), FloatToStr(valor, fs)) << t;
            // The reader takes the shortcut without reading the value: a text
            // it accepts must read whole as that number.
            std::string r = "antes";
            // r starts as "antes" so that a declined text is seen to leave the output untouched.
            if (NumeroSimplesParaTexto(t, fs, r)) {
                double lido = 0;
                const auto res = std::from_chars(t.data(), t.data() + t.size(), lido);
                ASSERT_TRUE(res.ec == std::errc() && res.ptr == t.data() + t.size()) << t;
                // The expected text comes from FloatToStr of the value from_chars read, since the
                // shortcut is given no value.
                ASSERT_EQ(r, FloatToStr(lido, fs)) << t;
            } else {
                ASSERT_EQ(r, "antes") << t;
            }
        }
        // Texts that are no number never take it.
        for (const char* t :
             {"", "-", "--1", "+1", " 1", "1 ", "1..2", "1.2.3", "0x10", "1,5", "abc", "1-", ".", "-.5"}) {
            // Each text has a plus sign, a blank, a second sign or point, a comma, letters, or no
            // digit, so the shortcut must decline it.
            std::string r;
            EXPECT_FALSE(NumeroSimplesParaTexto(t, fs, r)) << t;
        }
    }
}

// A row in one piece against a plain list of texts: writes past the end,
// over longer and shorter texts, cells added in front and cuts.
TEST(XlsxLinhaTextos, IgualAUmaListaDeTextos) {
    std::mt19937 gerador(5);
    const std::vector<std::string> amostras = {"", "a", "bc", "Descrição com mais de quinze letras", "0,5"};
    for (int rodada = 0; rodada < 300; ++rodada) {
        TLinhaTextos linha;
        std::vector<std::string> esperado;
        for (int passo = 0; passo < 20; ++passo) {
            const auto escolha = static_cast<unsigned>(gerador() % 10);
            // Seven in ten steps set a cell below index 12, two in ten insert 0 to 2 empty cells
            // in front, one in ten cuts the row to 0 to 13 cells.
            if (escolha < 7) {
                const size_t k = gerador() % 12;
                const std::string& t = amostras[gerador() % amostras.size()];
                linha.Definir(k, t);
                // Setting past the end grows the list with empty texts up to that index.
                if (k >= esperado.size()) esperado.resize(k + 1);
                esperado[k] = t;
            } else if (escolha < 9) {
                const size_t n = gerador() % 3;
                linha.InserirVaziasNoInicio(n);
                esperado.insert(esperado.begin(), n, std::string());
            } else {
                const size_t n = gerador() % 14;
                linha.Truncar(n);
                // A cut longer than the row changes nothing.
                if (n < esperado.size()) esperado.resize(n);
            }
            ASSERT_EQ(linha.Total(), esperado.size()) << rodada;
            // Two cells past the total are read too and must come back empty.
            for (size_t k = 0; k < esperado.size() + 2; ++k) {
                ASSERT_EQ(linha.Celula(k), k < esperado.size() ? esperado[k] : "") << rodada << ", célula " << k;
            }
            // Textos holds exactly the bytes of the current texts, so overwritten, shifted and cut
            // texts leave none behind.
            size_t tamanho = 0;
            for (const auto& t : esperado) tamanho += t.size();
            ASSERT_EQ(linha.Textos.size(), tamanho);
        }
    }
}

}  // namespace
}  // namespace varelo::xlsx
