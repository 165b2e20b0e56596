#include "controller/Controller.Comparacao.h"

#include "dao/DAO.Orbel.Produto.h"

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

std::string RotuloColunaFiscal(size_t coluna) {
    // In the order of ColunasFiscais(): the IMendes sheet's title of the
    // value each column takes, or what the column holds where the sheet has
    // no one title for it.
    static const std::array<const char*, kColunasFiscais> rotulos = {"NCM",           "CEST",
                                                                     "% IPI",         "CST IPI",
                                                                     "CST PIS Ent.",  "CST COFINS Ent.",
                                                                     "CST PIS Sai.",  "CST COFINS Sai.",
                                                                     "% PIS",         "% COFINS",
                                                                     "CFOP Compra",   "CFOP Venda",
                                                                     "CST/CSOSN",     "% ICMS PDV",
                                                                     "% Base ICMS",   "% Base ICMS ST",
                                                                     "% ICMS ST",     "IVA",
                                                                     "Cód.Benefício", "% Desoneração",
                                                                     "% Diferimento", "% FCP",
                                                                     "% FCP ST"};
    if (coluna < rotulos.size()) return rotulos[coluna];
    return std::to_string(coluna);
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

void Texto(std::string& destino, const std::string& t) {
    db::AcrescentarComprimento(destino, t.size());
    destino += t;
}

std::string LerTexto(const char*& p) {
    const auto n = static_cast<size_t>(db::LerComprimento(p));
    p += n;
    return std::string(p - n, n);
}

// A column's index is below 32; this bit of its byte marks a NULL current value.
constexpr uint8_t kAtualNulo = 0x80;
static_assert(kColunasFiscais < kAtualNulo);

int32_t CodigoDe(const char* p) {
    int32_t c;
    std::memcpy(&c, p, sizeof c);
    return c;
}

}  // namespace

TAlteracoesCompactas::TAlteracoesCompactas() = default;
TAlteracoesCompactas::~TAlteracoesCompactas() = default;

namespace {
// Texts kept once, at most: past them (a column of numbers that are all
// different) a text goes whole in every product, and the table stays small.
constexpr size_t kMaximoTextosGuardados = size_t{1} << 16;
}  // namespace

// A value's text: in 7-bit groups, a number whose lowest bit tells what
// follows; set, the rest is its index among the texts kept once; clear, the
// rest is its length, and its bytes follow.
void TAlteracoesCompactas::Valor(const std::string& texto, size_t lugar) {
    TUltimo& ultimo = FUltimos[lugar];
    if (!ultimo.Guardado || ultimo.Texto != texto) {
        auto it = FIndiceTextos.find(texto);
        if (it == FIndiceTextos.end() && FTextos.size() < kMaximoTextosGuardados) {
            it = FIndiceTextos.emplace(texto, static_cast<uint32_t>(FTextos.size())).first;
            FTextos.push_back(texto);
        }
        if (it == FIndiceTextos.end()) {
            db::AcrescentarComprimento(FProduto, uint64_t{texto.size()} << 1);
            FProduto += texto;
            return;
        }
        ultimo = {texto, it->second, true};
    }
    db::AcrescentarComprimento(FProduto, uint64_t{ultimo.Indice} << 1 | 1);
}

std::string TAlteracoesCompactas::LerValor(const char*& p) const {
    const uint64_t n = db::LerComprimento(p);
    if (n & 1) return FTextos.at(static_cast<size_t>(n >> 1));
    const auto tamanho = static_cast<size_t>(n >> 1);
    p += tamanho;
    return std::string(p - tamanho, tamanho);
}

// A product: its code (4 bytes), its description (after its length in 7-bit
// groups), the number of changed columns (1 byte), then each column's index
// (with kAtualNulo set when the current value is NULL) and its two values.
void TAlteracoesCompactas::Acrescentar(const TProdutoAlterado& produto) {
    FProduto.clear();
    char codigo[sizeof(int32_t)];
    std::memcpy(codigo, &produto.Codigo, sizeof codigo);
    FProduto.append(codigo, sizeof codigo);
    Texto(FProduto, produto.Descricao);
    FProduto += static_cast<char>(produto.Valores.size());
    for (const auto& v : produto.Valores) {
        FProduto += static_cast<char>(v.AtualNulo ? (v.Coluna | kAtualNulo) : v.Coluna);
        Valor(v.Atual, 2 * size_t{v.Coluna});
        Valor(v.Novo, 2 * size_t{v.Coluna} + 1);
    }
    FProdutos.Acrescentar(FProduto);
}

void TAlteracoesCompactas::Ordenar() {
    FProdutos.Ordenar([](const char* a, const char* b) { return CodigoDe(a) < CodigoDe(b); });
}

TProdutoAlterado TAlteracoesCompactas::Produto(size_t i) const {
    const char* p = FProdutos.Registro(i);
    TProdutoAlterado r;
    r.Codigo = CodigoDe(p);
    p += sizeof r.Codigo;
    r.Descricao = LerTexto(p);
    const auto n = static_cast<unsigned char>(*p++);
    r.Valores.resize(n);
    for (auto& v : r.Valores) {
        const auto coluna = static_cast<uint8_t>(*p++);
        v.Coluna = static_cast<uint8_t>(coluna & ~kAtualNulo);
        v.AtualNulo = (coluna & kAtualNulo) != 0;
        v.Atual = LerValor(p);
        v.Novo = LerValor(p);
    }
    return r;
}

}  // namespace varelo
