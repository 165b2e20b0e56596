/*
 * Converts TValor between its alternatives, raising EConvertError that names the field when the
 * value is NULL or unreadable. It also holds the named values of TParametros and the row-major
 * grid of TArrayParametros. Every name is upper-cased with MaiusculasAscii when stored and when
 * looked up, so "cod" and "COD" reach the same value, and lookups are linear scans of the name
 * vector.
 */
#include "platform/db/Valor.h"

#include "platform/Text.h"
#include "platform/db/Erros.h"

#include <cmath>
#include <cstdio>
#include <limits>

namespace varelo::db {

namespace {

[[noreturn]] void FalharNulo(std::string_view campo, const char* tipo) {
    std::string nome = campo.empty() ? std::string("(sem nome)") : std::string(campo);
    throw EConvertError("O campo \"" + nome + "\" é nulo e não pode ser lido como " + tipo);
}

[[noreturn]] void FalharConversao(std::string_view campo, const std::string& valor, const char* tipo) {
    std::string nome = campo.empty() ? std::string("(sem nome)") : std::string(campo);
    throw EConvertError("O valor '" + valor + "' do campo \"" + nome + "\" não é um " + tipo + " válido");
}

// Multiplies out 10^e; an e of 0 or less gives 1.
int64_t Potencia10(int e) {
    int64_t p = 1;
    for (int i = 0; i < e; ++i) p *= 10;
    return p;
}

}  // namespace

double TDecimal::ComoDouble() const { return static_cast<double>(Digitos) / std::pow(10.0, Escala); }

std::string TDecimal::ComoTexto() const {
    // A zero or negative scale multiplies out: Digitos 125, Escala -2 gives "12500".
    if (Escala <= 0) return std::to_string(Digitos * Potencia10(-Escala));
    const bool negativo = Digitos < 0;
    // Magnitude as unsigned so that the smallest int64 keeps its digits.
    uint64_t m = negativo ? 0 - static_cast<uint64_t>(Digitos) : static_cast<uint64_t>(Digitos);
    std::string d = std::to_string(m);
    // Pads on the left so a digit stays before the point: Digitos -1, Escala 2 gives "1", then
    // "001", then "0.01", then "-0.01".
    if (d.size() <= static_cast<size_t>(Escala)) d.insert(0, static_cast<size_t>(Escala) + 1 - d.size(), '0');
    d.insert(d.size() - static_cast<size_t>(Escala), ".");
    return negativo ? "-" + d : d;
}

std::string TValor::AsString(std::string_view campo) const {
    switch (FValor.index()) {
        // FalharNulo never returns, so these cases need no return or break.
        case 0: FalharNulo(campo, "texto");
        case 1: return std::to_string(std::get<int64_t>(FValor));
        case 2: {
            char buf[64];
            // Up to 15 significant digits with trailing zeros dropped: 0.1 gives "0.1".
            std::snprintf(buf, sizeof buf, "%.15g", std::get<double>(FValor));
            return buf;
        }
        case 3: return std::get<TDecimal>(FValor).ComoTexto();
        default: return std::get<std::string>(FValor);
    }
}

int64_t TValor::AsLargeInt(std::string_view campo) const {
    switch (FValor.index()) {
        case 0: FalharNulo(campo, "inteiro");
        case 1: return std::get<int64_t>(FValor);
        case 2: {
            double d = std::get<double>(FValor);
            // Rejects NaN, infinities and values outside about ±9.2e18 before rounding half away
            // from zero.
            if (!std::isfinite(d) || d < -9.2e18 || d > 9.2e18) FalharConversao(campo, AsString(), "inteiro");
            return static_cast<int64_t>(std::llround(d));
        }
        case 3: {
            const TDecimal& x = std::get<TDecimal>(FValor);
            if (x.Escala <= 0) return x.Digitos * Potencia10(-x.Escala);
            int64_t p = Potencia10(x.Escala);
            // Rounds half away from zero: Digitos 125, Escala 1 gives q 12, r 5, and 2*5 >= 10
            // makes it 13; Digitos -125 gives -13.
            int64_t q = x.Digitos / p, r = x.Digitos % p;
            if (2 * (r < 0 ? -r : r) >= p) q += (x.Digitos < 0 ? -1 : 1);
            return q;
        }
        default: {
            const std::string& s = std::get<std::string>(FValor);
            size_t i = 0;
            while (i < s.size() && static_cast<unsigned char>(s[i]) <= 32) ++i;
            size_t f = s.size();
            while (f > i && static_cast<unsigned char>(s[f - 1]) <= 32) --f;
            std::string t = s.substr(i, f - i);
            if (t.empty()) FalharConversao(campo, s, "inteiro");
            size_t k = (t[0] == '-' || t[0] == '+') ? 1 : 0;
            if (k == t.size()) FalharConversao(campo, s, "inteiro");
            for (size_t j = k; j < t.size(); ++j)
                if (t[j] < '0' || t[j] > '9') FalharConversao(campo, s, "inteiro");
            // stoll still throws when the digits exceed int64, and that becomes the same
            // conversion error.
            try {
                return std::stoll(t);
            } catch (const std::exception&) {
                FalharConversao(campo, s, "inteiro");
            }
        }
    }
}

int32_t TValor::AsInteger(std::string_view campo) const {
    int64_t v = AsLargeInt(campo);
    // The message shows the 64-bit value that was read, not the original text.
    if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max())
        FalharConversao(campo, std::to_string(v), "inteiro de 32 bits");
    return static_cast<int32_t>(v);
}

