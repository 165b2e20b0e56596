/*
 * Puts a product's tax codes into their stored form. Each of these setters first reduces its input
 * to digits with SomenteNumeros; NCM and CEST stop there, while CFOP and tax situation then get
 * the fixed shapes built by the two static Forma functions.
 */
#include "model/Model.Orbel.Produto.h"

#include "util/Util.Funcoes.h"

namespace varelo {

std::shared_ptr<IModelOrbelProduto> TModelOrbelProduto::New() { return std::make_shared<TModelOrbelProduto>(); }

std::string TModelOrbelProduto::FormaCFOP(const std::string& valor) {
    const std::string digitos = SomenteNumeros(valor);
    // First digit, a point, the last three; a short code stands whole for the last three.
    const std::string inicio = digitos.substr(0, 1);
    // Example: "5102" gives "5" + "." + "102" = "5.102"; "51" is shorter than three, so it gives
    // "5.51".
    const std::string fim = digitos.size() < 3 ? digitos : digitos.substr(digitos.size() - 3);
    return inicio + "." + fim;
}

std::string TModelOrbelProduto::FormaSituacaoTributaria(const std::string& valor) {
    // The leading zero pads a two-digit code to three, "60" -> "060". A longer code keeps its last
    // three: "0102" -> "00102" -> "102".
    const std::string codigo = "0" + SomenteNumeros(valor);
    return codigo.size() < 3 ? codigo : codigo.substr(codigo.size() - 3);
}

void TModelOrbelProduto::SetSituacao_Tributaria(const std::string& v) {
    FSituacao_Tributaria = FormaSituacaoTributaria(v);
}
void TModelOrbelProduto::SetCodigoNCM(const std::string& v) { FCodigoNCM = SomenteNumeros(v); }
void TModelOrbelProduto::SetCFOP(const std::string& v) { FCFOP = FormaCFOP(v); }
void TModelOrbelProduto::SetCFOPEntrada(const std::string& v) { FCFOPEntrada = FormaCFOP(v); }
void TModelOrbelProduto::SetCEST(const std::string& v) { FCEST = SomenteNumeros(v); }

}  // namespace varelo
