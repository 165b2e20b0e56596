// Whole .xlsx files through the import's own sheet reader
// (TControllerImportacaoExcel): the zip, the relationships, the workbook, the
// styles, the shared strings and the worksheet. Every failure must be the
// reader's Exception, and the same sheet read as a table (the other form of
// the reader's result) must hold the same texts or fail the same way.
#include "ApoioFuzz.h"
#include "controller/Controller.Importacao.Excel.h"
#include "platform/Exceptions.h"
#include "platform/RegionalSettings.h"
#include "platform/Text.h"
#include "platform/xlsx/XlsxLeitor.h"

#include <algorithm>
#include <cstdint>
#include <string>

using namespace varelo;

namespace {

const std::string kLeadIn = "Ocorreu um erro ao tentar importar planilha: ";

bool FalhaDeMemoria(const std::string& mensagem) { return mensagem.find(" na memória") != std::string::npos; }

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    DefinirFormatSettings(TFormatSettings::Brasileiro());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* dados, size_t tamanho) {
    const std::string caminho = fuzz::GravarEntrada("pasta.xlsx", dados, tamanho);

    TControllerImportacaoExcel leitor;
    std::string falhaImportacao;
    try {
        leitor.Importar(caminho);
    } catch (const Exception& e) {
        falhaImportacao = e.what();
        fuzz::Exigir(falhaImportacao.rfind(kLeadIn, 0) == 0, "a falha da importação começa pelo seu texto");
    }

    // A smaller limit for the table, whose rows are as wide as the range:
    // the fuzzer soon finds two cells a million rows apart.
    xlsx::TOpcoesLeitura opcoes;
    opcoes.MaximoMemoria = uint64_t{256} << 20;
    xlsx::TPlanilhaTexto tabela;
    std::string falhaTabela;
    try {
        tabela = xlsx::LerPrimeiraPlanilha(caminho, FormatSettings(), opcoes);
    } catch (const Exception& e) {
        falhaTabela = e.what();
    }

    if (!falhaImportacao.empty()) {
        const std::string motivo = falhaImportacao.substr(kLeadIn.size());
        if (!(motivo == falhaTabela || (FalhaDeMemoria(motivo) && FalhaDeMemoria(falhaTabela)))) {
            fuzz::Falhar("a tabela falha de outro modo: \"" + falhaTabela + "\" e não \"" + motivo + "\"");
        }
        return 0;
    }
    if (!falhaTabela.empty()) {
        if (!FalhaDeMemoria(falhaTabela)) fuzz::Falhar("só a tabela falha: " + falhaTabela);
        return 0;
    }

    fuzz::Exigir(leitor.Linhas().size() == tabela.Celulas.size(), "tantas linhas quanto a tabela");
    for (size_t r = 0; r < tabela.Celulas.size(); ++r) {
        const auto& esperada = tabela.Celulas[r];
        fuzz::Exigir(esperada.size() == tabela.Celulas[0].size(), "a tabela é retangular");
        fuzz::Exigir(esperada.size() <= TLinha::TotalColunas, "no máximo 78 colunas");
        const TLinha& linha = *leitor.Linha(static_cast<int>(r));
        for (int k = 0; k < TLinha::TotalColunas; ++k) {
            const std::string texto = static_cast<size_t>(k) < esperada.size() ? Trim(esperada[k]) : std::string();
            if (linha.ColunaAparada(k) != texto) {
                fuzz::Falhar("linha " + std::to_string(r) + ", coluna " + std::to_string(k) + ": \"" +
                             std::string(linha.ColunaAparada(k)) + "\" e na tabela \"" + texto + "\"");
            }
        }
    }
    return 0;
}
