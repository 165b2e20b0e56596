#include "FalhaEsperada.h"
#include "PastaTemporaria.h"
#include "platform/Exceptions.h"
#include "platform/Paths.h"
#include "platform/VareloVersion.h"
#include "util/Util.Funcoes.h"
#include "util/Util.Types.h"
#include "util/Util.VariaveisGlobais.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <sys/stat.h>
#ifdef _WIN32
#include "platform/VersaoArquivo.h"
#else
#include <unistd.h>
#endif

namespace varelo {
namespace {

namespace fs = std::filesystem;

TEST(SomenteNumeros, Tabela) {
    struct {
        const char* entrada;
        const char* saida;
    } casos[] = {
        {"1.2/3-4", "1234"}, {"0-1", "01"},     {"abc", ""}, {"", ""}, {"12.345.678/0001-90", "12345678000190"},
        {"٣4", "4"},         {" 7 8\t9", "789"}};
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
    const std::string esperado = std::to_string(VARELO_VERSAO_MAIOR) + "." + std::to_string(VARELO_VERSAO_MENOR) + "." +
                                 std::to_string(VARELO_VERSAO_REVISAO) + "." + std::to_string(VARELO_VERSAO_COMPILACAO);
    EXPECT_EQ(VersaoExecutavel(), esperado);
}

TEST(StrToFileType, Tabela) {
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
    // The installation's file, beside the executable.
    fs::path Instalacao() { return pasta / "confvarelo.ini"; }
#ifndef _WIN32
    // The operator's own file.
    fs::path Arquivo() { return pasta.Configuracao() / "varelo" / "confvarelo.ini"; }
    static unsigned Modo(const fs::path& p) { struct stat st { };
        return ::stat(p.c_str(), &st) == 0 ? st.st_mode & 07777 : 0u;
    }
#endif
};

#ifdef _WIN32
// On Windows one confvarelo.ini beside the executable holds both sections: the
// operator's remembered login is written there, the
// installation's section only read.
TEST_F(Configuracao, NoWindowsUmArquivoAoLadoDoExecutavel) {
    const std::string instalacao = "[Instalacao]\r\nChaveCriptografia=ABCDEFGHIJKL\r\n";
    teste::GravarBytes(Instalacao(), instalacao);
    EXPECT_EQ(CaminhoConfiguracao(), Instalacao().string());
    EXPECT_EQ(CaminhoConfiguracaoInstalacao(), Instalacao().string());
    GravarConfiguracao("Config", "Lembrado", "ação");
    EXPECT_THROW(GravarConfiguracao("Instalacao", "ChaveCriptografia", "OUTRA"), Exception);
    EXPECT_EQ(teste::LerBytes(Instalacao()), instalacao + "[Config]\r\nLembrado=a\xE7\xE3o\r\n");
    EXPECT_EQ(LerConfiguracaoInstalacao().ChaveCriptografia, "ABCDEFGHIJKL");
    EXPECT_EQ(LerConfiguracao("Config", "Lembrado", ""), "ação");
}

// Without a folder set by a test, the executable's folder is the running
// program's, as the system names it.
TEST(CaminhoExecutavel, NoWindowsOProgramaEmExecucao) {
    const fs::path exe = CaminhoExecutavel();
    EXPECT_TRUE(exe.is_absolute()) << exe.string();
    EXPECT_EQ(exe.filename().string(), "util_tests.exe");
    EXPECT_TRUE(fs::is_regular_file(exe));
}

// The ERP folder is fixed on Windows: no environment variable moves it.
TEST(PastaErp, NoWindowsCKelmow) {
    ::setenv("KELMOW_DIR", "D:\\outra", 1);
    EXPECT_EQ(PastaErp().string(), "C:\\kelmow");
    EXPECT_EQ((PastaErp() / "Varelo" / "confvarelo.ini").string(), "C:\\kelmow\\Varelo\\confvarelo.ini");
    ::unsetenv("KELMOW_DIR");
}

// The version comes from the file's version resource: a file without one
// gives the empty text, never an error.
TEST(VersaoExecutavel, NoWindowsDoRecursoDeVersao) {
    teste::PastaTemporaria pasta;
    teste::GravarBytes(pasta / "sem_versao.exe", "MZ nada");
    EXPECT_EQ(VersaoDoArquivo(pasta / "sem_versao.exe"), "");
    EXPECT_EQ(VersaoDoArquivo(pasta / "nao_existe.exe"), "");
    EXPECT_EQ(VersaoDoArquivo(CaminhoExecutavel()), VersaoExecutavel());
}
#else

TEST_F(Configuracao, ArquivoDoOperadorCriadoVazioSoParaODono) {
    EXPECT_EQ(LerConfiguracao("Config", "x", "padrao"), "padrao");
    ASSERT_TRUE(fs::exists(Arquivo()));
    EXPECT_EQ(fs::file_size(Arquivo()), 0u);
    EXPECT_EQ(CaminhoConfiguracao(), Arquivo().string());
    EXPECT_EQ(Modo(Arquivo()), 0600u);
    EXPECT_EQ(Modo(Arquivo().parent_path()), 0700u);
    EXPECT_EQ(Modo(pasta.Configuracao()), 0700u);
    // Reading either section never creates the installation's file.
    EXPECT_EQ(LerConfiguracao("Instalacao", "ChaveCriptografia", "padrao"), "padrao");
    EXPECT_EQ(CaminhoConfiguracaoInstalacao(), Instalacao().string());
    EXPECT_FALSE(fs::exists(Instalacao()));
}

TEST_F(Configuracao, GravaELeSemDiferencaDeCaixa) {
    GravarConfiguracao("Config", "Chave", "valor");
    EXPECT_EQ(LerConfiguracao("CONFIG", "chave", ""), "valor");
    GravarConfiguracao("config", "CHAVE", "novo");
    GravarConfiguracao("Config", "Vazia", "");
    GravarConfiguracao("Outra", "k", "ação");
    GravarConfiguracao("Config", "Terceira", "3");
    EXPECT_EQ(teste::LerBytes(Arquivo()),
              "[Config]\r\nCHAVE=novo\r\nVazia=\r\nTerceira=3\r\n[Outra]\r\nk=a\xE7\xE3o\r\n");
    EXPECT_EQ(LerConfiguracao("Outra", "K", ""), "ação");
    EXPECT_EQ(LerConfiguracao("Config", "Vazia", "padrao"), "");
    EXPECT_EQ(LerConfiguracao("Config", "k", "padrao"), "padrao");
    EXPECT_EQ(Modo(Arquivo()), 0600u);
}

// The installation's file is the administrator's: the program reads its
// section there and nowhere else, and never writes it, whatever its mode.
TEST_F(Configuracao, InstalacaoSoLidaDoArquivoDaInstalacaoENuncaGravada) {
    const std::string instalacao =
        "[Instalacao]\r\nChaveCriptografia=ABCDEFGHIJKL\r\n[Config]\r\nLembrado=DO ARQUIVO DA INSTALACAO\r\n";
    teste::GravarBytes(Instalacao(), instalacao);
    fs::permissions(Instalacao(), fs::perms::owner_read | fs::perms::group_read);
    for (const char* secao : {"Instalacao", " INSTALACAO "}) {
        EXPECT_THROW(GravarConfiguracao(secao, "ChaveCriptografia", "OUTRA"), Exception) << secao;
    }
    GravarConfiguracao("Config", "Lembrado", "DO OPERADOR");
    // A [Instalacao] in the operator's file counts for nothing.
    teste::GravarBytes(Arquivo(), teste::LerBytes(Arquivo()) + "[Instalacao]\r\nChaveCriptografia=DOOPERADOR12\r\n");

    EXPECT_EQ(LerConfiguracaoInstalacao().ChaveCriptografia, "ABCDEFGHIJKL");
    EXPECT_EQ(LerConfiguracao("Config", "Lembrado", ""), "DO OPERADOR");
    EXPECT_EQ(teste::LerBytes(Instalacao()), instalacao);
    EXPECT_EQ(Modo(Instalacao()), 0440u);
}

// Each operator account has its own file: XDG_CONFIG_HOME when it is an
// absolute path, otherwise ~/.config.
TEST_F(Configuracao, UmArquivoPorContaDoOperador) {
    const fs::path ana = pasta / "ana", bia = pasta / "bia";
    const std::string xdgBia = (bia / "xdg").string();
    const struct {
        const char* Home;
        const char* Xdg;  // nullptr: not set
        fs::path Esperado;
    } casos[] = {
        {ana.c_str(), nullptr, ana / ".config/varelo/confvarelo.ini"},
        {ana.c_str(), "", ana / ".config/varelo/confvarelo.ini"},
        {ana.c_str(), "relativa/xdg", ana / ".config/varelo/confvarelo.ini"},
        {ana.c_str(), xdgBia.c_str(), bia / "xdg/varelo/confvarelo.ini"},
    };
    const char* homeAnterior = std::getenv("HOME");
    const std::string home = homeAnterior ? homeAnterior : "";
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string(c.Home) + " | " + (c.Xdg ? c.Xdg : "(sem XDG_CONFIG_HOME)"));
        fs::create_directories(c.Home);
        ::setenv("HOME", c.Home, 1);
        if (c.Xdg)
            ::setenv("XDG_CONFIG_HOME", c.Xdg, 1);
        else
            ::unsetenv("XDG_CONFIG_HOME");
        EXPECT_EQ(CaminhoConfiguracao(), c.Esperado.string());
        EXPECT_EQ(Modo(c.Esperado), 0600u);
    }

