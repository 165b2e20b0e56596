/*
 * Tests how TDAOOrbelConexao turns the selected pointer line into connection parameters, and how
 * it opens real databases from such lines. Preparar sets the global ApontamentoSelecionado, runs
 * only FDConnection1BeforeConnect and returns Params, so the table tests need no server. The tests
 * cover kind 0 (a bare path), kind 1 (MySQL pieces between delimiters) and kind 2 (Firebird with
 * the password in braces), then failed decipherment and the log it writes. ConexaoRealTest
 * connects through FDConnection1 and counts rows. The fixtures share global state (the pointer,
 * ConfiguracaoInstalacao, the cipher provider and BancoSelecionado), and InstalarInstalacaoDeTeste
 * resets it before and after each test.
 */
#include "FalhaEsperada.h"
#include "PastaTemporaria.h"
#include "TestServers.h"
#include "dao/DAO.Orbel.Conexao.h"
#include "platform/AnsiText.h"
#include "util/Util.Funcoes.h"
#include "util/Util.Provider.Criptografia.h"
#include "util/Util.VariaveisGlobais.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace varelo;
using teste::ServidoresTeste;

namespace {

// Enciphers one piece of a pointer line with the installed provider. It only works while
// UtilProviderCriptografia is set, which the failure test clears.
std::string C(const std::string& t) { return UtilProviderCriptografia->Criptografa(t); }

class ConexaoApontamentoTest : public ::testing::Test {
protected:
    // Kind 0 lines carry no credentials. The "Password=fbsenha" expected for them comes from here,
    // and kind 2 lines take only their password from the line, keeping User_Name=sysdba.
    void SetUp() override {
        teste::InstalarInstalacaoDeTeste();
        ConfiguracaoInstalacao.UsuarioFirebird = "sysdba";
        ConfiguracaoInstalacao.SenhaFirebird = "fbsenha";
    }
    // Reinstalling here keeps the cleared cipher provider and the changed pointer from leaking
    // into later tests.
    void TearDown() override { teste::InstalarInstalacaoDeTeste(); }
    teste::PastaTemporaria pasta;  // the log's folder
    // Each call uses a fresh DAO, so parameters left over from an earlier line cannot show up in
    // the result.
    std::vector<std::string> Preparar(const std::string& apontamento) {
        ApontamentoSelecionado = apontamento;
        TDAOOrbelConexao dao;
        dao.FDConnection1BeforeConnect();
        return dao.Params();
    }
};

// Nome is streamed on failure, Linha builds the pointer line when the case is checked, and
// Esperado is the exact list of parameters in order.
struct Caso {
    const char* Nome;
    std::function<std::string()> Linha;
    std::vector<std::string> Esperado;
};

TEST_F(ConexaoApontamentoTest, TabelaDeApontamentos) {
    const std::string longo(250, 'x');
    // Kind 1 always yields these eight entries in this fixed order. The braces inside the password
    // survive decipherment and placement.
    const std::vector<std::string> mysql = {"DriverID=MySQL", "Server=srv.local", "User_Name=root",   "Password=p{a}ss",
                                            "Port=3307",      "Database=erp",     "MonitorBy=Remote", "Protocol=TCPIP"};
    const std::vector<Caso> casos = {
        {"tipo 1",
         [] {
             // Kind 1 layout: (server)|user|{password}#port#[database].
             return "(" + C("srv.local") + ")|" + C("root") + "|{" + C("p{a}ss") + "}#" + C("3307") + "#[" + C("erp") +
                    "]";
         },
         mysql},
        {"tipo 1 em outra ordem, com texto solto",
         [] {
             // The pieces are found by their delimiters, so their order and any loose text around
             // them make no difference to the result.
             return "lixo[" + C("erp") + "]#" + C("3307") + "#{" + C("p{a}ss") + "}(" + C("srv.local") + ")|" +
                    C("root") + "|fim";
         },
         mysql},
        {"tipo 1 sem o par #",
         [] { return "(" + C("srv.local") + ")|" + C("root") + "|{" + C("p{a}ss") + "}[" + C("erp") + "]"; },
         {"DriverID=MySQL", "Server=srv.local", "User_Name=root", "Password=p{a}ss", "Port=", "Database=erp",
          "MonitorBy=Remote", "Protocol=TCPIP"}},
        {"tipo 2",
         [] { return "{" + C("segredo") + "}(" + C("SRV:D:\\dados\\base.fdb") + ")"; },
         {"DriverID=FB", "User_Name=sysdba", "Password=segredo", "Port=3050", "Server=SRV",
          "Database=D:\\dados\\base.fdb", "MonitorBy=Remote", "Protocol=TCPIP"}},
        {"tipo 2 com \\\\ e caminho longo mantido inteiro",
         [=] { return "(" + C("\\\\SRV\\" + longo) + "){" + C("s") + "}"; },
         {"DriverID=FB", "User_Name=sysdba", "Password=s", "Port=3050", "Server=SRV", "Database=" + longo,
          "MonitorBy=Remote", "Protocol=TCPIP"}},
        {"tipo 0 em texto claro \\\\",
         [] { return std::string("\\\\SRV\\D:\\dados\\base.fdb"); },
         {"DriverID=FB", "User_Name=sysdba", "Password=fbsenha", "Port=3050", "Server=SRV",
          "Database=D:\\dados\\base.fdb", "MonitorBy=Remote", "Protocol=TCPIP"}},
        {"tipo 0 cifrado com porta no caminho",
         [] { return C("SRV:3051:D:\\x.fdb"); },
         {"DriverID=FB", "User_Name=sysdba", "Password=fbsenha", "Port=3050", "Server=SRV", "Database=3051:D:\\x.fdb",
          "MonitorBy=Remote", "Protocol=TCPIP"}},
        // A drive letter is a file of this machine, as the Firebird client
        // reads it, not a server named "D".
        {"tipo 0 caminho local",
         [] { return C("D:\\dados\\base.fdb"); },
         {"DriverID=FB", "User_Name=sysdba", "Password=fbsenha", "Port=3050", "Server=", "Database=D:\\dados\\base.fdb",
          "MonitorBy=Remote", "Protocol=TCPIP"}},
        {"tipo 2 caminho local com acentos",
         [] { return "{" + C("segredo") + "}(" + C("C:/Orbel/Março/ERP AÇÃO.FDB") + ")"; },
         {"DriverID=FB", "User_Name=sysdba", "Password=segredo", "Port=3050",
          "Server=", "Database=C:/Orbel/Março/ERP AÇÃO.FDB", "MonitorBy=Remote", "Protocol=TCPIP"}},
        {"tipo 2 servidor e porta",
         [] { return "{" + C("segredo") + "}(" + C("servidor/3051:C:\\Orbel\\ERP.FDB") + ")"; },
         {"DriverID=FB", "User_Name=sysdba", "Password=segredo", "Port=3050", "Server=servidor/3051",
          "Database=C:\\Orbel\\ERP.FDB", "MonitorBy=Remote", "Protocol=TCPIP"}},
        // One letter with no path separator after the colon stays a server.
        {"tipo 0 servidor de uma letra",
         [] { return C("S:base.fdb"); },
         {"DriverID=FB", "User_Name=sysdba", "Password=fbsenha", "Port=3050", "Server=S", "Database=base.fdb",
          "MonitorBy=Remote", "Protocol=TCPIP"}},
        {"tipo 0 sem dois-pontos",
         [] { return C("/dados/base.fdb"); },
         {"DriverID=FB", "User_Name=sysdba", "Password=fbsenha", "Port=3050", "Server=", "Database=/dados/base.fdb",
          "MonitorBy=Remote", "Protocol=TCPIP"}},
        {"tipo 0 \\\\ cortado em 200 caracteres",
         [=] { return "\\\\SRV\\" + longo; },
         {"DriverID=FB", "User_Name=sysdba", "Password=fbsenha", "Port=3050", "Server=SRV",
          "Database=" + std::string(200, 'x'), "MonitorBy=Remote", "Protocol=TCPIP"}},
        {"tipo 0 \\\\ cortado em 200 caracteres, não bytes",
         [] {
             // 201 copies of "é" take 402 bytes. The expected 200 copies show that the cut counts
             // UTF-8 characters, not bytes.
             return "\\\\SRV\\" + [] {
                 std::string s;
                 for (int i = 0; i < 201; ++i) s += "é";
                 return s;
             }();
         },
         {"DriverID=FB", "User_Name=sysdba", "Password=fbsenha", "Port=3050", "Server=SRV",
          "Database=" +
              [] {
                  std::string s;
                  for (int i = 0; i < 200; ++i) s += "é";
                  return s;
              }(),
          "MonitorBy=Remote", "Protocol=TCPIP"}},
    };
    // A failing case reports its name, so one loop can check every row of the table.
    for (const auto& c : casos) EXPECT_EQ(Preparar(c.Linha()), c.Esperado) << c.Nome;
}

// When a line has both braces and vertical bars, the bars make it kind 1 (MySQL). Braces alone
// make it kind 2, and the braced text becomes the third parameter, the password.
TEST_F(ConexaoApontamentoTest, BarraVerticalVenceChave_ChaveSemBarraEhTipo2) {
    EXPECT_EQ(Preparar("{" + C("x") + "}|" + C("u") + "|").front(), "DriverID=MySQL");
    EXPECT_EQ(Preparar("{" + C("x") + "}").front(), "DriverID=FB");
    EXPECT_EQ(Preparar("{" + C("x") + "}")[2], "Password=x");
}

// The same DAO is prepared twice. The second preparation replaces the MySQL list instead of
// appending to it, and ParamsTexto joins the entries with CRLF.
TEST_F(ConexaoApontamentoTest, NovaPreparacaoUsaSoONovoApontamento) {
    TDAOOrbelConexao dao;
    ApontamentoSelecionado = "(" + C("a") + ")|" + C("b") + "|";
    dao.FDConnection1BeforeConnect();
    ApontamentoSelecionado = "\\\\SRV\\base.fdb";
    dao.FDConnection1BeforeConnect();
    EXPECT_EQ(dao.Params().size(), 8u);
    EXPECT_EQ(dao.Params()[0], "DriverID=FB");
    EXPECT_EQ(dao.ParamsTexto().substr(0, 13), "DriverID=FB\r\n");
}

// Log is a fragment expected somewhere in the log file after the preparation fails.
struct CasoFalha {
    std::string Linha;
    std::vector<std::string> Esperado;
    std::string Log;
};

TEST_F(ConexaoApontamentoTest, FalhaCapturadaVaiAoLog_SemSenha_EListaTerminaNasDuasLinhas) {
    // Without the cipher the first decipherment fails.
    UtilProviderCriptografia = nullptr;
    // The number in parentheses is the detected kind. Each list holds only what was added before
    // the failing decipherment, plus MonitorBy and Protocol. The kind 2 case keeps User_Name
    // because it comes before the password.
    const std::vector<CasoFalha> casos = {
        {"(AA)|BB|",
         {"DriverID=MySQL", "MonitorBy=Remote", "Protocol=TCPIP"},
         "(1) Ocorreu um erro ao preparar a conexão com o banco . Exception: "},
        {"{AA}(BB)",
         {"DriverID=FB", "User_Name=sysdba", "MonitorBy=Remote", "Protocol=TCPIP"},
         "(2) Ocorreu um erro ao preparar a conexão com o banco DriverID=FB\r\nUser_Name=sysdba\r\n. Exception: "},
        {"AABB",
         {"MonitorBy=Remote", "Protocol=TCPIP"},
         "(0) Ocorreu um erro ao preparar a conexão com o banco . Exception: "},
    };
    for (const auto& c : casos) {
        // Removing the log before each case means the searches below see only this case's output.
        std::filesystem::remove(CaminhoArquivoLog());
        EXPECT_EQ(Preparar(c.Linha), c.Esperado) << c.Linha;
        const std::string log = LerArquivoAnsi(CaminhoArquivoLog());
        EXPECT_NE(log.find(c.Log), std::string::npos) << log;
        // Neither the parameter name nor the configured password may reach the log, even though
        // the parameters built so far are written there.
        EXPECT_EQ(log.find("Password"), std::string::npos) << log;
        EXPECT_EQ(log.find("fbsenha"), std::string::npos) << log;
    }
}

class ConexaoRealTest : public ::testing::Test {
protected:
    void SetUp() override { teste::InstalarInstalacaoDeTeste(); }
    // Opens a real connection. The test databases are expected to hold four rows in lojas.
    int ContarLojas(const std::string& apontamento) {
        ApontamentoSelecionado = apontamento;
        TDAOOrbelConexao dao;
        auto c = dao.FDConnection1().Consultar("select count(*) as n from lojas");
        EXPECT_TRUE(c->Proximo());
        return c->AsInteger("n");
    }
};

TEST_F(ConexaoRealTest, Tipo1AbreMariaDB) { EXPECT_EQ(ContarLojas(teste::Apontamento(teste::TServidor::MariaDB)), 4); }

TEST_F(ConexaoRealTest, Tipo2AbreFirebird) {
    EXPECT_EQ(ContarLojas(teste::Apontamento(teste::TServidor::Firebird)), 4);
}

TEST_F(ConexaoRealTest, Tipo0AbreFirebird_ClaroECifrado) {
    const auto& s = ServidoresTeste();
    const std::string servidor = "127.0.0.1/" + std::to_string(s.PortaFirebird);
    // The same kind 0 location written in clear text as \\server\path and enciphered as
    // server:path, where the server part includes /port.
    EXPECT_EQ(ContarLojas("\\\\" + servidor + "\\" + s.ArquivoFirebird), 4);
    EXPECT_EQ(ContarLojas(C(servidor + ":" + s.ArquivoFirebird)), 4);
}

// An open connection is returned as it is, without reading the new pointer again. Only after
// Desconectar is the bad pointer (port 1) used, and the driver's own exception type reaches the
// caller with the DAO left disconnected.
TEST_F(ConexaoRealTest, ConexaoAbertaNaoMudaComNovoApontamento_ErroDoDriverChegaAoChamador) {
    ApontamentoSelecionado = teste::Apontamento(teste::TServidor::MariaDB);
    TDAOOrbelConexao dao;
    dao.FDConnection1();
    ApontamentoSelecionado = "\\\\127.0.0.1/1\\nada.fdb";
    EXPECT_EQ(dao.FDConnection1().Driver(), db::TDriver::MySQL);
    dao.Desconectar();
    EXPECT_EQ(teste::FalhaDe<Exception>([&] { dao.FDConnection1(); }).Tipo, "EIBNativeException");
    EXPECT_FALSE(dao.Conectado());
}

}  // namespace

