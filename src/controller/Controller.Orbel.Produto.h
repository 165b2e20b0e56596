#pragma once
// Collects the ERP products of an import and hands them, all at once, to the
// product data module; asks it for the CSV files.
#include "model/Model.Orbel.Produto.h"

#include <cstddef>
#include <memory>
#include <string>

namespace varelo {

class IControllerOrbelProduto {
public:
    virtual ~IControllerOrbelProduto() = default;
    // The current product: the one the last NovoProduto made; none before.
    virtual TModelOrbelProduto* Produto() = 0;
    virtual TListaProdutosOrbel& Produtos() = 0;
    virtual std::shared_ptr<IControllerOrbelProduto> NovoProduto() = 0;
    virtual std::shared_ptr<IControllerOrbelProduto> AdicionarProduto() = 0;
    virtual std::shared_ptr<IControllerOrbelProduto> AtualizarProdutos() = 0;
    // Returns the controller; the name of the file written is in UltimoArquivo,
    // the products it holds in UltimosProdutos.
    virtual std::shared_ptr<IControllerOrbelProduto> ExportarProdutos(const std::string& ACaminhoBase,
                                                                      bool ABackup) = 0;
    virtual const std::string& UltimoArquivo() const = 0;
    virtual size_t UltimosProdutos() const = 0;
};

class TControllerOrbelProduto : public IControllerOrbelProduto,
                                public std::enable_shared_from_this<TControllerOrbelProduto> {
public:
    static std::shared_ptr<IControllerOrbelProduto> New();

    TModelOrbelProduto* Produto() override { return FProduto; }
    TListaProdutosOrbel& Produtos() override { return FProdutos; }
    std::shared_ptr<IControllerOrbelProduto> NovoProduto() override;
    std::shared_ptr<IControllerOrbelProduto> AdicionarProduto() override;
    std::shared_ptr<IControllerOrbelProduto> AtualizarProdutos() override;
    std::shared_ptr<IControllerOrbelProduto> ExportarProdutos(const std::string& ACaminhoBase, bool ABackup) override;
    const std::string& UltimoArquivo() const override { return FUltimoArquivo; }
    size_t UltimosProdutos() const override { return FUltimosProdutos; }

private:
    TModelOrbelProduto* FProduto = nullptr;
    TListaProdutosOrbel FProdutos;
    // A product made by NovoProduto and not yet appended: owned here so that
    // it is freed when a conversion fails before AdicionarProduto.
    std::unique_ptr<TModelOrbelProduto> FNovo;
    std::string FUltimoArquivo;
    size_t FUltimosProdutos = 0;
};

}  // namespace varelo
