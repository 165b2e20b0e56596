// The spreadsheet-to-IMendes mapping: header check, status "P", conversions
// under both regional sets, and the round trip from a real workbook.
#include "FalhaEsperada.h"
#include "PastaTemporaria.h"
#include "XlsxEscritor.h"
#include "controller/Controller.IMendes.Produto.h"
#include "controller/Controller.Importacao.Excel.h"
#include "platform/Exceptions.h"
#include "platform/RegionalSettings.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

namespace varelo {
namespace {

using Linha = std::vector<std::string>;

// Copies each row into a new TLinha and appends it in order.
TListaLinhas Lista(const std::vector<Linha>& linhas) {
    TListaLinhas lista;
    for (const auto& l : linhas) {
        auto linha = std::make_unique<TLinha>();
        linha->AtribuirColunas(Linha(l));
        lista.push_back(std::move(linha));
    }
    return lista;
}

// Column positions of the layout used below.
constexpr size_t A = 0, E = 4, I = 8, P = 15, AD = 29, AM = 38, AN = 39, AO = 40, AP = 41;

// True selects the Brazilian settings and false the American ones. SetUp installs the chosen
// settings before each test, so the rows are written and parsed under the same settings.
class MapeamentoIMendes : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override { DefinirFormatSettings(fs); }

    // A product line whose numbers and dates are written the way the sheet
    // reader writes them under the current regional settings.
    Linha LinhaProduto(const std::string& id, const std::string& status = "A") const {
        // All 42 columns get filler "t<index>", so a text field can be traced to its column:
        // Descricao reads "t5".
        Linha l(42);
        for (size_t k = 0; k < 42; ++k) l[k] = "t" + std::to_string(k);
        l[A] = id;
        l[E] = status;
        // Numeric columns hold 1.5 + index. Column 8, for example, holds 9.5, written "9,5" under
        // Brazilian settings and "9.5" under American ones.
        for (const size_t k : std::initializer_list<size_t>{8, 15, 16, 22, 23, 25, 26, 28, 29, 30, 31, 33, 34, 35}) {
            l[k] = FloatToStr(1.5 + static_cast<double>(k), fs);
        }
        // The date columns AM, AN and AO hold serial 45306 + index, so AN reads back as 45345.
        for (const size_t k : {AM, AN, AO}) l[k] = FormatarData(static_cast<TDateTime>(45306 + k), fs);
        return l;
    }
    std::vector<Linha> ComCabecalho(std::vector<Linha> linhas) const {
        linhas.insert(linhas.begin(), teste::TitulosIMendes());
        return linhas;
    }

