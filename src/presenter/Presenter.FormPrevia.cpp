#include "presenter/Presenter.FormPrevia.h"

#include "platform/Exceptions.h"
#include "presenter/Presenter.Mensagens.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace varelo {

namespace {

// A value of a numeric column as a number: either decimal separator, blanks
// around it allowed. A text that is not a number (an empty or NULL value)
// sorts before every number.
double ValorNumerico(const std::string& texto) {
    std::string t = texto;
    std::replace(t.begin(), t.end(), ',', '.');
    const char* inicio = t.c_str();
    char* fim = nullptr;
    const double v = std::strtod(inicio, &fim);
    if (fim == inicio) return -HUGE_VAL;
    while (*fim == ' ') ++fim;
    return *fim == '\0' ? v : -HUGE_VAL;
}

}  // namespace

TPresenterFormPrevia::TPresenterFormPrevia(std::string arquivo, std::string arquivoPrevia,
                                           std::shared_ptr<const TComparacao> comparacao,
                                           std::string falhaArquivoPrevia)
    : FArquivo(std::move(arquivo)),
      FArquivoPrevia(std::move(arquivoPrevia)),
      FFalhaArquivoPrevia(std::move(falhaArquivoPrevia)),
      FComparacao(std::move(comparacao)) {
    if (!FComparacao) FComparacao = std::make_shared<TComparacao>();
    for (size_t p = 0; p < FComparacao->Alteracoes.size(); ++p)
        for (size_t v = 0; v < FComparacao->Alteracoes[p].Valores.size(); ++v)
            FTodas.push_back({static_cast<uint32_t>(p), static_cast<uint32_t>(v)});
    // A repeated code is shown among the changes, with its lines: the last
    // one wins, which the operator may not have meant.
    for (size_t r = 0; r < FComparacao->CodigosRepetidos.size(); ++r) {
        FTodas.push_back({kRepetido, static_cast<uint32_t>(r)});
        const auto& alteracoes = FComparacao->Alteracoes;
        const int32_t codigo = FComparacao->CodigosRepetidos[r].Codigo;
        const auto p = std::lower_bound(alteracoes.begin(), alteracoes.end(), codigo,
                                        [](const TProdutoAlterado& a, int32_t c) { return a.Codigo < c; });
        FProdutoDoRepetido.push_back(
            p != alteracoes.end() && p->Codigo == codigo ? static_cast<uint32_t>(p - alteracoes.begin()) : kRepetido);
    }
    FVisiveis = FTodas;
    Reordenar();
}

int32_t TPresenterFormPrevia::CodigoDe(const TLinha& l) const {
    return Repetido(l) ? RepetidoDe(l).Codigo : ProdutoDe(l).Codigo;
}

std::string TPresenterFormPrevia::Legenda() { return "Pré-visualização da importação"; }

std::string TPresenterFormPrevia::Titulo() { return "Prévia da importação (nada foi gravado no banco de dados)"; }

std::string TPresenterFormPrevia::TextoPlanilha() const { return "Planilha: " + FArquivo; }

std::string TPresenterFormPrevia::TextoResumo() const {
    std::string resumo;
    for (const auto& linha : LinhasResumoComparacao(*FComparacao)) resumo += (resumo.empty() ? "" : "\n") + linha;
    return resumo;
}

std::string TPresenterFormPrevia::TextoArquivoPrevia() const {
    if (FArquivoPrevia.empty() && !FFalhaArquivoPrevia.empty()) return TextoPreviaSemArquivo + FFalhaArquivoPrevia;
    return "Prévia gravada em " + FArquivoPrevia;
}

std::string TPresenterFormPrevia::TituloColuna(int coluna) {
    switch (coluna) {
        case Codigo: return "Código";
        case Descricao: return "Descrição";
        case Coluna: return "Coluna";
        case Atual: return "Valor atual";
        case Novo: return "Novo valor";
        default: return {};
    }
}

std::vector<std::string> TPresenterFormPrevia::OpcoesFiltro() const {
    std::vector<std::string> r{"Todas as colunas"};
    for (size_t i = 0; i < kColunasFiscais; ++i)
        r.push_back(RotuloColunaFiscal(i) + " (" + NumeroAgrupado(FComparacao->AlteracoesPorColuna[i]) + ")");
    return r;
}

