// The workbook reader against hostile packages: a small file must never make
// it hold more than Excel's own limits allow, nor more memory than its limit.
// These packages are hand-written XML zipped with libzip, since no workbook
// writer produces them.
#include "platform/xlsx/XlsxLeitor.h"

#include "PastaTemporaria.h"
#include "XlsxEscritor.h"
#include "platform/Exceptions.h"
#include "platform/RegionalSettings.h"

#include <gtest/gtest.h>
#include <zip.h>

#include <string>
#include <vector>

namespace varelo {
namespace {

using teste::PastaTemporaria;
using teste::TPacoteManual;
using xlsx::TOpcoesLeitura;

const char* kNs = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";

std::string Corrompida(const std::string& parte) {
    return "A parte \"" + parte + "\" da pasta de trabalho está corrompida: ";
}

std::string Repetir(const std::string& s, size_t vezes) {
    std::string r;
    r.reserve(s.size() * vezes);
    for (size_t i = 0; i < vezes; ++i) r += s;
    return r;
}

// A shared strings part from its <si> items; `comentario` puts a comment in
// front of them, which the simple parser leaves to expat.
std::string Textos(const std::vector<std::string>& itens, bool comentario) {
    std::string s = std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?><sst xmlns=\"") + kNs + "\">";
    if (comentario) s += "<!-- x -->";
    for (const auto& i : itens) s += "<si>" + i + "</si>";
    return s + "</sst>";
}

class LimitesXlsx : public ::testing::Test {
protected:
    std::string Caminho(const std::string& nome) { return (pasta / nome).string(); }

    // The message of the failure, or "" when the file reads; in `tabela` the
    // texts of the first row.
    std::string Falha(const std::string& nome, std::vector<std::string>* linha = nullptr,
                      const TOpcoesLeitura& opcoes = {}) {
        try {
            const auto t = xlsx::LerPrimeiraPlanilha(Caminho(nome), TFormatSettings::Brasileiro(), opcoes);
            if (linha != nullptr) *linha = t.Celulas.at(0);
        } catch (const Exception& e) {
            return e.what();
        }
        return "";
    }
    std::string FalhaEmLinhas(const std::string& nome, const TOpcoesLeitura& opcoes = {}) {
        try {
            xlsx::LerPrimeiraPlanilhaEmLinhas(Caminho(nome), TFormatSettings::Brasileiro(), opcoes);
        } catch (const Exception& e) {
            return e.what();
        }
        return "";
    }

