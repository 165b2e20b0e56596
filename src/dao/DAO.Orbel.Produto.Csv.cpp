#include "dao/DAO.Orbel.Produto.Csv.h"

#include "platform/AnsiText.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace varelo {

namespace {

// Precision of a column that declares none.
constexpr int PrecisaoPadrao = 18;

std::string Aspas(std::string_view texto) {
    std::string r;
    r.reserve(texto.size() + 2);
    r += '"';
    for (char c : texto) {
        if (c == '"') r += '"';
        r += c;
    }
    r += '"';
    return r;
}

// A number is quoted only when its text would break the line apart.
std::string NumeroNaLinha(std::string texto) {
    if (texto.find_first_of(";\"\t\r\n") != std::string::npos) return Aspas(texto);
    return texto;
}

std::string Decimal(const db::TDecimal& d, int precisao, const std::string& separador) {
    const bool negativo = d.Digitos < 0;
    // The magnitude of INT64_MIN does not fit in int64_t; unsigned holds it.
    uint64_t magnitude = negativo ? uint64_t{0} - static_cast<uint64_t>(d.Digitos) : static_cast<uint64_t>(d.Digitos);
    std::string digitos = std::to_string(magnitude);
    const int ponto = static_cast<int>(digitos.size()) - d.Escala;
    return FormatarNumeroGeral(negativo, std::move(digitos), ponto, precisao, separador);
}

// The shortest digits that read back as the same double.
std::string Flutuante(double v, int precisao, const std::string& separador) {
    if (std::isnan(v)) return "NAN";
    if (std::isinf(v)) return v > 0 ? "INF" : "-INF";
    if (v == 0) return "0";
    char buf[64];
    auto [fim, erro] = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific);
    std::string texto(buf, fim);  // "-1.25e+01"
    const bool negativo = texto[0] == '-';
    if (negativo) texto.erase(0, 1);
    const size_t e = texto.find('e');
    std::string digitos = texto.substr(0, 1);
    if (e > 2) digitos += texto.substr(2, e - 2);
    const int expoente = std::atoi(texto.c_str() + e + 1);
    return FormatarNumeroGeral(negativo, std::move(digitos), expoente + 1, precisao, separador);
}

}  // namespace

std::string FormatarNumeroGeral(bool negativo, std::string digitos, int ponto, int precisao,
                                const std::string& separador) {
    while (!digitos.empty() && digitos.front() == '0') {
        digitos.erase(0, 1);
        --ponto;
    }
    if (digitos.empty()) return "0";
    if (precisao > 0 && static_cast<int>(digitos.size()) > precisao) {
        const bool sobe = digitos[static_cast<size_t>(precisao)] >= '5';
        digitos.resize(static_cast<size_t>(precisao));
        if (sobe) {
            int i = precisao - 1;
            while (i >= 0 && digitos[static_cast<size_t>(i)] == '9') digitos[static_cast<size_t>(i--)] = '0';
            if (i >= 0) {
                ++digitos[static_cast<size_t>(i)];
            } else {
                digitos.insert(digitos.begin(), '1');
                digitos.pop_back();
                ++ponto;
            }
        }
    }
    while (digitos.size() > 1 && digitos.back() == '0') digitos.pop_back();

    std::string r = negativo ? "-" : "";
    if (ponto > precisao || ponto < -4) {
        r += digitos[0];
        if (digitos.size() > 1) r += separador + digitos.substr(1);
        r += 'E';
        const int expoente = ponto - 1;
        if (expoente < 0) r += '-';
        r += std::to_string(std::abs(expoente));
    } else if (ponto <= 0) {
        r += "0" + separador + std::string(static_cast<size_t>(-ponto), '0') + digitos;
    } else {
        const auto p = static_cast<size_t>(ponto);
        if (digitos.size() <= p)
            r += digitos + std::string(p - digitos.size(), '0');
        else
            r += digitos.substr(0, p) + separador + digitos.substr(p);
    }
    return r;
}

std::string ValorCsv(const db::TValor& valor, const db::TCampoInfo& campo, const TFormatSettings& fs) {
    using db::TTipoCampo;
    if (campo.Tipo == TTipoCampo::Texto) return valor.EhNulo() ? std::string("\"\"") : Aspas(valor.AsString());
    if (valor.EhNulo()) return {};
    if (valor.EhTexto()) return Aspas(valor.AsString());
    if (valor.EhInteiro()) return NumeroNaLinha(std::to_string(valor.AsLargeInt()));
    const int precisao = campo.Precisao > 0 ? campo.Precisao : PrecisaoPadrao;
    if (valor.EhDecimal())
        return NumeroNaLinha(Decimal(std::get<db::TDecimal>(valor.Bruto()), precisao, fs.DecimalSeparator));
    return NumeroNaLinha(Flutuante(valor.AsFloat(), precisao, fs.DecimalSeparator));
}

std::string CabecalhoCsv(const std::vector<db::TCampoInfo>& campos) {
    std::string r;
    for (size_t i = 0; i < campos.size(); ++i) {
        if (i) r += ';';
        r += Aspas(campos[i].Nome);
    }
    return r;
}

void GravarCsv(db::TCursor& cursor, const std::filesystem::path& arquivo, const TFormatSettings& fs) {
    TArquivoTextoAnsi saida(arquivo, TArquivoTextoAnsi::Modo::Criar);
    const auto& campos = cursor.Campos();
    saida.EscreverLinha(CabecalhoCsv(campos));
    std::string linha;
    while (cursor.Proximo()) {
        linha.clear();
        for (size_t i = 0; i < campos.size(); ++i) {
            if (i) linha += ';';
            linha += ValorCsv(cursor.Valor(i), campos[i], fs);
        }
        saida.EscreverLinha(linha);
    }
    saida.Fechar();
}

}  // namespace varelo
