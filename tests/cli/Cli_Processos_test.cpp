// The command line as separate processes, on both real servers: two imports
// started in the same second on two databases, and a run under a file-size
// limit. Each process is bounded in time.
#include "PastaTemporaria.h"
#include "TestServers.h"
#include "XlsxEscritor.h"
#include "platform/Text.h"
#include "platform/db/Conexao.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <poll.h>
#include <pty.h>
#include <set>
#include <signal.h>
#include <stdlib.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace varelo {
namespace {

namespace fs = std::filesystem;
using Linha = std::vector<std::string>;

struct TResultadoProcesso {
    int Codigo = -1;
    std::string Saida, Erros;
};

// One run of the command-line program, its output kept in files of the folder.
class TProcesso {
public:
    TProcesso(const fs::path& programa, const std::vector<std::string>& argumentos, const fs::path& pasta,
              const std::string& nome, const std::string& senha, std::optional<rlim_t> limiteArquivo = {})
        : FSaida(pasta / (nome + ".saida")), FErros(pasta / (nome + ".erros")) {
        int canal[2];
        if (::pipe(canal) != 0) throw std::runtime_error("pipe");
        std::vector<std::string> textos{programa.string()};
        textos.insert(textos.end(), argumentos.begin(), argumentos.end());
        std::vector<char*> argv;
        for (auto& t : textos) argv.push_back(t.data());
        argv.push_back(nullptr);
        FPid = ::fork();
        if (FPid == 0) {
            ::dup2(canal[0], STDIN_FILENO);
            ::close(canal[0]);
            ::close(canal[1]);
            std::FILE* saida = std::fopen(FSaida.c_str(), "w");
            std::FILE* erros = std::fopen(FErros.c_str(), "w");
            if (!saida || !erros || ::chdir(pasta.c_str()) != 0) ::_exit(126);
            ::dup2(::fileno(saida), STDOUT_FILENO);
            ::dup2(::fileno(erros), STDERR_FILENO);
            // The shops' locale, as scripts/setup installs it: the sheet's
            // "1,65" is read with the regional decimal comma.
            ::setenv("LC_ALL", "pt_BR.UTF-8", 1);
            if (limiteArquivo) {
                rlimit limite{*limiteArquivo, *limiteArquivo};
                ::setrlimit(RLIMIT_FSIZE, &limite);
            }
            ::execv(argv[0], argv.data());
            ::_exit(127);
        }
        ::close(canal[0]);
        const std::string linha = senha + "\n";
        if (::write(canal[1], linha.data(), linha.size()) < 0) ADD_FAILURE() << "senha não enviada";
        ::close(canal[1]);
    }

