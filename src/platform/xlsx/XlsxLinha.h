#pragma once
// A row of cell texts in one piece: the texts one after another in a single
// string, and where each ends. A large sheet held this way costs about a
// third of the memory of one std::string per cell, and far fewer allocations.
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace varelo::xlsx {

struct TLinhaTextos {
    std::string Textos;
    // Cell k is Textos[Fins[k - 1], Fins[k]) (from 0 for the first cell).
    std::vector<uint32_t> Fins;

    size_t Total() const { return Fins.size(); }

    // Cell k; "" past the last one.
    std::string_view Celula(size_t k) const {
        if (k >= Fins.size()) return {};
        const uint32_t inicio = k == 0 ? 0 : Fins[k - 1];
        return std::string_view(Textos).substr(inicio, Fins[k] - inicio);
    }

    // Writes cell k; the cells before it, when new, are empty.
    void Definir(size_t k, std::string_view texto) {
        if (Textos.size() + texto.size() > UINT32_MAX) throw std::length_error("linha de planilha longa demais");
        if (k >= Fins.size()) {
            Fins.resize(k, static_cast<uint32_t>(Textos.size()));
            Textos.append(texto);
            Fins.push_back(static_cast<uint32_t>(Textos.size()));
            return;
        }
        const uint32_t inicio = k == 0 ? 0 : Fins[k - 1];
        const uint32_t tamanho = Fins[k] - inicio;
        Textos.replace(inicio, tamanho, texto);
        const auto diferenca = static_cast<int64_t>(texto.size()) - static_cast<int64_t>(tamanho);
        for (size_t i = k; i < Fins.size(); ++i) Fins[i] = static_cast<uint32_t>(Fins[i] + diferenca);
    }

    // n empty cells before the first: cell k becomes cell k + n.
    void InserirVaziasNoInicio(size_t n) { Fins.insert(Fins.begin(), n, 0u); }

    // Keeps the first n cells.
    void Truncar(size_t n) {
        if (n >= Fins.size()) return;
        Fins.resize(n);
        Textos.resize(n == 0 ? 0 : Fins.back());
    }
};

}  // namespace varelo::xlsx
