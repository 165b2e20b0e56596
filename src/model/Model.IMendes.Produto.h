#pragma once
// One product line of an IMendes spreadsheet after its cells became typed
// values: 42 fields, one per column A to AP, in column order. Accessors store
// and return values unchanged (no trimming, no conversion).
#include "platform/RegionalSettings.h"

#include <string>

namespace varelo {

// The fields in declaration (= column) order: name, kind.
#define VARELO_CAMPOS_IMENDES(X)      \
    X(ID, TEXTO)                      \
    X(EAN, TEXTO)                     \
    X(CodigoInterno, TEXTO)           \
    X(CodigoIMendes, TEXTO)           \
    X(Status, TEXTO)                  \
    X(Descricao, TEXTO)               \
    X(NCM, TEXTO)                     \
    X(CEST, TEXTO)                    \
    X(PercentualIPI, DECIMAL)         \
    X(CSTIPI, TEXTO)                  \
    X(CSTPisCofinsEnt, TEXTO)         \
    X(CSTPisCofinsSai, TEXTO)         \
    X(NatRecIsentaPisCofins, TEXTO)   \
    X(Lista, TEXTO)                   \
    X(Tipo, TEXTO)                    \
    X(PercentualPIS, DECIMAL)         \
    X(PercentualCOFINS, DECIMAL)      \
    X(CFOPCompra, TEXTO)              \
    X(CFOPVenda, TEXTO)               \
    X(CST, TEXTO)                     \
    X(CSOSN, TEXTO)                   \
    X(ModBC, TEXTO)                   \
    X(PercentualICMS, DECIMAL)        \
    X(PercentualICMSPDV, DECIMAL)     \
    X(SimbPDV, TEXTO)                 \
    X(PercentualRedBCICMS, DECIMAL)   \
    X(PercentualRedBCICMSST, DECIMAL) \
    X(ModBCST, TEXTO)                 \
    X(PercentualICMSST, DECIMAL)      \
    X(IVA, DECIMAL)                   \
    X(PautaST, DECIMAL)               \
    X(PercentualFCP, DECIMAL)         \
    X(Antecipado, TEXTO)              \
    X(PercentualDesoneracao, DECIMAL) \
    X(PercentualDiferimento, DECIMAL) \
    X(PercentualdeIsencao, DECIMAL)   \
    X(CodANP, TEXTO)                  \
    X(CodBeneficio, TEXTO)            \
    X(DataAlteracao, DATA)            \
    X(DataRevisao, DATA)              \
    X(DataultimoConsumo, DATA)        \
    X(ValorVenda, TEXTO)

class TModelIMendesProduto {
public:
    using TEXTO = std::string;
    using DECIMAL = double;  // percentages as percent: 17.5 is 17.5 %
    using DATA = TDateTime;

    TModelIMendesProduto() { InicializarPropriedades(); }
    virtual ~TModelIMendesProduto() = default;

    // Empty texts, zero decimals and dates, and ValorVenda "0.0".
    void InicializarPropriedades();

#define VARELO_PROPRIEDADE_IMENDES(nome, tipo)        \
    const tipo& Get##nome() const { return F##nome; } \
    const tipo& nome() const { return F##nome; }      \
    void Set##nome(const tipo& valor) { F##nome = valor; }
    VARELO_CAMPOS_IMENDES(VARELO_PROPRIEDADE_IMENDES)
#undef VARELO_PROPRIEDADE_IMENDES

private:
#define VARELO_CAMPO_IMENDES(nome, tipo) tipo F##nome{};
    VARELO_CAMPOS_IMENDES(VARELO_CAMPO_IMENDES)
#undef VARELO_CAMPO_IMENDES
};

}  // namespace varelo