    // Waits at most `limite`; a run that takes longer is killed and fails the test.
    TResultadoProcesso Esperar(std::chrono::seconds limite = std::chrono::seconds(120)) {
        TResultadoProcesso r;
        const auto fim = std::chrono::steady_clock::now() + limite;
        int estado = 0;
        while (::waitpid(FPid, &estado, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > fim) {
                ::kill(FPid, SIGKILL);
                ::waitpid(FPid, &estado, 0);
                ADD_FAILURE() << "o processo não terminou em " << limite.count() << " s";
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        if (WIFEXITED(estado))
            r.Codigo = WEXITSTATUS(estado);
        else if (WIFSIGNALED(estado))
            r.Codigo = 1000 + WTERMSIG(estado);
        r.Saida = teste::LerBytes(FSaida);
        r.Erros = teste::LerBytes(FErros);
        return r;
    }

    void Sinal(int sinal) const { ::kill(FPid, sinal); }

    // Waits, at most `limite`, until the standard output holds `texto`.
    bool EsperarSaida(const std::string& texto, std::chrono::seconds limite = std::chrono::seconds(60)) const {
        const auto fim = std::chrono::steady_clock::now() + limite;
        while (std::chrono::steady_clock::now() < fim) {
            if (teste::LerBytes(FSaida).find(texto) != std::string::npos) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }

private:
    pid_t FPid = -1;
    fs::path FSaida, FErros;
};

// One run with standard error on a pseudo-terminal, as an operator's shell
// gives it: what the terminal showed comes back in Erros.
TResultadoProcesso RodarNoTerminal(const fs::path& programa, const std::vector<std::string>& argumentos,
                                   const fs::path& pasta, const std::string& senha, unsigned short colunas = 120) {
    TResultadoProcesso r;
    int mestre = -1, escravo = -1;
    winsize tamanho{};
    tamanho.ws_row = 25;
    tamanho.ws_col = colunas;
    if (::openpty(&mestre, &escravo, nullptr, nullptr, &tamanho) != 0) {
        ADD_FAILURE() << "openpty";
        return r;
    }
    int canal[2];
    if (::pipe(canal) != 0) throw std::runtime_error("pipe");
    std::vector<std::string> textos{programa.string()};
    textos.insert(textos.end(), argumentos.begin(), argumentos.end());
    std::vector<char*> argv;
    for (auto& t : textos) argv.push_back(t.data());
    argv.push_back(nullptr);
    const fs::path saida = pasta / "terminal.saida";
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(canal[0], STDIN_FILENO);
        ::close(canal[0]);
        ::close(canal[1]);
        std::FILE* f = std::fopen(saida.c_str(), "w");
        if (!f || ::chdir(pasta.c_str()) != 0) ::_exit(126);
        ::dup2(::fileno(f), STDOUT_FILENO);
        ::dup2(escravo, STDERR_FILENO);
        ::close(mestre);
        ::setenv("LC_ALL", "pt_BR.UTF-8", 1);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(escravo);
    ::close(canal[0]);
    const std::string linha = senha + "\n";
    if (::write(canal[1], linha.data(), linha.size()) < 0) ADD_FAILURE() << "senha não enviada";
    ::close(canal[1]);
    // Read until the child's end closes the terminal (EIO), at most two minutes.
    const auto fim = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    char buffer[4096];
    int estado = 0;
    bool terminou = false;
    while (std::chrono::steady_clock::now() < fim) {
        pollfd p{mestre, POLLIN, 0};
        if (::poll(&p, 1, 100) <= 0) {
            if (::waitpid(pid, &estado, WNOHANG) == pid) {
                terminou = true;
                break;
            }
            continue;
        }
        const ssize_t n = ::read(mestre, buffer, sizeof buffer);
        if (n <= 0) break;
        r.Erros.append(buffer, static_cast<size_t>(n));
    }
    ::close(mestre);
    // The terminal closes while the child exits, a moment before it can be
    // reaped: wait for that moment, a bounded while.
    const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!terminou && std::chrono::steady_clock::now() < limite) {
        if (::waitpid(pid, &estado, WNOHANG) == pid)
            terminou = true;
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (!terminou) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &estado, 0);
        ADD_FAILURE() << "o processo não terminou";
    }
    if (WIFEXITED(estado)) r.Codigo = WEXITSTATUS(estado);
    r.Saida = teste::LerBytes(saida);
    return r;
}

std::string Linhas(const std::string& texto) {
    std::string::size_type n = 0;
    for (size_t p = texto.find("\r\n"); p != std::string::npos; p = texto.find("\r\n", p + 2)) ++n;
    return std::to_string(n);
}

// The path that a run printed after "Backup gravado em ".
fs::path BackupDaSaida(const std::string& saida) {
    const std::string marca = "Backup gravado em ";
    const size_t p = saida.find(marca);
    if (p == std::string::npos) return {};
    const size_t fim = saida.find('\n', p);
    return saida.substr(p + marca.size(), fim - p - marca.size());
}

class CliProcessos : public ::testing::Test {
protected:
    void SetUp() override {
        erp = pasta / "erp";
        fs::create_directories(erp / "Varelo");
        ::setenv("KELMOW_DIR", erp.c_str(), 1);
        const auto& s = teste::ServidoresTeste();
        teste::GravarBytes(erp / "kelmo.ini", "[MARIADB]\r\n" + teste::Apontamento(teste::TServidor::MariaDB) +
                                                  "\r\n[FIREBIRD]\r\n" +
                                                  teste::Apontamento(teste::TServidor::Firebird) + "\r\n");
        // The program reads its settings beside itself: a copy in the test's folder.
        programa = pasta / "varelo";
        fs::copy_file(VARELO_LINHA_TESTE, programa);
        teste::GravarBytes(pasta / "confvarelo.ini",
                           "[Instalacao]\r\nChaveCriptografia=" + std::string(teste::ChaveCriptografiaTeste) +
                               "\r\nUsuarioFirebird=" + s.UsuarioFirebird + "\r\nSenhaFirebird=" + s.SenhaFirebird +
                               "\r\n");
        mariadb = teste::Conectar(teste::TServidor::MariaDB);
        firebird = teste::Conectar(teste::TServidor::Firebird);
        ASSERT_TRUE(mariadb && firebird);
        Limpar();
        Semear(*mariadb, "SOMARIADB");
        Semear(*firebird, "SOFIREBIRD");
        teste::GravarPlanilhaTextos(
            pasta / "imendes.xlsx",
            {teste::TitulosIMendes(), teste::LinhaIMendes("9201", "", "0901.21.00", "5102", "00", "18", "0")});
    }
    void TearDown() override {
        if (mariadb && firebird) Limpar();
        ::unsetenv("KELMOW_DIR");
    }
    void Limpar() {
        for (auto* c : {mariadb.get(), firebird.get()})
            c->Executar("delete from produtos where codigo in (9201, 9202)");
    }
    // Product 9201 for the sheet, and 9202 whose benefit code tells the databases apart.
    static void Semear(db::TConexao& c, const std::string& marca) {
        c.Executar("insert into produtos (codigo, descricao, ativo, cbenef) values (9201, 'TESTE', 'True', 'ANTIGO')");
        c.Executar("insert into produtos (codigo, descricao, ativo, cbenef) values (9202, 'TESTE', 'True', :m)",
                   {{"m", db::TValor(marca)}});
    }
    static int64_t Produtos(db::TConexao& c) {
        auto cursor = c.Consultar("select count(*) as n from produtos");
        cursor->Proximo();
        return cursor->Valor(0).AsLargeInt();
    }
    static std::string Cbenef(db::TConexao& c, int codigo) {
        auto cursor =
            c.Consultar("select cbenef from produtos where codigo = :c", {{"c", db::TValor(int64_t{codigo})}});
        return cursor->Proximo() ? cursor->Valor(0).AsString() : "ausente";
    }
    std::vector<fs::path> ArquivosCsv() {
        std::vector<fs::path> r;
        for (const auto& e : fs::directory_iterator(erp / "Varelo"))
            if (e.path().extension() == ".csv") r.push_back(e.path());
        return r;
    }
    std::vector<std::string> Importar(const std::string& banco) {
        return {"importar", (pasta / "imendes.xlsx").string(), "--banco", banco, "--usuario", "ADMIN"};
    }

