/*
 * Holds the number, date and time format set the program uses and the conversions built on it.
 * FormatSettings reads the set from the system locale once per process, unless
 * DefinirFormatSettings fixed one first. Dates are TDateTime day counts from 30/12/1899, with the
 * time as the fraction, and are encoded and decoded through civil-calendar arithmetic. The
 * formatters walk the format strings letter by letter, while StrToFloat and StrToInt parse
 * strictly and raise EConvertError on anything but a plain decimal number with the allowed spaces.
 */
#include "platform/RegionalSettings.h"

#include "platform/Exceptions.h"

#include <fmt/format.h>

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <mutex>
#ifdef _WIN32
#include "platform/Windows.h"
#else
#include <langinfo.h>
#include <locale.h>
#include <sys/time.h>
#endif

namespace varelo {

// ---------------------------------------------------------------- sets

TFormatSettings TFormatSettings::Brasileiro() { return TFormatSettings{",", "dd/MM/yyyy", "HH:mm:ss", ":"}; }

// The 12-hour American form: "tt" gives AM/PM, and 'h' gives the hour without a leading zero.
TFormatSettings TFormatSettings::Americano() { return TFormatSettings{".", "M/d/yyyy", "h:mm:ss tt", ":"}; }

namespace {

#ifndef _WIN32
// strftime notation (as the C library gives the locale's formats) to ours.
std::string ConverterStrftime(const std::string& f) {
    std::string r;
    for (size_t i = 0; i < f.size(); ++i) {
        // Plain characters are copied, but letters and quote characters are wrapped in single
        // quotes: "%Hh%M" gives HH'h'mm. A lone '%' at the very end is copied too.
        if (f[i] != '%' || i + 1 >= f.size()) {
            if (f[i] == '\'' || f[i] == '"' || std::isalpha(static_cast<unsigned char>(f[i]))) {
                r += '\'';
                r += f[i];
                r += '\'';
            } else {
                r += f[i];
            }
            continue;
        }
        char c = f[++i];
        // The %E and %O modifiers are skipped, and the next letter is converted as usual; a
        // modifier at the very end stops the conversion.
        if (c == 'E' || c == 'O') {  // alternative forms: same field
            if (i + 1 >= f.size()) break;
            c = f[++i];
        }
        // %d/%m/%Y gives dd/MM/yyyy, and %H:%M:%S gives HH:mm:ss. Month and weekday names (%b, %B,
        // %a, %A), time zones and unknown fields produce nothing.
        switch (c) {
            case 'd': r += "dd"; break;
            case 'e': r += "d"; break;
            case 'm': r += "MM"; break;
            case 'y': r += "yy"; break;
            case 'Y': r += "yyyy"; break;
            case 'D': r += "MM/dd/yy"; break;
            case 'F': r += "yyyy-MM-dd"; break;
            case 'H': r += "HH"; break;
            case 'k': r += "H"; break;
            case 'I': r += "hh"; break;
            case 'l': r += "h"; break;
            case 'M': r += "mm"; break;
            case 'S': r += "ss"; break;
            case 'p':
            case 'P': r += "tt"; break;
            case 'T': r += "HH:mm:ss"; break;
            case 'R': r += "HH:mm"; break;
            case 'r': r += "hh:mm:ss tt"; break;
            case 'Z':
            case 'z': break;
            case '%': r += '%'; break;
            default: break;
        }
    }
    // A trailing time zone leaves a blank behind.
    while (!r.empty() && r.back() == ' ') r.pop_back();
    return r;
}
#endif

std::string SeparadorDeHora(const std::string& formatoHora) {
    for (size_t i = 0; i < formatoHora.size(); ++i) {
        if (formatoHora[i] == 'h' || formatoHora[i] == 'H') {
            size_t j = i;
            while (j < formatoHora.size() && (formatoHora[j] == 'h' || formatoHora[j] == 'H')) ++j;
            // The separator is the character right after the first run of h/H, unless it is a
            // quote: HH:mm:ss gives ':', H.mm gives '.', and HH'h'mm or a format with no hour
            // falls back to ':'.
            if (j < formatoHora.size() && formatoHora[j] != '\'') return std::string(1, formatoHora[j]);
            break;
        }
    }
    return ":";
}

// The set is read from the locale once, under a once-flag: the first import
// reaches it from two threads at once (the sheet reader and the backup).
struct TFormatSettingsAtual {
    std::once_flag Carregado;
    TFormatSettings Valor;
};

TFormatSettingsAtual& FormatSettingsAtual() {
    static TFormatSettingsAtual atual;
    return atual;
}

}  // namespace

#ifdef _WIN32
namespace {
// One value of the user's regional settings, as Control Panel holds it.
std::string ValorRegional(LCTYPE tipo) {
    wchar_t valor[128];
    const int n = GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, tipo, valor, 128);
    // n counts the terminating null, so n-1 characters are converted; 0 (failure) or 1 (empty)
    // gives an empty string, and the field keeps its default.
    return n > 1 ? windows::Utf16ParaUtf8(std::wstring_view(valor, static_cast<size_t>(n - 1))) : std::string();
}
}  // namespace