std::string TPresenterFormPrevia::Celula(size_t linha, int coluna) const {
    if (linha >= FVisiveis.size()) return {};
    const TLinha& l = FVisiveis[linha];
    if (Repetido(l)) {
        const TCodigoRepetido& r = RepetidoDe(l);
        switch (coluna) {
            case Codigo: return std::to_string(r.Codigo);
            case Descricao: {
                const uint32_t p = ProdutoDoRepetido(l);
                return p == kRepetido ? std::string() : FComparacao->Alteracoes[p].Descricao;
            }
            case Coluna: return TextoCodigoRepetido;
            case Atual: return "linhas " + ListaDeLinhas(r.Linhas);
            case Novo: return r.Linhas.empty() ? std::string() : "vale a linha " + std::to_string(r.Linhas.back());
            default: return {};
        }
    }
    switch (coluna) {
        case Codigo: return std::to_string(ProdutoDe(l).Codigo);
        case Descricao: return ProdutoDe(l).Descricao;
        case Coluna: return RotuloColunaFiscal(ValorDe(l).Coluna);
        // A NULL the update fills is shown as such, apart from an empty text.
        case Atual: return ValorDe(l).AtualNulo ? std::string("(nulo)") : ValorDe(l).Atual;
        case Novo: return ValorDe(l).Novo;
        default: return {};
    }
}

void TPresenterFormPrevia::Ordenar(int coluna, bool ascendente) {
    FColunaOrdem = coluna;
    FAscendente = ascendente;
    Reordenar();
}

void TPresenterFormPrevia::Reordenar() {
    if (FColunaOrdem < 0 || FColunaOrdem >= Quantidade) return;
    const auto& produtos = FComparacao->Alteracoes;
    if (FColunaOrdem == Descricao && FOrdemDescricao.size() != produtos.size()) {
        // Each product's place in the collation order of the descriptions,
        // made once: comparing the texts through the locale at every step of
        // a sort of a whole shop's changes would keep the window busy.
        std::vector<std::string> descricoes;
        descricoes.reserve(produtos.size());
        for (const auto& p : produtos) descricoes.push_back(p.Descricao);
        std::vector<uint32_t> indices;
        if (FColacao) {
            indices = FColacao(descricoes);
        } else {
            indices.resize(produtos.size());
            for (size_t i = 0; i < indices.size(); ++i) indices[i] = static_cast<uint32_t>(i);
            std::stable_sort(indices.begin(), indices.end(),
                             [&](uint32_t x, uint32_t y) { return descricoes[x] < descricoes[y]; });
        }
        if (indices.size() != produtos.size()) throw Exception("Ordenação das descrições incompleta");
        FOrdemDescricao.assign(produtos.size(), 0);
        for (size_t i = 0; i < indices.size(); ++i) FOrdemDescricao[indices[i]] = static_cast<uint32_t>(i);
    }
    // A value column holds numbers or texts by its fiscal column: numbers
    // compare by value, texts by their bytes (codes such as CST and NCM).
    auto valor = [this](const TLinha& l, bool atual, const std::string*& texto, double& numero) {
        const TValorAlterado& v = ValorDe(l);
        texto = atual ? &v.Atual : &v.Novo;
        numero = ColunaFiscalNumerica(v.Coluna) ? ValorNumerico(*texto) : 0;
    };
    auto menorValor = [&](const TLinha& a, const TLinha& b, bool atual) {
        // The repeated codes after the values, by code.
        if (Repetido(a) || Repetido(b)) {
            if (Repetido(a) != Repetido(b)) return Repetido(b);
            return CodigoDe(a) < CodigoDe(b);
        }
        const bool na = ColunaFiscalNumerica(ValorDe(a).Coluna), nb = ColunaFiscalNumerica(ValorDe(b).Coluna);
        if (na != nb) return na;  // numbers before texts
        const std::string *ta, *tb;
        double va, vb;
        valor(a, atual, ta, va);
        valor(b, atual, tb, vb);
        if (na && va != vb) return va < vb;
        return *ta < *tb;
    };
    // A repeated code's row sorts by its product's description (first when
    // that product changes nothing) and after every fiscal column.
    auto OrdemDescricao = [this](const TLinha& l) -> int64_t {
        const uint32_t p = Repetido(l) ? ProdutoDoRepetido(l) : l.Produto;
        return p == kRepetido ? int64_t{-1} : int64_t{FOrdemDescricao[p]};
    };
    auto ColunaDe = [this](const TLinha& l) -> int { return Repetido(l) ? 1000 : ValorDe(l).Coluna; };
    // Ties keep the order of the comparison (by code, then by column).
    auto menor = [&](const TLinha& a, const TLinha& b) {
        switch (FColunaOrdem) {
            case Codigo: return CodigoDe(a) < CodigoDe(b);
            case Descricao: return OrdemDescricao(a) < OrdemDescricao(b);
            case Coluna: return ColunaDe(a) < ColunaDe(b);
            case Atual: return menorValor(a, b, true);
            default: return menorValor(a, b, false);
        }
    };
    std::stable_sort(FVisiveis.begin(), FVisiveis.end(),
                     [&](const TLinha& a, const TLinha& b) { return FAscendente ? menor(a, b) : menor(b, a); });
}

void TPresenterFormPrevia::Filtrar(int opcao) {
    FVisiveis.clear();
    const int coluna = opcao - 1;
    for (const TLinha& l : FTodas)
        if (coluna < 0 || (!Repetido(l) && ValorDe(l).Coluna == coluna)) FVisiveis.push_back(l);
    Reordenar();
}

}  // namespace varelo
