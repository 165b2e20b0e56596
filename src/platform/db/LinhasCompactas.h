#pragma once
// Parameter rows kept packed: each value a one-byte kind and its bytes, rows
// one after another in large blocks. A million rows of an update's 24 values
// take about 200 bytes each here, against a kilobyte as TValor objects; they
// become TArrayParametros only a part at a time, as they are sent.
#include "platform/db/Valor.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace varelo::db {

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
    size_t Tamanho() const { return FInicios.size(); }
    bool Vazia() const { return FInicios.empty(); }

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
    size_t Bytes() const;

private:
    static TValor Decodificar(const char*& p);
    static void Pular(const char*& p);
    char* Reservar(size_t bytes);
    const char* Inicio(size_t l) const;

    std::vector<std::string> FNomes;
    std::vector<std::unique_ptr<char[]>> FBlocos;
    std::vector<size_t> FTamanhosBlocos;
    size_t FUsadoNoBloco = 0;
    std::vector<uint64_t> FInicios;  // block << 32 | offset of each row
    std::string FLinha;              // the row being written
    size_t FValoresNaLinha = 0;
};

}  // namespace varelo::db
