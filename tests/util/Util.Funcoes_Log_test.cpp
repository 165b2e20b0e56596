/*
 * Exercises GravarLog and its helpers against a log file in a temporary folder: numbering per run,
 * entries left unwritten, rotation at the size limit, failures that warn instead of throwing, the
 * folder the log lives in, and writing from several threads. The fixture resets the counter before
 * each test, so every test's first entry is number 1, and builds logs of an exact size to cross
 * the limit without writing megabytes.
 */
#include "FalhaEsperada.h"
#include "PastaTemporaria.h"
#include "platform/Exceptions.h"
#include "platform/Paths.h"
#include "platform/RegionalSettings.h"
#include "util/Util.Funcoes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <vector>

namespace varelo {
namespace {

namespace fs = std::filesystem;

class Log : public ::testing::Test {
protected:
    void SetUp() override {
        DefinirFormatSettings(TFormatSettings::Brasileiro());
        // Without this reset the numbers would carry over from earlier tests in the same process.
        ReiniciarContadorLog();
    }
    std::string Conteudo() { return teste::LerBytes(pasta / "logvarelo.txt"); }
    std::vector<fs::path> Rotacionados() {
        std::vector<fs::path> r;
        for (const auto& e : fs::directory_iterator(pasta.Caminho())) {
            // rfind with position 0 is a starts-with check, so only rotated copies are collected
            // and the live log is skipped.
            if (e.path().filename() != "logvarelo.txt" && e.path().filename().string().rfind("logvarelo_", 0) == 0)
                r.push_back(e.path());
        }
        return r;
    }
    void CriarLogDeTamanho(uintmax_t bytes) {
        { std::ofstream(pasta / "logvarelo.txt"); }
        fs::resize_file(pasta / "logvarelo.txt", bytes);  // sparse
    }
    teste::PastaTemporaria pasta;
};

TEST_F(Log, PrimeiraEntradaCriaOArquivo) {
    GravarLog("falha de teste ç");
    const std::string log = Conteudo();
    // The ç is expected as the single byte \xE7 rather than the source's multibyte form, and the
    // time after the date may be absent.
    const std::regex forma(R"(1: \d\d/\d\d/\d{4}( \d\d:\d\d:\d\d)? \| falha de teste \xE7\r\n)");
    EXPECT_TRUE(std::regex_match(log, forma)) << log;
}

TEST_F(Log, NumeracaoPorExecucaoEEntradasNaoGravadas) {
    GravarLog("a");
    // An entry kept out of the file still takes a number, which is why "b" is 3 and not 2.
    GravarLog("oculta", false);
    GravarLog("b");
    // A second run appends and starts again at 1.
    ReiniciarContadorLog();
    // The embedded CRLF is written as is, so one entry spans two lines.
    GravarLog("c\r\nsegunda linha");
    const std::string log = Conteudo();
    const std::regex forma(R"(1: [^|]+ \| a\r\n3: [^|]+ \| b\r\n1: [^|]+ \| c\r\nsegunda linha\r\n)");
    EXPECT_TRUE(std::regex_match(log, forma)) << log;
    EXPECT_EQ(log.find("oculta"), std::string::npos);
}

TEST_F(Log, AbaixoDoLimiteAcrescenta) {
    // 10000999 bytes is one below the rotation point, so the entry is appended to the same file.
    CriarLogDeTamanho(10000999);
    GravarLog("x");
    EXPECT_TRUE(Rotacionados().empty());
    EXPECT_GT(fs::file_size(pasta / "logvarelo.txt"), 10000999u);
}

TEST_F(Log, NoLimiteRenomeiaEComecaArquivoNovo) {
    // At 10001000 bytes the old file is renamed whole, keeping its exact size, and the new file
    // holds only the new entry.
    CriarLogDeTamanho(10001000);
    GravarLog("x");
    const auto rot = Rotacionados();
    ASSERT_EQ(rot.size(), 1u);
    EXPECT_EQ(fs::file_size(rot[0]), 10001000u);
    EXPECT_TRUE(std::regex_match(rot[0].filename().string(), std::regex(R"(logvarelo_\d{8}(_\d{6})?\.txt)"))) << rot[0];
    EXPECT_TRUE(std::regex_match(Conteudo(), std::regex(R"(1: [^\r\n]+ \| x\r\n)")));
}

TEST_F(Log, DuasRotacoesNoMesmoSegundoNaoPerdemOLog) {
    CriarLogDeTamanho(10001000);
    GravarLog("x");
    // A second full log right after the first gives a rotated name that would clash within the
    // same second; both copies must survive.
    CriarLogDeTamanho(10001001);
    GravarLog("y");
    auto rot = Rotacionados();
    ASSERT_EQ(rot.size(), 2u);
    std::vector<uintmax_t> tamanhos;
    for (const auto& r : rot) tamanhos.push_back(fs::file_size(r));
    // Directory order is not fixed, so sizes are sorted before comparing.
    std::sort(tamanhos.begin(), tamanhos.end());
    EXPECT_EQ(tamanhos, (std::vector<uintmax_t>{10001000u, 10001001u}));
}

// A log that cannot be written loses its entries, never the caller's work,
// and says so once per run: a technician learns why the log stops, and an
// operation that logs a hundred lines does not print a hundred warnings.
TEST_F(Log, ArquivoQueNaoPodeSerGravadoPerdeAEntradaEAvisaUmaVez) {
    std::vector<std::string> avisos;
    DefinirAvisoFalhaLog([&](const std::string& m) { avisos.push_back(m); });
    // A folder in the log file's place makes every open of it fail.
    fs::create_directory(pasta / "logvarelo.txt");
    EXPECT_NO_THROW(GravarLog("perdida"));
    // The counter still advances even though nothing was written.
    EXPECT_EQ(ContadorLog(), 1);
    // The lower-level writer throws where GravarLog swallows the same failure.
    EXPECT_THROW(GravarArquivoLog("linha"), Exception);
    const teste::TFalha falha = teste::FalhaDe<Exception>([] { GravarArquivoLog("linha"); });
    EXPECT_EQ(falha.Mensagem.rfind("Ocorreu um erro ao gravar arquivo de texto: ", 0), 0u);
    GravarLog("depois");
    EXPECT_EQ(ContadorLog(), 2);
    // Two lost entries, one warning.
    ASSERT_EQ(avisos.size(), 1u);
    EXPECT_EQ(avisos[0].rfind("Aviso: não foi possível gravar o log do Varelo (", 0), 0u) << avisos[0];
    EXPECT_NE(avisos[0].find("logvarelo.txt"), std::string::npos) << avisos[0];
    // Once the folder is writable again the log goes on.
    fs::remove(pasta / "logvarelo.txt");
    GravarLog("de volta");
    // Numbering runs on through the lost entries, so the third call is "3: ".
    EXPECT_NE(Conteudo().find("3: "), std::string::npos);
    EXPECT_EQ(avisos.size(), 1u);
    // The hook captures the local vector by reference; leaving it set would let later writes touch
    // a destroyed object.
    DefinirAvisoFalhaLog(nullptr);
}

// The log is the installation's, not the current folder's: a run started
// from another folder writes to the same file.
TEST_F(Log, FicaNaPastaDoLogQualquerQueSejaAPastaAtual) {
    const fs::path outra = pasta / "outra pasta";
    fs::create_directory(outra);
    fs::current_path(outra);
    GravarLog("de outra pasta");
    // The working folder is restored before checking, so the check reads the log file, not the
    // other folder.
    fs::current_path(pasta.Caminho());
    EXPECT_FALSE(fs::exists(outra / "logvarelo.txt"));
    EXPECT_NE(Conteudo().find("de outra pasta"), std::string::npos);
    EXPECT_EQ(CaminhoArquivoLog(), pasta / "logvarelo.txt");
    // Without a folder set, the Varelo folder of the ERP folder.
    DefinirPastaLog(std::nullopt);
    EXPECT_EQ(PastaLog(), PastaErp() / "Varelo");
    EXPECT_EQ(CaminhoArquivoLog(), PastaErp() / "Varelo" / "logvarelo.txt");
    // Later tests in the fixture expect the log back in the temporary folder.
    DefinirPastaLog(pasta.Caminho());
}

// Operations log from their own threads: every line whole, every number once.
TEST_F(Log, LinhasDeVariasThreadsNaoSeMisturam) {
    // 4 threads of 50 lines give 200 entries numbered 1 to 200.
    constexpr int kThreads = 4, kLinhas = 50;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([t] {
            for (int i = 0; i < kLinhas; ++i) GravarLog("thread " + std::to_string(t) + " linha " + std::to_string(i));
        });
    for (auto& t : threads) t.join();
    const std::string log = Conteudo();
    const std::regex linha(R"((\d+): [^|\r\n]+ \| thread \d linha \d+\r\n)");
    // Sized 201 so that number 200 is a valid index; slot 0 stays unused.
    std::vector<bool> vistos(kThreads * kLinhas + 1, false);
    size_t linhas = 0;
    // The iterator searches, so a torn or interleaved line fails the pattern and is skipped,
    // leaving the count short of 200.
    for (auto it = std::sregex_iterator(log.begin(), log.end(), linha); it != std::sregex_iterator(); ++it) {
        const size_t n = std::stoul((*it)[1].str());
        ASSERT_LT(n, vistos.size());
        EXPECT_FALSE(vistos[n]) << n;
        vistos[n] = true;
        ++linhas;
    }
    EXPECT_EQ(linhas, static_cast<size_t>(kThreads * kLinhas));
}

TEST_F(Log, TamanhoELimite) {
    // A missing file reports size -1 and counts as inside the limit, so a first run never rotates.
    EXPECT_EQ(TamanhoArquivo("nao-existe.txt"), -1);
    EXPECT_TRUE(LogDentroDoLimite("nao-existe.txt"));
    CriarLogDeTamanho(10001000);
    EXPECT_EQ(TamanhoArquivo("logvarelo.txt"), 10001000);
    // 10001000 is the same size that triggers rotation, so it is already outside the limit.
    EXPECT_FALSE(LogDentroDoLimite("logvarelo.txt"));
}

}  // namespace
}  // namespace varelo
