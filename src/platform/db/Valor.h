#pragma once
// Values that travel to and from the servers: parameters and result columns.
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace varelo::db {

enum class TTipoCampo {
    Inteiro,    // whole numbers (any width)
    Decimal,    // exact decimal with precision and scale
    Flutuante,  // binary floating point
    Texto,      // character data and text blobs
};

struct TCampoInfo {
    std::string Nome;  // as the server reports it (Firebird upper-cases unquoted aliases)
    TTipoCampo Tipo = TTipoCampo::Texto;
    int Precisao = 0;  // Decimal: total digits
    int Escala = 0;    // Decimal: digits after the point
};

// An exact decimal: Digitos * 10^-Escala.
struct TDecimal {
    int64_t Digitos = 0;
    int Escala = 0;
    double ComoDouble() const;
    std::string ComoTexto() const;  // "12.5000", "-0.0100"
    bool operator==(const TDecimal&) const = default;
};

// NULL, an integer, an exact decimal, a floating-point number or a text
// (UTF-8). Reading NULL as a number or a text raises EConvertError naming the
// field: a NULL is never taken silently for 0 or "".
class TValor {
public:
    TValor() = default;  // NULL
    TValor(int64_t v) : FValor(v) {}
    TValor(int v) : FValor(int64_t{v}) {}
    TValor(double v) : FValor(v) {}
    TValor(TDecimal v) : FValor(v) {}
    TValor(std::string v) : FValor(std::move(v)) {}
    TValor(const char* v) : FValor(std::string(v)) {}
    static TValor Nulo() { return TValor(); }

    bool EhNulo() const { return std::holds_alternative<std::monostate>(FValor); }
    bool EhInteiro() const { return std::holds_alternative<int64_t>(FValor); }
    bool EhFlutuante() const { return std::holds_alternative<double>(FValor); }
    bool EhDecimal() const { return std::holds_alternative<TDecimal>(FValor); }
    bool EhTexto() const { return std::holds_alternative<std::string>(FValor); }

    // `campo` names the value in the conversion error.
    std::string AsString(std::string_view campo = {}) const;
    int64_t AsLargeInt(std::string_view campo = {}) const;
    int32_t AsInteger(std::string_view campo = {}) const;
    double AsFloat(std::string_view campo = {}) const;

    // Direct access for the drivers.
    const std::variant<std::monostate, int64_t, double, TDecimal, std::string>& Bruto() const { return FValor; }

    bool operator==(const TValor&) const = default;

private:
    std::variant<std::monostate, int64_t, double, TDecimal, std::string> FValor;
};

// Named parameter values of one execution; names match without regard to case.
class TParametros {
public:
    TParametros() = default;
    TParametros(std::initializer_list<std::pair<std::string, TValor>> valores);
    TParametros& Definir(std::string_view nome, TValor valor);
    // nullptr when the name was never given a value.
    const TValor* Procurar(std::string_view nome) const;
    bool Vazio() const { return FNomes.empty(); }

private:
    std::vector<std::string> FNomes;  // upper-case
    std::vector<TValor> FValores;
};

// Parameter rows for the array execution of one statement: a fixed set of
// names and n rows of values, filled by row and name (every value starts NULL).
class TArrayParametros {
public:
    explicit TArrayParametros(std::vector<std::string> nomes, size_t linhas = 0);
    void DefinirTamanho(size_t linhas);
    size_t Tamanho() const { return FLinhas; }
    const std::vector<std::string>& Nomes() const { return FNomes; }
    // Index of a name (case-insensitive); raises EFDException when unknown.
    size_t IndiceDe(std::string_view nome) const;
    TValor& Valor(size_t linha, size_t indice);
    const TValor& Valor(size_t linha, size_t indice) const;
    TValor& Valor(size_t linha, std::string_view nome) { return Valor(linha, IndiceDe(nome)); }

private:
    std::vector<std::string> FNomes;  // upper-case
    size_t FLinhas = 0;
    std::vector<TValor> FValores;  // row-major
};

}  // namespace varelo::db