double TValor::AsFloat(std::string_view campo) const {
    switch (FValor.index()) {
        case 0: FalharNulo(campo, "número");
        case 1: return static_cast<double>(std::get<int64_t>(FValor));
        case 2: return std::get<double>(FValor);
        case 3: return std::get<TDecimal>(FValor).ComoDouble();
        default: {
            const std::string& s = std::get<std::string>(FValor);
            try {
                size_t fim = 0;
                // The whole text must be consumed, so "1.5x" fails.
                double d = std::stod(s, &fim);
                if (fim == s.size()) return d;
            } catch (const std::exception&) {
            }
            FalharConversao(campo, s, "número");
        }
    }
}

TParametros::TParametros(std::initializer_list<std::pair<std::string, TValor>> valores) {
    // A later pair with the same name, in any case, overwrites an earlier one.
    for (const auto& [n, v] : valores) Definir(n, v);
}

TParametros& TParametros::Definir(std::string_view nome, TValor valor) {
    std::string n = MaiusculasAscii(nome);
    for (size_t i = 0; i < FNomes.size(); ++i)
        if (FNomes[i] == n) {
            // A repeated name replaces its value in place and keeps its first position.
            FValores[i] = std::move(valor);
            return *this;
        }
    FNomes.push_back(std::move(n));
    FValores.push_back(std::move(valor));
    return *this;
}

const TValor* TParametros::Procurar(std::string_view nome) const {
    std::string n = MaiusculasAscii(nome);
    for (size_t i = 0; i < FNomes.size(); ++i)
        if (FNomes[i] == n) return &FValores[i];
    return nullptr;
}

TArrayParametros::TArrayParametros(std::vector<std::string> nomes, size_t linhas) {
    for (auto& n : nomes) FNomes.push_back(MaiusculasAscii(n));
    DefinirTamanho(linhas);
}

void TArrayParametros::DefinirTamanho(size_t linhas) {
    FLinhas = linhas;
    // Every value is reset to NULL, even ones already filled; with no names the vector stays
    // empty.
    FValores.assign(linhas * FNomes.size(), TValor());
}

size_t TArrayParametros::IndiceDe(std::string_view nome) const {
    std::string n = MaiusculasAscii(nome);
    for (size_t i = 0; i < FNomes.size(); ++i)
        if (FNomes[i] == n) return i;
    throw EFDException("Parâmetro '" + std::string(nome) + "' não encontrado");
}

TValor& TArrayParametros::Valor(size_t linha, size_t indice) {
    if (linha >= FLinhas || indice >= FNomes.size())
        throw EFDException("Linha " + std::to_string(linha) + " fora do array de parâmetros");
    // Row-major: with 3 names, row 2, index 1 sits at 7.
    return FValores[linha * FNomes.size() + indice];
}

const TValor& TArrayParametros::Valor(size_t linha, size_t indice) const {
    // Reuses the bounds check of the non-const overload; the const_cast only reaches it and
    // nothing is modified.
    return const_cast<TArrayParametros*>(this)->Valor(linha, indice);
}

}  // namespace varelo::db