// The Windows formats are already in our notation: no conversion.
TFormatSettings TFormatSettings::DoLocale() {
    // Starts from a default-constructed set, and a regional value that comes back empty leaves its
    // field alone.
    TFormatSettings fs;
    const std::string decimal = ValorRegional(LOCALE_SDECIMAL);
    const std::string data = ValorRegional(LOCALE_SSHORTDATE);
    const std::string hora = ValorRegional(LOCALE_STIMEFORMAT);
    if (!decimal.empty()) fs.DecimalSeparator = decimal;
    if (!data.empty()) fs.ShortDateFormat = data;
    if (!hora.empty()) fs.LongTimeFormat = hora;
    // The separator is derived from the time format rather than read on its own.
    fs.TimeSeparator = SeparadorDeHora(fs.LongTimeFormat);
    return fs;
}
#else
TFormatSettings TFormatSettings::DoLocale() {
    TFormatSettings fs;
    // "" takes the locale from the environment; when that fails, "C"; when both fail, the default
    // set is returned.
    locale_t loc = newlocale(LC_ALL_MASK, "", static_cast<locale_t>(0));
    if (loc == static_cast<locale_t>(0)) loc = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    if (loc == static_cast<locale_t>(0)) return fs;
    const std::string radix = nl_langinfo_l(RADIXCHAR, loc);
    const std::string data = nl_langinfo_l(D_FMT, loc);
    const std::string hora = nl_langinfo_l(T_FMT, loc);
    // The strings were copied into std::string before freelocale, because nl_langinfo_l's results
    // belong to the locale.
    freelocale(loc);
    if (!radix.empty()) fs.DecimalSeparator = radix;
    if (!data.empty()) fs.ShortDateFormat = ConverterStrftime(data);
    if (!hora.empty()) fs.LongTimeFormat = ConverterStrftime(hora);
    fs.TimeSeparator = SeparadorDeHora(fs.LongTimeFormat);
    return fs;
}
#endif

const TFormatSettings& FormatSettings() {
    auto& atual = FormatSettingsAtual();
    // call_once runs DoLocale only on the first call; other threads wait for it and then read the
    // same value.
    std::call_once(atual.Carregado, [&] { atual.Valor = TFormatSettings::DoLocale(); });
    return atual.Valor;
}

void DefinirFormatSettings(const TFormatSettings& fs) {
    auto& atual = FormatSettingsAtual();
    // A set given before the first use is not overwritten by the locale later.
    std::call_once(atual.Carregado, [] {});
    // Only the locale load happens once: each later call still replaces the value.
    atual.Valor = fs;
}

// ---------------------------------------------------------------- dates

