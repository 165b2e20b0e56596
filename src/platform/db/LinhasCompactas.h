#pragma once
// Parameter rows kept packed: each value a one-byte kind and its bytes, rows
// one after another in large blocks. A million rows of an update's 24 values
// take about 200 bytes each here, against a kilobyte as TValor objects; they
// become TArrayParametros only a part at a time, as they are sent.
#include "platform/db/Valor.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace varelo::db {

// Records of any length one after another in large blocks that never move:
// growing copies nothing, and a record's address stays valid.
class TBlocosRegistros {
public:
    void Acrescentar(std::string_view registro);
    size_t Tamanho() const { return FInicios.size(); }
    const char* Registro(size_t i) const;
    // Puts the records in the order `menor` (on their addresses) gives.
    template <class FMenor>
    void Ordenar(FMenor menor);
    size_t Bytes() const;

private:
    const char* Endereco(uint64_t inicio) const {
        return FBlocos[static_cast<size_t>(inicio >> 32)].get() + (inicio & 0xffffffffu);
    }
    std::vector<std::unique_ptr<char[]>> FBlocos;
    std::vector<size_t> FTamanhosBlocos;
    size_t FUsadoNoBloco = 0;
    std::vector<uint64_t> FInicios;  // block << 32 | offset of each record
};

template <class FMenor>
void TBlocosRegistros::Ordenar(FMenor menor) {
    std::sort(FInicios.begin(), FInicios.end(),
              [&](uint64_t a, uint64_t b) { return menor(Endereco(a), Endereco(b)); });
}

// A length in 7-bit groups, low first: one byte for anything under 128.
void AcrescentarComprimento(std::string& destino, uint64_t n);
uint64_t LerComprimento(const char*& p);

class TLinhasCompactas {
public:
    explicit TLinhasCompactas(std::vector<std::string> nomes);
    TLinhasCompactas(TLinhasCompactas&&) noexcept;
    TLinhasCompactas& operator=(TLinhasCompactas&&) noexcept;
    ~TLinhasCompactas();

    // Every row of `linhas` (same names, in the same order).
    static TLinhasCompactas De(const TArrayParametros& linhas);

    const std::vector<std::string>& Nomes() const { return FNomes; }
    // Index of a name (case-insensitive); raises EFDException when unknown.
    size_t IndiceDe(std::string_view nome) const;
    size_t Tamanho() const { return FRegistros.Tamanho(); }

    // A new row, value by value in the names' order, ended by Fechar.
    void Nulo();
    void Inteiro(int64_t v);
    void Flutuante(double v);
    void Texto(std::string_view v);
    void Valor(const TValor& v);
    void Fechar();

    // Row l's values, in the names' order.
    void Ler(size_t l, std::vector<TValor>& valores) const;
    // Value k of row l.
    TValor Valor(size_t l, size_t k) const;
    // The rows `indices` (in that order) as parameter rows.
    TArrayParametros Parte(const size_t* indices, size_t quantos) const;
    // Rows [inicio, fim) as parameter rows.
    TArrayParametros Parte(size_t inicio, size_t fim) const;

    // Bytes held, for the benchmarks.
    size_t Bytes() const { return FRegistros.Bytes(); }

private:
    static TValor Decodificar(const char*& p);
    static void Pular(const char*& p);

    std::vector<std::string> FNomes;
    TBlocosRegistros FRegistros;
    std::string FLinha;  // the row being written
    size_t FValoresNaLinha = 0;
};

}  // namespace varelo::db
