#include "Gravacao.h"
#include "PastaTemporaria.h"
#include "TestServers.h"
#include "controller/Controller.Comparacao.h"
#include "platform/Exceptions.h"
#include "platform/RegionalSettings.h"
#include "presenter/Presenter.Aplicacao.h"
#include "presenter/Presenter.Mensagens.h"
#include "util/Util.Funcoes.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <thread>

namespace varelo {
namespace {

// The windows have no console: a log that cannot be written is told once in
// the error box, on the window thread, however many lines are lost and
// whichever thread lost them.
TEST(Mensagens, LogQueNaoPodeSerGravadoAvisaUmaVezNaCaixaDeErro) {
    teste::PastaTemporaria pasta;
    ReiniciarContadorLog();
    teste::TViewAplicacaoTeste view;
    teste::TDespachoTeste despacho;
    {
        TPresenterAplicacao aplicacao(view, despacho);
        std::filesystem::create_directory(pasta / "logvarelo.txt");  // no file can be made there
        std::thread([] { GravarLog("perdida numa thread"); }).join();
        GravarLog("outra perdida");
        while (despacho.Processar()) {
        }
        ASSERT_EQ(view.Erros.size(), 1u);
        EXPECT_EQ(view.Erros[0].rfind("Aviso: não foi possível gravar o log do Varelo (", 0), 0u) << view.Erros[0];
    }
    // Without the windows the warning goes back to standard error.
    ReiniciarContadorLog();
    testing::internal::CaptureStderr();
    GravarLog("sem janelas");
    EXPECT_NE(testing::internal::GetCapturedStderr().find("Aviso: não foi possível gravar o log"), std::string::npos);
    EXPECT_EQ(view.Erros.size(), 1u);
    ReiniciarContadorLog();
}

TEST(Mensagens, CaixaDeErroComComponenteTipoEMensagemSeparadosPorCR) {
    EXPECT_EQ(TextoErroAplicacao("ViewFormLogin", Exception("Falhou")),
              "Componente: ViewFormLogin\rMensagem:  Exception\rFalhou");
    EXPECT_EQ(TextoErroAplicacao("ViewFormApontamento", EConvertError("'x' is not a valid integer value")),
              "Componente: ViewFormApontamento\rMensagem:  EConvertError\r'x' is not a valid integer value");
    // The silent abort shows nothing.
    EXPECT_EQ(TextoErroAplicacao("ViewFormLogin", EAbort()), "");
}

TEST(Mensagens, ContagensComOSeparadorDeMilharDaRegiao) {
    DefinirFormatSettings(TFormatSettings::Brasileiro());
    // The counts only, as plain numbers: a table of TProgresso, whose step is
    // a std::string, is built at run time and lets GCC's -O3 warn of its
    // moved-from temporaries (a Release build with warnings as errors fails).
    const struct {
        size_t Lidas, TotalLinhas, Gravados, TotalProdutos;
        const char* Esperado;
    } casos[] = {
        {0, 0, 0, 0, ""},
        {1234, 0, 0, 0, "Linhas lidas: 1.234"},
        {999, 100000, 0, 0, "Linhas lidas: 999 de 100.000"},
        {100000, 100000, 2500, 99000, "Linhas lidas: 100.000 de 100.000\nProdutos gravados: 2.500 de 99.000"},
        {0, 0, 1000000, 0, "Produtos gravados: 1.000.000"},
    };
    for (const auto& c : casos) {
        TProgresso p;
        p.Passo = "x";
        p.LinhasLidas = c.Lidas;
        p.TotalLinhas = c.TotalLinhas;
        p.ProdutosGravados = c.Gravados;
        p.TotalProdutos = c.TotalProdutos;
        EXPECT_EQ(TextoContagem(p), c.Esperado) << c.Lidas << " " << c.Gravados;
    }
    TFormatSettings ingles = TFormatSettings::Brasileiro();
    ingles.DecimalSeparator = ".";
    DefinirFormatSettings(ingles);
    EXPECT_EQ(NumeroAgrupado(1234567), "1,234,567");
    DefinirFormatSettings(TFormatSettings::Brasileiro());
}

TEST(Mensagens, ExportacaoDizQuantosProdutosEOndeFicouOArquivo) {
    DefinirFormatSettings(TFormatSettings::Brasileiro());
    const struct {
        size_t Produtos;
        const char* Esperado;
    } casos[] = {
        {0, "Produtos exportados: 0; arquivo gravado em /erp/Varelo/Exportacao_Produtos_161226_185009.csv"},
        {999, "Produtos exportados: 999; arquivo gravado em /erp/Varelo/Exportacao_Produtos_161226_185009.csv"},
        {1234567,
         "Produtos exportados: 1.234.567; arquivo gravado em /erp/Varelo/Exportacao_Produtos_161226_185009.csv"},
    };
    for (const auto& c : casos) {
        TResultadoExportacao r;
        r.Arquivo = "/erp/Varelo/Exportacao_Produtos_161226_185009.csv";
        r.Produtos = c.Produtos;
        EXPECT_EQ(LinhaExportacao(r), c.Esperado);
    }
}

TEST(Mensagens, DataDoBackupPeloNomeOuPeloArquivo) {
    teste::PastaTemporaria pasta;
    DefinirFormatSettings(TFormatSettings::Brasileiro());
    EXPECT_EQ(DataDoBackup("/x/Backup_Produtos_161226_185009.csv"), "16/12/2026 18:50:09");
    EXPECT_EQ(DataDoBackup("/x/Backup_Produtos_161226_185009_2.csv"), "16/12/2026 18:50:09");
    // Not a date (30 February): the file's own time; no file: unknown.
    const auto renomeado = pasta / "Backup_Produtos_300226_000000.csv";
    std::ofstream(renomeado) << "x";
    const std::string quando = DataDoBackup(renomeado.string());
    EXPECT_EQ(quando.size(), std::string("16/12/2026 18:50:09").size()) << quando;
    EXPECT_NE(quando, "30/02/2026 00:00:00");
    EXPECT_EQ(DataDoBackup((pasta / "nenhum.csv").string()), "desconhecida");
}

TEST(Mensagens, ColunasFiscaisPelosNomesDaPlanilha) {
    const struct {
        const char* Coluna;
        const char* Rotulo;
    } casos[] = {
        {"codigoncm", "NCM"},        {"situacao_tributariaipi", "CST IPI"},       {"icms_saida", "% ICMS PDV"},
        {"cbenef", "Cód.Benefício"}, {"aliquotaicmdesoneracao", "% Desoneração"}, {"pfcpst", "% FCP ST"},
    };
    for (const auto& c : casos) {
        size_t i = 0;
        while (i < kColunasFiscais && std::string(ColunasFiscais()[i]) != c.Coluna) ++i;
        ASSERT_LT(i, kColunasFiscais) << c.Coluna;
        EXPECT_EQ(RotuloColunaFiscal(i), c.Rotulo);
    }
    // Every column has a name of its own.
    std::set<std::string> nomes;
    for (size_t i = 0; i < kColunasFiscais; ++i) nomes.insert(RotuloColunaFiscal(i));
    EXPECT_EQ(nomes.size(), kColunasFiscais);
}

}  // namespace
}  // namespace varelo
