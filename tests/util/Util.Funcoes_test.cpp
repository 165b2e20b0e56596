#include "FalhaEsperada.h"
#include "PastaTemporaria.h"
#include "platform/Exceptions.h"
#include "platform/IniFile.h"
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
#include "platform/SeloConta.h"
#include "platform/VersaoArquivo.h"
#include "platform/Windows.h"

#include <dpapi.h>
#include <wincrypt.h>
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
// The account's own file, under its application data.
fs::path ArquivoDaConta(const teste::PastaTemporaria& pasta) {
    return pasta.Configuracao() / "Varelo" / "confvarelo.ini";
}

// A value sealed as the program seals it but by someone else: another
// account's protection cannot be had under one Wine prefix, so another
// entropy stands for it (CryptUnprotectData refuses both alike).
std::string SeladoPorOutro(const std::string& texto) {
    DATA_BLOB entrada{static_cast<DWORD>(texto.size()), reinterpret_cast<BYTE*>(const_cast<char*>(texto.data()))};
    char outra[] = "outra conta";
    DATA_BLOB entropia{static_cast<DWORD>(sizeof outra - 1), reinterpret_cast<BYTE*>(outra)};
    DATA_BLOB saida{};
    EXPECT_TRUE(CryptProtectData(&entrada, L"x", &entropia, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &saida));
    std::string r = PrefixoSelo;
    static const char digitos[] = "0123456789ABCDEF";
    for (DWORD i = 0; i < saida.cbData; ++i) {
        r += digitos[saida.pbData[i] >> 4];
        r += digitos[saida.pbData[i] & 0x0F];
    }
    LocalFree(saida.pbData);
    return r;
}

// On Windows the installation's section stays in the file beside the
// executable (per machine) and the remembered login goes to the account's
// application data, sealed with the account's protection: the file holds no
// value in the clear, and reading gives it back.
TEST_F(Configuracao, NoWindowsLoginLembradoNaContaSelado) {
    const std::string instalacao = "[Instalacao]\r\nChaveCriptografia=ABCDEFGHIJKL\r\n";
    teste::GravarBytes(Instalacao(), instalacao);
    EXPECT_EQ(CaminhoConfiguracaoInstalacao(), Instalacao().string());
    EXPECT_EQ(fs::path(CaminhoConfiguracao()), ArquivoDaConta(pasta));
    GravarConfiguracao("Config", "Lembrado", "ação");
    GravarConfiguracao("Config", "Vazio", "");
    EXPECT_THROW(GravarConfiguracao("Instalacao", "ChaveCriptografia", "OUTRA"), Exception);
    EXPECT_EQ(teste::LerBytes(Instalacao()), instalacao);
    const std::string proprio = teste::LerBytes(ArquivoDaConta(pasta));
    EXPECT_EQ(proprio.rfind("[Config]\r\nLembrado=DPAPI:", 0), 0u) << proprio;
    EXPECT_EQ(proprio.find("a\xE7\xE3o"), std::string::npos) << proprio;
    EXPECT_NE(proprio.find("\r\nVazio=\r\n"), std::string::npos) << proprio;
    EXPECT_EQ(LerConfiguracaoInstalacao().ChaveCriptografia, "ABCDEFGHIJKL");
    EXPECT_EQ(LerConfiguracao("Config", "Lembrado", ""), "ação");
    EXPECT_EQ(LerConfiguracao("Config", "Vazio", "padrao"), "");
    // Sealed anew at every write: the same text never gives the same blob twice.
    GravarConfiguracao("Config", "Lembrado", "ação");
    EXPECT_NE(teste::LerBytes(ArquivoDaConta(pasta)), proprio);
    EXPECT_EQ(LerConfiguracao("Config", "Lembrado", ""), "ação");
}

