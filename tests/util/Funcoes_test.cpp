/*
 * Tests util helpers: digit filtering, extraction between markers, the version string, file-type
 * parsing, and the confvarelo.ini settings file. The Configuracao fixture gives each test a fresh
 * temporary folder, and the tests expect the settings file to be created and read there. Cases are
 * kept in tables, with the input streamed into each failure message.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "Exceptions.h"
#include "Paths.h"
#include "PastaTemporaria.h"
#include "Util.Funcoes.h"
#include "Util.Types.h"
#include "Util.VariaveisGlobais.h"
#include "VareloVersion.h"

namespace varelo {
namespace {

namespace fs = std::filesystem;

TEST(SomenteNumeros, Tabela) {
    struct {
        const char* entrada;
        const char* saida;
    } casos[] = {{"1.2/3-4", "1234"}, {"0-1", "01"}, {"abc", ""}, {"", ""},
                 {"12.345.678/0001-90", "12345678000190"}, {"٣4", "4"}, {" 7 8\t9", "789"}};
    for (const auto& c : casos) EXPECT_EQ(SomenteNumeros(c.entrada), c.saida) << c.entrada;
}

TEST(ExtrairEntre, Tabela) {
    struct {
        const char* texto;
        const char* inicio;
        const char* fim;
        const char* saida;
    } casos[] = {
        {"(abc)|x|", "(", ")", "abc"},
        {"a|b|c", "|", "|", "b"},
        {"(abc", "(", ")", ""},
        {"abc", "[", "]", ""},
        {"(abc)def", "(", " ", "abc)def"},
        {"(abc)def", "(", "", "abc)def"},
        {"x)(y)", "(", ")", "y"},
        {"#3306#", "#", "#", "3306"},
        {"()", "(", ")", ""},
        {"abc", "", ")", ""},
        {"\\\\SRV\\D:\\x", "\\\\", "\\", "SRV"},
        {"ação(çé)", "(", ")", "çé"},
    };
    for (const auto& c : casos)
        EXPECT_EQ(ExtrairEntre(c.texto, c.inicio, c.fim), c.saida) << c.texto << " " << c.inicio << c.fim;
}

TEST(VersaoExecutavel, VersaoDoProjeto) {
    const std::string esperado = std::to_string(VARELO_VERSAO_MAIOR) + "." + std::to_string(VARELO_VERSAO_MENOR) +
                                 "." + std::to_string(VARELO_VERSAO_REVISAO) + "." +
                                 std::to_string(VARELO_VERSAO_COMPILACAO);
    EXPECT_EQ(VersaoExecutavel(), esperado);
}

TEST(StrToFileType, Tabela) {
    // Matching ignores case but not surrounding spaces ("xlsx " is -1), and TFileType fits in one
    // byte with ftCSV at 5.
    EXPECT_EQ(StrToFileType("xlsx"), 1);
    EXPECT_EQ(StrToFileType("XLSX"), 1);
    EXPECT_EQ(StrToFileType("Xls"), 0);
    EXPECT_EQ(StrToFileType("csv"), 5);
    EXPECT_EQ(StrToFileType("JSON"), 4);
    EXPECT_EQ(StrToFileType("xlsx "), -1);
    EXPECT_EQ(StrToFileType(""), -1);
    EXPECT_EQ(StrToFileType("2024\\planilha"), -1);
    EXPECT_EQ(static_cast<int>(TFileType::ftCSV), 5);
    EXPECT_EQ(sizeof(TFileType), 1u);
}

class Configuracao : public ::testing::Test {
protected:
    teste::PastaTemporaria pasta;
    fs::path Arquivo() { return pasta / "confvarelo.ini"; }
};

TEST_F(Configuracao, ArquivoAusenteECriadoVazioSoParaODono) {
    // Reading when no file exists returns the default and leaves behind an empty file readable and
    // writable only by its owner (0600).
    EXPECT_EQ(LerConfiguracao("Config", "x", "padrao"), "padrao");
    ASSERT_TRUE(fs::exists(Arquivo()));
    EXPECT_EQ(fs::file_size(Arquivo()), 0u);
    EXPECT_EQ(CaminhoConfiguracao(), Arquivo().string());
    struct stat st {};
    ASSERT_EQ(::stat(Arquivo().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(Configuracao, GravaELeSemDiferencaDeCaixa) {
    // Section and key names match regardless of case. A rewrite keeps the section's first spelling
    // but takes the key's new one, the file uses CRLF line ends, and keys stay in the order first
    // written within their section.
    GravarConfiguracao("Config", "Chave", "valor");
    EXPECT_EQ(LerConfiguracao("CONFIG", "chave", ""), "valor");
    GravarConfiguracao("config", "CHAVE", "novo");
    GravarConfiguracao("Config", "Vazia", "");
    GravarConfiguracao("Outra", "k", "ação");
    GravarConfiguracao("Config", "Terceira", "3");
    // The accented value's bytes on disk are not the UTF-8 passed in, yet it reads back as "ação",
    // so the text is converted on writing and on reading.
    EXPECT_EQ(teste::LerBytes(Arquivo()),
              "[Config]\r\nCHAVE=novo\r\nVazia=\r\nTerceira=3\r\n[Outra]\r\nk=a\xE7\xE3o\r\n");
    EXPECT_EQ(LerConfiguracao("Outra", "K", ""), "ação");
    EXPECT_EQ(LerConfiguracao("Config", "Vazia", "padrao"), "");
    EXPECT_EQ(LerConfiguracao("Config", "k", "padrao"), "padrao");
    struct stat st {};
    ASSERT_EQ(::stat(Arquivo().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(Configuracao, LeArquivoEscritoAMao) {
    // Spaces around section names, keys and values are trimmed and surrounding quotes are removed;
    // UsuarioFirebird, absent from the file, comes back as "sysdba".
    teste::GravarBytes(Arquivo(),
                       "; comentario\r\n[ Instalacao ]\r\n ChaveCriptografia = ABCDEFGHIJKL \r\nSenhaFirebird=\"s e\"\r\n");
    const TConfiguracaoInstalacao c = LerConfiguracaoInstalacao();
    EXPECT_EQ(c.ChaveCriptografia, "ABCDEFGHIJKL");
    EXPECT_EQ(c.UsuarioFirebird, "sysdba");
    EXPECT_EQ(c.SenhaFirebird, "s e");
    EXPECT_NO_THROW(ValidarConfiguracaoInstalacao(c));
}

TEST_F(Configuracao, ChaveAusenteOuCurtaParaAInicializacao) {
    // An empty, 3-character or 13-character key is rejected, while the 12-character key in the
    // test above passes.
    for (const char* chave : {"", "ABC", "ABCDEFGHIJKLM"}) {
        TConfiguracaoInstalacao c;
        c.ChaveCriptografia = chave;
        try {
            ValidarConfiguracaoInstalacao(c);
            ADD_FAILURE() << chave;
        } catch (const Exception& e) {
            EXPECT_NE(std::string(e.what()).find("ChaveCriptografia"), std::string::npos);
            EXPECT_EQ(e.KindName(), "Exception");
        }
    }
}

TEST_F(Configuracao, PastaSemPermissaoFalhaComOCaminho) {
    if (::geteuid() == 0) {
        // root ignores permissions: a settings path inside a regular file cannot be created by anyone.
        teste::GravarBytes(pasta / "arquivo", "x");
        DefinirPastaExecutavel(pasta / "arquivo");
    } else {
        // Without write permission on the folder the settings file cannot be created, so the read
        // must fail with an EInOutError naming the file.
        fs::permissions(pasta.Caminho(), fs::perms::owner_read | fs::perms::owner_exec);
    }
    try {
        LerConfiguracao("Config", "x", "");
        ADD_FAILURE() << "esperava falha";
    } catch (const EInOutError& e) {
        EXPECT_NE(std::string(e.what()).find("confvarelo.ini"), std::string::npos) << e.what();
        EXPECT_EQ(e.KindName(), "EInOutError");
    }
}

}  // namespace
}  // namespace varelo