    // Two accounts, each remembering its own operator.
    auto conta = [&](const fs::path& pessoal) {
        ::setenv("HOME", pessoal.c_str(), 1);
        ::unsetenv("XDG_CONFIG_HOME");
    };
    conta(ana);
    GravarConfiguracao("Config", "Operador", "ANA");
    conta(bia);
    EXPECT_EQ(LerConfiguracao("Config", "Operador", "nenhum"), "nenhum");
    GravarConfiguracao("Config", "Operador", "BIA");
    conta(ana);
    EXPECT_EQ(LerConfiguracao("Config", "Operador", ""), "ANA");
    EXPECT_EQ(Modo(ana / ".config/varelo/confvarelo.ini"), 0600u);
    EXPECT_EQ(Modo(bia / ".config/varelo/confvarelo.ini"), 0600u);

    if (homeAnterior)
        ::setenv("HOME", home.c_str(), 1);
    else
        ::unsetenv("HOME");
}

// A file left readable by others (copied in by hand, say) is closed again.
TEST_F(Configuracao, ArquivoDoOperadorAbertoAOutrosVoltaA0600) {
    fs::create_directories(Arquivo().parent_path());
    teste::GravarBytes(Arquivo(), "[Config]\r\nK=V\r\n");
    ::chmod(Arquivo().c_str(), 0644);
    EXPECT_EQ(LerConfiguracao("Config", "K", ""), "V");
    EXPECT_EQ(Modo(Arquivo()), 0600u);
}

