#include "Model.Linha.h"

#include "Exceptions.h"
#include "Text.h"

namespace varelo {

namespace {

void ValidarPosicao(int k) {
    if (k < 0 || k >= TLinha::TotalColunas) throw EArgumentOutOfRangeException("Argument out of range");
}

}  // namespace

std::string TLinha::Coluna(int k) const {
    ValidarPosicao(k);
    const auto indice = static_cast<size_t>(k);
    return indice < FColunas.size() ? Trim(FColunas[indice]) : std::string();
}

void TLinha::SetColuna(int k, std::string valor) {
    ValidarPosicao(k);
    const auto indice = static_cast<size_t>(k);
    if (indice >= FColunas.size()) {
        if (valor.empty()) return;
        FColunas.resize(indice + 1);
    }
    FColunas[indice] = std::move(valor);
}

void TLinha::AtribuirColunas(std::vector<std::string>&& valores) {
    if (valores.size() > static_cast<size_t>(TotalColunas)) valores.resize(TotalColunas);
    FColunas = std::move(valores);
}

const std::array<std::string_view, TLinha::TotalColunas>& TLinha::NomesColunas() {
#define VARELO_NOME_LINHA(nome, k) #nome,
    static const std::array<std::string_view, TotalColunas> nomes = {VARELO_COLUNAS_LINHA(VARELO_NOME_LINHA)};
#undef VARELO_NOME_LINHA
    return nomes;
}

}  // namespace varelo