    // fs comes from the test parameter when the fixture is built, before SetUp installs it.
    TFormatSettings fs = GetParam() ? TFormatSettings::Brasileiro() : TFormatSettings::Americano();
    std::shared_ptr<IControllerIMendesProduto> controller = TControllerIMendesProduto::New();
};

TEST_P(MapeamentoIMendes, TitulosDoControllerSaoOsDaPlanilha) {
    EXPECT_EQ(TControllerIMendesProduto::TitulosCabecalho(), teste::TitulosIMendes());
}

TEST_P(MapeamentoIMendes, CasosDeCabecalho) {
    struct Caso {
        std::string nome;
        size_t coluna;
        std::string texto;     // replaces the title in that column
        bool remover = false;  // the header ends before that column
        std::string erro;      // "" = accepted
    };
    // Titles must match exactly in case, accents and dots, though surrounding blanks are trimmed.
    // A header one column short fails with an empty name in the message, while an extra trailing
    // column is accepted.
    const std::vector<Caso> casos = {
        {"minusculas", A, "id", false, "Coluna id não esperada"},
        {"sem acento", 2, "Codigo Interno", false, "Coluna Codigo Interno não esperada"},
        {"entre brancos", A, "  ID  ", false, ""},
        {"sem ponto", 21, "Mod. BC", false, "Coluna Mod. BC não esperada"},
        {"data sem acento", AM, "Data Alteracao", false, "Coluna Data Alteracao não esperada"},
        {"41 colunas", AP, "", true, "Coluna  não esperada"},
        {"coluna a mais", 42, "Extra", false, ""},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        Linha cabecalho = teste::TitulosIMendes();
        // Truncating to c.coluna columns drops AP, leaving 41.
        if (c.remover) {
            cabecalho.resize(c.coluna);
        } else if (c.coluna < cabecalho.size()) {
            cabecalho[c.coluna] = c.texto;
        } else {
            cabecalho.push_back(c.texto);
        }
        TListaLinhas planilha = Lista({cabecalho, LinhaProduto("1")});
        // Each case uses a fresh controller, so products from one case cannot show up in another.
        auto ctrl = TControllerIMendesProduto::New();
        if (c.erro.empty()) {
            // FromExcel returns the controller itself. On success it removes the header row from
            // the list.
            EXPECT_EQ(ctrl->FromExcel(planilha), ctrl);
            EXPECT_EQ(planilha.size(), 1u);
            EXPECT_EQ(ctrl->Produtos().size(), 1u);
        } else {
            const teste::TFalha falha = teste::FalhaDe<Exception>([&] { ctrl->FromExcel(planilha); });
            EXPECT_EQ(falha.Mensagem, c.erro);
            EXPECT_EQ(falha.Tipo, "Exception");
            // On a header failure the list keeps both rows and no product is stored.
            EXPECT_EQ(planilha.size(), 2u);  // the header row stays
            EXPECT_TRUE(ctrl->Produtos().empty());
        }
    }
}

TEST_P(MapeamentoIMendes, ListaVaziaESoCabecalho) {
    TListaLinhas vazia;
    // An empty list throws EArgumentOutOfRangeException. A list holding only the header is emptied
    // and yields no products.
    EXPECT_THROW_MSG(controller->FromExcel(vazia), EArgumentOutOfRangeException, "Argument out of range");
    TListaLinhas soCabecalho = Lista({teste::TitulosIMendes()});
    controller->FromExcel(soCabecalho);
    EXPECT_TRUE(soCabecalho.empty());
    EXPECT_TRUE(controller->Produtos().empty());
}

TEST_P(MapeamentoIMendes, StatusPSoMaiusculoPula) {
    // This row holds an invalid number and an invalid date. It still passes because status P is
    // skipped before any conversion.
    Linha pulaMesmoInvalida = LinhaProduto("4", "P");
    pulaMesmoInvalida[I] = "";
    pulaMesmoInvalida[AN] = "não é data";
    // Only rows 2, 4 and 5 are skipped, so the status is trimmed and then compared
    // case-sensitively with exactly "P". Lowercase "p" and "PP" are kept.
    TListaLinhas planilha = Lista(ComCabecalho({LinhaProduto("1"), LinhaProduto("2", "P"), LinhaProduto("3", "p"),
                                                pulaMesmoInvalida, LinhaProduto("5", " P "), LinhaProduto("6", "PP")}));
    controller->FromExcel(planilha);
    // Skipped rows stay in the list; only the header is removed.
    EXPECT_EQ(planilha.size(), 6u);  // product rows only: the header is gone
    std::vector<std::string> ids;
    for (const auto& p : controller->Produtos()) ids.push_back(p->ID());
    EXPECT_EQ(ids, (std::vector<std::string>{"1", "3", "6"}));
}

TEST_P(MapeamentoIMendes, CamposConvertidosPeloLayout) {
    Linha l = LinhaProduto("10");
    // 0.4375 of a day is 10:30, so a date with a time reads back as 45306.4375.
    l[AM] = FormatarData(45306, fs) + " " + FormatarHora(0.4375, fs);
    // AP is kept as text, unchanged under either setting.
    l[AP] = "12,90";
    TListaLinhas planilha = Lista(ComCabecalho({l}));
    controller->FromExcel(planilha);
    ASSERT_EQ(controller->Produtos().size(), 1u);
    const TModelIMendesProduto& p = *controller->Produtos()[0];
    EXPECT_EQ(p.ID(), "10");
    // EAN comes from column 1, and CodANP and CodBeneficio from columns 36 and 37.
    EXPECT_EQ(p.EAN(), "t1");
    EXPECT_EQ(p.Descricao(), "t5");
    EXPECT_EQ(p.PercentualIPI(), 1.5 + 8);
    EXPECT_EQ(p.PercentualPIS(), 1.5 + 15);
    EXPECT_EQ(p.IVA(), 1.5 + 29);
    EXPECT_EQ(p.PercentualdeIsencao(), 1.5 + 35);
    EXPECT_EQ(p.CodANP(), "t36");
    EXPECT_EQ(p.CodBeneficio(), "t37");
    EXPECT_NEAR(p.DataAlteracao(), 45306.4375, 1e-9);
    EXPECT_EQ(p.DataRevisao(), 45306.0 + AN);
    EXPECT_EQ(p.DataultimoConsumo(), 45306.0 + AO);
    EXPECT_EQ(p.ValorVenda(), "12,90");
}

TEST_P(MapeamentoIMendes, CasosDeConversao) {
    const bool br = GetParam();
    struct Caso {
        size_t coluna;
        std::string texto;
        std::string erro;  // "" = converts
    };
    // The decimal separator must match the settings, and a thousands separator is rejected, while
    // exponent notation is accepted. Dates parse only in the settings' day/month order. ISO dates,
    // February 31 and a bare serial number are rejected.
    const std::vector<Caso> casos = {
        {I, br ? "17,5" : "17.5", ""},
        {I, br ? "-0,25" : "-0.25", ""},
        {I, "1E-5", ""},
        {I, "", "'' is not a valid floating point value"},
        {I, "abc", "'abc' is not a valid floating point value"},
        {I, br ? "17.5" : "17,5",
         br ? "'17.5' is not a valid floating point value" : "'17,5' is not a valid floating point value"},
        {AD, br ? "1.234,5" : "1,234.5",
         br ? "'1.234,5' is not a valid floating point value" : "'1,234.5' is not a valid floating point value"},
        {AN, br ? "15/01/2024" : "1/15/2024", ""},
        {AN, "", "'' is not a valid date"},
        {AN, "2024-01-15", "'2024-01-15' is not a valid date"},
        {AN, br ? "31/02/2024" : "2/31/2024",
         br ? "'31/02/2024' is not a valid date" : "'2/31/2024' is not a valid date"},
        {AO, "45306", "'45306' is not a valid date"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(std::to_string(c.coluna) + " '" + c.texto + "'");
        Linha ruim = LinhaProduto("2");
        ruim[c.coluna] = c.texto;
        TListaLinhas planilha = Lista(ComCabecalho({LinhaProduto("1"), ruim, LinhaProduto("3")}));
        auto ctrl = TControllerIMendesProduto::New();
        if (c.erro.empty()) {
            ctrl->FromExcel(planilha);
            EXPECT_EQ(ctrl->Produtos().size(), 3u);
            continue;
        }
        const teste::TFalha falha = teste::FalhaDe<Exception>([&] { ctrl->FromExcel(planilha); });
        EXPECT_EQ(falha.Mensagem, c.erro);
        // FalhaDe reports the caught kind as a plain Exception that carries the conversion
        // message.
        EXPECT_EQ(falha.Tipo, "Exception");  // the message survives, the kind does not
        // The line before stays; the failing one and those after are not kept.
        ASSERT_EQ(ctrl->Produtos().size(), 1u);
        EXPECT_EQ(ctrl->Produtos()[0]->ID(), "1");
    }
}

// Numbers and dates written by libxlsxwriter come back as the same values
// through the sheet reader and the mapping.
TEST_P(MapeamentoIMendes, PlanilhaRealIdaEVolta) {
    teste::PastaTemporaria pasta;
    const std::string arquivo = (pasta / "imendes.xlsx").string();
    // There are 14 values, one per numeric column in order. Row r writes value × r, so row 2
    // doubles each value; 0.1 + 0.2 checks an inexact double.
    const std::vector<double> numeros = {17.5, 0.65, 7.6,       0,  100, 1e-5, 33.333333333333,
                                         12,   4.5,  0.1 + 0.2, 18, 25,  2,    9.25};
    const std::vector<size_t> colunasNumero = {8, 15, 16, 22, 23, 25, 26, 28, 29, 30, 31, 33, 34, 35};
    {
        teste::TEscritorXlsx e(arquivo);
        lxw_worksheet* f = e.NovaPlanilha("Produtos");
        lxw_format* data = e.Formato("dd/mm/yyyy");
        // Built-in format 22 is a date-time format.
        lxw_format* dataHora = e.FormatoEmbutido(22);
        for (size_t c = 0; c < 42; ++c)
            worksheet_write_string(f, 0, static_cast<lxw_col_t>(c), teste::TitulosIMendes()[c].c_str(), nullptr);
        for (lxw_row_t r = 1; r <= 2; ++r) {
            worksheet_write_number(f, r, 0, r, nullptr);
            // Written as a number, the EAN must come back as its full digits, as asserted below.
            worksheet_write_number(f, r, 1, 7891234567890 + r, nullptr);
            worksheet_write_string(f, r, 4, "A", nullptr);
            worksheet_write_string(f, r, 5, "Feijão Carioca 1kg", nullptr);
            worksheet_write_string(f, r, 6, "07133390", nullptr);
            for (size_t i = 0; i < colunasNumero.size(); ++i) {
                worksheet_write_number(f, r, static_cast<lxw_col_t>(colunasNumero[i]), numeros[i] * r, nullptr);
            }
            worksheet_write_number(f, r, AM, 45306, data);
            worksheet_write_number(f, r, AN, 45306.75, dataHora);
            // 10:29:59.6 comes back as 10:30:00, as the later check shows.
            worksheet_write_number(f, r, AO, 45306 + (10 * 3600 + 29 * 60 + 59.6) / 86400.0, dataHora);
            // The number 12.9 reaches ValorVenda as text in the regional format: "12,9" or "12.9".
            worksheet_write_number(f, r, AP, 12.9, nullptr);
        }
        // The workbook is closed before the reader opens the file.
        e.Fechar();
    }
    TControllerImportacaoExcel leitor;
    leitor.Importar(arquivo);
    controller->FromExcel(leitor.Linhas());
    ASSERT_EQ(controller->Produtos().size(), 2u);
    for (size_t r = 0; r < 2; ++r) {
        const TModelIMendesProduto& p = *controller->Produtos()[r];
        const double fator = static_cast<double>(r + 1);
        EXPECT_EQ(p.ID(), std::to_string(r + 1));
        EXPECT_EQ(p.EAN(), std::to_string(7891234567890 + r + 1));
        EXPECT_EQ(p.Descricao(), "Feijão Carioca 1kg");
        EXPECT_EQ(p.NCM(), "07133390");
        // CEST is never written, so it reads back empty.
        EXPECT_EQ(p.CEST(), "");
        EXPECT_DOUBLE_EQ(p.PercentualIPI(), numeros[0] * fator);
        EXPECT_DOUBLE_EQ(p.PercentualCOFINS(), numeros[2] * fator);
        EXPECT_DOUBLE_EQ(p.PercentualRedBCICMS(), numeros[5] * fator);
        EXPECT_DOUBLE_EQ(p.PercentualICMSST(), numeros[7] * fator);
        EXPECT_DOUBLE_EQ(p.PercentualFCP(), numeros[10] * fator);
        EXPECT_DOUBLE_EQ(p.PercentualdeIsencao(), numeros[13] * fator);
        EXPECT_EQ(p.DataAlteracao(), 45306.0);
        EXPECT_NEAR(p.DataRevisao(), 45306.75, 1e-9);
        EXPECT_NEAR(p.DataultimoConsumo() * 86400, 45306.0 * 86400 + 10 * 3600 + 30 * 60, 1e-3);  // rounded second
        EXPECT_EQ(p.ValorVenda(), GetParam() ? "12,9" : "12.9");
    }
}

// Each test runs twice and is named by the regional set it uses.
INSTANTIATE_TEST_SUITE_P(Regionais, MapeamentoIMendes, ::testing::Values(true, false),
                         [](const auto& caso) { return caso.param ? "Brasileiro" : "Americano"; });

}  // namespace
}  // namespace varelo
