#include "controller/Controller.Comparacao.Calculo.h"

#include "dao/DAO.Orbel.Produto.Csv.h"
#include "dao/DAO.Orbel.Produto.h"
#include "platform/AnsiText.h"
#include "platform/Exceptions.h"
#include "platform/RegionalSettings.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <optional>
#include <unordered_map>

namespace varelo {

namespace {

constexpr size_t kChave = kColunasFiscais;  // "codigo", after the fiscal columns

TDAOOrbelProduto& Dao() {
    if (!DAOOrbelProduto) throw Exception("O módulo de produtos não foi criado");
    return *DAOOrbelProduto;
}

// A number in the form an exact column of scale `escala` stores it, where
// every way of rounding agrees; none where the value lies so near a half of
// the last digit that the server's own rounding has to decide (its binary
// value and its shortest decimal text may round apart there).
std::optional<db::TDecimal> NaEscala(double v, int escala) {
    // Powers of ten from a table: pow() on every value of a whole shop's
    // sheet would cost more than reading the sheet.
    static const std::array<long double, 18> potencias = [] {
        std::array<long double, 18> p{};
        long double x = 1;
        for (auto& e : p) {
            e = x;
            x *= 10;
        }
        return p;
    }();
    if (!std::isfinite(v) || escala < 0 || escala > 17) return std::nullopt;
    const long double t = static_cast<long double>(v) * potencias[static_cast<size_t>(escala)];
    if (std::fabs(t) > 9.0e17L) return std::nullopt;
    const long double fracao = std::fabs(t - std::trunc(t));
    if (std::fabs(fracao - 0.5L) < 1e-6L) return std::nullopt;
    return db::TDecimal{static_cast<int64_t>(std::llround(t)), escala};
}

bool DecimaisIguais(const db::TDecimal& a, const db::TDecimal& b) {
    __int128 x = a.Digitos, y = b.Digitos;
    for (int e = a.Escala; e < b.Escala; ++e) x *= 10;
    for (int e = b.Escala; e < a.Escala; ++e) y *= 10;
    return x == y;
}

// The key of a server conversion: a column's precision and scale.
using TTipoExato = std::pair<int, int>;

class TComparador {
public:
    TComparador(const db::TLinhasCompactas& linhas, std::vector<db::TCampoInfo> campos) : FCampos(std::move(campos)) {
        if (FCampos.size() != kColunasFiscais) throw Exception("A tabela de produtos não tem as colunas fiscais");
        // The values near a half go to the server, once each, before any
        // row is read (one query at a time on the connection).
        std::map<TTipoExato, std::vector<double>> duvidosos;
        std::vector<db::TValor> linha;
        for (size_t l = 0; l < linhas.Tamanho(); ++l) {
            linhas.Ler(l, linha);
            for (size_t k = 0; k < kColunasFiscais; ++k) {
                const db::TCampoInfo& c = FCampos[k];
                if (c.Tipo != db::TTipoCampo::Decimal && c.Tipo != db::TTipoCampo::Inteiro) continue;
                const int escala = c.Tipo == db::TTipoCampo::Decimal ? c.Escala : 0;
                const db::TValor& v = linha[k];
                if (!v.EhFlutuante()) continue;
                if (!NaEscala(v.AsFloat(), escala)) duvidosos[{c.Precisao, escala}].push_back(v.AsFloat());
            }
        }
        for (auto& [tipo, valores] : duvidosos) {
            std::sort(valores.begin(), valores.end());
            valores.erase(std::unique(valores.begin(), valores.end()), valores.end());
            const auto convertidos = Dao().ConverterNoServidor(valores, tipo.first, tipo.second);
            auto& destino = FConvertidos[tipo];
            for (size_t i = 0; i < valores.size(); ++i) destino.emplace(valores[i], convertidos.at(i));
        }
    }

