// The workbook reader against workbooks from independent writers.
#include "platform/xlsx/XlsxLeitor.h"

#include "PastaTemporaria.h"
#include "XlsxEscritor.h"
#include "platform/Exceptions.h"
#include "platform/RegionalSettings.h"

#include <gtest/gtest.h>
#include <zip.h>

#include <fstream>
#include <string>
#include <vector>

namespace varelo {
namespace {

using teste::PastaTemporaria;
using teste::TEscritorXlsx;
using teste::TPacoteManual;
using xlsx::LerPrimeiraPlanilha;
using xlsx::TPlanilhaTexto;

using Linhas = std::vector<std::vector<std::string>>;

// Fixture for reading whole sheets into a text table: each test writes its workbook into the
// temporary folder, through libxlsxwriter (TEscritorXlsx) or part by part (TPacoteManual), then
// reads it back.
class LeitorXlsx : public ::testing::Test {
protected:
    // The global settings are set to the Brazilian ones before each test. Ler takes its own
    // settings and also defaults to the Brazilian ones, so the American cases pass theirs
    // explicitly.
    void SetUp() override { DefinirFormatSettings(TFormatSettings::Brasileiro()); }

    TPlanilhaTexto Ler(const std::string& nome, const TFormatSettings& fs = TFormatSettings::Brasileiro()) {
        return LerPrimeiraPlanilha((pasta / nome).string(), fs);
    }
    // Path inside the temporary folder, used both to write a file and to read it.
    std::string Caminho(const std::string& nome) { return (pasta / nome).string(); }

    // The message of the failure reading the file, or "" when it reads.
    std::string Falha(const std::string& nome) {
        try {
            // Only Exception is caught. Any other exception type escapes and fails the test, which
            // separates the reader's own errors from other kinds of breakage.
            Ler(nome);
        } catch (const Exception& e) {
            return e.what();
        }
        return "";
    }

