// The sheet reader controller on workbooks written by libxlsxwriter.
#include "FalhaEsperada.h"
#include "PastaTemporaria.h"
#include "XlsxEscritor.h"
#include "controller/Controller.Importacao.Excel.h"
#include "platform/Exceptions.h"
#include "platform/RegionalSettings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace varelo {
namespace {

using teste::PastaTemporaria;
using teste::TEscritorXlsx;

// Every import failure message begins with this text; the failure test checks it as a prefix with
// rfind(kLeadIn, 0) == 0.
const std::string kLeadIn = "Ocorreu um erro ao tentar importar planilha: ";

class ImportacaoExcel : public ::testing::Test {
protected:
    // Brazilian settings are set before each test so that numeric cells come back with a decimal
    // comma, as "0,5" does below.
    void SetUp() override { DefinirFormatSettings(TFormatSettings::Brasileiro()); }
    std::string Caminho(const std::string& nome) { return (pasta / nome).string(); }

    // Imports the named file with a fresh reader, expects the failure's kind to be exactly
    // "Exception", and returns the message so each case can check its prefix and its rest.
    std::string FalhaAoImportar(const std::string& nome) {
        TControllerImportacaoExcel leitor;
        const teste::TFalha falha = teste::FalhaDe<Exception>([&] { leitor.Importar(Caminho(nome)); });
        EXPECT_EQ(falha.Tipo, "Exception");
        return falha.Mensagem;
    }

    PastaTemporaria pasta;
};

TEST_F(ImportacaoExcel, IntervaloA1AP3DaTresRegistros) {
    // 42 columns reach AP (26 for A to Z, then AA to AP for 16 more), so the rows fill A1:AP3;
    // columns 42 to 77 must read as empty.
    std::vector<std::vector<std::string>> linhas(3, std::vector<std::string>(42));
    for (size_t r = 0; r < 3; ++r) {
        for (size_t c = 0; c < 42; ++c) linhas[r][c] = "r" + std::to_string(r) + "c" + std::to_string(c);
    }
    teste::GravarPlanilhaTextos(pasta / "a.xlsx", linhas);
    TControllerImportacaoExcel leitor;
    leitor.Importar(Caminho("a.xlsx"));
    ASSERT_EQ(leitor.Linhas().size(), 3u);
    for (int r = 0; r < 3; ++r) {
        const TLinha* l = leitor.Linha(r);
        const std::vector<std::string>& esperada = linhas[static_cast<size_t>(r)];
        for (int c = 0; c < 42; ++c) EXPECT_EQ(l->Coluna(c), esperada[static_cast<size_t>(c)]);
        for (int c = 42; c < 78; ++c) EXPECT_EQ(l->Coluna(c), "");
    }
    EXPECT_EQ(leitor.Linha(2)->Coluna__AP(), "r2c41");
    // Index 3 is one past the three records and -1 is below zero; both throw instead of returning
    // null.
    EXPECT_THROW(leitor.Linha(3), EArgumentOutOfRangeException);
    EXPECT_THROW(leitor.Linha(-1), EArgumentOutOfRangeException);

    // A further call appends further records.
    leitor.Importar(Caminho("a.xlsx"));
    // A second Importar appends and does not replace: 3 + 3 = 6 records, and record 3 is row 0
    // again.
    EXPECT_EQ(leitor.Linhas().size(), 6u);
    EXPECT_EQ(leitor.Linha(3)->Coluna_A(), "r0c0");
}

TEST_F(ImportacaoExcel, IntervaloEmB2BrancosENumeros) {
    {
        TEscritorXlsx e(Caminho("b2.xlsx"));
        lxw_worksheet* f = e.NovaPlanilha("Primeira");
        worksheet_write_string(f, 1, 1, "  ID  ", nullptr);
        worksheet_write_string(f, 1, 2, "   ", nullptr);
        worksheet_write_number(f, 2, 1, 0.5, nullptr);
        // A 13-digit integer must come back as plain digits, with no exponent and no decimals.
        worksheet_write_number(f, 2, 2, 7891234567890, nullptr);
        lxw_worksheet* outra = e.NovaPlanilha("Segunda");
        worksheet_write_string(outra, 0, 0, "não lida", nullptr);
        worksheet_write_string(outra, 0, 1, "não lida", nullptr);
        e.Fechar();
    }
    TControllerImportacaoExcel leitor;
    leitor.Importar(Caminho("b2.xlsx"));
    ASSERT_EQ(leitor.Linhas().size(), 2u);
    EXPECT_EQ(leitor.Linha(0)->Coluna_A(), "ID");  // sheet B2, trimmed
    EXPECT_EQ(leitor.Linha(0)->Coluna_B(), "");
    EXPECT_EQ(leitor.Linha(1)->Coluna_A(), "0,5");
    EXPECT_EQ(leitor.Linha(1)->Coluna_B(), "7891234567890");

    // The same cell now reads "0.5": the decimal separator comes from the global settings in force
    // when Importar runs.
    DefinirFormatSettings(TFormatSettings::Americano());
    TControllerImportacaoExcel americano;
    americano.Importar(Caminho("b2.xlsx"));
    EXPECT_EQ(americano.Linha(1)->Coluna_A(), "0.5");
}

TEST_F(ImportacaoExcel, FalhasVemComOPrefixo) {
    {
        TEscritorXlsx e(Caminho("vazia.xlsx"));
        e.NovaPlanilha();
        e.Fechar();
    }
    {
        TEscritorXlsx e(Caminho("uma.xlsx"));
        worksheet_write_string(e.NovaPlanilha(), 0, 0, "ID", nullptr);
        e.Fechar();
    }
    // A text file with an .xlsx name triggers the "not an intact zip file" failure rather than a
    // sheet error.
    teste::GravarBytes(pasta / "texto.xlsx", "ID;EAN\r\n");
    const struct {
        std::string arquivo, resto;
    } casos[] = {
        {"vazia.xlsx", "A planilha \"Sheet1\" está vazia"},
        {"uma.xlsx", "A planilha \"Sheet1\" tem uma única célula preenchida (A1)"},
        {"naoExiste.xlsx", "O arquivo \"" + Caminho("naoExiste.xlsx") + "\" não foi encontrado"},
        {"texto.xlsx", "O arquivo \"" + Caminho("texto.xlsx") +
                           "\" não é uma pasta de trabalho do Excel (.xlsx) válida: não é um arquivo zip íntegro"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.arquivo);
        const std::string msg = FalhaAoImportar(c.arquivo);
        EXPECT_EQ(msg.rfind(kLeadIn, 0), 0u) << msg;
        EXPECT_NE(msg.find(c.resto), std::string::npos) << msg;
    }
}

}  // namespace
}  // namespace varelo
