/*
 * Resets every listed field, choosing the Zerar overload by each field's type, then sets
 * ValorVenda to "0.0".
 */
#include "model/Model.IMendes.Produto.h"

namespace varelo {

namespace {

void Zerar(std::string& campo) { campo.clear(); }
void Zerar(double& campo) { campo = 0; }

}  // namespace

void TModelIMendesProduto::InicializarPropriedades() {
#define VARELO_ZERAR_IMENDES(nome, tipo) Zerar(F##nome);
    VARELO_CAMPOS_IMENDES(VARELO_ZERAR_IMENDES)
#undef VARELO_ZERAR_IMENDES
    FValorVenda = "0.0";
}

}  // namespace varelo