    PastaTemporaria pasta;
};

// ------------------------------------------------------------------ Excel's limit on a cell's text

// A cell's text has at most 32,767 characters, counted as Excel counts them
// (UTF-16 units, escapes decoded), whether it is a shared string, an inline
// string or a value, by either parser; one past it is a corrupt part.
TEST_F(LimitesXlsx, TextoDeCelulaAteOLimiteDoExcel) {
    const std::string limite(32767, 'a');
    const std::string alem(32768, 'a');
    const std::string emoji = "\xF0\x9F\x98\x80";  // U+1F600: two UTF-16 units
    const std::string compartilhado = "<c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\"><v>1</v></c>";
    struct Caso {
        std::string nome;
        std::string celulas;             // the XML of row 1
        std::vector<std::string> itens;  // shared strings
        std::string parte;               // "" when it reads
        std::string motivo;              // or the texts of row 1 (A1) when it reads
    };
    const std::string sst = "xl/sharedStrings.xml", folha = "xl/worksheets/sheet1.xml";
    const std::vector<Caso> casos = {
        {"compartilhado no limite", compartilhado, {"<t>" + limite + "</t>"}, "", limite},
        {"compartilhado além",
         compartilhado,
         {"<t>" + alem + "</t>"},
         sst,
         "o texto compartilhado 0 passa de 32.767 caracteres, o limite do Excel"},
        {"o segundo compartilhado além",
         "<c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" t=\"s\"><v>1</v></c>",
         {"<t>x</t>", "<t>" + alem + "</t>"},
         sst,
         "o texto compartilhado 1 passa de 32.767"},
        {"caractere fora do plano básico conta dois",
         compartilhado,
         {"<t>" + std::string(32765, 'a') + emoji + "</t>"},
         "",
         std::string(32765, 'a') + emoji},
        {"caractere fora do plano básico passa do limite",
         compartilhado,
         {"<t>" + std::string(32766, 'a') + emoji + "</t>"},
         sst,
         "o texto compartilhado 0 passa de 32.767"},
        {"escapes contam decodificados",
         compartilhado,
         {"<t>" + Repetir("_x000D_", 32767) + "</t>"},
         "",
         std::string(32767, '\r')},
        {"escapes decodificados além",
         compartilhado,
         {"<t>" + Repetir("_x000D_", 32767) + "a</t>"},
         sst,
         "o texto compartilhado 0 passa de 32.767"},
        {"trechos de texto rico somados",
         compartilhado,
         {"<r><t>" + std::string(20000, 'a') + "</t></r><r><t>" + std::string(20000, 'b') + "</t></r>"},
         sst,
         "o texto compartilhado 0 passa de 32.767"},
        {"inline no limite",
         "<c r=\"A1\" t=\"inlineStr\"><is><t>" + limite + "</t></is></c><c r=\"B1\"><v>1</v></c>",
         {},
         "",
         limite},
        {"inline além",
         "<c r=\"A1\"><v>1</v></c><c r=\"B1\" t=\"inlineStr\"><is><t>" + alem + "</t></is></c>",
         {},
         folha,
         "o texto da célula B1 passa de 32.767 caracteres, o limite do Excel"},
        {"fórmula de texto além",
         "<c r=\"A1\"><v>1</v></c><c r=\"B1\" t=\"str\"><f>A1</f><v>" + alem + "</v></c>",
         {},
         folha,
         "o texto da célula B1 passa de 32.767"},
        {"erro longo demais",
         "<c r=\"A1\"><v>1</v></c><c r=\"B1\" t=\"e\"><v>" + std::string(300000, '#') + "</v></c>",
         {},
         folha,
         "o texto da célula B1 passa de 32.767"},
        // Columns past the 78 read are never kept, but their text still streams in.
        {"coluna ignorada longa demais",
         "<c r=\"A1\"><v>1</v></c><c r=\"B1\"><v>2</v></c><c r=\"CZ1\" t=\"inlineStr\"><is><t>" +
             std::string(300000, 'a') + "</t></is></c>",
         {},
         folha,
         "o texto da célula CZ1 passa de 32.767"},
    };
    for (const auto& c : casos) {
        for (bool expat : {false, true}) {
            SCOPED_TRACE(c.nome + (expat ? " (expat)" : " (simples)"));
            const std::string dados = std::string(expat ? "<!-- x -->" : "") + "<row r=\"1\">" + c.celulas + "</row>";
            TPacoteManual::PastaSimples(dados, c.itens.empty() ? "" : Textos(c.itens, expat)).Gravar(pasta / "t.xlsx");
            std::vector<std::string> linha;
            const std::string msg = Falha("t.xlsx", &linha);
            if (c.parte.empty()) {
                EXPECT_EQ(msg, "");
                ASSERT_FALSE(linha.empty());
                EXPECT_EQ(linha[0], c.motivo);
            } else {
                EXPECT_EQ(msg.rfind(Corrompida(c.parte) + c.motivo, 0), 0u) << msg;
                EXPECT_EQ(FalhaEmLinhas("t.xlsx"), msg);
            }
        }
    }
}

// ------------------------------------------------------------------ what the reader keeps

// One long shared string referenced by many cells asks for far more memory
// than the file takes: past MaximoMemoria the workbook is corrupt, in either
// form of the result and whichever part asks for it.
TEST_F(LimitesXlsx, ConteudoAlemDaMemoriaMaximaERecusado) {
    const std::string longo(30000, 'x');
    std::string referencias = "<row r=\"1\">";
    for (int c = 1; c <= 70; ++c) referencias += "<c t=\"s\"><v>0</v></c>";
    referencias += "</row>";
    TPacoteManual::PastaSimples(referencias, Textos({"<t>" + longo + "</t>"}, false)).Gravar(pasta / "refs.xlsx");

    std::vector<std::string> muitos;
    for (int i = 0; i < 60; ++i) muitos.push_back("<t>" + std::string(20000, static_cast<char>('a' + i % 26)) + "</t>");
    TPacoteManual::PastaSimples("<row r=\"1\"><c t=\"s\"><v>0</v></c><c t=\"s\"><v>59</v></c></row>",
                                Textos(muitos, false))
        .Gravar(pasta / "sst.xlsx");

    // A1 written again and again in front of a long row: every write moves the row.
    std::string reescrita = "<row r=\"1\">";
    reescrita += "<c r=\"A1\" t=\"s\"><v>0</v></c>";
    for (int c = 2; c <= 26; ++c) reescrita += "<c t=\"s\"><v>0</v></c>";
    for (int i = 0; i < 40; ++i) {
        reescrita += i % 2 == 0 ? "<c r=\"A1\"><v>1</v></c>" : "<c r=\"A1\" t=\"inlineStr\"><is><t>fim</t></is></c>";
    }
    reescrita += "</row>";
    TPacoteManual::PastaSimples(reescrita, Textos({"<t>" + std::string(10000, 'y') + "</t>"}, false))
        .Gravar(pasta / "reescrita.xlsx");

    // Rows 1 and 2 in turn, many times: every turn is a piece of row kept until the end.
    std::string alternadas;
    for (int i = 0; i < 400; ++i) {
        alternadas += "<row r=\"" + std::to_string(1 + i % 2) + "\"><c r=\"A" + std::to_string(1 + i % 2) +
                      "\" t=\"s\"><v>0</v></c><c r=\"B" + std::to_string(1 + i % 2) + "\"><v>" + std::to_string(i) +
                      "</v></c></row>";
    }
    TPacoteManual::PastaSimples(alternadas, Textos({"<t>" + std::string(5000, 'z') + "</t>"}, false))
        .Gravar(pasta / "alternadas.xlsx");

    struct Caso {
        std::string arquivo, parte;
        std::vector<std::string> primeiraLinha;  // with the default limit
    };
    const std::vector<Caso> casos = {
        {"refs.xlsx", "xl/worksheets/sheet1.xml", std::vector<std::string>(70, longo)},
        {"sst.xlsx", "xl/sharedStrings.xml", {std::string(20000, 'a'), std::string(20000, 'h')}},
        {"reescrita.xlsx", "xl/worksheets/sheet1.xml",
         [] {
             std::vector<std::string> r(26, std::string(10000, 'y'));
             r[0] = "fim";
             return r;
         }()},
        {"alternadas.xlsx", "xl/worksheets/sheet1.xml", {std::string(5000, 'z'), "398"}},
    };
    TOpcoesLeitura pouca;
    pouca.MaximoMemoria = 1 << 20;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.arquivo);
        std::vector<std::string> linha;
        EXPECT_EQ(Falha(c.arquivo, &linha), "");
        EXPECT_EQ(linha, c.primeiraLinha);
        const std::string esperada = Corrompida(c.parte) + "o conteúdo lido passa de 1 MB na memória";
        EXPECT_EQ(Falha(c.arquivo, nullptr, pouca), esperada);
        EXPECT_EQ(FalhaEmLinhas(c.arquivo, pouca), esperada);
    }
}

