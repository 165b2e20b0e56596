/*
 * Tests TModelOrbelProduto. A new record is zero or empty. The NCM and CEST setters keep only
 * digits, and the CFOP setters shape their input as a digit, a dot and up to three digits.
 * Situacao_Tributaria becomes at most three digits with a leading zero, and the other text and
 * numeric setters store values unchanged.
 */
#include "model/Model.Orbel.Produto.h"

#include <gtest/gtest.h>

#include <string>

namespace varelo {
namespace {

TEST(ModelOrbelProduto, NovoRegistroVazio) {
    const TModelOrbelProduto p;
    EXPECT_EQ(p.Codigo(), 0);
    EXPECT_EQ(p.CodigoNCM(), "");
    EXPECT_EQ(p.CFOP(), "");
    EXPECT_EQ(p.Situacao_Tributaria(), "");
    EXPECT_EQ(p.IPI(), 0.0);
    EXPECT_EQ(p.PFCPST(), 0.0);
    EXPECT_EQ(p.MotivoICMDesoneracao(), "");
    // New() must give an object, not null.
    EXPECT_NE(TModelOrbelProduto::New(), nullptr);
}

// Digits are kept in order and everything else is dropped, with no cut on length: "8471.30.12"
// gives "84713012", and twelve digits stay twelve.
TEST(ModelOrbelProduto, SomenteDigitosNoNcmENoCest) {
    struct {
        const char* entrada;
        const char* saida;
    } casos[] = {{"8471.30.12", "84713012"},   {"01.001.00", "0100100"},        {"abc", ""}, {"", ""},
                 {" 2203.00.00 ", "22030000"}, {"123456789012", "123456789012"}};
    for (const auto& c : casos) {
        TModelOrbelProduto p;
        p.SetCodigoNCM(c.entrada);
        p.SetCEST(c.entrada);
        EXPECT_EQ(p.CodigoNCM(), c.saida) << c.entrada;
        EXPECT_EQ(p.CEST(), c.saida) << c.entrada;
    }
}

// From the digits alone, the result is the first digit, a dot, then the last three digits (or
// fewer): "51024" gives "5.024", "1" gives "1.1", and no digits give ".".
TEST(ModelOrbelProduto, FormaDoCfop) {
    struct {
        const char* entrada;
        const char* saida;
    } casos[] = {{"5102", "5.102"},  {"5.102", "5.102"}, {"1", "1.1"}, {"12", "1.12"},      {"123", "1.123"},
                 {"51024", "5.024"}, {"", "."},          {"abc", "."}, {" 6-403 ", "6.403"}};
    for (const auto& c : casos) {
        TModelOrbelProduto p;
        p.SetCFOP(c.entrada);
        p.SetCFOPEntrada(c.entrada);
        EXPECT_EQ(p.CFOP(), c.saida) << c.entrada;
        EXPECT_EQ(p.CFOPEntrada(), c.saida) << c.entrada;
    }
}

// From the digits alone, the result is a "0" put in front, then only the last three characters
// kept. For example, "60" becomes "060", "1" becomes "01", "1234" becomes "01234" and then "234",
// and empty gives "0".
TEST(ModelOrbelProduto, SituacaoTributariaDeTresDigitos) {
    struct {
        const char* entrada;
        const char* saida;
    } casos[] = {{"60", "060"},   {"060", "060"}, {"500", "500"}, {"1", "01"},      {"0", "00"},
                 {"1234", "234"}, {"", "0"},      {"abc", "0"},   {"1 0a2", "102"}, {"00", "000"}};
    for (const auto& c : casos) {
        TModelOrbelProduto p;
        p.SetSituacao_Tributaria("999");
        p.SetSituacao_Tributaria(c.entrada);  // replaces, never appends
        EXPECT_EQ(p.Situacao_Tributaria(), c.saida) << c.entrada;
    }
}

// These texts keep blanks and letters as given, and Reducao_Base keeps a negative value.
TEST(ModelOrbelProduto, TextosGuardadosComoVem) {
    TModelOrbelProduto p;
    p.SetSituacao_TributariaIPI(" 5a ");
    p.SetPIS(" 01");
    p.SetCOFINS("x 1");
    p.SetCSTEntradaPIS("50 ");
    p.SetCSTEntradaCOFINS("");
    p.SetCBenef("SP810001");
    p.SetReducao_Base(-20);
    EXPECT_EQ(p.Situacao_TributariaIPI(), " 5a ");
    EXPECT_EQ(p.PIS(), " 01");
    EXPECT_EQ(p.COFINS(), "x 1");
    EXPECT_EQ(p.CSTEntradaPIS(), "50 ");
    EXPECT_EQ(p.CSTEntradaCOFINS(), "");
    EXPECT_EQ(p.CBenef(), "SP810001");
    EXPECT_EQ(p.Reducao_Base(), -20.0);
}

}  // namespace
}  // namespace varelo
