#pragma once
// What an import or a restore changes: the current values of the 23 fiscal
// columns of the products it names, set against the values it would write.
// A preview reports it without writing; an import or a restore measures it
// inside its own transaction, before its update, and writes it as its report.
#include "platform/db/LinhasCompactas.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace varelo {

inline constexpr size_t kColunasFiscais = 23;

// The fiscal columns of table `produtos` that an import writes, in the
// update's order, by their (lower-case) names.
const std::array<const char*, kColunasFiscais>& ColunasFiscais();
// Whether the column holds a number (the others hold texts).
bool ColunaFiscalNumerica(size_t coluna);
// The operator's name of a fiscal column (its index in ColunasFiscais()): the
// IMendes sheet's own title where it has one.
std::string RotuloColunaFiscal(size_t coluna);

// One column of one product whose value changes, both values as texts in the
// form the backup CSV writes them (numbers with the regional decimal separator).
// A NULL current value is a change of its own: the update writes 0 or an
// empty text over it.
struct TValorAlterado {
    uint8_t Coluna = 0;  // index into ColunasFiscais()
    std::string Atual;   // empty when AtualNulo
    std::string Novo;
    bool AtualNulo = false;  // the column holds NULL now
};

struct TProdutoAlterado {
    int32_t Codigo = 0;
    std::string Descricao;
    std::vector<TValorAlterado> Valores;  // in column order
};

// A product code that more than one line of the sheet names: the later line wins.
struct TCodigoRepetido {
    int32_t Codigo = 0;
    std::vector<size_t> Linhas;  // the lines as the spreadsheet numbers them (the header is line 1)
};

// Every product that changes, packed: a first import changes most columns
// of every product of the shop, a million products with a dozen changes
// each, which as TProdutoAlterado objects would take gigabytes.
class TAlteracoesCompactas {
public:
    TAlteracoesCompactas();
    ~TAlteracoesCompactas();
    TAlteracoesCompactas(const TAlteracoesCompactas&) = delete;
    TAlteracoesCompactas& operator=(const TAlteracoesCompactas&) = delete;

    void Acrescentar(const TProdutoAlterado& produto);
    // Puts the products in order of code (codes are unique here).
    void Ordenar();
    size_t Tamanho() const { return FProdutos.Tamanho(); }
    TProdutoAlterado Produto(size_t i) const;

private:
    void Valor(const std::string& texto, size_t lugar);
    std::string LerValor(const char*& p) const;

    db::TBlocosRegistros FProdutos;
    std::string FProduto;  // the product being packed
    // The values' texts met so far, each once: a column changes from and to
    // few distinct texts ("99" to "01" in a million products), and a small
    // number in their place takes a byte or two instead of the text's own.
    std::vector<std::string> FTextos;
    std::unordered_map<std::string, uint32_t> FIndiceTextos;
    // The last text kept once of each column's current and new value: most
    // products repeat it, and comparing it costs less than finding it.
    struct TUltimo {
        std::string Texto;
        uint32_t Indice = 0;
        bool Guardado = false;
    };
    std::array<TUltimo, 2 * 256> FUltimos{};  // by column (any byte) and value
};

// How many changed products a preview keeps unpacked in Alteracoes, for its
// window; the file lists all of them.
inline constexpr size_t kProdutosAlteradosEmMemoria = 10000;

struct TComparacao {
    size_t LinhasLidas = 0;                         // product lines of the sheet (or the backup), header excluded
    size_t LinhasIgnoradas = 0;                     // lines with status "P" (none in a backup)
    size_t ProdutosAlterados = 0;                   // products found whose values change
    size_t ProdutosIguais = 0;                      // products found whose values are already those
    std::vector<TCodigoRepetido> CodigosRepetidos;  // by code
    std::vector<int32_t> CodigosNaoEncontrados;     // codes not in `produtos`, ascending
    std::array<size_t, kColunasFiscais> AlteracoesPorColuna{};  // products changed per column
    std::vector<TProdutoAlterado> Alteracoes;                   // by code; the first ones only (none after an update)
    size_t TotalAlteracoes = 0;                                 // changed columns of every product
    // Every product that changes, by code; when absent, Alteracoes holds all.
    std::shared_ptr<const TAlteracoesCompactas> TodasAlteracoes;
    std::string ArquivoBackup;  // the backup written before the update (reports only)
};

// The sheet's (or the backup's) distinct codes, found or not.
inline size_t CodigosDistintos(const TComparacao& c) {
    return c.ProdutosAlterados + c.ProdutosIguais + c.CodigosNaoEncontrados.size();
}
// Whether so many of its codes are missing from `produtos` that the file was
// likely made for another shop or another database: products deleted since
// the export the sheet came from are a few; a quarter of them is not that.
inline bool MuitosCodigosNaoEncontrados(const TComparacao& c) {
    return !c.CodigosNaoEncontrados.empty() && c.CodigosNaoEncontrados.size() * 4 >= CodigosDistintos(c);
}

}  // namespace varelo