#endif

TEST_F(Configuracao, LeArquivoEscritoAMao) {
    teste::GravarBytes(Instalacao(),
                       "; comentario\r\n[ Instalacao ]\r\n ChaveCriptografia = ABCDEFGHIJKL \r\n"
                       "SenhaFirebird=\"s e\"\r\n");
    const TConfiguracaoInstalacao c = LerConfiguracaoInstalacao();
    EXPECT_EQ(c.ChaveCriptografia, "ABCDEFGHIJKL");
    EXPECT_EQ(c.UsuarioFirebird, "sysdba");
    EXPECT_EQ(c.SenhaFirebird, "s e");
    EXPECT_NO_THROW(ValidarConfiguracaoInstalacao(c));
}

TEST_F(Configuracao, ChaveAusenteOuCurtaParaAInicializacao) {
    for (const char* chave : {"", "ABC", "ABCDEFGHIJKLM"}) {
        TConfiguracaoInstalacao c;
        c.ChaveCriptografia = chave;
        SCOPED_TRACE(chave);
        const teste::TFalha falha = teste::FalhaDe<Exception>([&] { ValidarConfiguracaoInstalacao(c); });
        EXPECT_NE(falha.Mensagem.find("ChaveCriptografia"), std::string::npos);
        EXPECT_EQ(falha.Tipo, "Exception");
    }
}

#ifndef _WIN32
TEST_F(Configuracao, PastaSemPermissaoFalhaComOCaminho) {
    fs::path esperado;
    if (::geteuid() == 0) {
        // root ignores permissions: a settings folder inside a regular file cannot be created by anyone.
        teste::GravarBytes(pasta / "arquivo", "x");
        ::setenv("XDG_CONFIG_HOME", (pasta / "arquivo").c_str(), 1);
        esperado = pasta / "arquivo";
    } else {
        fs::create_directories(pasta.Configuracao());
        fs::permissions(pasta.Configuracao(), fs::perms::owner_read | fs::perms::owner_exec);
        esperado = pasta.Configuracao() / "varelo";
    }
    for (auto acao : {+[] { LerConfiguracao("Config", "x", ""); }, +[] { GravarConfiguracao("Config", "x", "1"); }}) {
        const teste::TFalha falha = teste::FalhaDe<EInOutError>(acao);
        EXPECT_NE(falha.Mensagem.find(esperado.string()), std::string::npos) << falha.Mensagem;
        EXPECT_EQ(falha.Tipo, "EInOutError");
    }
    if (::geteuid() != 0) fs::permissions(pasta.Configuracao(), fs::perms::owner_all);
}
#endif

}  // namespace
}  // namespace varelo