namespace {

// Days from 1970-01-01 of a civil date (proleptic Gregorian calendar).
int64_t DiasDeCivil(int64_t y, unsigned m, unsigned d) {
    // Counting years from March puts the leap day at the end of the year. For 2024-03-01: y 2024,
    // era 5, yoe 24, doy 0, doe 8766, and 5*146097+8766-719468 = 19783 days.
    y -= m <= 2;
    // era rounds toward minus infinity, so years before 0 fall into negative eras.
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const auto yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // 719468 is the number of days from 0000-03-01 to 1970-01-01 in this count.
    return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

// The inverse of DiasDeCivil: 19783 gives back 2024, 3, 1.
void CivilDeDias(int64_t z, int& ano, int& mes, int& dia) {
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const auto doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t y = static_cast<int64_t>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    dia = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    mes = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    // January and February belong to the next civil year in the March-based count.
    ano = static_cast<int>(y + (mes <= 2));
}

// TDateTime 0 is 30/12/1899, so 01/01/1970 is day 25569.
constexpr int64_t kDias1899Para1970 = 25569;  // 30/12/1899 to 01/01/1970

}  // namespace

TDateTime CodificarDataHora(const TDataHora& d) {
    const int64_t dias =
        DiasDeCivil(d.Ano, static_cast<unsigned>(d.Mes), static_cast<unsigned>(d.Dia)) + kDias1899Para1970;
    const double fracao = (((d.Hora * 60.0 + d.Minuto) * 60.0 + d.Segundo) * 1000.0 + d.Milissegundo) / 86400000.0;
    // Before day 0, the time is measured away from zero: 29/12/1899 06:00 is -1.25, not -0.75.
    return dias >= 0 ? static_cast<double>(dias) + fracao : static_cast<double>(dias) - fracao;
}

TDataHora DecodificarDataHora(TDateTime valor) {
    double inteiro = std::trunc(valor);
    // Rounding to whole milliseconds can reach a full day: 0.9999999999 rounds to 86400000 ms and
    // carries into the next day, away from zero.
    auto ms = static_cast<int64_t>(std::llround(std::fabs(valor - inteiro) * 86400000.0));
    if (ms >= 86400000) {
        ms -= 86400000;
        inteiro += valor < 0 ? -1 : 1;
    }
    TDataHora d;
    CivilDeDias(static_cast<int64_t>(inteiro) - kDias1899Para1970, d.Ano, d.Mes, d.Dia);
    d.Hora = static_cast<int>(ms / 3600000);
    d.Minuto = static_cast<int>(ms / 60000 % 60);
    d.Segundo = static_cast<int>(ms / 1000 % 60);
    d.Milissegundo = static_cast<int>(ms % 1000);
    return d;
}

TDateTime Agora() {
#ifdef _WIN32
    SYSTEMTIME t{};
    GetLocalTime(&t);
    return CodificarDataHora(TDataHora{t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond, t.wMilliseconds});
#else
    timeval tv{};
    // Microseconds are cut down to milliseconds, and localtime_r applies the system time zone.
    gettimeofday(&tv, nullptr);
    std::tm partes{};
    const time_t segundos = tv.tv_sec;
    localtime_r(&segundos, &partes);
    return CodificarDataHora(TDataHora{partes.tm_year + 1900, partes.tm_mon + 1, partes.tm_mday, partes.tm_hour,
                                       partes.tm_min, partes.tm_sec, static_cast<int>(tv.tv_usec / 1000)});
#endif
}

namespace {

// The length of the run of one letter from i, ignoring case: in "dDMM" the run at 0 is 2.
size_t Repeticoes(const std::string& f, size_t i) {
    size_t j = i;
    const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(f[i])));
    while (j < f.size() && std::tolower(static_cast<unsigned char>(f[j])) == c) ++j;
    return j - i;
}

// Two or more letters pad to two digits, and one letter writes the number bare; "ddd" still prints
// 05.
std::string Numero(int v, size_t largura) { return largura >= 2 ? fmt::format("{:02d}", v) : fmt::format("{}", v); }

// Decides for the whole format whether h counts 1-12, wherever the marker stands.
bool TemAmPm(const std::string& f) {
    return f.find("tt") != std::string::npos || f.find("AM/PM") != std::string::npos ||
           f.find("am/pm") != std::string::npos;
}

// Copies quoted text; returns true when it consumed something at i.
bool CopiarCitacao(const std::string& f, size_t& i, std::string& r) {
    if (f[i] != '\'' && f[i] != '"') return false;
    const char aspa = f[i];
    size_t j = i + 1;
    while (j < f.size() && f[j] != aspa) r += f[j++];
    // An unclosed quote copies the rest of the format; the quote characters themselves are never
    // written.
    i = j < f.size() ? j + 1 : j;
    return true;
}

}  // namespace

std::string FormatarData(TDateTime valor, const TFormatSettings& fs) {
    const TDataHora d = DecodificarDataHora(valor);
    const std::string& f = fs.ShortDateFormat;
    std::string r;
    size_t i = 0;
    while (i < f.size()) {
        if (CopiarCitacao(f, i, r)) continue;
        const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(f[i])));
        // Letters compare without case, so DD/mm/YYYY works like dd/MM/yyyy; in a date, 'm' is
        // always the month.
        if (c == 'd' || c == 'm' || c == 'y') {
            const size_t n = Repeticoes(f, i);
            // One or two y give the year modulo 100 (2024 with yy gives 24); three or more give
            // the full year, padded to four digits.
            if (c == 'd')
                r += Numero(d.Dia, n);
            else if (c == 'm')
                r += Numero(d.Mes, n);
            else if (n <= 2)
                r += Numero(d.Ano % 100, n);
            else
                r += fmt::format("{:04d}", d.Ano);
            i += n;
        } else {
            r += f[i++];
        }
    }
    return r;
}

