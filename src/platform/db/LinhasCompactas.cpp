/*
 * Packs parameter rows into compact byte records and rebuilds them as TValor values on demand.
 * Values written through Nulo, Inteiro, Flutuante, Texto or Valor each append a one-byte kind and
 * its payload to FLinha. Fechar checks the value count against the names, then hands the row to
 * TBlocosRegistros, which copies it into large blocks and remembers where it starts. Reading
 * reverses this: Registro finds a row, Decodificar rebuilds one value and Pular steps over one
 * without building it. Parte turns chosen rows back into a TArrayParametros.
 */
#include "platform/db/LinhasCompactas.h"

#include "platform/db/Erros.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace varelo::db {

namespace {

// The kinds of a packed value. Whole numbers go in 7-bit groups (a code takes
// 3 bytes, not 8); a number of a tax sheet, 18 or 1.65, is a whole number of
// hundredths or ten-thousandths, and goes as that number when it comes back
// bit for bit; a positive zero, the commonest of all, takes no bytes besides
// its kind. Any other number keeps its 8 bytes.
enum TTipoCompacto : char {
    kNulo,
    kInteiro,
    kFlutuante,
    kZero,
    kTexto,
    kDecimal,
    kFlutuanteInteiro,
    kCentesimos,
    kDezMilesimos
};

// 4 MiB per block; a record bigger than this gets a block of exactly its own size.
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

// A signed number in 7-bit groups, its sign in the lowest bit, so that a
// small negative number stays short too.
void AcrescentarComSinal(std::string& destino, int64_t n) {
    const auto u = static_cast<uint64_t>(n);
    // Zigzag mapping: 0 becomes 0, -1 becomes 1, 1 becomes 2, -2 becomes 3, so small magnitudes of
    // either sign need one group.
    AcrescentarComprimento(destino, (u << 1) ^ (n < 0 ? ~uint64_t{0} : 0));
}

int64_t LerComSinal(const char*& p) {
    const uint64_t u = LerComprimento(p);
    // Undoes the zigzag: 3 has its low bit set, so (3 >> 1) = 1 is flipped to -2.
    return static_cast<int64_t>((u >> 1) ^ (u & 1 ? ~uint64_t{0} : 0));
}

// The numbers a double is divided by in the short forms, with their kinds.
constexpr std::pair<TTipoCompacto, double> kEscalas[] = {
    {kFlutuanteInteiro, 1.0}, {kCentesimos, 100.0}, {kDezMilesimos, 10000.0}};

// A kind missing from kEscalas gives 1.0, so Decodificar's default branch divides by one.
double Escala(char tipo) {
    for (const auto& [t, divisor] : kEscalas)
        if (t == tipo) return divisor;
    return 1.0;
}

// Compares bits, not values, so -0.0 and +0.0 count as different.
bool MesmosBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

bool MesmoNome(std::string_view a, std::string_view b) {
    // Folds only ASCII a-z; any other byte, including each byte of an accented letter, must match
    // exactly.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               auto maiuscula = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; };
               return maiuscula(x) == maiuscula(y);
           });
}

}  // namespace

void TBlocosRegistros::Acrescentar(std::string_view registro) {
    // A new block is opened when there is none yet or the room left (size minus used) is smaller
    // than the record.
    if (FBlocos.empty() || FTamanhosBlocos.back() - FUsadoNoBloco < registro.size()) {
        const size_t tamanho = std::max(kTamanhoBloco, registro.size());
        FBlocos.push_back(std::make_unique<char[]>(tamanho));
        FTamanhosBlocos.push_back(tamanho);
        FUsadoNoBloco = 0;
    }
    // Block index in the high 32 bits, offset in the low 32; Endereco splits them the same way.
    FInicios.push_back(uint64_t{FBlocos.size() - 1} << 32 | FUsadoNoBloco);
    std::memcpy(FBlocos.back().get() + FUsadoNoBloco, registro.data(), registro.size());
    FUsadoNoBloco += registro.size();
}

// at() throws std::out_of_range for a row index past the end.
const char* TBlocosRegistros::Registro(size_t i) const { return Endereco(FInicios.at(i)); }

size_t TBlocosRegistros::Bytes() const {
    // Counts the whole capacity of the index and every block's full size, not just the bytes in
    // use.
    size_t r = FInicios.capacity() * sizeof(uint64_t);
    for (size_t t : FTamanhosBlocos) r += t;
    return r;
}

void AcrescentarComprimento(std::string& destino, uint64_t n) {
    do {
        // Example: 300 writes 0xAC (44 with the continue bit), then 0x02; zero still writes one
        // byte because the loop runs once.
        const auto grupo = static_cast<unsigned char>(n & 0x7f);
        n >>= 7;
        destino += static_cast<char>(grupo | (n ? 0x80 : 0));
    } while (n);
}

uint64_t LerComprimento(const char*& p) {
    uint64_t n = 0;
    // No limit on groups: reading stops only at a byte whose high bit is clear.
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
        // Values must come in the names' order, since rows keep no names; Fechar rejects a row
        // with the wrong count.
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
    AcrescentarComSinal(FLinha, v);
    ++FValoresNaLinha;
}

