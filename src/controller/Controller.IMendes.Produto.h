#pragma once
// Turns the rows of an IMendes spreadsheet into IMendes product records: checks
// the 42 column titles of the header row, drops it, skips the lines with status
// "P" and converts the cells of every other line.
#include "model/Model.IMendes.Produto.h"
#include "model/Model.Linha.h"

#include <cstddef>
#include <memory>
#include <vector>

namespace varelo {

using TListaIMendesProdutos = std::vector<std::unique_ptr<TModelIMendesProduto>>;

class IControllerIMendesProduto {
public:
    virtual ~IControllerIMendesProduto() = default;

    // Checks the header of APlanilha, removes it from the list (freeing it) and
    // appends one record per product line to the controller's records.
    // Returns the controller itself.
    virtual std::shared_ptr<IControllerIMendesProduto> FromExcel(TListaLinhas& APlanilha) = 0;

    // Converts every record by the tax rules and writes all products in one
    // update (also when there are none). Returns the controller itself.
    virtual std::shared_ptr<IControllerIMendesProduto> ToOrbel() = 0;

    // The records made, in sheet order.
    virtual const TListaIMendesProdutos& Produtos() const = 0;

    // Products handed to the update by the last ToOrbel.
    virtual size_t ProdutosGravados() const = 0;
};

class TControllerIMendesProduto : public IControllerIMendesProduto,
                                  public std::enable_shared_from_this<TControllerIMendesProduto> {
public:
    static std::shared_ptr<IControllerIMendesProduto> New();

    TControllerIMendesProduto() = default;
    ~TControllerIMendesProduto() override = default;

    std::shared_ptr<IControllerIMendesProduto> FromExcel(TListaLinhas& APlanilha) override;
    std::shared_ptr<IControllerIMendesProduto> ToOrbel() override;
    const TListaIMendesProdutos& Produtos() const override { return FProdutos; }
    size_t ProdutosGravados() const override { return FProdutosGravados; }

    // The 42 titles of the header, column A to AP, exactly as IMendes writes them.
    static const std::vector<std::string>& TitulosCabecalho();

    // For a sheet read as it streams in, one row at a time, with the same
    // checks and messages as FromExcel. Cells as the reader gives them
    // (untrimmed; a row record trims them).
    // The header row: Exception "Coluna ... não esperada" as ValidarCabecalho,
    // followed by the column's letter and the title expected there.
    static void ValidarCabecalhoLinha(const xlsx::TLinhaTextos& ALinha);
    // Whether a product line is skipped (status "P").
    static bool LinhaIgnorada(const xlsx::TLinhaTextos& ALinha);
    // Every field of M from a product line; a cell that does not convert
    // raises Exception with the conversion's message, as FromExcel, then a
    // line saying where the cell is (LugarNaPlanilha). `ALinhaPlanilha`: the
    // line as the spreadsheet numbers it (the header is line 1).
    static void PreencherDaLinha(const xlsx::TLinhaTextos& ALinha, TModelIMendesProduto& M, size_t ALinhaPlanilha);
    // "Na linha 150 da planilha, coluna X ("% ICMS PDV")."
    static std::string LugarNaPlanilha(size_t ALinhaPlanilha, size_t AColuna);
    // The sheet's letter of a column counted from 0: A, ..., Z, AA, ...
    static std::string LetraColuna(size_t AColuna);

private:
    TListaLinhas& ValidarCabecalho(TListaLinhas& APlanilha);

    TListaIMendesProdutos FProdutos;
    size_t FProdutosGravados = 0;
};

}  // namespace varelo
