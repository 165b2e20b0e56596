/*
 * Tests TArquivo, which takes a file path and derives from it a name, an extension and a numeric
 * file type. The helper P rewrites "/" into SeparadorPasta, so the same case tables run on any
 * platform. Invalid paths throw Exception, and the message depends on which check fails first. The
 * path is still stored when a check fails. An object made by New() starts with an empty path and
 * type ftXLS, and SetExtensao alone changes the type.
 */
#include "FalhaEsperada.h"
#include "model/Model.Arquivo.h"
#include "platform/Exceptions.h"

#include <gtest/gtest.h>

#include <string>

namespace varelo {
namespace {

// A path written with "/", in the platform's separator ("\\" on Windows).
std::string P(const char* caminho) {
    // Each '/' becomes the platform separator, so "/dados/b.csv" on Windows becomes
    // "\dados\b.csv".
    std::string r = caminho;
    for (char& c : r) {
        if (c == '/') c = SeparadorPasta;
    }
    return r;
}

// A path in the other system's separator only: no folder for this one.
#ifdef _WIN32
const char* const kCaminhoDoOutroSistema = "/dados/planilha.xlsx";
#else
// This one path is never passed through P. It keeps the foreign separator, so it has no folder on
// this platform.
const char* const kCaminhoDoOutroSistema = "C:\\dados\\planilha.xlsx";
#endif

// The extension is the text after the last dot, even when that dot is in a folder name
// ("/dados.2024/planilha" gives "2024/planilha"). The type matches letters in any case ("XLSX"
// gives 1), and anything unrecognized gives 255, including "xlsx " with its trailing blank.
TEST(ModelArquivo, DerivaNomeExtensaoETipo) {
    struct {
        const char* caminho;
        const char* nome;
        const char* extensao;
        int tipo;
    } casos[] = {
        {"/dados/planilha.XLSX", "planilha.XLSX", "XLSX", 1},
        {"/dados/planilha.xlsx", "planilha.xlsx", "xlsx", 1},
        {"/dados/lista.xls", "lista.xls", "xls", 0},
        {"/dados/b.csv", "b.csv", "csv", 5},
        {"/dados/c.txt", "c.txt", "txt", 2},
        {"/dados/d.xml", "d.xml", "xml", 3},
        {"/dados/e.json", "e.json", "json", 4},
        {"/dados.2024/planilha", "planilha", "2024/planilha", 255},
        {"/dados/planilha.xlsx ", "planilha.xlsx ", "xlsx ", 255},
        {"/dados/planilha.", "planilha.", "", 255},
        {"/dados/arq.tar.xlsx", "arq.tar.xlsx", "xlsx", 1},
    };
    for (const auto& c : casos) {
        TArquivo a;
        a.SetCaminho(P(c.caminho));
        EXPECT_EQ(a.Caminho(), P(c.caminho));
        EXPECT_EQ(a.Nome(), c.nome) << c.caminho;
        // The expected extension also goes through P, because in the "/dados.2024/planilha" case
        // it contains a separator.
        EXPECT_EQ(a.Extensao(), P(c.extensao)) << c.caminho;
        EXPECT_EQ(static_cast<int>(a.Tipo()), c.tipo) << c.caminho;
    }
}

// Checks run in order: blank (including only whitespace), then no folder, then no extension.
// "/dados/" passes the folder check and fails the extension check.
TEST(ModelArquivo, RecusaNaOrdemDasVerificacoes) {
    struct {
        const char* caminho;
        const char* mensagem;
    } casos[] = {
        {"", "Caminho do arquivo em branco"},     {"   \t", "Caminho do arquivo em branco"},
        {"planilha.xlsx", "Caminho inválido"},    {kCaminhoDoOutroSistema, "Caminho inválido"},
        {"/dados/planilha", "Extensão inválida"}, {"/dados/", "Extensão inválida"},
    };
    for (const auto& c : casos) {
        TArquivo a;
        // This compares pointers, not text: only the shared kCaminhoDoOutroSistema entry skips P.
        const std::string caminho = c.caminho == kCaminhoDoOutroSistema ? std::string(c.caminho) : P(c.caminho);
        const teste::TFalha falha = teste::FalhaDe<Exception>([&] { a.SetCaminho(caminho); });
        EXPECT_EQ(falha.Mensagem, c.mensagem) << caminho;
        EXPECT_EQ(falha.Tipo, "Exception");
        EXPECT_EQ(a.Caminho(), caminho);  // stored before any check
    }
}

TEST(ModelArquivo, NovoArquivoVazio) {
    auto a = TArquivo::New();
    EXPECT_EQ(a->Caminho(), "");
    EXPECT_EQ(a->Tipo(), TFileType::ftXLS);
    a->SetExtensao("CSV");
    EXPECT_EQ(a->Tipo(), TFileType::ftCSV);
}

}  // namespace
}  // namespace varelo
