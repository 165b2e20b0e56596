/*
 * Builds the products of an import one at a time and hands the whole list to DAOOrbelProduto in a
 * single call, or asks that module for an export file. NovoProduto creates a product that FNovo
 * owns and FProduto points at, and AdicionarProduto moves it into FProdutos. ExportarProdutos
 * keeps the file's name and product count for UltimoArquivo and UltimosProdutos. Each call returns
 * the controller itself so that calls can be chained, and shared_from_this requires the controller
 * to be owned by a shared_ptr, as New makes it.
 */
#include "controller/Controller.Orbel.Produto.h"

#include "dao/DAO.Orbel.Produto.h"
#include "platform/Exceptions.h"

namespace varelo {

std::shared_ptr<IControllerOrbelProduto> TControllerOrbelProduto::New() {
    return std::make_shared<TControllerOrbelProduto>();
}

std::shared_ptr<IControllerOrbelProduto> TControllerOrbelProduto::NovoProduto() {
    // A product that was never appended is freed here when NovoProduto is called again. FProduto
    // keeps pointing at the object even after AdicionarProduto moves it into the list.
    FNovo = std::make_unique<TModelOrbelProduto>();
    FProduto = FNovo.get();
    return shared_from_this();
}

std::shared_ptr<IControllerOrbelProduto> TControllerOrbelProduto::AdicionarProduto() {
    // Each product goes into the list once; the list is then its only owner.
    if (FNovo) FProdutos.push_back(std::move(FNovo));
    return shared_from_this();
}

std::shared_ptr<IControllerOrbelProduto> TControllerOrbelProduto::AtualizarProdutos() {
    // When the module is missing, the call fails before anything is sent, and the list stays as it
    // was.
    if (!DAOOrbelProduto) throw Exception("O módulo de produtos não foi criado");
    DAOOrbelProduto->AtualizarProdutos(FProdutos);
    return shared_from_this();
}

std::shared_ptr<IControllerOrbelProduto> TControllerOrbelProduto::ExportarProdutos(const std::string& ACaminhoBase,
                                                                                   bool ABackup) {
    if (!DAOOrbelProduto) throw Exception("O módulo de produtos não foi criado");
    // The result is taken whole before either field changes, so a throwing export leaves the
    // previous file name and count in place.
    const TArquivoExportado r = DAOOrbelProduto->ExportarProdutos(ACaminhoBase, ABackup);
    FUltimoArquivo = r.Nome;
    FUltimosProdutos = r.Produtos;
    return shared_from_this();
}

}  // namespace varelo
