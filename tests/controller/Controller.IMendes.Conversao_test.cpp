/*
 * Checks how AplicarRegrasFiscais turns an IMendes product record into an Orbel product: fields
 * that are copied or reformatted, the conditional rules for tax situation, base reductions and
 * substitution values, and the parsing of the internal code. Each test starts from Base(), changes
 * only what its case needs, and converts through Converter. An expected value therefore differs
 * from the Base output only by that adjustment.
 */
#include "FalhaEsperada.h"
#include "controller/Controller.IMendes.Conversao.h"
#include "platform/Exceptions.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace varelo {
namespace {

// A record with every value a rule reads set to something recognisable.
TModelIMendesProduto Base() {
    TModelIMendesProduto m;
    m.SetCodigoInterno("1");
    // NCM and CEST are given with dots, and the conversion strips them.
    m.SetNCM("0901.21.00");
    m.SetCEST("17.096.00");
    m.SetPercentualIPI(5);
    m.SetCSTIPI("53");
    m.SetCSTPisCofinsEnt("50");
    m.SetCSTPisCofinsSai("01");
    m.SetPercentualPIS(1.65);
    m.SetPercentualCOFINS(7.6);
    m.SetCFOPCompra("1102");
    m.SetCFOPVenda("5102");
    m.SetCST("00");
    // An empty CSOSN leaves CST "00" as the value that sets the tax situation.
    m.SetCSOSN("");
    m.SetPercentualICMS(12);
    m.SetPercentualICMSPDV(18);
    m.SetPercentualRedBCICMS(0);
    m.SetPercentualRedBCICMSST(0);
    m.SetPercentualICMSST(17);
    m.SetIVA(40);
    m.SetPercentualFCP(2);
    m.SetPercentualDesoneracao(3);
    m.SetPercentualDiferimento(4);
    m.SetCodBeneficio("SP810001");
    return m;
}

// A freshly built target shows fields that no rule sets as empty.
TModelOrbelProduto Converter(const TModelIMendesProduto& m) {
    TModelOrbelProduto p;
    AplicarRegrasFiscais(m, p);
    return p;
}

TEST(ConversaoIMendes, CamposDiretos) {
    const TModelOrbelProduto p = Converter(Base());
    EXPECT_EQ(p.Codigo(), 1);
    EXPECT_EQ(p.CodigoNCM(), "09012100");
    EXPECT_EQ(p.CEST(), "1709600");
    EXPECT_EQ(p.IPI(), 5);
    EXPECT_EQ(p.Situacao_TributariaIPI(), "53");
    EXPECT_EQ(p.CSTEntradaPIS(), "50");
    // The single entry CST feeds both the PIS and the COFINS entry fields.
    EXPECT_EQ(p.CSTEntradaCOFINS(), "50");
    EXPECT_EQ(p.PIS(), "01");
    EXPECT_EQ(p.COFINS(), "01");
    EXPECT_EQ(p.PerPIS(), 1.65);
    EXPECT_EQ(p.PerCOFINS(), 7.6);
    // CFOP gets a dot after its first digit, so "1102" becomes "1.102".
    EXPECT_EQ(p.CFOPEntrada(), "1.102");
    EXPECT_EQ(p.CFOP(), "5.102");
    // A two-digit CST is padded to three digits.
    EXPECT_EQ(p.Situacao_Tributaria(), "000");
    EXPECT_EQ(p.ICMSSaida(), 18);  // the point-of-sale rate, not the general one
    EXPECT_EQ(p.Reducao_Base(), 0);
    EXPECT_EQ(p.AliquotaDaPauta(), 17);
    EXPECT_EQ(p.MvaSubstituicao(), 40);
    EXPECT_EQ(p.Reducao_BaseST(), 0);
    // Both FCP fields come from the one FCP percentage.
    EXPECT_EQ(p.PFCPST(), 2);
    EXPECT_EQ(p.PFundoCombatePobreza(), 2);
    EXPECT_EQ(p.AliquotaICMDesoneracao(), 3);
    EXPECT_EQ(p.PerDiferimento(), 4);
    EXPECT_EQ(p.CBenef(), "SP810001");
    // Fields no rule sets stay empty.
    EXPECT_EQ(p.Descricao(), "");
    EXPECT_EQ(p.CodigoBarra(), "");
    EXPECT_EQ(p.CBenefForaEstado(), "");
    EXPECT_EQ(p.MotivoICMDesoneracao(), "");
}

TEST(ConversaoIMendes, RegrasCondicionais) {
    struct Caso {
        const char* nome;
        std::function<void(TModelIMendesProduto&)> ajuste;
        const char* situacao;
        double reducao, pauta, mva, reducaoST, fcpst, fcp;
    } casos[] = {
        {"reducao com aliquota", [](auto& m) { m.SetPercentualRedBCICMS(20); }, "000", 80, 17, 40, 0, 2, 2},
        {"reducao sem aliquota",
         [](auto& m) {
             // A reduction of 20 with a nonzero PDV rate gives Reducao_Base 100 − 20 = 80. With
             // the PDV rate at zero it gives 0. A reduction of 120 gives −20, while a negative one
             // gives 0.
             m.SetPercentualRedBCICMS(20);
             m.SetPercentualICMSPDV(0);
         },
         "000", 0, 17, 40, 0, 2, 2},
        {"reducao acima de 100", [](auto& m) { m.SetPercentualRedBCICMS(120); }, "000", -20, 17, 40, 0, 2, 2},
        {"reducao negativa", [](auto& m) { m.SetPercentualRedBCICMS(-5); }, "000", 0, 17, 40, 0, 2, 2},
        {"reducao ST com IVA", [](auto& m) { m.SetPercentualRedBCICMSST(30); }, "000", 0, 17, 40, 70, 2, 2},
        {"reducao ST sem IVA",
         [](auto& m) {
             // An ST reduction of 30 becomes 100 − 30 = 70 only while IVA is nonzero. Here IVA is
             // 0, so both the MVA and the ST reduction stay 0.
             m.SetPercentualRedBCICMSST(30);
             m.SetIVA(0);
         },
         "000", 0, 17, 0, 0, 2, 2},
        {"CST 060",
         [](auto& m) {
             // CST "060" zeroes pauta, MVA, ST reduction and FCPST, but FCP keeps 2. A CST of "60"
             // is padded to "060" yet keeps those values.
             m.SetCST("060");
             m.SetPercentualRedBCICMSST(30);
         },
         "060", 0, 0, 0, 0, 0, 2},
        {"CSOSN 500",
         [](auto& m) {
             // A blank CST lets CSOSN set the situation. CSOSN 500 zeroes the same values as CST
             // 060, and the next case shows it does so even while CST 00 sets the situation.
             m.SetCST("");
             m.SetCSOSN("500");
         },
         "500", 0, 0, 0, 0, 0, 2},
        {"CST 00 e CSOSN 500", [](auto& m) { m.SetCSOSN("500"); }, "000", 0, 0, 0, 0, 0, 2},
        {"CSOSN 102",
         [](auto& m) {
             m.SetCST("");
             m.SetCSOSN("102");
         },
         "102", 0, 17, 40, 0, 2, 2},
        {"CST 60 com dois digitos", [](auto& m) { m.SetCST("60"); }, "060", 0, 17, 40, 0, 2, 2},
        {"CST so de brancos",
         [](auto& m) {
             // A CST made only of blanks counts as empty, so the CSOSN is used.
             m.SetCST("  ");
             m.SetCSOSN("101");
         },
         "101", 0, 17, 40, 0, 2, 2},
    };
    for (const auto& c : casos) {
        TModelIMendesProduto m = Base();
        c.ajuste(m);
        const TModelOrbelProduto p = Converter(m);
        EXPECT_EQ(p.Situacao_Tributaria(), c.situacao) << c.nome;
        EXPECT_DOUBLE_EQ(p.Reducao_Base(), c.reducao) << c.nome;
        EXPECT_DOUBLE_EQ(p.AliquotaDaPauta(), c.pauta) << c.nome;
        EXPECT_DOUBLE_EQ(p.MvaSubstituicao(), c.mva) << c.nome;
        EXPECT_DOUBLE_EQ(p.Reducao_BaseST(), c.reducaoST) << c.nome;
        EXPECT_DOUBLE_EQ(p.PFCPST(), c.fcpst) << c.nome;
        EXPECT_DOUBLE_EQ(p.PFundoCombatePobreza(), c.fcp) << c.nome;
    }
}

TEST(ConversaoIMendes, CodigoInterno) {
    struct {
        const char* texto;
        int esperado;
    } bons[] = {{"000123", 123}, {"2147483647", 2147483647}, {"-7", -7}};
    for (const auto& c : bons) {
        TModelIMendesProduto m = Base();
        m.SetCodigoInterno(c.texto);
        EXPECT_EQ(Converter(m).Codigo(), c.esperado) << c.texto;
    }
    // Rejected texts include empty input, decimals with either separator, one past the int
    // maximum, and hex prefixes. Each throws EConvertError naming the text in quotes.
    for (const char* ruim : {"", "12A", "1.5", "1,5", "2147483648", "abc", "0x10", "x9", "X1F", "$1F"}) {
        TModelIMendesProduto m = Base();
        m.SetCodigoInterno(ruim);
        EXPECT_THROW_MSG(Converter(m), EConvertError, std::string("'") + ruim + "' is not a valid integer value");
    }
}

}  // namespace
}  // namespace varelo
