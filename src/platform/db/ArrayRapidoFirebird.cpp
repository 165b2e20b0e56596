// Firebird 3 has no batch interface, and one execute per row over TCP costs a
// round trip each. Here the rows travel packed into one WIN1252 text
// parameter of an EXECUTE BLOCK, whose PSQL loop takes every row apart and
// runs the statement for it, in order: one round trip per block of rows.
//
// Packing: for every row, for every distinct parameter in order of first
// occurrence, four digits with the value's length in bytes followed by the
// value itself ("9999" and nothing for NULL). Numbers travel as the shortest
// text that reads back as the same double, or as whole numbers.
#include <algorithm>
#include <charconv>
#include <cstdio>

#include "AnsiText.h"
#include "db/ArrayRapidoInterno.h"

namespace varelo::db {

namespace {

constexpr size_t TamanhoParametro = 32000;  // bytes of the packed text parameter
constexpr size_t MaiorTexto = 8000;         // longer texts go row by row
constexpr const char* Nulo = "9999";

enum class TTipo { Inteiro, Flutuante, Texto };

std::string Comprimento(size_t n) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "%04zu", n);
    return buf;
}

// The statement with its "?" replaced by the block's variables.
std::string Corpo(const TSqlPreparado& prep, const std::vector<size_t>& variavelDe) {
    std::string r;
    size_t k = 0;
    char aspa = 0;
    for (char c : prep.Sql) {
        if (aspa) {
            if (c == aspa) aspa = 0;
            r += c;
        } else if (c == '\'' || c == '"') {
            aspa = c;
            r += c;
        } else if (c == '?') {
            r += ":\"P" + std::to_string(variavelDe.at(k++)) + "\"";
        } else {
            r += c;
        }
    }
    return r;
}

}  // namespace