void TLinhasCompactas::Flutuante(double v) {
    ++FValoresNaLinha;
    // Only +0: -0 keeps its sign through the long form.
    if (v == 0 && !std::signbit(v)) {
        FLinha += kZero;
        return;
    }
    // A short form only where dividing back gives the very same bits (below
    // 10^12 the scaled number fits 64 bits with room to spare).
    if (std::fabs(v) < 1e12) {
        for (const auto& [tipo, divisor] : kEscalas) {
            // Rounded by hand (llround is a call): a wrong guess only fails the check.
            const double escalado = v * divisor;
            const auto n = static_cast<int64_t>(escalado + (escalado < 0 ? -0.5 : 0.5));
            // Example 1.65: scale 1 rounds to 2, which fails; scale 100 gives 165, and 165 / 100
            // has the same bits, so it goes as kCentesimos in 1 + 2 bytes instead of 9. Scales are
            // tried smallest first, so 18 goes as kFlutuanteInteiro.
            if (MesmosBits(static_cast<double>(n) / divisor, v)) {
                FLinha += tipo;
                AcrescentarComSinal(FLinha, n);
                return;
            }
        }
    }
    FLinha += kFlutuante;
    Acrescentar(FLinha, v);
}

void TLinhasCompactas::Texto(std::string_view v) {
    FLinha += kTexto;
    // The length comes first, so the text may hold any bytes, zeros included.
    AcrescentarComprimento(FLinha, v.size());
    FLinha.append(v);
    ++FValoresNaLinha;
}

void TLinhasCompactas::Valor(const TValor& v) {
    const auto& bruto = v.Bruto();
    if (const auto* i = std::get_if<int64_t>(&bruto)) return Inteiro(*i);
    if (const auto* d = std::get_if<double>(&bruto)) return Flutuante(*d);
    if (const auto* t = std::get_if<std::string>(&bruto)) return Texto(*t);
    // A decimal is its digits and scale, each zigzagged.
    if (const auto* e = std::get_if<TDecimal>(&bruto)) {
        FLinha += kDecimal;
        AcrescentarComSinal(FLinha, e->Digitos);
        AcrescentarComSinal(FLinha, e->Escala);
        ++FValoresNaLinha;
        return;
    }
    // Any other alternative of the variant is stored as null.
    Nulo();
}

void TLinhasCompactas::Fechar() {
    // The partial row is discarded and the counters reset before throwing, so the next row starts
    // clean and nothing bad is stored.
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
    const char tipo = *p++;
    switch (tipo) {
        case kNulo: return TValor();
        case kInteiro: return TValor(LerComSinal(p));
        case kFlutuante: return TValor(LerBytes<double>(p));
        case kZero: return TValor(0.0);
        case kTexto: {
            const auto n = static_cast<size_t>(LerComprimento(p));
            // Moves p past the text first; the string is then built from p - n.
            p += n;
            return TValor(std::string(p - n, n));
        }
        case kDecimal: {
            const int64_t digitos = LerComSinal(p);
            return TValor(TDecimal{digitos, static_cast<int>(LerComSinal(p))});
        }
        // The three scaled kinds: dividing back gives exactly the double the writer checked.
        default: return TValor(static_cast<double>(LerComSinal(p)) / Escala(tipo));
    }
}

void TLinhasCompactas::Pular(const char*& p) {
    switch (*p++) {
        case kNulo:
        case kZero: return;
        // The 8 raw bytes of the double.
        case kFlutuante: p += 8; return;
        case kTexto: p += LerComprimento(p); return;
        case kDecimal:
            // Digits and scale are two groups each; reading them unsigned is enough to step over
            // them.
            LerComprimento(p);
            LerComprimento(p);
            return;
        // kInteiro and the scaled kinds are a single group.
        default: LerComprimento(p); return;
    }
}

void TLinhasCompactas::Ler(size_t l, std::vector<TValor>& valores) const {
    // The caller's vector is reused; its old contents are overwritten.
    valores.resize(FNomes.size());
    const char* p = FRegistros.Registro(l);
    for (auto& v : valores) v = Decodificar(p);
}

TValor TLinhasCompactas::Valor(size_t l, size_t k) const {
    if (k >= FNomes.size()) throw EFDException("Parâmetro fora da linha");
    const char* p = FRegistros.Registro(l);
    // Values vary in length, so reaching value k means stepping over the k before it.
    for (size_t i = 0; i < k; ++i) Pular(p);
    return Decodificar(p);
}

TArrayParametros TLinhasCompactas::Parte(const size_t* indices, size_t quantos) const {
    TArrayParametros r(FNomes, quantos);
    std::vector<TValor> valores;
    for (size_t i = 0; i < quantos; ++i) {
        // One buffer serves every row, so each row's values are moved out before the next Ler.
        Ler(indices[i], valores);
        for (size_t k = 0; k < valores.size(); ++k) r.Valor(i, k) = std::move(valores[k]);
    }
    return r;
}

TArrayParametros TLinhasCompactas::Parte(size_t inicio, size_t fim) const {
    std::vector<size_t> indices(fim - inicio);
    // Consecutive row numbers, handed to the index-list overload.
    for (size_t i = 0; i < indices.size(); ++i) indices[i] = inicio + i;
    return Parte(indices.data(), indices.size());
}

}  // namespace varelo::db
