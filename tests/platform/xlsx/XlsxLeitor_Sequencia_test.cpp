// The sheet given row by row while it streams in: the same rows, the same used
// range and the same failures as the sheet read whole, however its rows are
// written, and the receiver told to start again when a row already given
// turns out to be wrong.
#include "platform/xlsx/XlsxLeitor.h"

#include "PastaTemporaria.h"
#include "XlsxEscritor.h"
#include "platform/Exceptions.h"
#include "platform/RegionalSettings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace varelo {
namespace {

using teste::PastaTemporaria;
using teste::TPacoteManual;

using Linhas = std::vector<std::vector<std::string>>;

std::vector<std::string> Textos(const xlsx::TLinhaTextos& linha) {
    std::vector<std::string> r;
    for (size_t k = 0; k < linha.Total(); ++k) r.emplace_back(linha.Celula(k));
    return r;
}

// Keeps what it is given, as the import's receiver must: in order, from row 0,
// and forgetting everything on a new start.
class TColetor : public xlsx::TReceptorLinhas {
public:
    void Linha(size_t indice, const xlsx::TLinhaTextos& celulas) override {
        EXPECT_EQ(indice, Recebidas.size()) << "as linhas chegam em ordem, sem saltos";
        Recebidas.push_back(Textos(celulas));
    }
    void Recomecar() override {
        ++Recomecos;
        Recebidas.clear();
    }
    Linhas Recebidas;
    int Recomecos = 0;
};

std::string C(const std::string& ref, const std::string& valor) {
    return "<c r=\"" + ref + "\" t=\"inlineStr\"><is><t>" + valor + "</t></is></c>";
}
std::string Row(int n, const std::string& celulas) {
    return "<row r=\"" + std::to_string(n) + "\">" + celulas + "</row>";
}

class LeitorEmSequencia : public ::testing::Test {
protected:
    void SetUp() override { DefinirFormatSettings(TFormatSettings::Brasileiro()); }
    std::string Caminho(const std::string& nome) { return (pasta / nome).string(); }
    PastaTemporaria pasta;
};

TEST_F(LeitorEmSequencia, DaAsMesmasLinhasQueAPlanilhaInteira) {
    // The 80th column from A, for the column limit.
    const std::string alemDoLimite = "CB";
    struct Caso {
        const char* nome;
        std::string dados;
        bool recomeca;
    };
    const std::vector<Caso> casos = {
        {"em ordem desde A1", Row(1, C("A1", "a") + C("B1", "b")) + Row(2, C("A2", "c")), false},
        {"desde B2", Row(2, C("B2", "a") + C("C2", "b")) + Row(3, C("B3", "c") + C("D3", "d")), false},
        {"linhas vazias no meio", Row(1, C("A1", "a")) + Row(2, C("A2", "b")) + Row(5, C("B5", "c")), false},
        {"a segunda linha começa à esquerda da primeira", Row(1, C("C1", "a")) + Row(2, C("A2", "b")), false},
        {"uma linha em dois pedaços seguidos", Row(1, C("A1", "a")) + Row(1, C("C1", "c")) + Row(2, C("B2", "d")),
         false},
        {"células fora de ordem na linha", Row(1, C("C1", "c") + C("A1", "a")) + Row(2, C("B2", "b")), false},
        {"colunas além do limite", Row(1, C("A1", "a") + C(alemDoLimite + "1", "fora")) + Row(2, C("BZ2", "z")), false},
        {"as últimas linhas só com células além do limite",
         Row(1, C("A1", "a")) + Row(2, C("B2", "b")) + Row(4, C(alemDoLimite + "4", "fora")), false},
        {"uma célula à esquerda das linhas já dadas",
         Row(1, C("B1", "a")) + Row(2, C("B2", "b")) + Row(3, C("A3", "c") + C("B3", "d")), true},
        {"linhas fora de ordem", Row(1, C("A1", "a")) + Row(3, C("A3", "c")) + Row(2, C("A2", "b")), true},
        {"uma linha retomada depois de outra",
         Row(1, C("A1", "a")) + Row(2, C("A2", "b")) + Row(1, C("B1", "x")) + Row(3, C("A3", "c")), true},
        {"o analisador rápido desiste no meio",
         Row(1, C("A1", "a")) + Row(2, C("A2", "b")) + "<!-- comentário -->" + Row(3, C("A3", "c")), true},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        TPacoteManual::PastaSimples(c.dados).Gravar(pasta / "p.xlsx");
        const xlsx::TPlanilhaLinhas inteira = xlsx::LerPrimeiraPlanilhaEmLinhas(Caminho("p.xlsx"), FormatSettings());
        TColetor coletor;
        const xlsx::TFormaPlanilha forma =
            xlsx::LerPrimeiraPlanilhaEmSequencia(Caminho("p.xlsx"), FormatSettings(), coletor);
        Linhas esperadas;
        for (const auto& l : inteira.Linhas) esperadas.push_back(Textos(l));
        EXPECT_EQ(coletor.Recebidas, esperadas);
        EXPECT_EQ(coletor.Recomecos > 0, c.recomeca);
        EXPECT_EQ(forma.Nome, inteira.Nome);
        EXPECT_EQ(forma.PrimeiraLinha, inteira.PrimeiraLinha);
        EXPECT_EQ(forma.PrimeiraColuna, inteira.PrimeiraColuna);
        EXPECT_EQ(forma.TotalColunas, inteira.TotalColunas);
        EXPECT_EQ(forma.TotalLinhas, inteira.Linhas.size());
    }
}

// The rows before a failure may have been given; the failure is the one the
// sheet read whole raises, also when it lies in the last row.
TEST_F(LeitorEmSequencia, FalhaComoAPlanilhaInteira) {
    struct Caso {
        const char* nome;
        std::string dados;
    };
    const std::vector<Caso> casos = {
        {"tipo de célula desconhecido na última linha",
         Row(1, C("A1", "a")) + Row(2, C("A2", "b")) + "<row r=\"3\"><c r=\"A3\" t=\"x\"><v>1</v></c></row>"},
        {"uma única célula", Row(1, C("B2", "só"))},
        {"planilha vazia", ""},
        {"XML quebrado no fim", Row(1, C("A1", "a")) + Row(2, C("A2", "b")) + "<row r=\"3\"><c r=\"A3\">"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        TPacoteManual::PastaSimples(c.dados).Gravar(pasta / "f.xlsx");
        std::string esperada, obtida;
        try {
            xlsx::LerPrimeiraPlanilhaEmLinhas(Caminho("f.xlsx"), FormatSettings());
        } catch (const Exception& e) {
            esperada = e.what();
        }
        TColetor coletor;
        try {
            xlsx::LerPrimeiraPlanilhaEmSequencia(Caminho("f.xlsx"), FormatSettings(), coletor);
        } catch (const Exception& e) {
            obtida = e.what();
        }
        EXPECT_FALSE(esperada.empty());
        EXPECT_EQ(obtida, esperada);
    }
}

// A failure of the receiver (the operator's cancel) ends the reading at once.
TEST_F(LeitorEmSequencia, FalhaDoReceptorParaALeitura) {
    std::string dados;
    for (int n = 1; n <= 50; ++n) dados += Row(n, C("A" + std::to_string(n), "x"));
    TPacoteManual::PastaSimples(dados).Gravar(pasta / "r.xlsx");
    struct TPara : xlsx::TReceptorLinhas {
        size_t Vistas = 0;
        void Linha(size_t, const xlsx::TLinhaTextos&) override {
            if (++Vistas == 10) throw Exception("parou");
        }
        void Recomecar() override { ADD_FAILURE(); }
    } receptor;
    EXPECT_THROW(xlsx::LerPrimeiraPlanilhaEmSequencia(Caminho("r.xlsx"), FormatSettings(), receptor), Exception);
    EXPECT_EQ(receptor.Vistas, 10u);
}

}  // namespace
}  // namespace varelo
