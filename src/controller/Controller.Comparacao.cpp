#include "controller/Controller.Comparacao.h"

#include "dao/DAO.Orbel.Produto.h"

namespace varelo {

const std::array<const char*, kColunasFiscais>& ColunasFiscais() {
    // The update's own names, so that the two lists cannot drift apart.
    static const std::array<const char*, kColunasFiscais> colunas = [] {
        std::array<const char*, kColunasFiscais> r{};
        const auto& nomes = TDAOOrbelProduto::NomesAtualizacao();
        for (size_t k = 0; k < kColunasFiscais; ++k) r[k] = nomes.at(k).c_str();
        return r;
    }();
    return colunas;
}

bool ColunaFiscalNumerica(size_t coluna) {
    switch (coluna) {
        case 2:   // ipi
        case 8:   // perpis
        case 9:   // percofins
        case 13:  // icms_saida
        case 14:  // reducao_base
        case 15:  // reducao_basest
        case 16:  // aliquotadapauta
        case 17:  // mvasubstituicao
        case 19:  // aliquotaicmdesoneracao
        case 20:  // perdiferimento
        case 21:  // pfundocombatepobreza
        case 22:  // pfcpst
            return true;
        default: return false;
    }
}

}  // namespace varelo