    teste::PastaTemporaria pasta;
    fs::path erp, programa;
    std::unique_ptr<db::TConexao> mariadb, firebird;
};

TEST_F(CliProcessos, DuasImportacoesNoMesmoSegundoTemCadaUmaSeuBackup) {
    const int64_t produtosMariaDB = Produtos(*mariadb);
    const int64_t produtosFirebird = Produtos(*firebird);
    // Both start just after a second begins, so that their backups are
    // dated in the same second.
    const auto agora = std::chrono::system_clock::now();
    std::this_thread::sleep_until(std::chrono::ceil<std::chrono::seconds>(agora) + std::chrono::milliseconds(50));
    TProcesso a(programa, Importar("MARIADB"), pasta.Caminho(), "mariadb", "senha1");
    TProcesso b(programa, Importar("FIREBIRD"), pasta.Caminho(), "firebird", "senha1");
    const TResultadoProcesso ra = a.Esperar(), rb = b.Esperar();
    ASSERT_EQ(ra.Codigo, 0) << ra.Erros;
    ASSERT_EQ(rb.Codigo, 0) << rb.Erros;

    const fs::path backupA = BackupDaSaida(ra.Saida), backupB = BackupDaSaida(rb.Saida);
    ASSERT_FALSE(backupA.empty()) << ra.Saida;
    ASSERT_FALSE(backupB.empty()) << rb.Saida;
    EXPECT_NE(backupA, backupB);
    // Nothing besides the two backups and the two imports' reports, no .parcial.
    std::vector<std::string> nomes;
    for (const auto& arquivo : ArquivosCsv()) {
        const std::string nome = arquivo.filename().string();
        for (const char* prefixo : {"Backup_Produtos_", "Relatorio_Importacao_"})
            if (nome.rfind(prefixo, 0) == 0 && nome.find(".parcial") == std::string::npos) nomes.push_back(prefixo);
        if (nomes.empty() || nome.rfind(nomes.back(), 0) != 0) nomes.push_back(nome);
    }
    std::sort(nomes.begin(), nomes.end());
    EXPECT_EQ(nomes, (std::vector<std::string>{"Backup_Produtos_", "Backup_Produtos_", "Relatorio_Importacao_",
                                               "Relatorio_Importacao_"}));

    // Each backup is whole and holds its own database's rows: MariaDB reports
    // the aliases as written, Firebird in upper case.
    const std::string textoA = teste::LerBytes(backupA), textoB = teste::LerBytes(backupB);
    EXPECT_EQ(textoA.rfind("\"codigo\";", 0), 0u);
    EXPECT_EQ(textoB.rfind("\"CODIGO\";", 0), 0u);
    EXPECT_NE(textoA.find("\"SOMARIADB\""), std::string::npos);
    EXPECT_EQ(textoA.find("SOFIREBIRD"), std::string::npos);
    EXPECT_NE(textoB.find("\"SOFIREBIRD\""), std::string::npos);
    EXPECT_EQ(textoB.find("SOMARIADB"), std::string::npos);
    EXPECT_EQ(Linhas(textoA), std::to_string(produtosMariaDB + 1));
    EXPECT_EQ(Linhas(textoB), std::to_string(produtosFirebird + 1));
    for (auto* c : {mariadb.get(), firebird.get()}) {
        EXPECT_EQ(Cbenef(*c, 9201), "SP810001");
        auto cursor = c->Consultar("select perpis from produtos where codigo = 9201");
        ASSERT_TRUE(cursor->Proximo());
        EXPECT_EQ(cursor->Valor(0).AsFloat(), 1.65);
    }
}

// Ctrl+C while the import waits inside its transaction (another session
// holds a product's row) cancels it once it may go on: the table as it was,
// the backup kept, no report, exit code 1. Standard error is no terminal, so
// it holds no progress bar: a run that succeeds leaves it empty.
TEST_F(CliProcessos, CtrlCAntesDoCommitCancela) {
    for (const auto& [banco, conexao] : {std::pair{"MARIADB", mariadb.get()}, std::pair{"FIREBIRD", firebird.get()}}) {
        SCOPED_TRACE(banco);
        std::set<fs::path> antes;
        for (const auto& a : ArquivosCsv()) antes.insert(a);
        conexao->IniciarTransacao();
        conexao->Executar("update produtos set cbenef = cbenef where codigo = 9201");
        TProcesso p(programa, Importar(banco), pasta.Caminho(), std::string("cancelar_") + banco, "senha1");
        const bool chegou = p.EsperarSaida("Importando dados...");
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        p.Sinal(SIGINT);
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        conexao->Rollback();
        const TResultadoProcesso r = p.Esperar();
        ASSERT_TRUE(chegou) << r.Saida << r.Erros;
        EXPECT_EQ(r.Codigo, 1) << r.Saida << r.Erros;
        EXPECT_NE(r.Erros.find("Operação cancelada; nenhum produto foi alterado\n"), std::string::npos) << r.Erros;
        EXPECT_EQ(Cbenef(*conexao, 9201), "ANTIGO");
        // The backup stays, and the operator is told where.
        const fs::path backup = BackupDaSaida(r.Erros);
        EXPECT_TRUE(!backup.empty() && fs::exists(backup)) << r.Erros;
        std::vector<fs::path> novos;
        for (const auto& a : ArquivosCsv())
            if (!antes.count(a)) novos.push_back(a);
        EXPECT_EQ(novos, std::vector<fs::path>{backup});

        TProcesso depois(programa, Importar(banco), pasta.Caminho(), std::string("depois_") + banco, "senha1");
        const TResultadoProcesso rd = depois.Esperar();
        EXPECT_EQ(rd.Codigo, 0) << rd.Erros;
        EXPECT_EQ(rd.Erros, "");
        EXPECT_EQ(Cbenef(*conexao, 9201), "SP810001");
    }
}

// On a terminal the progress bar is drawn on standard error, line over line,
// and cleared before the program's own lines; standard output stays as it is.
TEST_F(CliProcessos, BarraDeProgressoSoNoTerminal) {
    const TResultadoProcesso r = RodarNoTerminal(programa, Importar("MARIADB"), pasta.Caminho(), "senha1");
    ASSERT_EQ(r.Codigo, 0) << r.Saida << r.Erros;
    EXPECT_NE(
        r.Erros.find("\r\x1b[2KImportando dados... [##############################] 100% 1 de 1 produtos gravados"),
        std::string::npos)
        << r.Erros;
    EXPECT_NE(r.Erros.find("\r\x1b[2KExecutando o backup das informações fiscais dos produtos... "), std::string::npos)
        << r.Erros;
    EXPECT_EQ(r.Saida.find('\x1b'), std::string::npos) << r.Saida;
    EXPECT_NE(r.Saida.find("Importação realizada com sucesso"), std::string::npos) << r.Saida;
    // On a terminal of 40 columns each drawing is cut to 39, so that no line
    // wraps (a wrapped line cannot be drawn over).
    const TResultadoProcesso estreito = RodarNoTerminal(programa, Importar("MARIADB"), pasta.Caminho(), "senha1", 40);
    ASSERT_EQ(estreito.Codigo, 0) << estreito.Erros;
    EXPECT_NE(estreito.Erros.find("\r\x1b[2KImportando dados... [##################"), std::string::npos)
        << estreito.Erros;
    for (size_t i = estreito.Erros.find("\x1b[2K"); i != std::string::npos; i = estreito.Erros.find("\x1b[2K", i + 1)) {
        const size_t fim = estreito.Erros.find_first_of("\r\n", i);
        const std::string desenho = estreito.Erros.substr(i + 4, fim == std::string::npos ? fim : fim - i - 4);
        EXPECT_LE(Utf8ParaCodepoints(desenho).size(), 39u) << desenho;
    }
    EXPECT_EQ(Cbenef(*mariadb, 9201), "SP810001");
}

// A write beyond the file-size limit fails with the system's message, the
// temporary file is removed, and nothing is imported without its backup. The
// limit holds the messages (they go to files too) but not the backup's header.
TEST_F(CliProcessos, LimiteDeTamanhoDeArquivoFalhaComMensagem) {
    TProcesso p(programa, Importar("MARIADB"), pasta.Caminho(), "limitado", "senha1", rlim_t{320});
    const TResultadoProcesso r = p.Esperar();
    EXPECT_EQ(r.Codigo, 1) << r.Erros;
    EXPECT_NE(r.Erros.find("File too large"), std::string::npos) << r.Erros;
    EXPECT_TRUE(ArquivosCsv().empty());
    EXPECT_EQ(Cbenef(*mariadb, 9201), "ANTIGO");
}

// A Firebird database in a folder whose name has accents, opened through
// the server by the command line under the shops' locale.
TEST_F(CliProcessos, FirebirdNumaPastaComAcentos) {
    const auto& s = teste::ServidoresTeste();
    const fs::path comAcentos = pasta / "Março";
    fs::create_directories(comAcentos);
    fs::copy_file(s.ArquivoFirebirdEmbarcado, comAcentos / "erp.fdb");
    teste::TEndereco endereco{teste::TServidor::Firebird, s.PortaFirebird, (comAcentos / "erp.fdb").string()};
    teste::GravarBytes(erp / "kelmo.ini", "[ACENTOS]\r\n" + teste::Apontamento(endereco) + "\r\n");
    TProcesso p(programa, {"exportar", "--banco", "ACENTOS", "--usuario", "admin"}, pasta.Caminho(), "acentos",
                "senha1");
    const TResultadoProcesso r = p.Esperar();
    EXPECT_EQ(r.Codigo, 0) << r.Erros;
    EXPECT_EQ(r.Erros.find("transliterate"), std::string::npos) << r.Erros;
    EXPECT_EQ(ArquivosCsv().size(), 1u);
}

}  // namespace
}  // namespace varelo
