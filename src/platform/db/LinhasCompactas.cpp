#include "platform/db/LinhasCompactas.h"

#include "platform/db/Erros.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace varelo::db {

namespace {

// The kinds of a packed value; a positive zero, the commonest number of a
// tax sheet, takes no bytes besides its kind.
enum TTipoCompacto : char { kNulo, kInteiro, kFlutuante, kZero, kTexto, kDecimal };

constexpr size_t kTamanhoBloco = size_t{4} << 20;

template <class T>
void Acrescentar(std::string& destino, T v) {
    char bytes[sizeof(T)];
    std::memcpy(bytes, &v, sizeof(T));
    destino.append(bytes, sizeof(T));
}

template <class T>
T LerBytes(const char*& p) {
    T v;
    std::memcpy(&v, p, sizeof(T));
    p += sizeof(T);
    return v;
}

bool MesmoNome(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               auto maiuscula = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; };
               return maiuscula(x) == maiuscula(y);
           });
}

}  // namespace

void TBlocosRegistros::Acrescentar(std::string_view registro) {
    if (FBlocos.empty() || FTamanhosBlocos.back() - FUsadoNoBloco < registro.size()) {
        const size_t tamanho = std::max(kTamanhoBloco, registro.size());
        FBlocos.push_back(std::make_unique<char[]>(tamanho));
        FTamanhosBlocos.push_back(tamanho);
        FUsadoNoBloco = 0;
    }
    FInicios.push_back(uint64_t{FBlocos.size() - 1} << 32 | FUsadoNoBloco);
    std::memcpy(FBlocos.back().get() + FUsadoNoBloco, registro.data(), registro.size());
    FUsadoNoBloco += registro.size();
}

const char* TBlocosRegistros::Registro(size_t i) const { return Endereco(FInicios.at(i)); }

size_t TBlocosRegistros::Bytes() const {
    size_t r = FInicios.capacity() * sizeof(uint64_t);
    for (size_t t : FTamanhosBlocos) r += t;
    return r;
}

void AcrescentarComprimento(std::string& destino, uint64_t n) {
    do {
        const auto grupo = static_cast<unsigned char>(n & 0x7f);
        n >>= 7;
        destino += static_cast<char>(grupo | (n ? 0x80 : 0));
    } while (n);
}

uint64_t LerComprimento(const char*& p) {
    uint64_t n = 0;
    for (int deslocamento = 0;; deslocamento += 7) {
        const auto b = static_cast<unsigned char>(*p++);
        n |= uint64_t{b & 0x7fu} << deslocamento;
        if (!(b & 0x80)) return n;
    }
}

TLinhasCompactas::TLinhasCompactas(std::vector<std::string> nomes) : FNomes(std::move(nomes)) {}
TLinhasCompactas::TLinhasCompactas(TLinhasCompactas&&) noexcept = default;
TLinhasCompactas& TLinhasCompactas::operator=(TLinhasCompactas&&) noexcept = default;
TLinhasCompactas::~TLinhasCompactas() = default;

TLinhasCompactas TLinhasCompactas::De(const TArrayParametros& linhas) {
    TLinhasCompactas r(linhas.Nomes());
    for (size_t l = 0; l < linhas.Tamanho(); ++l) {
        for (size_t k = 0; k < linhas.Nomes().size(); ++k) r.Valor(linhas.Valor(l, k));
        r.Fechar();
    }
    return r;
}

size_t TLinhasCompactas::IndiceDe(std::string_view nome) const {
    for (size_t k = 0; k < FNomes.size(); ++k)
        if (MesmoNome(FNomes[k], nome)) return k;
    throw EFDException("Parâmetro '" + std::string(nome) + "' não encontrado");
}

void TLinhasCompactas::Nulo() {
    FLinha += kNulo;
    ++FValoresNaLinha;
}

