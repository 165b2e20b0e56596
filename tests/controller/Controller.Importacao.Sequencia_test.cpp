// The sheet converted line by line as it streams in against the sheet read
// whole, mapped, then converted: the same rows for the update, and on a bad
// sheet the same failure (kind and message), whichever comes first in the file.
#include "FalhaEsperada.h"
#include "PastaTemporaria.h"
#include "XlsxEscritor.h"
#include "controller/Controller.IMendes.Conversao.h"
#include "controller/Controller.IMendes.Produto.h"
#include "controller/Controller.Importacao.Sequencia.h"
#include "controller/Controller.Importacao.h"
#include "controller/Controller.Orbel.Produto.h"
#include "dao/DAO.Orbel.Produto.h"
#include "platform/Exceptions.h"
#include "platform/RegionalSettings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace varelo {
namespace {

using teste::PastaTemporaria;
using Linhas = std::vector<std::vector<std::string>>;

// What a call raised, or nothing when it ran through.
template <class F>
teste::TFalha Falha(F&& chamada) {
    try {
        chamada();
    } catch (const std::exception& e) {
        return {KindNameOf(e), MensagemDe(e)};
    }
    return {};
}

class ImportacaoEmSequencia : public ::testing::Test {
protected:
    void SetUp() override { DefinirFormatSettings(TFormatSettings::Brasileiro()); }

    std::string Gravar(const Linhas& produtos, const std::string& nome = "p.xlsx") {
        Linhas linhas{teste::TitulosIMendes()};
        linhas.insert(linhas.end(), produtos.begin(), produtos.end());
        teste::GravarPlanilhaTextos(pasta / nome, linhas);
        return (pasta / nome).string();
    }

    // The whole sheet read and mapped, then converted, as the import did
    // before it streamed: its update rows, or its failure.
    static teste::TFalha Inteira(const std::string& caminho, db::TArrayParametros& linhas, TResumoImportacao& resumo) {
        return Falha([&] {
            const auto importacao = TControllerImportacao::New(caminho);
            importacao->Ler();
            resumo = importacao->Resumo();
            linhas = TDAOOrbelProduto::ParametrosAtualizacao(
                ConverterProdutos(importacao->Mapeado()->Produtos())->Produtos());
        });
    }

