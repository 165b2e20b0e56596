#pragma once
// The user's regional settings (the numbers and dates that the operator sees)
// and the conversions that follow them. Read once from the locale; tests build
// explicit sets so that they never depend on installed locales.
//
// Formats use the Windows notation: in a date format d, dd, M/m, MM/mm, yy,
// yyyy (any case, m is the month); in a time format h/hh (12-hour when the
// format has tt or AM/PM, else 24-hour), H/HH (24-hour), m/mm (minutes), s/ss,
// tt or AM/PM. Any other character, and text in quotes, is copied as it stands.
#include <cstdint>
#include <string>

namespace varelo {

// Day count since 30/12/1899; the fraction is the time of day.
using TDateTime = double;

struct TFormatSettings {
    std::string DecimalSeparator = ",";
    std::string ShortDateFormat = "dd/MM/yyyy";
    std::string LongTimeFormat = "HH:mm:ss";
    std::string TimeSeparator = ":";

    static TFormatSettings Brasileiro();  // ",", dd/MM/yyyy, HH:mm:ss, ":"
    static TFormatSettings Americano();   // ".", M/d/yyyy, h:mm:ss tt, ":"
    // From LC_NUMERIC / LC_TIME of the environment; on Windows from the user's
    // regional settings (GetLocaleInfoEx).
    static TFormatSettings DoLocale();
};

// The process-wide set: read from the locale once, on first use (safe from any
// thread; the program reads it at start-up); tests replace it before their threads.
const TFormatSettings& FormatSettings();
void DefinirFormatSettings(const TFormatSettings& fs);

struct TDataHora {
    int Ano = 1899, Mes = 12, Dia = 30;
    int Hora = 0, Minuto = 0, Segundo = 0, Milissegundo = 0;
};

TDateTime CodificarDataHora(const TDataHora& d);
// Split into parts, the time rounded to the millisecond.
TDataHora DecodificarDataHora(TDateTime valor);
TDateTime Agora();  // local time

std::string FormatarData(TDateTime valor, const TFormatSettings& fs = FormatSettings());
std::string FormatarHora(TDateTime valor, const TFormatSettings& fs = FormatSettings());
// Short date, then a blank and the long time; the time is left out when the
// value is exactly midnight.
std::string DateTimeToStr(TDateTime valor, const TFormatSettings& fs = FormatSettings());

// General format with up to 15 significant digits and the regional decimal
// separator: 0.5 -> "0,5", 1e15 -> "1E15", 1e-5 -> "1E-5".
std::string FloatToStr(double valor, const TFormatSettings& fs = FormatSettings());
// Regional decimal separator, optional exponent; leading and trailing blanks
// allowed. Raises EConvertError "'X' is not a valid floating point value".
double StrToFloat(const std::string& texto, const TFormatSettings& fs = FormatSettings());
// Decimal digits with an optional sign (leading blanks allowed), within 32
// bits; no hexadecimal. Raises EConvertError "'X' is not a valid integer value".
int32_t StrToInt(const std::string& texto);

}  // namespace varelo
