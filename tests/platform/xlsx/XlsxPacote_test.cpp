// The package under a workbook: how a relationship's target becomes a part
// name, and which relationships of a part the reader gets to see.
#include "platform/xlsx/XlsxPacote.h"

#include "FalhaEsperada.h"
#include "PastaTemporaria.h"
#include "XlsxEscritor.h"
#include "platform/Exceptions.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace varelo {
namespace {

using teste::PastaTemporaria;
using teste::TPacoteManual;
using xlsx::TOrcamento;
using xlsx::TPacote;
using xlsx::TRelacoes;

TEST(PacoteXlsx, AlvoDaRelacaoViraNomeDeParte) {
    struct Caso {
        const char* pasta;  // the source part's folder
        const char* alvo;
        const char* parte;
    };
    const Caso casos[] = {
        {"xl/", "worksheets/sheet1.xml", "xl/worksheets/sheet1.xml"},      // relative to the source's folder
        {"", "xl/workbook.xml", "xl/workbook.xml"},                        // from the package's own relationships
        {"xl/", "/xl/worksheets/sheet1.xml", "xl/worksheets/sheet1.xml"},  // absolute, from the root
        {"xl/", "/sharedStrings.xml", "sharedStrings.xml"},                // absolute ignores the source's folder
        {"xl/worksheets/", "../sharedStrings.xml", "xl/sharedStrings.xml"},
        {"xl/worksheets/", "../../docProps/app.xml", "docProps/app.xml"},
        {"xl/", "../../../../styles.xml", "styles.xml"},  // ".." never climbs above the root
        {"xl/", "./worksheets/./sheet1.xml", "xl/worksheets/sheet1.xml"},
        {"xl/", "worksheets//sheet1.xml", "xl/worksheets/sheet1.xml"},  // empty segments dropped
        {"xl/", "worksheets/x/../sheet1.xml", "xl/worksheets/sheet1.xml"},
        {"xl/", "worksheets/Planilha%201.xml", "xl/worksheets/Planilha 1.xml"},  // %-escapes decoded
        {"xl/", "worksheets/pre%C3%A7os.xml", "xl/worksheets/preços.xml"},       // a UTF-8 name, escaped
        {"xl/", "worksheets/a%2fb.xml", "xl/worksheets/a/b.xml"},                // either case of hex digit
        {"xl/", "%2Fxl%2Fstyles.xml", "xl/styles.xml"},                          // decoded before it is read
        {"xl/", "worksheets/%41%zz%4", "xl/worksheets/A%zz%4"},                  // a bad or cut escape stays as written
        {"xl/", "worksheets/%", "xl/worksheets/%"},
        {"xl/", "", "xl"},  // no target: the source's folder itself, which is no part
    };
    for (const auto& c : casos) {
        EXPECT_EQ(xlsx::ResolverAlvo(c.pasta, c.alvo), c.parte)
            << "pasta \"" << c.pasta << "\", alvo \"" << c.alvo << "\"";
    }
}

TEST(PacoteXlsx, ArquivoDeRelacoesDeCadaParte) {
    const std::pair<const char*, const char*> casos[] = {
        {"", "_rels/.rels"},  // the package's own
        {"xl/workbook.xml", "xl/_rels/workbook.xml.rels"},
        {"xl/worksheets/sheet1.xml", "xl/worksheets/_rels/sheet1.xml.rels"},
        {"pasta.xml", "_rels/pasta.xml.rels"},
    };
    for (const auto& [parte, arquivo] : casos) {
        EXPECT_EQ(xlsx::ArquivoRelacoesDe(parte), arquivo) << parte;
        EXPECT_EQ(xlsx::PastaDe(parte) + "_rels/", std::string(arquivo).substr(0, std::string(arquivo).rfind('/') + 1))
            << parte;
    }
}

const char* kTipoBase = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";

std::string Relacoes(const std::vector<std::string>& itens) {
    std::string s =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
    for (const auto& i : itens) s += i;
    return s + "</Relationships>";
}

std::string Relacao(const std::string& atributos) { return "<Relationship " + atributos + "/>"; }

class PacoteXlsxRelacoes : public ::testing::Test {
protected:
    PastaTemporaria pasta;
};

// A workbook's relationships as the reader sees them: each internal one by id
// and in order, its target resolved from the workbook's folder; those without
// an id or a target, and external ones, left out. A target may name a part the
// package lacks: the name still resolves, and the part is missing.
TEST_F(PacoteXlsxRelacoes, RelacoesDeUmaParteResolvidasEFiltradas) {
    TPacoteManual p;
    p.Definir("xl/workbook.xml", "<workbook/>");
    p.Definir("xl/worksheets/sheet1.xml", "<worksheet/>");
    p.Definir("xl/Planilha 2.xml", "<worksheet/>");
    p.Definir("docProps/app.xml", "<Properties/>");
    p.Definir(
        "xl/_rels/workbook.xml.rels",
        Relacoes({
            Relacao("Id=\"rId1\" Type=\"" + std::string(kTipoBase) + "worksheet\" Target=\"worksheets/sheet1.xml\""),
            Relacao("Id=\"rId2\" Type=\"" + std::string(kTipoBase) + "worksheet\" Target=\"Planilha%202.xml\""),
            Relacao("Id=\"rId3\" Type=\"" + std::string(kTipoBase) + "extended\" Target=\"../docProps/app.xml\""),
            Relacao("Id=\"rId4\" Type=\"" + std::string(kTipoBase) + "styles\" Target=\"/xl/styles.xml\""),
            Relacao("Id=\"rId5\" Type=\"" + std::string(kTipoBase) + "worksheet\""),  // no target
            Relacao("Type=\"" + std::string(kTipoBase) + "worksheet\" Target=\"worksheets/sem-id.xml\""),
            Relacao("Id=\"rId6\" Type=\"" + std::string(kTipoBase) +
                    "hyperlink\" Target=\"http://exemplo.com.br/\" TargetMode=\"External\""),
            Relacao("Id=\"rId7\" Target=\"worksheets/sheet1.xml\" TargetMode=\"Internal\""),  // no type
        }));
    p.Gravar(pasta / "pasta.xlsx");

    const TPacote pacote((pasta / "pasta.xlsx").string());
    TOrcamento orcamento(1 << 20);
    const TRelacoes r = xlsx::LerRelacoes(pacote, "xl/workbook.xml", orcamento);

    struct Esperada {
        const char* id;
        const char* tipo;  // after the common base ("" for none)
        const char* parte;
        bool existe;
    };
    const Esperada esperadas[] = {
        {"rId1", "worksheet", "xl/worksheets/sheet1.xml", true}, {"rId2", "worksheet", "xl/Planilha 2.xml", true},
        {"rId3", "extended", "docProps/app.xml", true},          {"rId4", "styles", "xl/styles.xml", false},
        {"rId7", "", "xl/worksheets/sheet1.xml", true},
    };
    ASSERT_EQ(r.EmOrdem.size(), std::size(esperadas));
    ASSERT_EQ(r.PorId.size(), std::size(esperadas));
    for (size_t i = 0; i < std::size(esperadas); ++i) {
        const Esperada& e = esperadas[i];
        const std::string tipo = *e.tipo != '\0' ? std::string(kTipoBase) + e.tipo : std::string();
        EXPECT_EQ(r.EmOrdem[i].Tipo, tipo) << e.id;
        EXPECT_EQ(r.EmOrdem[i].Alvo, e.parte) << e.id;
        const auto it = r.PorId.find(e.id);
        ASSERT_NE(it, r.PorId.end()) << e.id;
        EXPECT_EQ(it->second.Alvo, e.parte) << e.id;
        EXPECT_EQ(pacote.Existe(e.parte), e.existe) << e.id;
    }
    // Part names compare without regard to case.
    EXPECT_TRUE(pacote.Existe("XL/WORKSHEETS/Sheet1.xml"));

    // A part without a relationships part has none; the package's own are in _rels/.rels.
    EXPECT_TRUE(xlsx::LerRelacoes(pacote, "xl/worksheets/sheet1.xml", orcamento).EmOrdem.empty());
    EXPECT_TRUE(xlsx::LerRelacoes(pacote, "", orcamento).PorId.empty());
}

// What the relationships keep counts against the memory limit; past it the
// relationships part is reported as corrupt.
TEST_F(PacoteXlsxRelacoes, RelacoesAlemDoLimiteDeMemoriaSaoParteCorrompida) {
    TPacoteManual p;
    std::vector<std::string> itens;
    for (int i = 0; i < 100; ++i) {
        itens.push_back(Relacao("Id=\"rId" + std::to_string(i) + "\" Type=\"" + kTipoBase +
                                "worksheet\" Target=\"worksheets/sheet" + std::to_string(i) + ".xml\""));
    }
    p.Definir("_rels/.rels", Relacoes(itens));
    p.Gravar(pasta / "pasta.xlsx");
    const TPacote pacote((pasta / "pasta.xlsx").string());
    TOrcamento orcamento(4096);
    const teste::TFalha falha = teste::FalhaDe<Exception>([&] { xlsx::LerRelacoes(pacote, "", orcamento); });
    EXPECT_EQ(falha.Mensagem,
              "A parte \"_rels/.rels\" da pasta de trabalho está corrompida: o conteúdo lido passa de 1 MB na memória");
}

}  // namespace
}  // namespace varelo
