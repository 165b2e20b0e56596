/*
 * Keeps a row's column texts in one xlsx::TLinhaTextos, checks every position against
 * TotalColunas, trims on read and stores on write as given. The name table is built from the same
 * column macro as the accessors, so a name's position always matches its column.
 */
#include "model/Model.Linha.h"

#include "platform/Exceptions.h"
#include "platform/Text.h"

#include <algorithm>

namespace varelo {

namespace {

void ValidarPosicao(int k) {
    if (k < 0 || k >= TLinha::TotalColunas) throw EArgumentOutOfRangeException("Argument out of range");
}

}  // namespace

std::string TLinha::Coluna(int k) const { return std::string(ColunaAparada(k)); }

std::string_view TLinha::ColunaAparada(int k) const {
    ValidarPosicao(k);
    std::string_view texto = FColunas.Celula(static_cast<size_t>(k));
    while (!texto.empty() && EhBrancoOuControle(texto.front())) texto.remove_prefix(1);
    while (!texto.empty() && EhBrancoOuControle(texto.back())) texto.remove_suffix(1);
    return texto;
}

void TLinha::SetColuna(int k, std::string valor) {
    ValidarPosicao(k);
    const auto indice = static_cast<size_t>(k);
    // An empty value past the stored entries returns without calling Definir, so the row does not
    // grow. For example, with 42 entries stored, SetColuna(60, "") changes nothing.
    if (indice >= FColunas.Total() && valor.empty()) return;
    FColunas.Definir(indice, valor);
}

void TLinha::AtribuirColunas(std::vector<std::string>&& valores) {
    // Entries past the 78th are cut off, and both buffers are reserved up front: the texts for the
    // exact sum of their lengths, the ends for one per column.
    const size_t total = std::min(valores.size(), static_cast<size_t>(TotalColunas));
    size_t tamanho = 0;
    for (size_t k = 0; k < total; ++k) tamanho += valores[k].size();
    xlsx::TLinhaTextos linha;
    linha.Textos.reserve(tamanho);
    linha.Fins.reserve(total);
    for (size_t k = 0; k < total; ++k) linha.Definir(k, valores[k]);
    // Swapping with an empty vector releases the caller's strings and capacity now, not when the
    // caller's vector is destroyed.
    std::vector<std::string>().swap(valores);
    FColunas = std::move(linha);
}

void TLinha::AtribuirColunas(xlsx::TLinhaTextos&& valores) {
    valores.Truncar(TotalColunas);
    FColunas = std::move(valores);
}

const std::array<std::string_view, TLinha::TotalColunas>& TLinha::NomesColunas() {
#define VARELO_NOME_LINHA(nome, k) #nome,
    static const std::array<std::string_view, TotalColunas> nomes = {VARELO_COLUNAS_LINHA(VARELO_NOME_LINHA)};
#undef VARELO_NOME_LINHA
    return nomes;
}

}  // namespace varelo