void TLinhasCompactas::Inteiro(int64_t v) {
    FLinha += kInteiro;
    Acrescentar(FLinha, v);
    ++FValoresNaLinha;
}

void TLinhasCompactas::Flutuante(double v) {
    // Only +0: -0 keeps its sign through the long form.
    if (v == 0 && !std::signbit(v)) {
        FLinha += kZero;
    } else {
        FLinha += kFlutuante;
        Acrescentar(FLinha, v);
    }
    ++FValoresNaLinha;
}

void TLinhasCompactas::Texto(std::string_view v) {
    FLinha += kTexto;
    AcrescentarComprimento(FLinha, v.size());
    FLinha.append(v);
    ++FValoresNaLinha;
}

void TLinhasCompactas::Valor(const TValor& v) {
    const auto& bruto = v.Bruto();
    if (const auto* i = std::get_if<int64_t>(&bruto)) return Inteiro(*i);
    if (const auto* d = std::get_if<double>(&bruto)) return Flutuante(*d);
    if (const auto* t = std::get_if<std::string>(&bruto)) return Texto(*t);
    if (const auto* e = std::get_if<TDecimal>(&bruto)) {
        FLinha += kDecimal;
        Acrescentar(FLinha, e->Digitos);
        Acrescentar(FLinha, static_cast<int32_t>(e->Escala));
        ++FValoresNaLinha;
        return;
    }
    Nulo();
}

void TLinhasCompactas::Fechar() {
    if (FValoresNaLinha != FNomes.size()) {
        FLinha.clear();
        FValoresNaLinha = 0;
        throw EFDException("Linha de parâmetros com número errado de valores");
    }
    FRegistros.Acrescentar(FLinha);
    FLinha.clear();
    FValoresNaLinha = 0;
}

TValor TLinhasCompactas::Decodificar(const char*& p) {
    switch (*p++) {
        case kNulo: return TValor();
        case kInteiro: return TValor(LerBytes<int64_t>(p));
        case kFlutuante: return TValor(LerBytes<double>(p));
        case kZero: return TValor(0.0);
        case kTexto: {
            const auto n = static_cast<size_t>(LerComprimento(p));
            p += n;
            return TValor(std::string(p - n, n));
        }
        default: {
            const auto digitos = LerBytes<int64_t>(p);
            return TValor(TDecimal{digitos, LerBytes<int32_t>(p)});
        }
    }
}

void TLinhasCompactas::Pular(const char*& p) {
    switch (*p++) {
        case kNulo:
        case kZero: return;
        case kInteiro:
        case kFlutuante: p += 8; return;
        case kTexto: p += LerComprimento(p); return;
        default: p += 12; return;
    }
}

void TLinhasCompactas::Ler(size_t l, std::vector<TValor>& valores) const {
    valores.resize(FNomes.size());
    const char* p = FRegistros.Registro(l);
    for (auto& v : valores) v = Decodificar(p);
}

TValor TLinhasCompactas::Valor(size_t l, size_t k) const {
    if (k >= FNomes.size()) throw EFDException("Parâmetro fora da linha");
    const char* p = FRegistros.Registro(l);
    for (size_t i = 0; i < k; ++i) Pular(p);
    return Decodificar(p);
}

TArrayParametros TLinhasCompactas::Parte(const size_t* indices, size_t quantos) const {
    TArrayParametros r(FNomes, quantos);
    std::vector<TValor> valores;
    for (size_t i = 0; i < quantos; ++i) {
        Ler(indices[i], valores);
        for (size_t k = 0; k < valores.size(); ++k) r.Valor(i, k) = std::move(valores[k]);
    }
    return r;
}

TArrayParametros TLinhasCompactas::Parte(size_t inicio, size_t fim) const {
    std::vector<size_t> indices(fim - inicio);
    for (size_t i = 0; i < indices.size(); ++i) indices[i] = inicio + i;
    return Parte(indices.data(), indices.size());
}

}  // namespace varelo::db
