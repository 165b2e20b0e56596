// `varelo verificar` through the command line: its arguments, its help, its
// exit code on the real servers, and a workstation whose client libraries
// cannot serve (a process of its own, whose loader finds only those).
#include "cli/Cli.h"

#include "PastaTemporaria.h"
#include "TestServers.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <stdlib.h>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace varelo {
namespace {

namespace fs = std::filesystem;
using teste::TServidor;

// One in-process run's exit code and the text it wrote to standard output and to standard error;
// Codigo stays -1 until Rodar stores what cli::Executar returned.
struct TRodada {
    int Codigo = -1;
    std::string Saida, Erros;
};

TRodada Rodar(const std::vector<std::string>& argumentos) {
    // An empty input stream: a run that tried to read a password would find nothing to read.
    std::istringstream senha("");
    std::ostringstream saida, erros;
    TRodada r;
    r.Codigo = cli::Executar(argumentos, senha, saida, erros);
    r.Saida = saida.str();
    r.Erros = erros.str();
    return r;
}

bool Contem(const std::string& texto, const std::string& parte) { return texto.find(parte) != std::string::npos; }

// Columns as a terminal counts them: characters, not bytes.
size_t Colunas(const std::string& linha) {
    size_t n = 0;
    // A UTF-8 continuation byte has the form 10xxxxxx, so counting only the bytes whose top two
    // bits are not 10 counts characters: "ção" is 5 bytes (ç and ã take two each) and gives 3.
    for (char c : linha)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
    return n;
}

TEST(CliVerificar, AjudaEUsoIncorreto) {
    const TRodada ajuda = Rodar({"--help"});
    EXPECT_TRUE(Contem(ajuda.Saida, "  varelo verificar [--banco NOME]\n")) << ajuda.Saida;
    // The command's paragraph in the help begins with its name and two spaces and runs to the next
    // blank line; if no blank line follows, find gives npos and substr takes everything to the
    // end.
    const size_t inicio = ajuda.Saida.find("verificar  ");
    ASSERT_NE(inicio, std::string::npos) << ajuda.Saida;
    std::istringstream paragrafo(ajuda.Saida.substr(inicio, ajuda.Saida.find("\n\n", inicio) - inicio));
    for (std::string linha; std::getline(paragrafo, linha);) EXPECT_LE(Colunas(linha), 80u) << linha;

    struct TCaso {
        std::vector<std::string> Argumentos;
        std::string Erro;
    };
    // Each misuse must exit with 2, print its own message and then the pointer to the help on
    // standard error, and print nothing on standard output.
    for (const TCaso& c : std::vector<TCaso>{{{"verificar", "--usuario", "X"}, "Opção desconhecida: --usuario\n"},
                                             {{"verificar", "--banco"}, "Falta o valor de --banco\n"},
                                             {{"verificar", "LOJA"}, "Argumento inesperado: LOJA\n"}}) {
        const TRodada r = Rodar(c.Argumentos);
        EXPECT_EQ(r.Codigo, 2);
        EXPECT_EQ(r.Erros, c.Erro + "Use \"varelo --help\" para ver como usar.\n");
        EXPECT_EQ(r.Saida, "");
    }
}

// Each test gets a fresh temporary folder holding erp/Varelo and confvarelo.ini, with KELMOW_DIR
// pointing the CLI at erp; kelmo.ini is left to each test so it can choose the databases.
class CliVerificarServidor : public ::testing::TestWithParam<TServidor> {
protected:
    void SetUp() override {
        erp = pasta / "erp";
        // The setenv call below passes 1 as its last argument, so it replaces any value already
        // set; TearDown removes the variable so tests outside this fixture do not inherit the
        // folder.
        fs::create_directories(erp / "Varelo");
        ::setenv("KELMOW_DIR", erp.c_str(), 1);
        const auto& s = teste::ServidoresTeste();
        // The installation file carries the shared test key, the Firebird credentials and a
        // connection limit of 5, in CRLF lines.
        teste::GravarBytes(pasta / "confvarelo.ini",
                           "[Instalacao]\r\nChaveCriptografia=" + std::string(teste::ChaveCriptografiaTeste) +
                               "\r\nUsuarioFirebird=" + s.UsuarioFirebird + "\r\nSenhaFirebird=" + s.SenhaFirebird +
                               "\r\nTempoLimiteConexao=5\r\n");
    }
    void TearDown() override { ::unsetenv("KELMOW_DIR"); }
    teste::PastaTemporaria pasta;
    fs::path erp;
};

// Exit code 0 only when everything passed; the report goes to standard
// output whatever it found, and asks for no password.
TEST_P(CliVerificarServidor, CodigoDeSaidaDizSeTudoPassou) {
    // One database, BOM, pointing at the server this instance runs against.
    teste::GravarBytes(erp / "kelmo.ini", "[BOM]\r\n" + teste::Apontamento(GetParam()) + "\r\n");
    TRodada r = Rodar({"verificar"});
    EXPECT_EQ(r.Codigo, 0) << r.Saida << r.Erros;
    EXPECT_TRUE(Contem(r.Saida, "Banco BOM\n  [OK]    Biblioteca cliente do ")) << r.Saida;
    EXPECT_TRUE(Contem(r.Saida, "Verificação concluída: tudo certo com o banco e a pasta.\n")) << r.Saida;
    EXPECT_EQ(r.Erros, "");

    // The folder gone: the same databases, and a failure.
    fs::remove(erp / "Varelo");
    // Naming BOM explicitly reaches the same database; with the Varelo folder gone the folder
    // check fails and the exit code becomes 1 even though the database still passes.
    r = Rodar({"verificar", "--banco", "BOM"});
    EXPECT_EQ(r.Codigo, 1) << r.Saida;
    EXPECT_TRUE(Contem(r.Saida, "  [FALHA] Pasta do Varelo: " + (erp / "Varelo").string() + " não existe\n"))
        << r.Saida;
    EXPECT_TRUE(Contem(r.Saida, "Verificação concluída com problemas: pasta do Varelo.\n")) << r.Saida;

    // An unknown name gives exit 1, not the misuse code 2, because the arguments themselves are
    // well formed; the message lists the sections kelmo.ini does hold.
    r = Rodar({"verificar", "--banco", "OUTRO"});
    EXPECT_EQ(r.Codigo, 1);
    EXPECT_EQ(r.Erros, "Banco \"OUTRO\" não encontrado no kelmo.ini. Bancos disponíveis: BOM\n");
}

// One instance per server from teste::Servidores, each named by teste::NomeServidor.
INSTANTIATE_TEST_SUITE_P(Servidores, CliVerificarServidor, teste::Servidores(), teste::NomeServidor);

// A workstation whose only clients cannot serve (a MariaDB client without
// the functions Varelo calls, a Firebird client of the 2.5 line): the check
// names each file and why it was passed over, checks nothing further for
// that database, and fails.
TEST(CliVerificarProcesso, BibliotecaClienteQueNaoServe) {
    // LD_LIBRARY_PATH only takes effect when a process starts, so this check runs the program in a
    // child process opened by popen rather than through cli::Executar.
    teste::PastaTemporaria pasta;
    const fs::path erp = pasta / "erp";
    fs::create_directories(erp / "Varelo");
    const auto& s = teste::ServidoresTeste();
    teste::GravarBytes(pasta / "confvarelo.ini",
                       "[Instalacao]\r\nChaveCriptografia=" + std::string(teste::ChaveCriptografiaTeste) +
                           "\r\nUsuarioFirebird=" + s.UsuarioFirebird + "\r\nSenhaFirebird=" + s.SenhaFirebird +
                           "\r\n");
    teste::GravarBytes(erp / "kelmo.ini", "[M]\r\n" + teste::Apontamento(TServidor::MariaDB) + "\r\n[F]\r\n" +
                                              teste::Apontamento(TServidor::Firebird) + "\r\n");
    const fs::path programa = pasta / "varelo";
    // The program is copied into the temporary folder, and the command changes into that folder
    // before running it.
    fs::copy_file(VARELO_LINHA_TESTE, programa);
    // The variables are set for the child alone; timeout ends a run that hangs past 60 seconds,
    // standard input from /dev/null leaves no password to read, and 2>&1 merges both streams into
    // the text read back.
    const std::string comando = "cd '" + pasta.Caminho().string() + "' && LC_ALL=pt_BR.UTF-8 KELMOW_DIR='" +
                                erp.string() + "' LD_LIBRARY_PATH='" + VARELO_CLIENTES_FALSOS + "' timeout 60 '" +
                                programa.string() + "' verificar < /dev/null 2>&1";
    std::FILE* processo = ::popen(comando.c_str(), "r");
    ASSERT_NE(processo, nullptr);
    std::string saida;
    std::array<char, 4096> bloco{};
    // Reads in 4096-byte blocks until fread returns 0 at the end of the stream.
    for (size_t n; (n = std::fread(bloco.data(), 1, bloco.size(), processo)) > 0;) saida.append(bloco.data(), n);
    // pclose returns the child's wait status; WIFEXITED is false if a signal ended the child, and
    // then no exit code can be read.
    const int estado = ::pclose(processo);
    ASSERT_TRUE(WIFEXITED(estado));
    EXPECT_EQ(WEXITSTATUS(estado), 1) << saida;
    // The blank line right after each failure's reason shows that nothing else was checked for
    // that database.
    EXPECT_TRUE(Contem(saida,
                       "Banco M\n"
                       "  [FALHA] Biblioteca cliente do MariaDB/MySQL: nenhuma pôde ser carregada\n"
                       "          A biblioteca cliente do MariaDB/MySQL não pôde ser carregada: libmariadb.so.3 (não "
                       "tem a função mysql_options)\n\n"))
        << saida;
    EXPECT_TRUE(Contem(saida,
                       "Banco F\n"
                       "  [FALHA] Biblioteca cliente do Firebird: nenhuma pôde ser carregada\n"
                       "          A biblioteca cliente do Firebird não pôde ser carregada: libfbclient.so.2 (não tem a "
                       "função fb_get_master_interface)\n\n"))
        << saida;
    EXPECT_TRUE(Contem(saida, "Verificação concluída com problemas: banco M, banco F.\n")) << saida;
}

}  // namespace
}  // namespace varelo