// Cells a million rows and 78 columns apart: the rows in one piece (what the import
// uses) hold them cheaply, but a table as wide as the range in every row
// would take gigabytes, and is refused before it is built.
TEST_F(LimitesXlsx, TabelaDeCelulasDistantesERecusadaAntesDeSerMontada) {
    TPacoteManual::PastaSimples(
        "<row r=\"1\"><c r=\"A1\"><v>1</v></c><c r=\"B1\"><v>2</v></c><c r=\"BZ1\"><v>78</v></c></row>"
        "<row r=\"1048576\"><c r=\"A1048576\"><v>3</v></c></row>")
        .Gravar(pasta / "distantes.xlsx");
    EXPECT_EQ(Falha("distantes.xlsx"),
              Corrompida("xl/worksheets/sheet1.xml") + "o conteúdo lido passa de 1024 MB na memória");
    const xlsx::TPlanilhaLinhas linhas =
        xlsx::LerPrimeiraPlanilhaEmLinhas(Caminho("distantes.xlsx"), TFormatSettings::Brasileiro());
    ASSERT_EQ(linhas.Linhas.size(), 1048576u);
    EXPECT_EQ(linhas.Linhas.front().Celula(0), "1");
    EXPECT_EQ(linhas.Linhas.front().Celula(1), "2");
    EXPECT_EQ(linhas.Linhas.front().Celula(77), "78");
    EXPECT_EQ(linhas.Linhas[1].Total(), 0u);
    EXPECT_EQ(linhas.Linhas.back().Celula(0), "3");
}