std::string FormatarHora(TDateTime valor, const TFormatSettings& fs) {
    const TDataHora d = DecodificarDataHora(valor);
    const std::string& f = fs.LongTimeFormat;
    const bool dozeHoras = TemAmPm(f);
    std::string r;
    size_t i = 0;
    while (i < f.size()) {
        if (CopiarCitacao(f, i, r)) continue;
        // AM/PM in either case is matched before the single letters, so its 'm' or 'M' is not read
        // as minutes.
        if (f.compare(i, 5, "AM/PM") == 0 || f.compare(i, 5, "am/pm") == 0) {
            const bool tarde = d.Hora >= 12;
            r += f[i] == 'A' ? (tarde ? "PM" : "AM") : (tarde ? "pm" : "am");
            i += 5;
            continue;
        }
        const char c = f[i];
        // Lowercase h in a format with a marker turns 13 into 1 and 0 into 12; H stays 0-23.
        if (c == 'h' || c == 'H') {
            size_t n = 0;
            while (i + n < f.size() && (f[i + n] == 'h' || f[i + n] == 'H')) ++n;
            int hora = d.Hora;
            if (c == 'h' && dozeHoras) {
                hora %= 12;
                if (hora == 0) hora = 12;
            }
            r += Numero(hora, n);
            i += n;
        } else if (c == 'm' || c == 'M') {
            const size_t n = Repeticoes(f, i);
            r += Numero(d.Minuto, n);
            i += n;
        } else if (c == 's' || c == 'S') {
            const size_t n = Repeticoes(f, i);
            r += Numero(d.Segundo, n);
            i += n;
        } else if (c == 't') {
            const size_t n = Repeticoes(f, i);
            const char* marca = d.Hora >= 12 ? "PM" : "AM";
            r += n >= 2 ? std::string(marca) : std::string(1, marca[0]);
            i += n;
        } else {
            r += f[i++];
        }
    }
    return r;
}

std::string DateTimeToStr(TDateTime valor, const TFormatSettings& fs) {
    const TDataHora d = DecodificarDataHora(valor);
    std::string r = FormatarData(valor, fs);
    // The time is added only when some part of it is non-zero, so midnight prints the date alone.
    if (d.Hora != 0 || d.Minuto != 0 || d.Segundo != 0 || d.Milissegundo != 0) {
        r += ' ';
        r += FormatarHora(valor, fs);
    }
    return r;
}

// ---------------------------------------------------------------- numbers

std::string FloatToStr(double valor, const TFormatSettings& fs) {
    if (std::isnan(valor)) return "NAN";
    if (std::isinf(valor)) return valor > 0 ? "INF" : "-INF";
    if (valor == 0) return "0";
    char buf[64];
    // %.14e gives 15 significant digits. 0.1 prints as 1.00000000000000e-01, which leaves digitos
    // "1" once the trailing zeros go, exponent -1 and ponto 0, so the result is "0,1" with the
    // Brazilian set.
    std::snprintf(buf, sizeof buf, "%.14e", valor);
    std::string texto(buf);
    const bool negativo = texto[0] == '-';
    if (negativo) texto.erase(0, 1);
    const size_t posE = texto.find('e');
    std::string digitos = texto.substr(0, 1) + texto.substr(2, posE - 2);
    const int expoente = std::stoi(texto.substr(posE + 1));
    while (digitos.size() > 1 && digitos.back() == '0') digitos.pop_back();
    const int ponto = expoente + 1;  // digits before the decimal separator
    std::string r = negativo ? "-" : "";
    // Scientific notation is used beyond 15 integer digits or below 0.0001: 1e-5 gives 1E-5,
    // 1.5e20 gives 1,5E20, and 0.0001 stays 0,0001.
    if (ponto > 15 || ponto < -3) {
        r += digitos[0];
        if (digitos.size() > 1) r += fs.DecimalSeparator + digitos.substr(1);
        r += 'E';
        if (expoente < 0) r += '-';
        r += std::to_string(std::abs(expoente));
    } else if (ponto <= 0) {
        r += "0" + fs.DecimalSeparator + std::string(static_cast<size_t>(-ponto), '0') + digitos;
    } else {
        const auto p = static_cast<size_t>(ponto);
        // Whole numbers are padded with zeros: 1200 gives digitos "12" and ponto 4, so the result
        // is 1200.
        if (digitos.size() <= p) {
            r += digitos + std::string(p - digitos.size(), '0');
        } else {
            r += digitos.substr(0, p) + fs.DecimalSeparator + digitos.substr(p);
        }
    }
    return r;
}