    // Owns the temporary folder; every file a test writes goes under it.
    PastaTemporaria pasta;
};

// ------------------------------------------------------------------ layout of the used range

TEST_F(LeitorXlsx, PlanilhaDe42ColunasDaTresLinhasCompletas) {
    {
        // The writer lives in its own block, so it is gone before the file is read; Fechar
        // finishes the package first.
        TEscritorXlsx e(Caminho("a.xlsx"));
        lxw_worksheet* f = e.NovaPlanilha("IMendes");
        // 3 rows by 42 columns, each cell naming its zero-based row and column, so L1C26 is row 1,
        // column 26 (the 27th, AA).
        for (lxw_row_t r = 0; r < 3; ++r) {
            for (lxw_col_t c = 0; c < 42; ++c) {
                worksheet_write_string(f, r, c, ("L" + std::to_string(r) + "C" + std::to_string(c)).c_str(), nullptr);
            }
        }
        e.Fechar();
    }
    const TPlanilhaTexto p = Ler("a.xlsx");
    EXPECT_EQ(p.Nome, "IMendes");
    // Positions are 1-based, so a range starting at A1 reports 1 and 1.
    EXPECT_EQ(p.PrimeiraLinha, 1u);
    EXPECT_EQ(p.PrimeiraColuna, 1u);
    ASSERT_EQ(p.Celulas.size(), 3u);
    for (const auto& linha : p.Celulas) ASSERT_EQ(linha.size(), 42u);
    EXPECT_EQ(p.Celulas[0][0], "L0C0");
    EXPECT_EQ(p.Celulas[2][41], "L2C41");
    EXPECT_EQ(p.Celulas[1][26], "L1C26");
}

TEST_F(LeitorXlsx, IntervaloUsadoComecaNaPrimeiraCelulaComValor) {
    {
        TEscritorXlsx e(Caminho("b2.xlsx"));
        lxw_worksheet* f = e.NovaPlanilha();
        // Bold format for cells that carry a style but no value.
        lxw_format* negrito = workbook_add_format(e.Pasta());
        format_set_bold(negrito);
        // Formatted cells without a value do not widen the used range.
        worksheet_write_blank(f, 0, 0, negrito);
        // Zero-based row 40, column 30 would stretch the range to AE41 if styled blanks counted;
        // the expected table stops at row 5 and column D.
        worksheet_write_blank(f, 40, 30, negrito);
        worksheet_write_string(f, 1, 1, "B2", nullptr);
        worksheet_write_string(f, 1, 3, "D2", nullptr);
        worksheet_write_number(f, 4, 2, 7, nullptr);  // C5; rows 3 and 4 are empty
        e.Fechar();
    }
    const TPlanilhaTexto p = Ler("b2.xlsx");
    // The range runs B2:D5, so the table is 4 rows by 3 columns. The gap rows are filled with
    // empty texts, and the 7 from C5 lands at index [3][1].
    EXPECT_EQ(p.PrimeiraLinha, 2u);
    EXPECT_EQ(p.PrimeiraColuna, 2u);
    EXPECT_EQ(p.Celulas, (Linhas{{"B2", "", "D2"}, {"", "", ""}, {"", "", ""}, {"", "7", ""}}));
}

TEST_F(LeitorXlsx, DimensaoErradaNaoMandaNoIntervalo) {
    TPacoteManual p = TPacoteManual::PastaSimples("");
    // Hand-written sheet whose dimension element claims A1:Z9999, while its values only span
    // C3:D5.
    p.Definir("xl/worksheets/sheet1.xml",
              "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
              "<dimension ref=\"A1:Z9999\"/><sheetData>"
              "<row r=\"3\"><c r=\"C3\"><v>1</v></c><c r=\"D3\"><v>2</v></c></row>"
              "<row r=\"4\"><c r=\"D4\" s=\"0\"/></row>"
              "<row r=\"5\"><c r=\"D5\"><v>3</v></c></row>"
              "</sheetData></worksheet>");
    p.Gravar(pasta / "dim.xlsx");
    const TPlanilhaTexto t = Ler("dim.xlsx");
    // The range is taken from the cells that hold values, starting at C3, not from the dimension
    // element.
    EXPECT_EQ(t.PrimeiraLinha, 3u);
    EXPECT_EQ(t.PrimeiraColuna, 3u);
    // D4 has only a style, so row 4 holds empty texts, but it is kept because it lies between rows
    // 3 and 5.
    EXPECT_EQ(t.Celulas, (Linhas{{"1", "2"}, {"", ""}, {"", "3"}}));
}

TEST_F(LeitorXlsx, ColunasAlemDe78SaoIgnoradas) {
    {
        TEscritorXlsx e(Caminho("largo.xlsx"));
        lxw_worksheet* f = e.NovaPlanilha();
        // The value c goes in zero-based column c, so B1 holds 1 and column index 100 holds 100;
        // the used range is 100 columns wide, starting at B.
        for (lxw_col_t c = 1; c <= 100; ++c) worksheet_write_number(f, 0, c, c, nullptr);  // B1 onwards
        worksheet_write_number(f, 1, 1, -1, nullptr);
        e.Fechar();
    }
    const TPlanilhaTexto p = Ler("largo.xlsx");
    // TotalColunas keeps the full width of the range even though each row is cut to 78 cells.
    EXPECT_EQ(p.TotalColunas, 100u);
    ASSERT_EQ(p.Celulas.size(), 2u);
    ASSERT_EQ(p.Celulas[0].size(), 78u);
    ASSERT_EQ(p.Celulas[1].size(), 78u);
    EXPECT_EQ(p.Celulas[0][0], "1");
    EXPECT_EQ(p.Celulas[0][77], "78");  // counted from the range's first column, B
    EXPECT_EQ(p.Celulas[1][0], "-1");
}

TEST_F(LeitorXlsx, SoAPrimeiraPlanilhaPorPosicaoELida) {
    // Workbook order: "Primeira" lives in sheet2.xml, "Segunda" in sheet1.xml.
    for (bool absolutos : {false, true}) {
        // Runs once with relative and once with absolute relationship targets; both must resolve
        // to the same parts.
        SCOPED_TRACE(absolutos ? "alvos absolutos" : "alvos relativos");
        TPacoteManual p = TPacoteManual::Pasta({{"Primeira", "sheet2.xml",
                                                 "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>certa</t></is></c>"
                                                 "<c r=\"B1\"><v>1</v></c></row>"},
                                                {"Segunda", "sheet1.xml",
                                                 "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>errada</t></is></c>"
                                                 "<c r=\"B1\"><v>2</v></c></row>"}},
                                               "", "", false, absolutos);
        p.Gravar(pasta / "ordem.xlsx");
        const TPlanilhaTexto t = Ler("ordem.xlsx");
        // The first sheet in workbook order wins, although its part is sheet2.xml.
        EXPECT_EQ(t.Nome, "Primeira");
        EXPECT_EQ(t.Celulas, (Linhas{{"certa", "1"}}));
    }
}

TEST_F(LeitorXlsx, FolhaDeGraficoNaoContaComoPlanilha) {
    // The cells of "Dados" carry no r attributes, so they land at A1 and B1.
    TPacoteManual p = TPacoteManual::Pasta(
        {{"Grafico", "sheet1.xml", ""}, {"Dados", "sheet2.xml", "<row><c><v>1</v></c><c><v>2</v></c></row>"}});
    std::string rels;
    for (const auto& [nome, conteudo] : p.Partes) {
        if (nome == "xl/_rels/workbook.xml.rels") rels = conteudo;
    }
    // Exact text of the relationship to turn into a chartsheet. The ASSERT stops the test before
    // replace, which would throw std::out_of_range if find returned npos.
    const std::string de = "relationships/worksheet\" Target=\"worksheets/sheet1.xml\"";
    ASSERT_NE(rels.find(de), std::string::npos);
    rels.replace(rels.find(de), de.size(), "relationships/chartsheet\" Target=\"worksheets/sheet1.xml\"");
    p.Definir("xl/_rels/workbook.xml.rels", rels);
    p.Gravar(pasta / "grafico.xlsx");
    const TPlanilhaTexto t = Ler("grafico.xlsx");
    // With the chart sheet skipped, the first worksheet by position is "Dados".
    EXPECT_EQ(t.Nome, "Dados");
    EXPECT_EQ(t.Celulas, (Linhas{{"1", "2"}}));
}

TEST_F(LeitorXlsx, CelulasSemReferenciaSeguemAColunaCorrente) {
    TPacoteManual::PastaSimples(
        "<row><c t=\"inlineStr\"><is><t>a</t></is></c><c><v>1</v></c></row>"
        "<row><c r=\"B2\"><v>2</v></c><c><v>3</v></c></row>"
        "<row r=\"4\"><c><v>4</v></c></row>")
        .Gravar(pasta / "semr.xlsx");
    const TPlanilhaTexto t = Ler("semr.xlsx");
    EXPECT_EQ(t.PrimeiraLinha, 1u);
    // A row without r follows the previous row, and a cell without r follows the previous cell.
    // Row 1 fills A and B, C2 follows B2, and row r="4" restarts at A, leaving row 3 empty; the
    // width of 3 comes from C2.
    EXPECT_EQ(t.Celulas, (Linhas{{"a", "1", ""}, {"", "2", "3"}, {"", "", ""}, {"4", "", ""}}));
}

TEST_F(LeitorXlsx, LinhasForaDeOrdemECelulaRepetida) {
    TPacoteManual::PastaSimples(
        "<row r=\"3\"><c r=\"A3\"><v>3</v></c></row>"
        "<row r=\"1\"><c r=\"B1\"><v>12</v></c><c r=\"A1\"><v>11</v></c><c r=\"A1\"><v>99</v></c></row>"
        "<row r=\"2\"><c r=\"A2\"><v>2</v></c></row>")
        .Gravar(pasta / "ordem.xlsx");
    // Rows are placed by their number, not by file order, and the second A1 overrides the first,
    // so row 1 reads 99 then 12.
    EXPECT_EQ(Ler("ordem.xlsx").Celulas, (Linhas{{"99", "12"}, {"2", ""}, {"3", ""}}));
}

// The reader's rows in one piece (for large imports) hold the very texts of
// its table, on sheets that stress where cells land.
TEST_F(LeitorXlsx, LinhasInteirasIguaisATabela) {
    // Shared strings 0 to 3: a long text, an empty text, a rich text ending in an escaped carriage
    // return, and a text with spaces at both ends.
    const std::string textos = teste::SharedStringsXml({"<t>Descrição bem mais longa que quinze letras</t>", "<t></t>",
                                                        "<r><t>Ri</t></r><r><t>co_x000D_</t></r>",
                                                        "<t xml:space=\"preserve\">  com brancos  </t>"});
    const std::string estilos = teste::EstilosXml({0, 14, 22, 2});
    const std::vector<std::string> folhas = {
        // Every kind of cell, numbers with many digits and an empty shared text.
        "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" t=\"s\"><v>1</v></c>"
        "<c r=\"C1\" t=\"s\"><v>2</v></c><c r=\"D1\" t=\"inlineStr\"><is><r><t>A</t></r><r><t>ção</t></r></is></c>"
        "<c r=\"E1\" s=\"1\"><v>45306</v></c><c r=\"F1\" s=\"2\"><v>45306.75</v></c><c r=\"G1\"><v>6.666666666666667</v></c>"
        "<c r=\"H1\"><v>1234567890123456789</v></c><c r=\"I1\"><v>1E-5</v></c><c r=\"J1\"><v>-0</v></c>"
        "<c r=\"K1\" t=\"b\"><v>0</v></c><c r=\"L1\" t=\"e\"><v>#N/A</v></c><c r=\"M1\" t=\"str\"><f>X</f><v>a_x000D_b</v></c>"
        "<c r=\"N1\" s=\"3\"><v>17.5</v></c><c r=\"O1\" t=\"d\"><v>2024-01-15T10:30:00</v></c><c r=\"P1\" t=\"s\"><v>3</v></c></row>"
        "<row r=\"2\"><c r=\"A2\"><v>1</v></c></row>",
        // Gaps in rows and columns, and a first column that moves left after
        // rows were read.
        "<row r=\"2\"><c r=\"C2\"><v>1</v></c><c r=\"F2\" t=\"s\"><v>0</v></c></row>"
        "<row r=\"5\"><c r=\"D5\"><v>2</v></c></row>"
        "<row r=\"6\"><c r=\"E6\" t=\"s\"><v>1</v></c><c r=\"G6\"><v>3</v></c></row>"
        "<row r=\"7\"><c r=\"A7\"><v>4</v></c></row>",
        // Rows out of order and repeated, a cell written twice, one left of
        // the row's first, and a later empty text over an earlier value.
        "<row r=\"3\"><c r=\"C3\"><v>3</v></c><c r=\"B3\" t=\"s\"><v>0</v></c></row>"
        "<row r=\"1\"><c r=\"B1\"><v>12</v></c><c r=\"A1\"><v>11</v></c><c r=\"A1\" t=\"s\"><v>3</v></c></row>"
        "<row r=\"3\"><c r=\"B3\" t=\"s\"><v>1</v></c><c r=\"E3\"><v>5</v></c></row>"
        "<row r=\"2\"><c r=\"D2\"><v>2</v></c></row>"
        "<row r=\"1\"><c r=\"C1\"><v>13</v></c></row>",
        // Cells without references, and blanks in number cells.
        "<row><c t=\"inlineStr\"><is><t>a</t></is></c><c><v> 1 </v></c><c><v>  </v></c><c><v>2</v></c></row>"
        "<row><c r=\"C2\"><v>3</v></c><c><v>4</v></c></row>",
    };
    // Counter that names each sheet's file linhas0 to linhas3; the check after the loop reads
    // linhas2 by that name.
    int n = 0;
    for (const auto& dados : folhas) {
        const std::string nome = "linhas" + std::to_string(n++) + ".xlsx";
        TPacoteManual::PastaSimples(dados, textos, estilos).Gravar(pasta / nome);
        // Each sheet is read with three column limits, so the two forms must also agree when rows
        // are cut short, down to a single column.
        for (uint32_t maximo : {78u, 3u, 1u}) {
            SCOPED_TRACE(nome + ", até " + std::to_string(maximo) + " colunas");
            xlsx::TOpcoesLeitura opcoes;
            opcoes.MaximoColunas = maximo;
            // Same file, settings and options through both readers.
            const TPlanilhaTexto tabela = LerPrimeiraPlanilha(Caminho(nome), TFormatSettings::Brasileiro(), opcoes);
            const xlsx::TPlanilhaLinhas linhas =
                xlsx::LerPrimeiraPlanilhaEmLinhas(Caminho(nome), TFormatSettings::Brasileiro(), opcoes);
            EXPECT_EQ(linhas.Nome, tabela.Nome);
            EXPECT_EQ(linhas.PrimeiraLinha, tabela.PrimeiraLinha);
            EXPECT_EQ(linhas.PrimeiraColuna, tabela.PrimeiraColuna);
            EXPECT_EQ(linhas.TotalColunas, tabela.TotalColunas);
            ASSERT_EQ(linhas.Linhas.size(), tabela.Celulas.size());
            for (size_t r = 0; r < tabela.Celulas.size(); ++r) {
                const auto& esperada = tabela.Celulas[r];
                // A row of the line form may hold fewer cells than the table row. The loop below
                // asks for cells past Total, up to two beyond the table width, and expects empty
                // text for each of them.
                EXPECT_LE(linhas.Linhas[r].Total(), esperada.size()) << "linha " << r;
                for (size_t c = 0; c < esperada.size() + 2; ++c) {
                    const std::string texto = c < esperada.size() ? esperada[c] : "";
                    EXPECT_EQ(linhas.Linhas[r].Celula(c), texto) << "linha " << r << ", coluna " << c;
                }
            }
        }
    }
    // Repeated rows merge; a later empty text leaves the earlier value.
    EXPECT_EQ(Ler("linhas2.xlsx").Celulas, (Linhas{{"  com brancos  ", "12", "13", "", ""},
                                                   {"", "", "", "2", ""},
                                                   {"", "Descrição bem mais longa que quinze letras", "3", "", "5"}}));
    // The two agree on failures too.
    TPacoteManual::PastaSimples("<row r=\"1\"><c r=\"A1\"><v>x</v></c></row>").Gravar(pasta / "ruim.xlsx");
    // A number cell whose value is "x" must fail in the line form just as in the table.
    EXPECT_THROW(xlsx::LerPrimeiraPlanilhaEmLinhas(Caminho("ruim.xlsx"), TFormatSettings::Brasileiro()), Exception);
    TPacoteManual::PastaSimples("").Gravar(pasta / "vazia.xlsx");
    EXPECT_THROW(xlsx::LerPrimeiraPlanilhaEmLinhas(Caminho("vazia.xlsx"), TFormatSettings::Brasileiro()), Exception);
    xlsx::TOpcoesLeitura semExigir;
    // With ExigirIntervalo off, an empty sheet reads as no rows instead of failing.
    semExigir.ExigirIntervalo = false;
    EXPECT_TRUE(xlsx::LerPrimeiraPlanilhaEmLinhas(Caminho("vazia.xlsx"), TFormatSettings::Brasileiro(), semExigir)
                    .Linhas.empty());
}

// ------------------------------------------------------------------ cell values

TEST_F(LeitorXlsx, TextosCompartilhadosRicosEInlineSemFonetica) {
    // libxlsxwriter: a rich string in the shared strings, and plain and rich
    // inline strings in its constant-memory mode.
    for (bool inlineStr : {false, true}) {
        SCOPED_TRACE(inlineStr ? "inline" : "compartilhado");
        {
            // The second argument selects inline strings, which libxlsxwriter writes in its
            // constant-memory mode.
            TEscritorXlsx e(Caminho("rico.xlsx"), inlineStr);
            lxw_worksheet* f = e.NovaPlanilha();
            lxw_format* negrito = workbook_add_format(e.Pasta());
            format_set_bold(negrito);
            // libxlsxwriter's tuple takes a non-const char pointer for the text, hence the
            // const_cast of the literal.
            lxw_rich_string_tuple a{nullptr, const_cast<char*>("Ação ")};
            lxw_rich_string_tuple b{negrito, const_cast<char*>("em negrito")};
            // The list of runs ends with a null pointer, as worksheet_write_rich_string expects.
            lxw_rich_string_tuple* partes[] = {&a, &b, nullptr};
            worksheet_write_string(f, 0, 0, "  com brancos  ", nullptr);
            worksheet_write_rich_string(f, 0, 1, partes, nullptr);
            // Characters that must be escaped in XML come back exactly as written.
            worksheet_write_string(f, 0, 2, "Descrição <&> \"x\"", nullptr);
            e.Fechar();
        }
        // Leading and trailing spaces are kept, and the two runs join into one text without their
        // formatting.
        EXPECT_EQ(Ler("rico.xlsx").Celulas, (Linhas{{"  com brancos  ", "Ação em negrito", "Descrição <&> \"x\""}}));
    }
    // Phonetic runs are left out, in shared and in inline strings.
    TPacoteManual::PastaSimples(
        "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" t=\"s\"><v>1</v></c>"
        "<c r=\"C1\" t=\"inlineStr\"><is><r><t>大</t></r><r><rPr><b/></rPr><t>阪</t></r>"
        "<rPh sb=\"0\" eb=\"2\"><t>オオサカ</t></rPh><phoneticPr fontId=\"1\"/></is></c></row>",
        teste::SharedStringsXml({"<t>東京</t><rPh sb=\"0\" eb=\"2\"><t>トウキョウ</t></rPh>",
                                 "<r><t xml:space=\"preserve\">linha_x000D_</t></r><r><t>um_x005F_x</t></r>"}))
        .Gravar(pasta / "fonetico.xlsx");
    // The rPh readings are dropped and runs are joined. _x000D_ becomes a carriage return and
    // _x005F_ turns back into an underscore, so "um_x005F_x" reads "um_x".
    EXPECT_EQ(Ler("fonetico.xlsx").Celulas, (Linhas{{"東京", "linha\rum_x", "大阪"}}));
}

// Worksheets and shared strings that the quick parser leaves to expat (a
// comment, CDATA, a line break inside a tag, an encoding other than UTF-8) read
// exactly as their plain forms.
TEST_F(LeitorXlsx, MesmoResultadoPeloParserSimplesOuPeloExpat) {
    struct Variante {
        std::string nome, dados, textos;
    };
    // Two shared strings: one with an escaped ampersand, and one rich text with an escaped
    // carriage return.
    const std::string textos = "<si><t>Feijão &amp; arroz</t></si><si><r><t>A</t></r><r><t>B_x000D_</t></r></si>";
    const std::string dados =
        "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" t=\"s\"><v>1</v></c>"
        "<c r=\"C1\" t=\"inlineStr\"><is><t>x &lt; y\r\nz</t></is></c><c r=\"E1\"><v>1.5</v></c></row>"
        "<row r=\"3\"><c r=\"B3\" s=\"1\"><v>45306.5</v></c><c r=\"D3\" t=\"b\"><v>1</v></c></row>";
    // Each variant must give the same table as the plain one, down to every cell.
    const std::vector<Variante> variantes = {
        {"simples.xlsx", dados, textos},
        {"comentario.xlsx", "<!-- gerado -->" + dados, "<!-- x -->" + textos},
        {"cdata.xlsx",
         "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" t=\"s\"><v><![CDATA[1]]></v></c>"
         "<c r=\"C1\" t=\"inlineStr\"><is><t><![CDATA[x < y]]>\r\nz</t></is></c><c r=\"E1\"><v>1.5</v></c></row>"
         "<row r=\"3\"><c r=\"B3\" s=\"1\"><v>45306.5</v></c><c r=\"D3\" t=\"b\"><v>1</v></c></row>",
         "<si><t><![CDATA[Feijão & arroz]]></t></si><si><r><t>A</t></r><r><t>B_x000D_</t></r></si>"},
        {"quebraNaTag.xlsx",
         "<row\r\n r=\"1\"><c r=\"A1\"\r\n t=\"s\"><v>0</v></c><c r=\"B1\" t=\"s\"><v>1</v></c>"
         "<c r=\"C1\" t=\"inlineStr\"><is><t>x &lt; y\r\nz</t></is></c><c r=\"E1\"><v>1.5</v></c></row>"
         "<row r=\"3\"><c r=\"B3\" s=\"1\"><v>45306.5</v></c><c r=\"D3\" t=\"b\"><v>1</v></c></row>",
         textos},
    };
    // The CRLF inside the inline text reads as a lone LF, since XML normalises line ends, while
    // _x000D_ yields a kept \r. E1's 1.5 takes the Brazilian comma, D1 and row 2 are empty gaps,
    // B3 under style 1 reads as date and time, and D3's boolean reads "True".
    const Linhas esperado = {{"Feijão & arroz", "AB\r", "x < y\nz", "", "1,5"},
                             {"", "", "", "", ""},
                             {"", "15/01/2024 12:00:00", "", "True", ""}};
    for (const auto& v : variantes) {
        SCOPED_TRACE(v.nome);
        // The shared strings are wrapped in the sst element here, so the variants supply only the
        // si items.
        TPacoteManual::PastaSimples(v.dados,
                                    "<?xml version=\"1.0\" encoding=\"UTF-8\"?><sst xmlns=\"http://schemas."
                                    "openxmlformats.org/spreadsheetml/2006/main\">" +
                                        v.textos + "</sst>",
                                    teste::EstilosXml({0, 22}))
            .Gravar(pasta / v.nome);
        EXPECT_EQ(Ler(v.nome).Celulas, esperado);
    }
    // The same sheet declared in Latin-1: only expat reads it.
    TPacoteManual p = TPacoteManual::PastaSimples("", "", teste::EstilosXml({0, 22}));
    // The sheet part is replaced with one declared ISO-8859-1, whose text holds a single non-ASCII
    // byte.
    p.Definir("xl/worksheets/sheet1.xml",
              "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><worksheet xmlns=\"http://schemas.openxmlformats.org/"
              "spreadsheetml/2006/main\"><sheetData><row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>Feij\xE3o</t>"
              "</is></c><c r=\"B1\"><v>2</v></c></row></sheetData></worksheet>");
    p.Gravar(pasta / "latin1.xlsx");
    // That Latin-1 byte must come out as the UTF-8 text expected here.
    EXPECT_EQ(Ler("latin1.xlsx").Celulas, (Linhas{{"Feijão", "2"}}));
}

TEST_F(LeitorXlsx, NumerosNoFormatoRegional) {
    {
        TEscritorXlsx e(Caminho("num.xlsx"));
        lxw_worksheet* f = e.NovaPlanilha();
        // 1e20 and 0.00001 test exponent notation, 0.1 + 0.2 tests that no binary tail is shown,
        // and 7891234567890 tests that a 13-digit integer is not turned into an exponent.
        const double valores[] = {0.5, 7891234567890, 17.5, -3, 1e20, 0.1 + 0.2, 12, 0.00001, 1234567.125};
        lxw_col_t c = 0;
        for (double v : valores) worksheet_write_number(f, 0, c++, v, nullptr);
        // A number format that is no date keeps the number.
        worksheet_write_number(f, 1, 0, 2.25, e.Formato("0.00\" dias\""));
        worksheet_write_number(f, 1, 1, 3.5, e.Formato("#,##0.00;[Red]-#,##0.00"));
        worksheet_write_number(f, 1, 2, 0.25, e.FormatoEmbutido(10));
        e.Fechar();
    }
    // Brazilian texts: decimal comma, no digit grouping, and exponents written as 1E20 and 1E-5.
    const std::vector<std::string> br = {"0,5", "7891234567890", "17,5",       "-3", "1E20", "0,3",
                                         "12",  "1E-5",          "1234567,125"};
    // The American texts differ only in the decimal point.
    const std::vector<std::string> us = {"0.5", "7891234567890", "17.5",       "-3", "1E20", "0.3",
                                         "12",  "1E-5",          "1234567.125"};
    const TPlanilhaTexto b = Ler("num.xlsx", TFormatSettings::Brasileiro());
    const TPlanilhaTexto a = Ler("num.xlsx", TFormatSettings::Americano());
    EXPECT_EQ(b.Celulas[0], br);
    EXPECT_EQ(a.Celulas[0], us);
    // Formats that are not dates leave the plain number text. The row is padded with empty cells
    // to the range width of 9.
    EXPECT_EQ(b.Celulas[1], (std::vector<std::string>{"2,25", "3,5", "0,25", "", "", "", "", "", ""}));
}

TEST_F(LeitorXlsx, BooleanosFormulasEErros) {
    {
        TEscritorXlsx e(Caminho("form.xlsx"));
        lxw_worksheet* f = e.NovaPlanilha();
        worksheet_write_boolean(f, 0, 0, 1, nullptr);
        worksheet_write_boolean(f, 0, 1, 0, nullptr);
        // The last argument is the cached result the reader must show, rather than anything
        // computed from the formula text.
        worksheet_write_formula_num(f, 0, 2, "=10/4", nullptr, 2.5);
        worksheet_write_formula_str(f, 0, 3, "=\"a\"&\"b\"", nullptr, "ab");
        // A formula result under a date format is converted like any dated number.
        worksheet_write_formula_num(f, 0, 4, "=DATE(2024,1,15)", e.Formato("dd/mm/yyyy"), 45306);
        e.Fechar();
    }
    // Booleans read True and False, and 10/4 reads 2,5 with the Brazilian comma.
    EXPECT_EQ(Ler("form.xlsx").Celulas, (Linhas{{"True", "False", "2,5", "ab", "15/01/2024"}}));

    // Hand-written cells: cached error values, a boolean formula, a string formula with an empty
    // cached value, a formula with no v, and an explicit t="n".
    TPacoteManual::PastaSimples(
        "<row r=\"1\"><c r=\"A1\" t=\"e\"><f>NA()</f><v>#N/A</v></c><c r=\"B1\" t=\"e\"><v>#DIV/0!</v></c>"
        "<c r=\"C1\" t=\"b\"><f>1=1</f><v>1</v></c><c r=\"D1\" t=\"str\"><f>\"\"</f><v></v></c>"
        "<c r=\"E1\"><f>1+1</f></c><c r=\"F1\" t=\"n\"><v>4</v></c></row>")
        .Gravar(pasta / "erros.xlsx");
    // A formula without a cached value is an empty cell.
    EXPECT_EQ(Ler("erros.xlsx").Celulas, (Linhas{{"#N/A", "#DIV/0!", "True", "", "", "4"}}));
}

// ------------------------------------------------------------------ dates and times

TEST_F(LeitorXlsx, DatasEHorasPeloFormatoDeNumero) {
    struct Caso {
        double serial;
        std::string formato;  // "" = built-in given by id
        // Built-in number format id, used when formato is empty.
        uint8_t embutido;
        // Expected texts under the Brazilian and the American settings.
        std::string br, us;
    };
    // 0.4375 day is 10.5 hours, hence 10:30:00. 0.0208333 day is 1800 seconds, 30 minutes. 86399.7
    // seconds rounds to 86400, a whole day, so the time drops and only the next date shows. Custom
    // formats with a locale tag, upper-case codes, month-year or elapsed hours still count as date
    // or time formats and give the full regional text, not the format's layout.
    const std::vector<Caso> casos = {
        {45306, "", 14, "15/01/2024", "1/15/2024"},
        {45306.4375, "", 22, "15/01/2024 10:30:00", "1/15/2024 10:30:00 AM"},
        {45306.4375, "", 14, "15/01/2024 10:30:00", "1/15/2024 10:30:00 AM"},
        {0.4375, "", 20, "10:30:00", "10:30:00 AM"},
        {0.75, "", 46, "18:00:00", "6:00:00 PM"},
        {45306, "[$-416]dd/mm/yyyy;@", 0, "15/01/2024", "1/15/2024"},
        {45306, "DD/MM/YYYY", 0, "15/01/2024", "1/15/2024"},
        {45306, "mmm-yy", 0, "15/01/2024", "1/15/2024"},
        {0.5, "[h]:mm", 0, "12:00:00", "12:00:00 PM"},
        {0.0208333333333333, "mm:ss", 0, "00:30:00", "12:30:00 AM"},
        {0.4375, "h:mm AM/PM", 0, "10:30:00", "10:30:00 AM"},
        // Seconds are rounded: 10:29:59.6 is 10:30:00.
        {45306 + (10 * 3600 + 29 * 60 + 59.6) / 86400.0, "", 22, "15/01/2024 10:30:00", "1/15/2024 10:30:00 AM"},
        // Rounding up to midnight moves to the next day.
        {45306 + 86399.7 / 86400.0, "", 22, "16/01/2024", "1/16/2024"},
        // Excel's 1900 serials: the fictitious 29/02/1900 is serial 60.
        {1, "", 14, "01/01/1900", "1/1/1900"},
        {59, "", 14, "28/02/1900", "2/28/1900"},
        {61, "", 14, "01/03/1900", "3/1/1900"},
        {0, "", 14, "30/12/1899", "12/30/1899"},
        // A negative serial is no date: the number stays.
        {-1, "", 14, "-1", "-1"},
    };
    {
        TEscritorXlsx e(Caminho("datas.xlsx"));
        lxw_worksheet* f = e.NovaPlanilha();
        for (size_t i = 0; i < casos.size(); ++i) {
            lxw_format* fmt =
                casos[i].formato.empty() ? e.FormatoEmbutido(casos[i].embutido) : e.Formato(casos[i].formato);
            worksheet_write_number(f, static_cast<lxw_row_t>(i), 0, casos[i].serial, fmt);
            worksheet_write_number(f, static_cast<lxw_row_t>(i), 1, 1, nullptr);
        }
        e.Fechar();
    }
    const TPlanilhaTexto b = Ler("datas.xlsx", TFormatSettings::Brasileiro());
    const TPlanilhaTexto a = Ler("datas.xlsx", TFormatSettings::Americano());
    // Row i of both tables answers case i, since each case wrote its own row.
    for (size_t i = 0; i < casos.size(); ++i) {
        SCOPED_TRACE(std::to_string(casos[i].serial) + " " + casos[i].formato + " " +
                     std::to_string(casos[i].embutido));
        EXPECT_EQ(b.Celulas[i][0], casos[i].br);
        EXPECT_EQ(a.Celulas[i][0], casos[i].us);
    }
}

// The same value under a date and a time format, repeated: each keeps the
// text of its own format.
TEST_F(LeitorXlsx, MesmoValorEmFormatosDeDataEHora) {
    // s="1" and s="2" take the styles with ids 14 and 21. Equal values alternate between them
    // within a row.
    TPacoteManual::PastaSimples(
        "<row r=\"1\"><c r=\"A1\" s=\"1\"><v>0.5</v></c><c r=\"B1\" s=\"2\"><v>0.5</v></c>"
        "<c r=\"C1\" s=\"1\"><v>0.5</v></c><c r=\"D1\" s=\"2\"><v>0.5</v></c>"
        "<c r=\"E1\" s=\"1\"><v>45306.5</v></c><c r=\"F1\" s=\"2\"><v>45306.5</v></c>"
        "<c r=\"G1\" s=\"1\"><v>45306</v></c><c r=\"H1\" s=\"1\"><v>45306.0</v></c></row>"
        "<row r=\"2\"><c r=\"A2\" s=\"2\"><v>0.5</v></c><c r=\"B2\" s=\"1\"><v>0.5</v></c>"
        "<c r=\"E2\" t=\"d\"><v>10:30:00</v></c><c r=\"F2\" t=\"d\"><v>1899-12-30T10:30:00</v></c></row>",
        "", teste::EstilosXml({0, 14, 21}))
        .Gravar(pasta / "datahora.xlsx");
    const std::string meioDia = "30/12/1899 12:00:00";
    // 0.5 under the date style gives the zero day plus noon, and under the time style only noon.
    // 45306.5 gives date and time under both, so the time style shows the date once the serial has
    // whole days. 45306.0 reads like 45306. In row 2, E2 (t="d", time only) reads as a time, and
    // F2 with the zero day reads in full.
    EXPECT_EQ(Ler("datahora.xlsx").Celulas,
              (Linhas{{meioDia, "12:00:00", meioDia, "12:00:00", "15/01/2024 12:00:00", "15/01/2024 12:00:00",
                       "15/01/2024", "15/01/2024"},
                      {"12:00:00", meioDia, "", "", "10:30:00", "30/12/1899 10:30:00", "", ""}}));
}

TEST_F(LeitorXlsx, PastaNoSistemaDe1904) {
    // Custom id 164 puts an escaped space between the date and the time.
    const std::string estilos = teste::EstilosXml({0, 14, 164}, {{164, "d/m/yyyy\\ h:mm"}});
    const std::string dados =
        "<row r=\"1\"><c r=\"A1\" s=\"1\"><v>0</v></c><c r=\"B1\" s=\"1\"><v>43844</v></c>"
        "<c r=\"C1\" s=\"2\"><v>43844.5</v></c><c r=\"D1\"><v>43844</v></c></row>";
    // The last argument marks the workbook as using the 1904 date system.
    TPacoteManual::PastaSimples(dados, "", estilos, true).Gravar(pasta / "1904.xlsx");
    // Under 1904, serial 0 is the first day of 1904, and 43844 reaches the same day that 45306
    // reaches in 1900, a shift of 1462 days. The unstyled D1 stays a number.
    EXPECT_EQ(Ler("1904.xlsx").Celulas, (Linhas{{"01/01/1904", "15/01/2024", "15/01/2024 12:00:00", "43844"}}));
    TPacoteManual::PastaSimples(dados, "", estilos, false).Gravar(pasta / "1900.xlsx");
    // The same cells in the 1900 system land 1462 days earlier.
    EXPECT_EQ(Ler("1900.xlsx").Celulas, (Linhas{{"30/12/1899", "14/01/2020", "14/01/2020 12:00:00", "43844"}}));
}

TEST_F(LeitorXlsx, FormatoEmbutidoRedefinidoEDataIso) {
    // Some writers define built-in ids anew; the id decides. A date cell
    // (t="d") carries an ISO text.
    const std::string estilos = teste::EstilosXml({0, 14, 165}, {{14, "General"}, {165, "0.0"}});
    TPacoteManual::PastaSimples(
        "<row r=\"1\"><c r=\"A1\" s=\"1\"><v>45306</v></c><c r=\"B1\" s=\"2\"><v>45306</v></c>"
        "<c r=\"C1\" t=\"d\"><v>2024-01-15T10:30:00</v></c>"
        "<c r=\"D1\" s=\"9\"><v>45306</v></c></row>",
        "", estilos)
        .Gravar(pasta / "iso.xlsx");
    // A1 still reads as a date because id 14 decides. B1 under "0.0" keeps the bare number text,
    // without a decimal. C1's ISO text is shown in the regional layout. D1 points at style 9, past
    // the three defined, and reads as a plain number.
    EXPECT_EQ(Ler("iso.xlsx").Celulas, (Linhas{{"15/01/2024", "45306", "15/01/2024 10:30:00", "45306"}}));
}

// ------------------------------------------------------------------ failures

TEST_F(LeitorXlsx, FalhasTemMensagemClara) {
    // Bytes that are no zip archive.
    teste::GravarBytes(pasta / "texto.xlsx", "isto não é um zip");
    {
        int erro = 0;
        // A valid zip holding only a text file, so the workbook part is absent; zip_close writes
        // the archive to disk.
        zip_t* z = zip_open((pasta / "semPasta.xlsx").string().c_str(), ZIP_CREATE | ZIP_TRUNCATE, &erro);
        const char conteudo[] = "x";
        zip_file_add(z, "leia.txt", zip_source_buffer(z, conteudo, 1, 0), 0);
        zip_close(z);
    }
    // A package whose workbook lists no sheet at all.
    TPacoteManual::Pasta({}).Gravar(pasta / "semFolha.xlsx");
    TPacoteManual::PastaSimples("").Gravar(pasta / "vazia.xlsx");
    // Only B2 has a value and C2 only a style, so the sheet has a single filled cell and is
    // refused.
    TPacoteManual::PastaSimples("<row r=\"2\"><c r=\"B2\"><v>5</v></c><c r=\"C2\" s=\"3\"/></row>")
        .Gravar(pasta / "umaCelula.xlsx");
    // The row and the sheet are never closed.
    TPacoteManual::PastaSimples("<row r=\"1\"><c r=\"A1\"><v>1</v></c><c r=\"B1\"><v>2</v>")
        .Gravar(pasta / "quebrada.xlsx");
    // Index 7 into a shared string table of one item.
    TPacoteManual::PastaSimples("<row r=\"1\"><c r=\"A1\" t=\"s\"><v>7</v></c><c r=\"B1\"><v>2</v></c></row>",
                                teste::SharedStringsXml({"<t>só um</t>"}))
        .Gravar(pasta / "indice.xlsx");
    TPacoteManual::PastaSimples("<row r=\"1\"><c r=\"A1\"><v>abc</v></c><c r=\"B1\"><v>2</v></c></row>")
        .Gravar(pasta / "numero.xlsx");
    // A reference with the digit before the letters.
    TPacoteManual::PastaSimples("<row r=\"1\"><c r=\"1A\"><v>1</v></c></row>").Gravar(pasta / "ref.xlsx");
    {
        TPacoteManual p = TPacoteManual::PastaSimples("<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>");
        // The workbook still names sheet1.xml, but that part is gone.
        p.Remover("xl/worksheets/sheet1.xml");
        p.Gravar(pasta / "semParte.xlsx");
    }

    struct Caso {
        std::string arquivo, trecho;
    };
    // naoExiste.xlsx is never written, so that file does not exist.
    const std::vector<Caso> casos = {
        {"naoExiste.xlsx", "não foi encontrado"},
        {"texto.xlsx", "não é um arquivo zip"},
        {"semPasta.xlsx", "falta a parte \"xl/workbook.xml\""},
        {"semFolha.xlsx", "não tem nenhuma planilha"},
        {"vazia.xlsx", "A planilha \"Plan1\" está vazia"},
        {"umaCelula.xlsx", "única célula preenchida (B2)"},
        {"quebrada.xlsx", "A parte \"xl/worksheets/sheet1.xml\" da pasta de trabalho está corrompida"},
        {"indice.xlsx", "A célula A1 aponta para o texto compartilhado \"7\", que não existe"},
        {"numero.xlsx", "Valor numérico inválido na célula A1"},
        {"ref.xlsx", "Referência de célula inválida"},
        {"semParte.xlsx", "não tem a parte \"xl/worksheets/sheet1.xml\""},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.arquivo);
        // Each failure must carry its fragment of the message; on a mismatch the actual text is
        // streamed out.
        const std::string msg = Falha(c.arquivo);
        EXPECT_NE(msg.find(c.trecho), std::string::npos) << msg;
    }
    // A folder is no workbook.
    std::filesystem::create_directory(pasta / "pasta.xlsx");
    // A directory named like a workbook must be refused as a folder.
    EXPECT_NE(Falha("pasta.xlsx").find("é uma pasta"), std::string::npos);
}

// Every truncation and many single-byte changes of a real workbook either read
// or fail with our exception: nothing crashes or reads out of bounds (the
// sanitizer build checks the latter).
TEST_F(LeitorXlsx, ArquivoDanificadoNuncaDerrubaOPrograma) {
    {
        TEscritorXlsx e(Caminho("base.xlsx"));
        lxw_worksheet* f = e.NovaPlanilha();
        for (lxw_row_t r = 0; r < 4; ++r) {
            worksheet_write_string(f, r, 0, "texto", nullptr);
            worksheet_write_number(f, r, 1, r + 0.5, e.FormatoEmbutido(14));
        }
        e.Fechar();
    }
    // Bytes of a valid workbook, the base for every damaged copy.
    const std::string original = teste::LerBytes(pasta / "base.xlsx");
    // Confirms that the undamaged file reads before any damage is tried.
    ASSERT_EQ(Ler("base.xlsx").Celulas.size(), 4u);
    int falhas = 0, lidas = 0;
    // Writes the damaged bytes and counts either a read or one of our exceptions. Anything else
    // thrown escapes and fails the test.
    auto tentar = [&](const std::string& bytes) {
        teste::GravarBytes(pasta / "dano.xlsx", bytes);
        try {
            const TPlanilhaTexto t = Ler("dano.xlsx");
            // A table that reads must be rectangular. The ASSERT inside the lambda only leaves the
            // lambda, so that copy is then counted neither way.
            for (const auto& linha : t.Celulas) ASSERT_EQ(linha.size(), t.Celulas[0].size());
            ++lidas;
        } catch (const Exception&) {
            ++falhas;
        }
    };
    // Every seventh length from 0 is tried, covering the empty file and many cut points in headers
    // and compressed data.
    for (size_t n = 0; n < original.size(); n += 7) tentar(original.substr(0, n));
    for (size_t i = 0; i < original.size(); i += 13) {
        std::string b = original;
        // The XOR flips bits of every 13th byte, one damaged byte per copy.
        b[i] = static_cast<char>(b[i] ^ 0x5A);
        tentar(b);
    }
    // Both outcomes must occur: some damage still reads, and some is caught as our exception.
    EXPECT_GT(falhas, 0);
    EXPECT_GT(lidas, 0);
}

}  // namespace
}  // namespace varelo
