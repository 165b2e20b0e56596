/*
 * Converts between cell values and text. It sorts number formats into date, time or number, turns
 * Excel serials into TDateTime and into text, and parses ISO dates as well as dates in the
 * locale's short format. It also writes numbers as plain text and converts between column letters
 * and numbers. FormatoData keeps, per thread, the last short date format it parsed into fields and
 * separators, which TextoParaData then matches against. NumeroParaTexto first tries
 * NumeroSimplesParaTexto, which copies the stored digits and only swaps the decimal separator, and
 * falls back to FloatToStr.
 */
#include "platform/xlsx/XlsxTexto.h"

#include "platform/Exceptions.h"

#include <fmt/format.h>

#include <cctype>
#include <cmath>
#include <ctime>
#include <vector>

namespace varelo::xlsx {

namespace {

char Minuscula(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }
bool EhDigito(char c) { return c >= '0' && c <= '9'; }

// Last day that our dates (and Excel's) can hold: 31/12/9999.
constexpr double kUltimoDia = 2958465.0;
// Added to serials of the 1904 date system to reach the 1900-based value: a 1904 serial of 0
// becomes 1462.
constexpr double kDias1904 = 1462.0;

}  // namespace

// Built-in ids 14 to 17 and 22 are dates, and 18 to 21 and 45 to 47 are times. Any other id below
// 164 is a number. Ids from 164 up are custom and give nullopt, so their code must be read
// instead.
std::optional<TClasseFormato> ClasseFormatoEmbutido(uint32_t numFmtId) {
    if ((numFmtId >= 14 && numFmtId <= 17) || numFmtId == 22) return TClasseFormato::Data;
    if ((numFmtId >= 18 && numFmtId <= 21) || (numFmtId >= 45 && numFmtId <= 47)) return TClasseFormato::Hora;
    if (numFmtId < 164) return TClasseFormato::Numero;
    return std::nullopt;
}

// Examples: "dd/mm/yyyy" gives d, m, y, which is Data. "hh:mm" gives h then m, read as minutes
// because it follows h, which is Hora. "[h]:mm:ss" gives elapsed h, then m and s, which is Hora.
// "0.00" gives no tokens, which is Numero. Only the first section, up to ';', is looked at.
TClasseFormato ClassificarCodigoFormato(std::string_view codigo) {
    // Tokens of the first section: 'd', 'y', 'm', 'h', 's' and 'a' for AM/PM;
    // elapsed brackets give 'h', 'm' (always minutes) or 's'.
    struct Token {
        char tipo;
        bool decorrido;
    };
    std::vector<Token> tokens;
    size_t i = 0;
    const size_t n = codigo.size();
    while (i < n) {
        const char c = codigo[i];
        if (c == ';') break;
        if (c == '"') {
            const size_t fim = codigo.find('"', i + 1);
            // A quoted literal is skipped whole; an unclosed quote ends the scan.
            i = fim == std::string_view::npos ? n : fim + 1;
            continue;
        }
        // Escape, padding and fill each take the next character, so the 'd' in "\d" is not read as
        // a day.
        if (c == '\\' || c == '_' || c == '*') {
            i += 2;
            continue;
        }
        // "[h]", "[mm]" or "[ss]" count as elapsed time only when every letter inside is the same
        // h, m or s. Brackets such as a colour or a locale tag add no token.
        if (c == '[') {
            const size_t fim = codigo.find(']', i + 1);
            const std::string_view dentro = codigo.substr(i + 1, (fim == std::string_view::npos ? n : fim) - i - 1);
            if (!dentro.empty()) {
                const char l = Minuscula(dentro[0]);
                bool decorrido = l == 'h' || l == 'm' || l == 's';
                for (char d : dentro) decorrido = decorrido && Minuscula(d) == l;
                if (decorrido) tokens.push_back({l, true});
            }
            i = fim == std::string_view::npos ? n : fim + 1;
            continue;
        }
        const char l = Minuscula(c);
        if (l == 'a') {
            // "AM/PM" (five characters) or "A/P" (three) marks a time. The substr size test keeps
            // the index reads within the string. Any other 'a' is skipped.
            if (codigo.substr(i, 5).size() == 5 && Minuscula(codigo[i + 1]) == 'm' && codigo[i + 2] == '/' &&
                Minuscula(codigo[i + 3]) == 'p' && Minuscula(codigo[i + 4]) == 'm') {
                tokens.push_back({'a', false});
                i += 5;
                continue;
            }
            if (i + 2 < n && codigo[i + 1] == '/' && Minuscula(codigo[i + 2]) == 'p') {
                tokens.push_back({'a', false});
                i += 3;
                continue;
            }
            ++i;
            continue;
        }
        if (l == 'd' || l == 'y' || l == 'm' || l == 'h' || l == 's') {
            // A run of one letter is a single token: "yyyy" gives one 'y'.
            size_t j = i;
            while (j < n && Minuscula(codigo[j]) == l) ++j;
            tokens.push_back({l, false});
            i = j;
            continue;
        }
        ++i;
    }
    bool data = false, hora = false;
    for (size_t k = 0; k < tokens.size(); ++k) {
        switch (tokens[k].tipo) {
            case 'd':
            case 'y': data = true; break;
            case 'h':
            case 's':
            case 'a': hora = true; break;
            case 'm': {
                // 'm' means minutes when it is elapsed, follows h or precedes s: "mm:ss" is Hora,
                // while "d-mmm" is Data.
                const bool minutos = tokens[k].decorrido || (k > 0 && tokens[k - 1].tipo == 'h') ||
                                     (k + 1 < tokens.size() && tokens[k + 1].tipo == 's');
                (minutos ? hora : data) = true;
                break;
            }
            default: break;
        }
    }
    // Date wins over time: "dd/mm/yyyy hh:mm" is Data.
    if (data) return TClasseFormato::Data;
    if (hora) return TClasseFormato::Hora;
    return TClasseFormato::Numero;
}

// A built-in date or time id decides at once. Otherwise a custom code, if one is given, decides
// even when the id is a built-in number format.
TClasseFormato ClassificarFormato(uint32_t numFmtId, const std::string* codigoPersonalizado) {
    if (const auto embutido = ClasseFormatoEmbutido(numFmtId); embutido && *embutido != TClasseFormato::Numero) {
        return *embutido;
    }
    if (codigoPersonalizado != nullptr) return ClassificarCodigoFormato(*codigoPersonalizado);
    return TClasseFormato::Numero;
}

std::optional<TDateTime> SerialParaDateTime(double serial, bool data1904) {
    // NaN, infinities and negative serials give nullopt.
    if (!std::isfinite(serial) || serial < 0) return std::nullopt;
    double valor = serial;
    if (data1904) {
        valor = serial + kDias1904;
    } else if (serial >= 1 && serial < 60) {
        valor = serial + 1;
    }
    // Serial 60, Excel's 29/02/1900, stays 60: our 28/02/1900 with its time.
    if (valor >= kUltimoDia + 1) return std::nullopt;
    return valor;
}

std::string DataHoraParaTexto(TDateTime valor, TClasseFormato classe, const TFormatSettings& fs) {
    // Whole seconds, rounded: 10:29:59.6 reads 10:30:00, as Excel shows it.
    const auto segundos = static_cast<int64_t>(std::llround(valor * 86400.0));
    // Examples: 0.4375 is 37800 s, so dia is 0 and a Hora value shows only its time. 45000.5 shows
    // date and time. A value landing exactly on midnight shows only the date.
    const int64_t dia = segundos / 86400;
    const bool temHora = segundos % 86400 != 0;
    const TDateTime arredondado = static_cast<double>(dia) + static_cast<double>(segundos % 86400) / 86400.0;
    if (classe == TClasseFormato::Hora && dia == 0) return FormatarHora(arredondado, fs);
    std::string texto = FormatarData(arredondado, fs);
    if (temHora) {
        texto += ' ';
        texto += FormatarHora(arredondado, fs);
    }
    return texto;
}

namespace {

// Takes exactly `digitos` digits. i moves only on success, though valor may be partly written on
// failure.
bool LerInteiroFixo(std::string_view t, size_t& i, size_t digitos, int& valor) {
    if (i + digitos > t.size()) return false;
    valor = 0;
    for (size_t k = 0; k < digitos; ++k) {
        if (!EhDigito(t[i + k])) return false;
        valor = valor * 10 + (t[i + k] - '0');
    }
    i += digitos;
    return true;
}

// Gregorian leap rule: century years are leap only when divisible by 400.
bool DataValida(int ano, int mes, int dia) {
    static constexpr int kDiasMes[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (ano < 1 || ano > 9999 || mes < 1 || mes > 12 || dia < 1) return false;
    const bool bissexto = (ano % 4 == 0 && ano % 100 != 0) || ano % 400 == 0;
    return dia <= kDiasMes[mes - 1] + (mes == 2 && bissexto ? 1 : 0);
}

// "hh:mm:ss(.fff)" at i; seconds and fraction optional.
bool LerHoraIso(std::string_view t, size_t& i, TDataHora& d) {
    // Hours and minutes are required. The fraction is rounded to milliseconds and capped at 999:
    // ".9996" rounds to 1000 and becomes 999, so it never carries into the seconds.
    if (!LerInteiroFixo(t, i, 2, d.Hora) || i >= t.size() || t[i] != ':') return false;
    ++i;
    if (!LerInteiroFixo(t, i, 2, d.Minuto)) return false;
    if (i < t.size() && t[i] == ':') {
        ++i;
        if (!LerInteiroFixo(t, i, 2, d.Segundo)) return false;
        if (i < t.size() && t[i] == '.') {
            ++i;
            double fracao = 0, escala = 0.1;
            const size_t inicio = i;
            while (i < t.size() && EhDigito(t[i])) fracao += (t[i++] - '0') * escala, escala /= 10;
            if (i == inicio) return false;
            d.Milissegundo = static_cast<int>(std::lround(fracao * 1000));
            if (d.Milissegundo >= 1000) d.Milissegundo = 999;
        }
    }
    return d.Hora < 24 && d.Minuto < 60 && d.Segundo < 60;
}

}  // namespace

// Text with ':' at index 2 is a time alone, set on the day below and classed Hora. Anything else
// must be yyyy-mm-dd, optionally followed by Thh:mm, :ss and a fraction, and then a 'Z' that is
// accepted and ignored. classe is written only on success.
std::optional<TDateTime> LerDataIso(std::string_view t, TClasseFormato& classe) {
    TDataHora d;
    size_t i = 0;
    if (t.size() >= 3 && t[2] == ':') {
        if (!LerHoraIso(t, i, d) || i != t.size()) return std::nullopt;
        classe = TClasseFormato::Hora;
        d.Ano = 1899, d.Mes = 12, d.Dia = 30;
        return CodificarDataHora(d);
    }
    if (!LerInteiroFixo(t, i, 4, d.Ano) || i >= t.size() || t[i++] != '-' || !LerInteiroFixo(t, i, 2, d.Mes) ||
        i >= t.size() || t[i++] != '-' || !LerInteiroFixo(t, i, 2, d.Dia) || !DataValida(d.Ano, d.Mes, d.Dia)) {
        return std::nullopt;
    }
    if (i < t.size() && t[i] == 'T') {
        ++i;
        if (!LerHoraIso(t, i, d)) return std::nullopt;
    }
    if (i < t.size() && t[i] == 'Z') ++i;
    if (i != t.size()) return std::nullopt;
    classe = TClasseFormato::Data;
    return CodificarDataHora(d);
}

namespace {

// The short date format as a sequence of fields and the literal texts between them.
struct TFormatoData {
    // separadores always has one more entry than campos: separadores[0] comes before the first
    // field and separadores[k + 1] after field k. "dd/mm/yyyy" gives d2, m2 and y4 with "", "/",
    // "/" and "".
    struct Campo {
        char tipo;  // 'd', 'm', 'y'
        int largura;
    };
    std::string Formato;
    std::vector<Campo> campos;
    std::vector<std::string> separadores;
};

// The format of the last call, read again only when it changes: a sheet's
// dates all come with the same one.
const TFormatoData& FormatoData(const std::string& f) {
    // thread_local, so threads that use different formats do not overwrite each other. lido is
    // cleared before rebuilding, so a rebuild cut short by an exception is redone on the next
    // call.
    thread_local TFormatoData formato{"", {}, {}};
    thread_local bool lido = false;
    if (lido && formato.Formato == f) return formato;
    lido = false;
    formato.Formato = f;
    auto& campos = formato.campos;
    auto& separadores = formato.separadores;
    campos.clear();
    separadores.assign(1, std::string());
    for (size_t i = 0; i < f.size();) {
        const char l = Minuscula(f[i]);
        if (l == 'd' || l == 'm' || l == 'y') {
            size_t j = i;
            while (j < f.size() && Minuscula(f[j]) == l) ++j;
            campos.push_back({l, static_cast<int>(j - i)});
            separadores.emplace_back();
            i = j;
        } else if (f[i] == '\'' || f[i] == '"') {
            const size_t fim = f.find(f[i], i + 1);
            separadores.back() += f.substr(i + 1, (fim == std::string::npos ? f.size() : fim) - i - 1);
            i = fim == std::string::npos ? f.size() : fim + 1;
        } else {
            separadores.back() += f[i++];
        }
    }
    lido = true;
    return formato;
}

}  // namespace

// Leading blanks are skipped, then the text must follow the fields and separators of
// fs.ShortDateFormat, then an optional time and trailing blanks. Every mismatch raises
// EConvertError, and so does a format with no d, m or y field.
TDateTime TextoParaData(const std::string& texto, const TFormatSettings& fs) {
    auto falha = [&]() { return EConvertError(fmt::format("'{}' is not a valid date", texto)); };
    const TFormatoData& formato = FormatoData(fs.ShortDateFormat);
    const auto& campos = formato.campos;
    const auto& separadores = formato.separadores;
    if (campos.empty()) throw falha();

    const std::string_view t = texto;
    size_t i = 0;
    while (i < t.size() && t[i] == ' ') ++i;
    if (t.compare(i, separadores[0].size(), separadores[0]) != 0) throw falha();
    i += separadores[0].size();
    int ano = -1, mes = -1, dia = -1;
    for (size_t k = 0; k < campos.size(); ++k) {
        const size_t inicio = i;
        int valor = 0;
        const size_t maximo = campos[k].tipo == 'y' ? 4 : 2;
        while (i < t.size() && EhDigito(t[i]) && i - inicio < maximo) valor = valor * 10 + (t[i++] - '0');
        const size_t digitos = i - inicio;
        if (digitos == 0) throw falha();
        if (campos[k].tipo == 'y') {
            if (digitos <= 2) {
                // Two-digit years fall in the window of 50 years around the current one.
                const std::time_t agora = std::time(nullptr);
                std::tm partes{};
                localtime_r(&agora, &partes);
                const int atual = partes.tm_year + 1900;
                // With the current year at 2030, the base is 1980 / 100 * 100 = 1900. So "80"
                // gives 1980, while "79" gives 1979, which is below 1980 and becomes 2079: the
                // window runs from 1980 to 2079.
                valor += (atual - 50) / 100 * 100;
                if (valor < atual - 50) valor += 100;
            }
            ano = valor;
        } else if (campos[k].tipo == 'm') {
            mes = valor;
        } else {
            dia = valor;
        }
        const std::string& sep = separadores[k + 1];
        const bool ultimo = k + 1 == campos.size();
        // Separators between fields are required; the one after the last field may be absent.
        if (t.compare(i, sep.size(), sep) == 0) {
            i += sep.size();
        } else if (!ultimo) {
            throw falha();
        }
    }
    // Each of year, month and day must have appeared; a format that repeats a field keeps the last
    // value.
    if (ano < 0 || mes < 0 || dia < 0 || !DataValida(ano, mes, dia)) throw falha();
    TDataHora d;
    d.Ano = ano, d.Mes = mes, d.Dia = dia;

    // An optional time after blanks: hours, then minutes, seconds and milliseconds.
    const size_t antesBrancos = i;
    while (i < t.size() && t[i] == ' ') ++i;
    // A time is read only after at least one blank. "h", "h:mm" or "h:mm:ss" are accepted, with
    // the locale's time separator or ':'.
    if (i < t.size() && i > antesBrancos) {
        const std::string& sepHora = fs.TimeSeparator.empty() ? std::string(":") : fs.TimeSeparator;
        int partes[3] = {0, 0, 0};
        int lidas = 0;
        while (lidas < 3) {
            const size_t inicio = i;
            int valor = 0;
            while (i < t.size() && EhDigito(t[i]) && i - inicio < 2) valor = valor * 10 + (t[i++] - '0');
            if (i == inicio) throw falha();
            partes[lidas++] = valor;
            if (lidas < 3 && t.compare(i, sepHora.size(), sepHora) == 0) {
                i += sepHora.size();
            } else {
                break;
            }
        }
        int ms = 0;
        // Milliseconds come only after seconds, after '.' or the locale's decimal separator,
        // padded on the right: ".5" gives 500.
        if (lidas == 3 && i < t.size() &&
            (t[i] == '.' || t.compare(i, fs.DecimalSeparator.size(), fs.DecimalSeparator) == 0)) {
            i += t[i] == '.' ? 1 : fs.DecimalSeparator.size();
            const size_t inicio = i;
            while (i < t.size() && EhDigito(t[i]) && i - inicio < 3) ms = ms * 10 + (t[i++] - '0');
            if (i == inicio) throw falha();
            for (size_t k = i - inicio; k < 3; ++k) ms *= 10;
        }
        while (i < t.size() && t[i] == ' ') ++i;
        int hora = partes[0];
        // A suffix starting with A or P, with an optional M, needs an hour from 1 to 12: 12 AM
        // becomes 0, 12 PM stays 12 and 1 PM becomes 13.
        if (i < t.size()) {
            const char m = static_cast<char>(std::toupper(static_cast<unsigned char>(t[i])));
            if (m != 'A' && m != 'P') throw falha();
            ++i;
            if (i < t.size() && (t[i] == 'M' || t[i] == 'm')) ++i;
            if (hora < 1 || hora > 12) throw falha();
            hora = hora % 12 + (m == 'P' ? 12 : 0);
        }
        if (hora > 23 || partes[1] > 59 || partes[2] > 59) throw falha();
        d.Hora = hora, d.Minuto = partes[1], d.Segundo = partes[2], d.Milissegundo = ms;
    }
    while (i < t.size() && t[i] == ' ') ++i;
    // Anything left over makes the whole text invalid.
    if (i != t.size()) throw falha();
    return CodificarDataHora(d);
}

std::string NumeroParaTexto(std::string_view t, double valor, const TFormatSettings& fs) {
    std::string r;
    if (NumeroSimplesParaTexto(t, fs, r)) return r;
    return FloatToStr(valor, fs);
}

// Accepts only plain decimals: an optional '-', then 1 to 15 integer digits with no leading zero
// (a lone "0" excepted), then an optional fraction not ending in '0', with at most 15 significant
// digits. Examples: "12.5" gives "12,5" when ',' is the separator, while "1.50", "007", "1e5" and
// "0.0005" return false. r is changed only on success.
bool NumeroSimplesParaTexto(std::string_view t, const TFormatSettings& fs, std::string& r) {
    size_t i = 0;
    const bool negativo = !t.empty() && t[0] == '-';
    if (negativo) ++i;
    const size_t inicioInteiro = i;
    while (i < t.size() && EhDigito(t[i])) ++i;
    const size_t digitosInteiros = i - inicioInteiro;
    const bool inteiroZero = digitosInteiros == 1 && t[inicioInteiro] == '0';
    bool simples = digitosInteiros >= 1 && digitosInteiros <= 15 && (inteiroZero || t[inicioInteiro] != '0');
    size_t significativos = inteiroZero ? 0 : digitosInteiros;
    size_t posPonto = std::string_view::npos;
    if (simples && i < t.size() && t[i] == '.') {
        posPonto = i++;
        const size_t inicioFracao = i;
        while (i < t.size() && EhDigito(t[i])) ++i;
        const size_t digitosFracao = i - inicioFracao;
        // "1." with no fraction digits, or "1.50" with a trailing zero, goes to FloatToStr.
        simples = digitosFracao > 0 && t[i - 1] != '0';
        if (simples && inteiroZero) {
            // 0.000d is still written plainly; 0.0000d takes an exponent.
            size_t zeros = 0;
            while (zeros < digitosFracao && t[inicioFracao + zeros] == '0') ++zeros;
            simples = zeros <= 3;
            significativos = digitosFracao - zeros;
        } else {
            significativos += digitosFracao;
        }
    } else if (simples && inteiroZero && negativo) {
        simples = false;  // "-0" is written "0"
    }
    // Also rejects trailing characters such as an exponent, and more than 15 significant digits,
    // past what a double keeps exactly in decimal.
    if (!simples || i != t.size() || significativos > 15) return false;
    if (posPonto == std::string_view::npos) {
        // With no point, the text is already in the form wanted.
        r.assign(t);
        return true;
    }
    r.clear();
    r.reserve(t.size() + fs.DecimalSeparator.size());
    r.append(t.substr(0, posPonto));
    r.append(fs.DecimalSeparator);
    r.append(t.substr(posPonto + 1));
    return true;
}

// Bijective base 26: "A" is 1, "Z" 26, "AA" 27 and "XFD" 16384; lowercase is accepted. Empty text,
// more than three letters, any non-letter or a value above 16384 gives 0.
uint32_t ColunaDeLetras(std::string_view letras) {
    if (letras.empty() || letras.size() > 3) return 0;
    uint32_t coluna = 0;
    for (char c : letras) {
        const char u = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        if (u < 'A' || u > 'Z') return 0;
        coluna = coluna * 26 + static_cast<uint32_t>(u - 'A' + 1);
    }
    return coluna <= 16384 ? coluna : 0;
}

// Inverse of ColunaDeLetras: 28 gives 'B' from (27 % 26 = 1), then 27 / 26 = 1 gives 'A', so "AB".
// 0 gives "".
std::string LetrasDeColuna(uint32_t coluna) {
    std::string r;
    while (coluna > 0) {
        const uint32_t resto = (coluna - 1) % 26;
        r.insert(r.begin(), static_cast<char>('A' + resto));
        coluna = (coluna - 1) / 26;
    }
    return r;
}

}  // namespace varelo::xlsx
