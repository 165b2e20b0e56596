#include "controller/Controller.Comparacao.h"

#include "dao/DAO.Orbel.Produto.h"

#include <algorithm>
#include <cstring>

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

namespace {

constexpr size_t kTamanhoBloco = size_t{4} << 20;

void Comprimento(std::string& destino, size_t n) {
    do {
        const auto grupo = static_cast<unsigned char>(n & 0x7f);
        n >>= 7;
        destino += static_cast<char>(grupo | (n ? 0x80 : 0));
    } while (n);
}

void Texto(std::string& destino, const std::string& t) {
    Comprimento(destino, t.size());
    destino += t;
}

std::string LerTexto(const char*& p) {
    size_t n = 0;
    for (int deslocamento = 0;; deslocamento += 7) {
        const auto b = static_cast<unsigned char>(*p++);
        n |= size_t{b & 0x7fu} << deslocamento;
        if (!(b & 0x80)) break;
    }
    p += n;
    return std::string(p - n, n);
}

}  // namespace

TAlteracoesCompactas::TAlteracoesCompactas() = default;
TAlteracoesCompactas::~TAlteracoesCompactas() = default;

// A product: its code (4 bytes), its description, the number of changed
// columns (1 byte), then each column's index and its two texts; texts after
// their length in 7-bit groups.
void TAlteracoesCompactas::Acrescentar(const TProdutoAlterado& produto) {
    FProduto.clear();
    char codigo[sizeof(int32_t)];
    std::memcpy(codigo, &produto.Codigo, sizeof codigo);
    FProduto.append(codigo, sizeof codigo);
    Texto(FProduto, produto.Descricao);
    FProduto += static_cast<char>(produto.Valores.size());
    for (const auto& v : produto.Valores) {
        FProduto += static_cast<char>(v.Coluna);
        Texto(FProduto, v.Atual);
        Texto(FProduto, v.Novo);
    }
    if (FBlocos.empty() || FTamanhoBloco - FUsadoNoBloco < FProduto.size()) {
        FTamanhoBloco = std::max(kTamanhoBloco, FProduto.size());
        FBlocos.push_back(std::make_unique<char[]>(FTamanhoBloco));
        FUsadoNoBloco = 0;
    }
    std::memcpy(FBlocos.back().get() + FUsadoNoBloco, FProduto.data(), FProduto.size());
    FInicios.push_back(uint64_t{FBlocos.size() - 1} << 32 | FUsadoNoBloco);
    FUsadoNoBloco += FProduto.size();
}

const char* TAlteracoesCompactas::Inicio(size_t i) const {
    const uint64_t inicio = FInicios.at(i);
    return FBlocos[static_cast<size_t>(inicio >> 32)].get() + (inicio & 0xffffffffu);
}

void TAlteracoesCompactas::Ordenar() {
    auto codigo = [this](uint64_t inicio) {
        int32_t c;
        std::memcpy(&c, FBlocos[static_cast<size_t>(inicio >> 32)].get() + (inicio & 0xffffffffu), sizeof c);
        return c;
    };
    std::sort(FInicios.begin(), FInicios.end(), [&](uint64_t a, uint64_t b) { return codigo(a) < codigo(b); });
}

TProdutoAlterado TAlteracoesCompactas::Produto(size_t i) const {
    const char* p = Inicio(i);
    TProdutoAlterado r;
    std::memcpy(&r.Codigo, p, sizeof r.Codigo);
    p += sizeof r.Codigo;
    r.Descricao = LerTexto(p);
    const auto n = static_cast<unsigned char>(*p++);
    r.Valores.resize(n);
    for (auto& v : r.Valores) {
        v.Coluna = static_cast<uint8_t>(*p++);
        v.Atual = LerTexto(p);
        v.Novo = LerTexto(p);
    }
    return r;
}

}  // namespace varelo