namespace {

// A pointer line enciphered under another key deciphers to garbage. The
// connection is not even tried: the message names the database and the key.
TEST_F(ConexaoApontamentoTest, ApontamentoIlegivelComAChaveDaInstalacaoDizPorQue) {
    // A valid MySQL line with no port piece. Each case then appends or substitutes a piece that
    // deciphers to text unfit for its field.
    const std::string mysql = "(" + C("srv.local") + ")|" + C("root") + "|{" + C("x") + "}[" + C("erp") + "]";
    const struct {
        const char* Nome;
        std::string Linha;
    } casos[] = {
        {"porta com controles", mysql + "#" + C("\x0eUM\x08") + "#"},
        {"porta não numérica", mysql + "#" + C("33a06") + "#"},
        {"porta fora da faixa", mysql + "#" + C("70000") + "#"},
        {"servidor com controle", "(" + C("srv\x01") + ")|" + C("root") + "|#" + C("3306") + "#"},
        {"Firebird com caractere C1", "{" + C("x") + "}(" + C("SRV:/dados/\xc2\x85.fdb") + ")"},
    };
    // The selected database's name appears in the message and is cleared after the loop.
    BancoSelecionado = "LOJA CENTRO";
    for (const auto& c : casos) {
        ApontamentoSelecionado = c.Linha;
        TDAOOrbelConexao dao;
        const teste::TFalha falha = teste::FalhaDe<Exception>([&] { dao.FDConnection1(); });
        // A plain Exception, not a driver exception, shows that no connection was attempted.
        EXPECT_EQ(falha.Tipo, "Exception") << c.Nome;
        EXPECT_EQ(falha.Mensagem,
                  "O apontamento do banco \"LOJA CENTRO\" no kelmo.ini não pôde ser lido com a chave de "
                  "criptografia desta instalação. Confira o valor ChaveCriptografia na seção [Instalacao] do "
                  "confvarelo.ini")
            << c.Nome;
        EXPECT_FALSE(dao.Conectado());
    }
    BancoSelecionado.clear();
}

}  // namespace