    // Whether `v`, the new value of column k, would change `atual`; when it
    // would, the new value as the backup would show it. Numbers are formatted
    // only for the columns that change: a whole shop's sheet holds millions.
    bool Muda(const db::TValor& atual, const db::TValor& v, size_t k, std::string& texto) const {
        const db::TCampoInfo& c = FCampos[k];
        // A NULL that the update fills (with 0 or an empty text, as the
        // server then holds it) is a change; only NULL over NULL is none.
        if (atual.EhNulo() || v.EhNulo()) {
            if (atual.EhNulo() && v.EhNulo()) return false;
            texto = v.EhNulo() ? std::string() : Novo(v, k);
            return true;
        }
        if (c.Tipo == db::TTipoCampo::Texto || !v.EhFlutuante()) {
            static const std::string vazio;
            const std::string* novo = std::get_if<std::string>(&v.Bruto());
            std::string convertido;
            if (!novo) {
                convertido = v.AsString();
                novo = &convertido;
            }
            const std::string* antes = std::get_if<std::string>(&atual.Bruto());
            std::string lido;
            if (!antes) {
                lido = atual.AsString();
                antes = &lido;
            }
            if (*antes == *novo) return false;
            texto = *novo;
            return true;
        }
        if (c.Tipo == db::TTipoCampo::Flutuante) {
            if (atual.AsFloat() == v.AsFloat()) return false;
            texto = ValorCsv(v, c, FormatSettings());
            return true;
        }
        const db::TDecimal guardado = Guardado(v, c);
        const db::TDecimal antes =
            atual.EhDecimal() ? std::get<db::TDecimal>(atual.Bruto()) : db::TDecimal{atual.AsLargeInt(), 0};
        if (DecimaisIguais(antes, guardado)) return false;
        texto = ValorCsv(c.Tipo == db::TTipoCampo::Decimal ? db::TValor(guardado) : db::TValor(guardado.Digitos), c,
                         FormatSettings());
        return true;
    }

    // The current value as the backup shows it; a NULL is told apart by the
    // caller, and has no text.
    static std::string Atual(const db::TValor& v, const db::TCampoInfo& c) {
        if (v.EhNulo()) return {};
        if (c.Tipo == db::TTipoCampo::Texto) return v.AsString();
        return ValorCsv(v, c, FormatSettings());
    }

    // The new value of column k as the server will hold it, as the backup would show it.
    std::string Novo(const db::TValor& v, size_t k) const {
        const db::TCampoInfo& c = FCampos[k];
        if (c.Tipo == db::TTipoCampo::Texto || !v.EhFlutuante()) return v.EhNulo() ? std::string() : v.AsString();
        if (c.Tipo == db::TTipoCampo::Flutuante) return ValorCsv(v, c, FormatSettings());
        const db::TDecimal guardado = Guardado(v, c);
        return ValorCsv(c.Tipo == db::TTipoCampo::Decimal ? db::TValor(guardado) : db::TValor(guardado.Digitos), c,
                        FormatSettings());
    }

    const std::vector<db::TCampoInfo>& Campos() const { return FCampos; }

private:
    // A number as an exact column (or a whole one) of the server stores it.
    db::TDecimal Guardado(const db::TValor& v, const db::TCampoInfo& c) const {
        const int escala = c.Tipo == db::TTipoCampo::Decimal ? c.Escala : 0;
        if (const auto d = NaEscala(v.AsFloat(), escala)) return *d;
        const db::TValor& s = FConvertidos.at({c.Precisao, escala}).at(v.AsFloat());
        return s.EhDecimal() ? std::get<db::TDecimal>(s.Bruto()) : db::TDecimal{s.AsLargeInt(), 0};
    }