    PastaTemporaria pasta;
};

std::vector<std::string> Linha(const std::string& codigo, const std::string& status = "") {
    return teste::LinhaIMendes(codigo, status, "0901.21.00", "5102", "00", "18", "0");
}

TEST_F(ImportacaoEmSequencia, MesmasLinhasQueAPlanilhaInteira) {
    Linhas produtos;
    for (int i = 0; i < 30; ++i) produtos.push_back(Linha(std::to_string(1000 + i % 25), i % 7 == 3 ? "P" : ""));
    produtos[4][22] = "12,5";  // % ICMS PDV
    produtos[5][8] = " 3,25 ";
    const std::string caminho = Gravar(produtos);

    db::TArrayParametros esperadas(TDAOOrbelProduto::NomesAtualizacao());
    TResumoImportacao resumo;
    ASSERT_EQ(Inteira(caminho, esperadas, resumo).Mensagem, "");
    std::vector<size_t> avisos;
    const TPlanilhaConvertida p = LerEConverterPlanilha(caminho, [&](size_t n) { avisos.push_back(n); });
    EXPECT_EQ(p.Resumo.LinhasLidas, resumo.LinhasLidas);
    EXPECT_EQ(p.Resumo.LinhasIgnoradas, resumo.LinhasIgnoradas);
    ASSERT_EQ(p.Linhas.Tamanho(), esperadas.Tamanho());
    ASSERT_EQ(p.Origem.size(), esperadas.Tamanho());
    std::vector<db::TValor> valores;
    for (size_t l = 0; l < esperadas.Tamanho(); ++l) {
        p.Linhas.Ler(l, valores);
        for (size_t k = 0; k < valores.size(); ++k) {
            const db::TValor& e = esperadas.Valor(l, k);
            EXPECT_EQ(valores[k].Bruto(), e.Bruto()) << "linha " << l << ", " << esperadas.Nomes()[k];
        }
    }
    // Line numbers as the spreadsheet shows them, the skipped lines counted.
    EXPECT_EQ(p.Origem.front(), 2u);
    EXPECT_EQ(p.Origem.back(), 31u);
}

TEST_F(ImportacaoEmSequencia, FalhaComoAPlanilhaInteira) {
    struct Caso {
        const char* nome;
        Linhas produtos;
        std::vector<std::string> cabecalho;
    };
    auto com = [](std::vector<std::string> l, size_t coluna, const std::string& valor) {
        l[coluna] = valor;
        return l;
    };
    std::vector<std::string> cabecalhoErrado = teste::TitulosIMendes();
    cabecalhoErrado[2] = "Codigo Interno";
    const std::vector<Caso> casos = {
        {"código com letras", {Linha("1"), Linha("2X"), Linha("3")}, {}},
        {"número errado na última linha", {Linha("1"), Linha("2"), com(Linha("3"), 8, "x")}, {}},
        {"código errado antes de um número errado: o número vem antes",
         {Linha("1"), Linha("2X"), com(Linha("3"), 8, "")},
         {}},
        {"data errada", {Linha("1"), com(Linha("2"), 39, "31/02/2024")}, {}},
        {"linha P com células erradas é ignorada", {com(com(Linha("1", "P"), 8, "x"), 2, "Z")}, {}},
        {"cabeçalho errado", {Linha("1")}, cabecalhoErrado},
        {"só o cabeçalho", {}, {}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        Linhas linhas{c.cabecalho.empty() ? teste::TitulosIMendes() : c.cabecalho};
        linhas.insert(linhas.end(), c.produtos.begin(), c.produtos.end());
        teste::GravarPlanilhaTextos(pasta / "f.xlsx", linhas);
        const std::string caminho = (pasta / "f.xlsx").string();
        db::TArrayParametros esperadas(TDAOOrbelProduto::NomesAtualizacao());
        TResumoImportacao resumo;
        const teste::TFalha esperada = Inteira(caminho, esperadas, resumo);
        const teste::TFalha obtida = Falha([&] { LerEConverterPlanilha(caminho); });
        // The same text first; a cell's or a line's place, and a header's
        // expected title, follow it.
        EXPECT_EQ(obtida.Mensagem.rfind(esperada.Mensagem, 0), 0u) << obtida.Mensagem;
        if (obtida.Mensagem != esperada.Mensagem) {
            EXPECT_TRUE(obtida.Mensagem.find("\r\nNa linha ") != std::string::npos ||
                        obtida.Mensagem.find(" do cabeçalho (linha 1); o título esperado ali é ") != std::string::npos)
                << obtida.Mensagem;
        } else {
            EXPECT_EQ(obtida.Tipo, esperada.Tipo);
        }
    }
}

// A fault of the workbook itself comes before a wrong header, as when the
// sheet was read whole before anything was mapped.
TEST_F(ImportacaoEmSequencia, FalhaDaPlanilhaVemAntesDoCabecalho) {
    std::string dados =
        "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>id</t></is></c>"
        "<c r=\"B1\" t=\"inlineStr\"><is><t>EAN</t></is></c></row>";
    dados += "<row r=\"2\"><c r=\"A2\" t=\"q\"><v>1</v></c></row>";
    teste::TPacoteManual::PastaSimples(dados).Gravar(pasta / "q.xlsx");
    const std::string caminho = (pasta / "q.xlsx").string();
    db::TArrayParametros esperadas(TDAOOrbelProduto::NomesAtualizacao());
    TResumoImportacao resumo;
    const teste::TFalha esperada = Inteira(caminho, esperadas, resumo);
    EXPECT_NE(esperada.Mensagem.find("Ocorreu um erro ao tentar importar planilha: "), std::string::npos);
    const teste::TFalha obtida = Falha([&] { LerEConverterPlanilha(caminho); });
    // With the hint to save the file as a workbook.
    EXPECT_EQ(obtida.Mensagem, esperada.Mensagem + "\r\n" + TextoDicaSalvarXlsx);
    // A preview's failure speaks of a preview.
    TOpcoesLeitura previa;
    previa.Previa = true;
    const teste::TFalha daPrevia = Falha([&] { LerEConverterPlanilha(caminho, {}, nullptr, previa); });
    EXPECT_EQ(daPrevia.Mensagem.rfind(TextoFalhaLeituraPrevia, 0), 0u) << daPrevia.Mensagem;
}

// A stop asked while the lines come in (a cancel) ends the reading with that
// very failure, not as a fault of the sheet.
TEST_F(ImportacaoEmSequencia, ParadaPedidaDuranteALeitura) {
    Linhas produtos;
    for (int i = 0; i < 2500; ++i) produtos.push_back(Linha(std::to_string(i + 1)));
    const std::string caminho = Gravar(produtos);
    size_t avisos = 0;
    const teste::TFalha falha = teste::FalhaDe<std::exception>([&] {
        LerEConverterPlanilha(caminho, [&](size_t) {
            if (++avisos == 2) throw EArgumentOutOfRangeException("parada");
        });
    });
    EXPECT_EQ(falha.Mensagem, "parada");
    EXPECT_EQ(avisos, 2u);
}

}  // namespace
}  // namespace varelo