// ------------------------------------------------------------------ the XML parsers' own memory

// A tag that never ends, or elements nested without end, would make expat
// hold them whole: its memory is bounded, and past it the part is corrupt.
TEST_F(LimitesXlsx, XmlQuePedeMemoriaDemaisERecusado) {
    const std::string motivo = "o XML pede mais de 16 MB de memória para ser lido";
    struct Caso {
        std::string nome, dados;
    };
    const std::vector<Caso> casos = {
        {"atributo de 20 MB", "<row r=\"1\" x=\"" + std::string(20u << 20, 'a') + "\"><c><v>1</v></c></row>"},
        {"comentário de 20 MB",
         "<row r=\"1\"><c><v>1</v></c><c><v>2</v></c></row><!--" + std::string(20u << 20, 'x') + "-->"},
        {"trezentos mil níveis", Repetir("<abcdefghij>", 300000)},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        TPacoteManual::PastaSimples(c.dados).Gravar(pasta / "xml.xlsx");
        const std::string msg = Falha("xml.xlsx");
        EXPECT_EQ(msg.rfind(Corrompida("xl/worksheets/sheet1.xml") + motivo, 0), 0u) << msg.substr(0, 300);
    }
}

// ------------------------------------------------------------------ the package

// A package stores or deflates its parts; another method is refused before
// its decoder runs.
TEST_F(LimitesXlsx, SoPartesGuardadasOuComprimidasPorDeflate) {
    struct Caso {
        std::string nome;
        int32_t metodo;
        std::string falha;
    };
    const std::vector<Caso> casos = {
        {"deflate", ZIP_CM_DEFLATE, ""},
        {"guardada", ZIP_CM_STORE, ""},
        {"bzip2", ZIP_CM_BZIP2,
         Corrompida("xl/worksheets/sheet1.xml") +
             "foi compactada por um método que as pastas de trabalho não usam (12)"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        const std::string arquivo = c.nome + ".xlsx";
        TPacoteManual::PastaSimples("<row r=\"1\"><c><v>1</v></c><c><v>2</v></c></row>").Gravar(pasta / arquivo);
        int erro = 0;
        zip_t* z = zip_open(Caminho(arquivo).c_str(), 0, &erro);
        ASSERT_NE(z, nullptr);
        const zip_int64_t indice = zip_name_locate(z, "xl/worksheets/sheet1.xml", 0);
        ASSERT_GE(indice, 0);
        if (zip_compression_method_supported(c.metodo, 1) == 0) {
            zip_discard(z);
            GTEST_FAIL() << "libzip não compacta pelo método " << c.metodo;
        }
        ASSERT_EQ(zip_set_file_compression(z, static_cast<zip_uint64_t>(indice), c.metodo, 0), 0);
        ASSERT_EQ(zip_close(z), 0);
        {
            zip_t* conferir = zip_open(Caminho(arquivo).c_str(), ZIP_RDONLY, &erro);
            ASSERT_NE(conferir, nullptr);
            zip_stat_t st;
            ASSERT_EQ(zip_stat_index(conferir, static_cast<zip_uint64_t>(indice), 0, &st), 0);
            EXPECT_EQ(st.comp_method, c.metodo);
            zip_discard(conferir);
        }
        std::vector<std::string> linha;
        EXPECT_EQ(Falha(arquivo, &linha), c.falha);
        if (c.falha.empty()) {
            EXPECT_EQ(linha, (std::vector<std::string>{"1", "2"}));
        }
    }
}

}  // namespace
}  // namespace varelo
