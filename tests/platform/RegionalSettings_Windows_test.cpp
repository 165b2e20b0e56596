// On Windows the regional settings come from the user's locale through the
// locale API. The Windows test run starts this program under more than one
// locale (scripts/wine-executar's).
#ifdef _WIN32
#include "platform/RegionalSettings.h"

#include "platform/Windows.h"

#include <gtest/gtest.h>

#include <string>

namespace varelo {
namespace {

TEST(FormatSettingsWindows, DoLocaleSegueALocalidadeDoUsuario) {
    wchar_t nome[LOCALE_NAME_MAX_LENGTH] = {};
    // A return of 0 means the name could not be read.
    ASSERT_GT(GetUserDefaultLocaleName(nome, LOCALE_NAME_MAX_LENGTH), 0);
    const std::string localidade = windows::Utf16ParaUtf8(nome);
    const struct {
        const char* Localidade;
        TFormatSettings Esperado;
        const char* DataHora;  // 16/12/2026 14:05:09 in that locale
        const char* Numero;    // 1234.5
    } casos[] = {
        {"pt-BR", TFormatSettings::Brasileiro(), "16/12/2026 14:05:09", "1234,5"},
        {"en-US", TFormatSettings::Americano(), "12/16/2026 2:05:09 PM", "1234.5"},
        {"ru-RU", {",", "dd.MM.yyyy", "HH:mm:ss", ":"}, "16.12.2026 14:05:09", "1234,5"},
    };
    // One moment, 16 December 2026 at 14:05:09, is formatted in each locale's style.
    const TDateTime momento = CodificarDataHora(TDataHora{2026, 12, 16, 14, 5, 9, 0});
    bool conferido = false;
    for (const auto& c : casos) {
        // Only the case for the locale this run started under is checked; the others are skipped.
        if (localidade != c.Localidade) continue;
        conferido = true;
        // For ru-RU the expected settings are spelled out: comma decimals, dates as dd.MM.yyyy,
        // and ":" between time parts.
        const TFormatSettings fs = TFormatSettings::DoLocale();
        EXPECT_EQ(fs.DecimalSeparator, c.Esperado.DecimalSeparator);
        EXPECT_EQ(fs.ShortDateFormat, c.Esperado.ShortDateFormat);
        EXPECT_EQ(fs.LongTimeFormat, c.Esperado.LongTimeFormat);
        EXPECT_EQ(fs.TimeSeparator, c.Esperado.TimeSeparator);
        // en-US uses a 12-hour clock with no leading zero and a PM suffix, giving "2:05:09 PM".
        EXPECT_EQ(DateTimeToStr(momento, fs), c.DataHora);
        EXPECT_EQ(FloatToStr(1234.5, fs), c.Numero);
        // Parsing must accept the locale's own decimal separator, so "1234,5" reads as 1234.5
        // under pt-BR.
        EXPECT_EQ(StrToFloat(c.Numero, fs), 1234.5);
    }
    // Fails when the run's locale has no case, so a run that checks nothing cannot pass.
    EXPECT_TRUE(conferido) << "nenhum caso para a localidade " << localidade;
}

}  // namespace
}  // namespace varelo
#endif