    std::vector<db::TCampoInfo> FCampos;
    std::map<TTipoExato, std::unordered_map<double, db::TValor>> FConvertidos;
};

}  // namespace

TComparacao CompararComProdutos(const db::TLinhasCompactas& linhas, const std::vector<size_t>& linhasOrigem,
                                bool paraAtualizar, size_t emMemoria) {
    TComparacao r;
    const size_t n = linhas.Tamanho();
    if (n == 0) return r;

    // Each row's code, sorted by code and then by row: the last row of a
    // code is the one that wins, as in the update. Pairs in a vector, not a
    // hash map, for a million rows.
    std::vector<std::pair<int32_t, uint32_t>> porCodigo(n);
    for (size_t l = 0; l < n; ++l) porCodigo[l] = {linhas.Valor(l, kChave).AsInteger(), static_cast<uint32_t>(l)};
    std::sort(porCodigo.begin(), porCodigo.end());
    auto origem = [&](size_t l) { return l < linhasOrigem.size() ? linhasOrigem[l] : l + 2; };
    std::vector<int32_t> codigos;
    std::vector<uint32_t> vencedora;  // the row that wins for codigos[i]
    for (size_t i = 0; i < n;) {
        size_t j = i + 1;
        while (j < n && porCodigo[j].first == porCodigo[i].first) ++j;
        if (j - i > 1) {
            TCodigoRepetido repetido{porCodigo[i].first, {}};
            for (size_t x = i; x < j; ++x) repetido.Linhas.push_back(origem(porCodigo[x].second));
            r.CodigosRepetidos.push_back(std::move(repetido));
        }
        codigos.push_back(porCodigo[i].first);
        vencedora.push_back(porCodigo[j - 1].second);
        i = j;
    }
    std::vector<std::pair<int32_t, uint32_t>>().swap(porCodigo);
    std::vector<char> encontrado(codigos.size(), 0);

    const TComparador comparador(linhas, Dao().CamposFiscais());
    const auto& campos = comparador.Campos();
    auto todas = std::make_shared<TAlteracoesCompactas>();
    std::string novo;
    std::vector<db::TValor> valores;
    TProdutoAlterado produto;
    Dao().ConsultarFiscais(codigos, paraAtualizar, [&](const db::TCursor& cursor) {
        const int32_t codigo = cursor.Valor(size_t{0}).AsInteger();
        const auto it = std::lower_bound(codigos.begin(), codigos.end(), codigo);
        if (it == codigos.end() || *it != codigo) return;
        const auto i = static_cast<size_t>(it - codigos.begin());
        if (encontrado[i]) return;
        encontrado[i] = 1;
        linhas.Ler(vencedora[i], valores);
        produto.Valores.clear();
        for (size_t k = 0; k < kColunasFiscais; ++k) {
            const db::TValor& atual = cursor.Valor(k + 2);
            if (!comparador.Muda(atual, valores[k], k, novo)) continue;
            produto.Valores.push_back(
                {static_cast<uint8_t>(k), TComparador::Atual(atual, campos[k]), novo, atual.EhNulo()});
            ++r.AlteracoesPorColuna[k];
        }
        if (produto.Valores.empty()) {
            ++r.ProdutosIguais;
            return;
        }
        produto.Codigo = codigo;
        const db::TValor& descricao = cursor.Valor(size_t{1});
        produto.Descricao = descricao.EhNulo() ? std::string() : descricao.AsString();
        r.TotalAlteracoes += produto.Valores.size();
        todas->Acrescentar(produto);
    });
    todas->Ordenar();
    r.ProdutosAlterados = todas->Tamanho();
    emMemoria = std::min(todas->Tamanho(), emMemoria);
    r.Alteracoes.reserve(emMemoria);
    for (size_t i = 0; i < emMemoria; ++i) r.Alteracoes.push_back(todas->Produto(i));
    r.TodasAlteracoes = std::move(todas);
    for (size_t i = 0; i < codigos.size(); ++i)
        if (!encontrado[i]) r.CodigosNaoEncontrados.push_back(codigos[i]);
    return r;
}

// The file, in three blocks separated by an empty line, so that a spreadsheet
// finds each as a table of its own (and filters the second by column):
//
//   "item";"valor"                      the summary: the file compared, the
//   "Arquivo";"...planilha.xlsx"        backup (reports only), the counts,
//   "Linhas lidas";120                  and per column the products changed
//   ...
//
//   "codigo";"descricao";"coluna";"rotulo";"valor_atual";"valor_novo"
//   1;"CAFÉ TORRADO 500G";"cest";"CEST";"1709600";"1709700"      one line per changed column
//   1;"CAFÉ TORRADO 500G";"icms_saida";"% ICMS PDV";18;12        (the column's name for
//                                                                machines, the operator's beside
//                                                                it), numbers bare as in the backup
//
//   "codigo";"situacao";"linhas"
//   9009;"não encontrado";""            codes not in `produtos`
//   42;"repetido";"3, 8"                codes named twice, with their lines (the later wins)
std::string GravarComparacaoCsv(const std::string& prefixo, const std::string& titulo, const std::string& arquivoOrigem,
                                const TComparacao& c, TDateTime momento) {
    return Dao().GravarArquivoCsv(
        prefixo,
        [&](TArquivoTextoAnsi& saida) {
            auto item = [&](const std::string& nome, const std::string& valor) {
                saida.EscreverLinha(TextoCsv(nome) + ";" + valor);
            };
            auto numero = [](size_t v) { return std::to_string(v); };
            item("item", TextoCsv("valor"));
            item(titulo, TextoCsv(arquivoOrigem));
            if (!c.ArquivoBackup.empty()) item("Backup", TextoCsv(c.ArquivoBackup));
            item("Linhas lidas", numero(c.LinhasLidas));
            item("Linhas ignoradas (status P)", numero(c.LinhasIgnoradas));
            item("Produtos alterados", numero(c.ProdutosAlterados));
            item("Produtos já iguais", numero(c.ProdutosIguais));
            item("Códigos repetidos", numero(c.CodigosRepetidos.size()));
            item("Códigos não encontrados", numero(c.CodigosNaoEncontrados.size()));
            for (size_t k = 0; k < kColunasFiscais; ++k)
                item("Produtos com " + RotuloColunaFiscal(k) + " alterado (" + ColunasFiscais()[k] + ")",
                     numero(c.AlteracoesPorColuna[k]));

            saida.EscreverLinha("");
            saida.EscreverLinha(R"("codigo";"descricao";"coluna";"rotulo";"valor_atual";"valor_novo")");
            auto escreverProduto = [&](const TProdutoAlterado& p) {
                const std::string inicio = std::to_string(p.Codigo) + ";" + TextoCsv(p.Descricao) + ";";
                for (const auto& v : p.Valores) {
                    // Numbers bare, as the backup writes them, unless the column
                    // held a text that would break the line.
                    auto valor = [&](const std::string& t) {
                        const bool bare =
                            ColunaFiscalNumerica(v.Coluna) && t.find_first_of(";\"\t\r\n") == std::string::npos;
                        return bare ? t : TextoCsv(t);
                    };
                    // A NULL is an empty field, apart from an empty text ("").
                    saida.EscreverLinha(inicio + TextoCsv(ColunasFiscais()[v.Coluna]) + ";" +
                                        TextoCsv(RotuloColunaFiscal(v.Coluna)) + ";" +
                                        (v.AtualNulo ? std::string() : valor(v.Atual)) + ";" + valor(v.Novo));
                }
            };
            if (c.TodasAlteracoes) {
                for (size_t i = 0; i < c.TodasAlteracoes->Tamanho(); ++i)
                    escreverProduto(c.TodasAlteracoes->Produto(i));
            } else {
                for (const auto& p : c.Alteracoes) escreverProduto(p);
            }

            saida.EscreverLinha("");
            saida.EscreverLinha(R"("codigo";"situacao";"linhas")");
            for (int32_t codigo : c.CodigosNaoEncontrados) {
                saida.EscreverLinha(std::to_string(codigo) + ";" + TextoCsv("não encontrado") + ";" + TextoCsv(""));
            }
            for (const auto& rep : c.CodigosRepetidos) {
                std::string linhas;
                for (size_t l : rep.Linhas) linhas += (linhas.empty() ? "" : ", ") + std::to_string(l);
                saida.EscreverLinha(std::to_string(rep.Codigo) + ";" + TextoCsv("repetido") + ";" + TextoCsv(linhas));
            }
        },
        momento);
}

}  // namespace varelo
