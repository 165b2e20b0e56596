#pragma once
// The module's tax rules: from an IMendes product to the ERP's tax fields.
#include "controller/Controller.IMendes.Produto.h"
#include "model/Model.Orbel.Produto.h"

#include <cstddef>
#include <memory>

namespace varelo {

// Applies the rules, in their order, to an empty ERP record. Raises
// EConvertError "'X' is not a valid integer value" for a CodigoInterno that is
// not a 32-bit whole number.
void AplicarRegrasFiscais(const TModelIMendesProduto& M, TModelOrbelProduto& P);

class IControllerOrbelProduto;

// Converts every record, in order, into a product list; writes nothing.
std::shared_ptr<IControllerOrbelProduto> ConverterProdutos(const TListaIMendesProdutos& produtos);

// Converts every record, in order, into a product list and writes the whole
// list in one update (also when it is empty). Returns the products written.
size_t ConverterEGravarProdutos(const TListaIMendesProdutos& produtos);

}  // namespace varelo