double StrToFloat(const std::string& texto, const TFormatSettings& fs) {
    auto falha = [&]() { return EConvertError(fmt::format("'{}' is not a valid floating point value", texto)); };
    size_t ini = 0, fim = texto.size();
    while (ini < fim && texto[ini] == ' ') ++ini;
    while (fim > ini && texto[fim - 1] == ' ') --fim;
    // The number as from_chars reads it: the regional separator made ".", no
    // "+" sign. It is never longer than the text, so that a short one (every
    // cell of a sheet, in practice) is built on the stack.
    char curto[64];
    std::string longo;
    char* numero = curto;
    if (fim - ini > sizeof(curto)) {
        longo.resize(fim - ini);
        numero = longo.data();
    }
    size_t n = 0;
    size_t i = ini;
    if (i < fim && (texto[i] == '+' || texto[i] == '-')) {
        if (texto[i] == '-') numero[n++] = '-';
        ++i;
    }
    size_t digitos = 0;
    while (i < fim && std::isdigit(static_cast<unsigned char>(texto[i]))) numero[n++] = texto[i++], ++digitos;
    const std::string& sep = fs.DecimalSeparator;
    // The separator is matched as text, so a multi-character one works. With the Brazilian set,
    // "1,5" becomes 1.5, while "1.5" stops at '.' and fails below.
    if (!sep.empty() && texto.compare(i, sep.size(), sep) == 0 && i < fim) {
        numero[n++] = '.';
        i += sep.size();
        while (i < fim && std::isdigit(static_cast<unsigned char>(texto[i]))) numero[n++] = texto[i++], ++digitos;
    }
    // A digit on either side of the separator is enough: ",5" and "5," pass, while "," and "-"
    // fail.
    if (digitos == 0) throw falha();
    if (i < fim && (texto[i] == 'e' || texto[i] == 'E')) {
        numero[n++] = 'e';
        ++i;
        if (i < fim && (texto[i] == '+' || texto[i] == '-')) numero[n++] = texto[i++];
        size_t exp = 0;
        while (i < fim && std::isdigit(static_cast<unsigned char>(texto[i]))) numero[n++] = texto[i++], ++exp;
        // An 'e' must be followed by digits, so "1e" and "1e+" fail.
        if (exp == 0) throw falha();
    }
    if (i != fim) throw falha();
    double r = 0;
    const auto res = std::from_chars(numero, numero + n, r);
    // Overflow such as 1e999 makes from_chars report out of range and fails; inf and nan text
    // never gets this far.
    if (res.ec != std::errc() || res.ptr != numero + n || !std::isfinite(r)) throw falha();
    return r;
}

int32_t StrToInt(const std::string& texto) {
    // Decimal only: the run-time library's "$1F", "0x10" and "x9" would let a
    // mistyped product code update another product without a word.
    auto falha = [&]() { return EConvertError(fmt::format("'{}' is not a valid integer value", texto)); };
    // Only leading spaces are skipped; a trailing space fails like any other non-digit, and so
    // does a lone sign.
    size_t i = 0;
    const size_t n = texto.size();
    while (i < n && texto[i] == ' ') ++i;
    bool negativo = false;
    if (i < n && (texto[i] == '+' || texto[i] == '-')) negativo = texto[i++] == '-';
    if (i >= n) throw falha();
    uint64_t valor = 0;
    for (; i < n; ++i) {
        const char c = texto[i];
        if (c < '0' || c > '9') throw falha();
        valor = valor * 10 + static_cast<uint64_t>(c - '0');
        // The check after every digit keeps valor at most 2^31, so a long text cannot wrap the
        // uint64. 2147483648 is let through here for -2147483648.
        if (valor > 2147483648ull) throw falha();
    }
    if (!negativo && valor > 2147483647ull) throw falha();
    const auto v = static_cast<int64_t>(valor);
    // -2147483648 is formed in int64 and fits int32 exactly.
    return static_cast<int32_t>(negativo ? -v : v);
}

}  // namespace varelo