// A sealed value this account cannot open (another account's, a damaged
// one) counts as never remembered: the caller's default, no failure.
TEST_F(Configuracao, NoWindowsSeloQueNaoAbreContaComoNaoLembrado) {
    GravarConfiguracao("Config", "Senha", "segredo");
    const std::string bom = LerValorIni(ArquivoDaConta(pasta), "Config", "Senha", "");
    ASSERT_TRUE(EhSelado(bom)) << bom;
    // Damaged over its last third, where the enciphered text lies.
    std::string danificado = bom;
    for (size_t i = danificado.size() * 2 / 3; i < danificado.size(); ++i)
        danificado[i] = danificado[i] == '0' ? '1' : '0';
    const struct {
        const char* nome;
        std::string valor;
    } casos[] = {
        {"outra conta", SeladoPorOutro("segredo")},           {"danificado", danificado},
        {"cortado", bom.substr(0, bom.size() - 2)},           {"impar", bom.substr(0, bom.size() - 1)},
        {"nao hexadecimal", std::string(PrefixoSelo) + "ZZ"}, {"so o prefixo", PrefixoSelo},
    };
    for (const auto& c : casos) {
        GravarValorIni(ArquivoDaConta(pasta), "Config", "Senha", c.valor);
        EXPECT_EQ(LerConfiguracao("Config", "Senha", "padrao"), "padrao") << c.nome;
    }
    GravarValorIni(ArquivoDaConta(pasta), "Config", "Senha", bom);
    EXPECT_EQ(LerConfiguracao("Config", "Senha", "padrao"), "segredo");
}

// An earlier version kept the remembered login in the shared file beside the
// executable. The account reads it there until its first write, which moves
// every key over, sealed, and removes the section from the shared file; the
// installation's section stays as it was.
TEST_F(Configuracao, NoWindowsLoginDoArquivoCompartilhadoPassaParaAConta) {
    const std::string instalacao = "[Instalacao]\r\nChaveCriptografia=ABCDEFGHIJKL\r\n";
    teste::GravarBytes(Instalacao(), instalacao + "[Config]\r\nNome=4A4F414F\r\nSenha=5345\r\nFlag=AB12\r\n");
    EXPECT_EQ(LerConfiguracao("Config", "Nome", ""), "4A4F414F");
    EXPECT_EQ(LerConfiguracao("Config", "Flag", ""), "AB12");
    GravarConfiguracao("Config", "Nome", "4A4F414F");
    EXPECT_EQ(teste::LerBytes(Instalacao()), instalacao);
    const auto secao = LerSecaoIni(ArquivoDaConta(pasta), "Config");
    ASSERT_TRUE(secao);
    ASSERT_EQ(secao->size(), 3u);
    for (const auto& [chave, valor] : *secao) EXPECT_TRUE(EhSelado(valor)) << chave << "=" << valor;
    EXPECT_EQ(LerConfiguracao("Config", "Nome", ""), "4A4F414F");
    EXPECT_EQ(LerConfiguracao("Config", "Senha", ""), "5345");
    EXPECT_EQ(LerConfiguracao("Config", "Flag", ""), "AB12");
    // Moved once: a shared section that shows up again is not read over the
    // account's own.
    teste::GravarBytes(Instalacao(), instalacao + "[Config]\r\nNome=OUTRO\r\n");
    EXPECT_EQ(LerConfiguracao("Config", "Nome", ""), "4A4F414F");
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

// A section read whole and removed whole, as the move of a remembered login
// needs: its keys in file order, the other sections and their blank lines
// untouched, the same name in another case matching.
TEST_F(Configuracao, SecaoLidaEApagadaInteira) {
    const fs::path ini = pasta / "secoes.ini";
    teste::GravarBytes(
        ini, "[Instalacao]\r\nA=1\r\n\r\n[config]\r\nNome = X\r\n; nota\r\nSenha=\"Y\"\r\n[Outra]\r\nB=2\r\n");
    const auto secao = LerSecaoIni(ini, "Config");
    ASSERT_TRUE(secao);
    EXPECT_EQ(*secao, (std::vector<std::pair<std::string, std::string>>{{"Nome", "X"}, {"Senha", "Y"}}));
    EXPECT_FALSE(LerSecaoIni(ini, "Ausente"));
    EXPECT_FALSE(LerSecaoIni(pasta / "nao-existe.ini", "Config"));
    ApagarSecaoIni(ini, "CONFIG");
    EXPECT_EQ(teste::LerBytes(ini), "[Instalacao]\r\nA=1\r\n\r\n[Outra]\r\nB=2\r\n");
    const std::string antes = teste::LerBytes(ini);
    ApagarSecaoIni(ini, "Config");  // no longer there: nothing changes
    EXPECT_EQ(teste::LerBytes(ini), antes);
    ApagarSecaoIni(pasta / "nao-existe.ini", "Config");
    EXPECT_FALSE(fs::exists(pasta / "nao-existe.ini"));
}

}  // namespace
}  // namespace varelo
