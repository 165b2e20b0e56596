#pragma once
// The preview of an import: what the sheet would change, before anything is
// written. The counts, where the preview's file went, and a table of every
// changed value (code, description, column, current value, new value) that
// sorts by a column (numbers by value, texts by collation) and filters by
// fiscal column. "Fechar" is the default button; "Importar" needs a click or
// its Alt shortcut.
#include "controller/Controller.Comparacao.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace varelo {

class TPresenterFormPrevia {
public:
    enum TColuna { Codigo, Descricao, Coluna, Atual, Novo, Quantidade };

    // `arquivo` is the sheet, `arquivoPrevia` the preview's own CSV.
    // `falhaArquivoPrevia`: why the CSV could not be written (then no `arquivoPrevia`).
    TPresenterFormPrevia(std::string arquivo, std::string arquivoPrevia, std::shared_ptr<const TComparacao> comparacao,
                         std::string falhaArquivoPrevia = {});

    // Texts of the dialog.
    static std::string Legenda();                 // "Pré-visualização da importação"
    static std::string Titulo();                  // "Prévia da importação (nada foi gravado…)"
    std::string TextoPlanilha() const;            // "Planilha: " + the sheet
    std::string TextoResumo() const;              // the counts, LF between lines
    std::string TextoArquivoPrevia() const;       // "Prévia gravada em " + the CSV, or why it was not
    static std::string TituloColuna(int coluna);  // the table's header
    // The filter's entries: "Todas as colunas", then each fiscal column by
    // its operator's name with its count of changes; entry i + 1 is fiscal
    // column i.
    std::vector<std::string> OpcoesFiltro() const;

    const std::string& Arquivo() const { return FArquivo; }
    // "Importar" is offered only when the sheet changes some product.
    bool PodeImportar() const { return FComparacao->ProdutosAlterados > 0; }

    // The visible rows (after the filter, in the chosen order).
    size_t Linhas() const { return FVisiveis.size(); }
    std::string Celula(size_t linha, int coluna) const;
    static bool AlinhadaADireita(int coluna) { return coluna == Codigo; }

    // Sorts by a column; ties keep the comparison's order (code, then column).
    void Ordenar(int coluna, bool ascendente);
    int ColunaOrdem() const { return FColunaOrdem; }
    bool Ascendente() const { return FAscendente; }
    // Only the rows of one entry of OpcoesFiltro (0: all).
    void Filtrar(int opcao);

    // How descriptions sort: the skin's collation of the operator's locale.
    // Given the texts, it returns their positions in collation order (a
    // stable order: equal texts keep theirs). Without it, by the texts' bytes.
    using TColacao = std::function<std::vector<uint32_t>(const std::vector<std::string>&)>;
    void DefinirColacao(TColacao colacao) { FColacao = std::move(colacao); }

private:
    struct TLinha {
        uint32_t Produto;
        uint32_t Valor;
    };
    // A row of a code that more than one line names: Valor is its index in
    // CodigosRepetidos.
    static constexpr uint32_t kRepetido = UINT32_MAX;
    static bool Repetido(const TLinha& l) { return l.Produto == kRepetido; }
    const TCodigoRepetido& RepetidoDe(const TLinha& l) const { return FComparacao->CodigosRepetidos[l.Valor]; }
    int32_t CodigoDe(const TLinha& l) const;
    // The changed product of a repeated code's row (its description), or kRepetido.
    uint32_t ProdutoDoRepetido(const TLinha& l) const { return FProdutoDoRepetido[l.Valor]; }
    const TProdutoAlterado& ProdutoDe(const TLinha& l) const { return FComparacao->Alteracoes[l.Produto]; }
    const TValorAlterado& ValorDe(const TLinha& l) const { return ProdutoDe(l).Valores[l.Valor]; }
    void Reordenar();

    std::string FArquivo;
    std::string FArquivoPrevia;
    std::string FFalhaArquivoPrevia;
    std::shared_ptr<const TComparacao> FComparacao;
    std::vector<TLinha> FTodas;
    std::vector<uint32_t> FProdutoDoRepetido;
    std::vector<TLinha> FVisiveis;
    std::vector<uint32_t> FOrdemDescricao;
    TColacao FColacao;
    int FColunaOrdem = Codigo;
    bool FAscendente = true;
};

}  // namespace varelo
