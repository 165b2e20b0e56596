#pragma once
// One spreadsheet row: 78 text columns, A to Z, then AA to AZ and BA to BZ,
// counted from the used range's first column. Reading a column trims the
// characters of code 32 or lower from both ends; writing stores the text as it
// is.
#include "platform/xlsx/XlsxLinha.h"

#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace varelo {

// The columns in their fixed order: name, position. The two underscores of
// Coluna__AA... make the names' sorted order (letters folded to upper case,
// the underscore above every letter) equal the column order.
#define VARELO_COLUNAS_LINHA(X) \
    X(Coluna_A, 0)              \
    X(Coluna_B, 1)              \
    X(Coluna_C, 2)              \
    X(Coluna_D, 3)              \
    X(Coluna_E, 4)              \
    X(Coluna_F, 5)              \
    X(Coluna_G, 6)              \
    X(Coluna_H, 7)              \
    X(Coluna_I, 8)              \
    X(Coluna_J, 9)              \
    X(Coluna_K, 10)             \
    X(Coluna_L, 11)             \
    X(Coluna_M, 12)             \
    X(Coluna_N, 13)             \
    X(Coluna_O, 14)             \
    X(Coluna_P, 15)             \
    X(Coluna_Q, 16)             \
    X(Coluna_R, 17)             \
    X(Coluna_S, 18)             \
    X(Coluna_T, 19)             \
    X(Coluna_U, 20)             \
    X(Coluna_V, 21)             \
    X(Coluna_W, 22)             \
    X(Coluna_X, 23)             \
    X(Coluna_Y, 24)             \
    X(Coluna_Z, 25)             \
    X(Coluna__AA, 26)           \
    X(Coluna__AB, 27)           \
    X(Coluna__AC, 28)           \
    X(Coluna__AD, 29)           \
    X(Coluna__AE, 30)           \
    X(Coluna__AF, 31)           \
    X(Coluna__AG, 32)           \
    X(Coluna__AH, 33)           \
    X(Coluna__AI, 34)           \
    X(Coluna__AJ, 35)           \
    X(Coluna__AK, 36)           \
    X(Coluna__AL, 37)           \
    X(Coluna__AM, 38)           \
    X(Coluna__AN, 39)           \
    X(Coluna__AO, 40)           \
    X(Coluna__AP, 41)           \
    X(Coluna__AQ, 42)           \
    X(Coluna__AR, 43)           \
    X(Coluna__AS, 44)           \
    X(Coluna__AT, 45)           \
    X(Coluna__AU, 46)           \
    X(Coluna__AV, 47)           \
    X(Coluna__AW, 48)           \
    X(Coluna__AX, 49)           \
    X(Coluna__AY, 50)           \
    X(Coluna__AZ, 51)           \
    X(Coluna__BA, 52)           \
    X(Coluna__BB, 53)           \
    X(Coluna__BC, 54)           \
    X(Coluna__BD, 55)           \
    X(Coluna__BE, 56)           \
    X(Coluna__BF, 57)           \
    X(Coluna__BG, 58)           \
    X(Coluna__BH, 59)           \
    X(Coluna__BI, 60)           \
    X(Coluna__BJ, 61)           \
    X(Coluna__BK, 62)           \
    X(Coluna__BL, 63)           \
    X(Coluna__BM, 64)           \
    X(Coluna__BN, 65)           \
    X(Coluna__BO, 66)           \
    X(Coluna__BP, 67)           \
    X(Coluna__BQ, 68)           \
    X(Coluna__BR, 69)           \
    X(Coluna__BS, 70)           \
    X(Coluna__BT, 71)           \
    X(Coluna__BU, 72)           \
    X(Coluna__BV, 73)           \
    X(Coluna__BW, 74)           \
    X(Coluna__BX, 75)           \
    X(Coluna__BY, 76)           \
    X(Coluna__BZ, 77)

class TLinha {
public:
    static constexpr int TotalColunas = 78;

    TLinha() = default;
    virtual ~TLinha() = default;

    // Column k of the row (0 to 77), trimmed. Raises EArgumentOutOfRangeException
    // outside that range.
    std::string Coluna(int k) const;
    // The same text without a copy: valid while the row is unchanged.
    std::string_view ColunaAparada(int k) const;
    void SetColuna(int k, std::string valor);
    // Takes a whole row of texts: entry k becomes column k. Entries past the
    // 78th have no column and are dropped.
    void AtribuirColunas(std::vector<std::string>&& valores);
    // The same for a row as the workbook reader gives it, without copying.
    void AtribuirColunas(xlsx::TLinhaTextos&& valores);

    // The 78 property names in the fixed order (position k is column k).
    static const std::array<std::string_view, TotalColunas>& NomesColunas();

#define VARELO_PROPRIEDADE_LINHA(nome, k)          \
    std::string nome() const { return Coluna(k); } \
    void Set##nome(std::string valor) { SetColuna(k, std::move(valor)); }
    VARELO_COLUNAS_LINHA(VARELO_PROPRIEDADE_LINHA)
#undef VARELO_PROPRIEDADE_LINHA

private:
    // FColuna_A ... FColuna__BZ, in one piece: only as many entries as the
    // columns written; a column past the end is empty. A row of 42 short cells
    // costs a few hundred bytes, not 42 or 78 separate texts.
    xlsx::TLinhaTextos FColunas;
};

// The reader's owning list of rows, in sheet order.
using TListaLinhas = std::vector<std::unique_ptr<TLinha>>;

}  // namespace varelo