bool ExecutarArrayFirebird(TConexao& conexao, std::string_view sql, const TArrayParametros& linhas,
                           const TOpcoesArrayRapido& opcoes, std::optional<size_t>& linhaComFalha) {
    const TSqlPreparado prep = ConverterParametros(sql);
    const size_t n = linhas.Tamanho();

    // Distinct parameters, each typed after its first value.
    std::vector<std::string> nomes;
    std::vector<size_t> variavelDe;
    for (const auto& p : prep.Parametros) {
        auto it = std::find(nomes.begin(), nomes.end(), p);
        variavelDe.push_back(static_cast<size_t>(it - nomes.begin()));
        if (it == nomes.end()) nomes.push_back(p);
    }
    std::vector<size_t> indices;
    std::vector<TTipo> tipos;
    for (const auto& nome : nomes) {
        const size_t indice = linhas.IndiceDe(nome);
        TTipo tipo = TTipo::Texto;
        for (size_t l = 0; l < n; ++l) {
            const TValor& v = linhas.Valor(l, indice);
            if (v.EhNulo()) continue;
            tipo = v.EhInteiro() ? TTipo::Inteiro : v.EhFlutuante() ? TTipo::Flutuante : TTipo::Texto;
            break;
        }
        for (size_t l = 0; l < n; ++l) {
            const TValor& v = linhas.Valor(l, indice);
            if (v.EhNulo()) continue;
            const bool igual = tipo == TTipo::Inteiro     ? v.EhInteiro()
                               : tipo == TTipo::Flutuante ? v.EhFlutuante()
                                                          : !(v.EhInteiro() || v.EhFlutuante() || v.EhDecimal());
            if (!igual) return false;  // mixed kinds: the general path
        }
        indices.push_back(indice);
        tipos.push_back(tipo);
    }

    std::string bloco =
        "execute block (\"D\" varchar(" + std::to_string(TamanhoParametro) + ") character set win1252 = :dados)\n"
        "as\n"
        "declare \"I\" integer = 1;\n"
        "declare \"T\" integer;\n"
        "declare \"L\" integer;\n";
    for (size_t k = 0; k < nomes.size(); ++k) {
        bloco += "declare \"P" + std::to_string(k) + "\" ";
        bloco += tipos[k] == TTipo::Inteiro     ? "bigint"
                 : tipos[k] == TTipo::Flutuante ? "double precision"
                                                : "varchar(" + std::to_string(MaiorTexto) + ") character set win1252";
        bloco += ";\n";
    }
    bloco += "begin\n  \"T\" = char_length(:\"D\");\n  while (:\"I\" < :\"T\") do\n  begin\n";
    for (size_t k = 0; k < nomes.size(); ++k) {
        const std::string v = "\"P" + std::to_string(k) + "\"";
        const std::string valor = "substring(:\"D\" from :\"I\" for :\"L\")";
        bloco += "    \"L\" = cast(substring(:\"D\" from :\"I\" for 4) as integer);\n    \"I\" = :\"I\" + 4;\n";
        bloco += "    if (:\"L\" = 9999) then " + v + " = null;\n    else begin\n      " + v + " = ";
        bloco += tipos[k] == TTipo::Inteiro     ? "cast(" + valor + " as bigint)"
                 : tipos[k] == TTipo::Flutuante ? "cast(" + valor + " as double precision)"
                                                : valor;
        bloco += ";\n      \"I\" = :\"I\" + :\"L\";\n    end\n";
    }
    bloco += "    " + Corpo(prep, variavelDe) + ";\n  end\nend";

    const std::vector<size_t> ordem = OrdemDeExecucao(linhas, opcoes);
    const size_t limite = opcoes.BytesPorLote ? std::min<size_t>(opcoes.BytesPorLote, TamanhoParametro) : TamanhoParametro;

    auto comandoBloco = conexao.Preparar(bloco);
    std::unique_ptr<TComando> comandoLinha;
    auto porLinha = [&](size_t de, size_t ate) {
        if (!comandoLinha) comandoLinha = conexao.Preparar(sql);
        ExecutarPorLinha(*comandoLinha, linhas, ordem, de, ate, linhaComFalha);
    };

    std::string dados, linha, ansi;
    size_t inicio = 0;   // first position of the block being packed
    size_t p = 0;
    auto enviar = [&](size_t fim) {
        if (fim == inicio) return;
        try {
            comandoBloco->Executar(TParametros{{"dados", TValor(AnsiParaUtf8(dados))}});
        } catch (const std::exception& e) {
            if (!ErroDeLinha(e)) throw;
            // The failed block left nothing behind (each statement is undone
            // as a whole); its rows run again one by one to name the failing one.
            porLinha(inicio, fim);
            throw;
        }
        dados.clear();
        inicio = fim;
    };
    char numero[64];
    while (p < n) {
        const size_t l = ordem[p];
        linha.clear();
        bool grandeDemais = false;
        for (size_t k = 0; k < nomes.size(); ++k) {
            const TValor& v = linhas.Valor(l, indices[k]);
            if (v.EhNulo()) {
                linha += Nulo;
                continue;
            }
            switch (tipos[k]) {
                case TTipo::Inteiro: {
                    auto [fim, erro] = std::to_chars(numero, numero + sizeof numero, v.AsLargeInt());
                    linha += Comprimento(static_cast<size_t>(fim - numero));
                    linha.append(numero, fim);
                    break;
                }
                case TTipo::Flutuante: {
                    auto [fim, erro] = std::to_chars(numero, numero + sizeof numero, v.AsFloat());
                    linha += Comprimento(static_cast<size_t>(fim - numero));
                    linha.append(numero, fim);
                    break;
                }
                case TTipo::Texto:
                    ansi = Utf8ParaAnsi(v.AsString());
                    if (ansi.size() > MaiorTexto) grandeDemais = true;
                    linha += Comprimento(ansi.size());
                    linha += ansi;
                    break;
            }
        }
        if (grandeDemais || linha.size() > limite) {
            // A row that does not fit a block runs by itself, in its place.
            enviar(p);
            porLinha(p, p + 1);
            inicio = ++p;
            continue;
        }
        if (dados.size() + linha.size() > limite) enviar(p);
        dados += linha;
        ++p;
    }
    enviar(n);
    return true;
}

}  // namespace varelo::db
