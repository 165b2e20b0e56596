#include "platform/db/BibliotecaCliente.h"

#include "FalhaEsperada.h"
#include "PastaTemporaria.h"
#include "platform/Paths.h"
#include "platform/db/Erros.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#ifdef _WIN32
#include <mysql.h>
#endif

namespace varelo::db {
namespace {

using teste::FalhaDe;

// A library every process of the system has loaded, for the cases that need
// one that opens, a function it has, and names that no system has.
#ifdef _WIN32
const std::filesystem::path kLibc = "kernel32.dll";
const char* const kFuncaoPresente = "lstrlenA";
const std::filesystem::path kAusente = "libvarelo_ausente.dll";
const std::filesystem::path kAusenteNaPastaErp = "C:\\kelmow\\libmySQL_ausente.dll";
// A file given by its full path that is not there.
const std::string kArquivoAusente = "arquivo não encontrado); ";
// Another library, with a function the first lacks.
const std::filesystem::path kOutra = "user32.dll";
const char* const kFuncaoDaOutra = "MessageBoxW";
#else
const std::filesystem::path kLibc = "libc.so.6";
const char* const kFuncaoPresente = "strlen";
const std::filesystem::path kAusente = "libvarelo_ausente.so.9";
const std::filesystem::path kAusenteNaPastaErp = "/opt/kelmow/libmySQL.dll";
const std::string kArquivoAusente = "/opt/kelmow/libmySQL.dll: cannot open shared object file";
const std::filesystem::path kOutra = "libm.so.6";
const char* const kFuncaoDaOutra = "cos";
#endif

struct TCasoAbertura {
    const char* Nome;
    std::vector<std::filesystem::path> Candidatos;
    std::vector<const char*> Funcoes;
    std::string Mensagem;    // the start of the message; empty when it opens
    std::string Arquivo;     // the file it opened
    std::string Preteridas;  // the start of what it says of the files passed over
};

void PrintTo(const TCasoAbertura& c, std::ostream* os) { *os << c.Nome; }

class AberturaDaBiblioteca : public testing::TestWithParam<TCasoAbertura> {};

TEST_P(AberturaDaBiblioteca, AbreOPrimeiroQueServeOuDizPorQueNenhumServe) {
    const TCasoAbertura& c = GetParam();
    if (c.Mensagem.empty()) {
        TBibliotecaCliente b(c.Candidatos, "Teste", c.Funcoes);
        EXPECT_EQ(b.Arquivo(), c.Arquivo);
        EXPECT_EQ(b.Preteridas().substr(0, c.Preteridas.size()), c.Preteridas) << b.Preteridas();
        EXPECT_EQ(b.Preteridas().empty(), c.Preteridas.empty()) << b.Preteridas();
        // The log gets the file the system loaded, by its full path.
        EXPECT_TRUE(std::filesystem::path(b.Caminho()).is_absolute()) << b.Caminho();
        EXPECT_EQ(std::filesystem::path(b.Caminho()).filename(), std::filesystem::path(c.Arquivo).filename());
        return;
    }
    const auto falha = FalhaDe<EFDException>([&] { TBibliotecaCliente b(c.Candidatos, "Teste", c.Funcoes); });
    EXPECT_EQ(falha.Tipo, "EFDException");
    EXPECT_EQ(falha.Mensagem.substr(0, c.Mensagem.size()), c.Mensagem) << falha.Mensagem;
}

const std::string kNaoCarregada = "A biblioteca cliente do Teste não pôde ser carregada: ";

INSTANTIATE_TEST_SUITE_P(Casos, AberturaDaBiblioteca,
                         testing::Values(
                             // The system's own reason follows each file, in parentheses.
                             TCasoAbertura{"Ausente", {kAusente}, {}, kNaoCarregada + kAusente.string() + " (", "", ""},
                             TCasoAbertura{"DuasAusentes",
                                           {kAusenteNaPastaErp, kAusente},
                                           {},
                                           kNaoCarregada + kAusenteNaPastaErp.string() + " (" + kArquivoAusente,
                                           "",
                                           ""},
                             TCasoAbertura{
                                 "SegundaAbre", {kAusente, kLibc}, {}, "", kLibc.string(), kAusente.string() + " ("},
                             TCasoAbertura{"PrimeiraAbre", {kLibc, kAusente}, {}, "", kLibc.string(), ""},
                             TCasoAbertura{"SemAFuncao",
                                           {kLibc},
                                           {kFuncaoPresente, "varelo_funcao_ausente"},
                                           kNaoCarregada + kLibc.string() + " (não tem a função varelo_funcao_ausente)",
                                           "",
                                           ""},
                             // A library without a function the layer calls is passed over for the next.
                             TCasoAbertura{"SemAFuncaoPassaAProxima",
                                           {kLibc, kOutra},
                                           {kFuncaoDaOutra},
                                           "",
                                           kOutra.string(),
                                           kLibc.string() + " (não tem a função " + kFuncaoDaOutra + ")"}),
                         [](const testing::TestParamInfo<TCasoAbertura>& i) { return std::string(i.param.Nome); });

TEST(BibliotecaCliente, FuncaoAusenteNomeiaAFuncaoEOArquivo) {
    TBibliotecaCliente b({kLibc}, "Teste");
    EXPECT_NE(b.Funcao(kFuncaoPresente), nullptr);
    const auto falha = FalhaDe<EFDException>([&] { b.Funcao("varelo_funcao_ausente"); });
    EXPECT_EQ(falha.Mensagem,
              "A função varelo_funcao_ausente não foi encontrada na biblioteca cliente " + kLibc.string());
}

#ifdef _WIN32
// Beside the test program (tests/CMakeLists.txt puts them there): the
// MariaDB client built for the shops, a 32-bit DLL, and a 64-bit one that
// has mysql_init alone.
std::filesystem::path AoLado(const char* nome) { return CaminhoExecutavel().parent_path() / nome; }

std::vector<std::string> Avisos;
void Registrar(const std::string& m) { Avisos.push_back(m); }

// The ERP's DLLs in C:\kelmow come first; a machine without them (the
// test's) uses the program's own libmariadb.dll (and fbclient.dll), and the
// log says which file was loaded and why the others were not.
TEST(BibliotecaCliente, NoWindowsAsDllsDaPastaDoErpEDepoisADoPrograma) {
    DefinirAvisoDeCarga(&Registrar);
    EXPECT_NO_THROW(CarregarClienteMariaDB());
    ASSERT_EQ(Avisos.size(), 1u);
    EXPECT_EQ(Avisos[0], "Biblioteca cliente do MariaDB/MySQL carregada: " + AoLado("libmariadb.dll").string() +
                             ". Não usadas: C:\\kelmow\\libmySQL.dll (arquivo não encontrado); "
                             "C:\\kelmow\\libmariadb.dll (arquivo não encontrado)");
    // Firebird: the ERP's fbclient.dll, then the program's, when the build
    // put one beside it.
    if (std::filesystem::exists(AoLado("fbclient.dll"))) {
        EXPECT_NO_THROW(CarregarClienteFirebird());
        ASSERT_EQ(Avisos.size(), 2u);
        EXPECT_EQ(Avisos[1], "Biblioteca cliente do Firebird carregada: " + AoLado("fbclient.dll").string() +
                                 ". Não usadas: C:\\kelmow\\fbclient.dll (arquivo não encontrado)");
    } else {
        const auto falha = FalhaDe<EFDException>(&CarregarClienteFirebird);
        EXPECT_EQ(falha.Mensagem,
                  "A biblioteca cliente do Firebird não pôde ser carregada: C:\\kelmow\\fbclient.dll (arquivo não "
                  "encontrado); " +
                      AoLado("fbclient.dll").string() + " (arquivo não encontrado)");
    }
    DefinirAvisoDeCarga(nullptr);
}

// A DLL that is there but cannot serve (32 bits, a function missing, a DLL
// it needs missing): the file and the reason, and the next candidate (the
// program's own client) is used when there is one.
TEST(BibliotecaCliente, NoWindowsDllDe32BitsSemFuncaoOuSemDependencia) {
    teste::PastaTemporaria pasta;
    // The ERP's copy of the client is preferred to the program's.
    std::filesystem::copy_file(AoLado("libmariadb.dll"), pasta / "libmySQL.dll");
    {
        TBibliotecaCliente b({pasta / "libmySQL.dll", AoLado("libmariadb.dll")}, "MariaDB/MySQL", {"mysql_init"});
        EXPECT_EQ(b.Arquivo(), (pasta / "libmySQL.dll").string());
        EXPECT_EQ(b.Preteridas(), "");
    }
    const std::string de32 = AoLado("varelo_32bits.dll").string();
    const std::string incompleta = AoLado("varelo_cliente_incompleto.dll").string();
    const std::string motivo32 = " (é uma DLL de 32 bits; o Varelo é de 64 bits e precisa da DLL de 64 bits)";
    const std::vector<const char*> funcoes = {"mysql_init", "mysql_options"};
    EXPECT_EQ(FalhaDe<EFDException>([&] {
                  TBibliotecaCliente b({AoLado("varelo_32bits.dll")}, "MariaDB/MySQL", funcoes);
              }).Mensagem,
              "A biblioteca cliente do MariaDB/MySQL não pôde ser carregada: " + de32 + motivo32);
    EXPECT_EQ(FalhaDe<EFDException>([&] {
                  TBibliotecaCliente b({AoLado("varelo_cliente_incompleto.dll")}, "MariaDB/MySQL", funcoes);
              }).Mensagem,
              "A biblioteca cliente do MariaDB/MySQL não pôde ser carregada: " + incompleta +
                  " (não tem a função mysql_options)");
    // A DLL that is there but needs another that is not: not "not found".
    teste::PastaTemporaria sozinha;
    std::filesystem::copy_file(AoLado("varelo_cliente_dependente.dll"), sozinha / "libmySQL.dll");
    const std::string dependente = (sozinha / "libmySQL.dll").string();
    const std::string mensagem = FalhaDe<EFDException>([&] {
                                     TBibliotecaCliente b({sozinha / "libmySQL.dll"}, "MariaDB/MySQL", funcoes);
                                 }).Mensagem;
    EXPECT_EQ(mensagem.rfind("A biblioteca cliente do MariaDB/MySQL não pôde ser carregada: " + dependente +
                                 " (uma DLL de que ela depende não foi encontrada: erro 126",
                             0),
              0u)
        << mensagem;
    TBibliotecaCliente b(
        {AoLado("varelo_32bits.dll"), AoLado("varelo_cliente_incompleto.dll"), AoLado("libmariadb.dll")},
        "MariaDB/MySQL", funcoes);
    EXPECT_EQ(b.Arquivo(), AoLado("libmariadb.dll").string());
    EXPECT_EQ(b.Preteridas(), de32 + motivo32 + "; " + incompleta + " (não tem a função mysql_options)");
}

// The Firebird client: the ERP's fbclient.dll in C:\kelmow first, then the
// program's. An ERP's DLL of 32 bits, of the Firebird 2.5 line (no
// fb_get_master_interface) or missing a DLL it needs is passed over for the
// program's, and the reason is told; without the program's, the same reasons
// make the failure's message.
TEST(BibliotecaCliente, NoWindowsFbclientDoErpPassadoParaODoPrograma) {
    const auto candidatos = CandidatosFirebird();
    ASSERT_EQ(candidatos.size(), 2u);
    EXPECT_EQ(candidatos[0], PastaErp() / "fbclient.dll");
    EXPECT_EQ(candidatos[1], AoLado("fbclient.dll"));

    struct TCaso {
        const char* Dll;
        std::string Motivo;
    };
    const std::vector<TCaso> casos = {
        {"varelo_fbclient_32bits.dll", "é uma DLL de 32 bits; o Varelo é de 64 bits e precisa da DLL de 64 bits"},
        {"varelo_fbclient25.dll", "não tem a função fb_get_master_interface"},
        {"varelo_cliente_dependente.dll", "uma DLL de que ela depende não foi encontrada: erro 126"},
    };
    const std::filesystem::path programa = AoLado("varelo_fbclient_falso.dll");
    for (const TCaso& c : casos) {
        SCOPED_TRACE(c.Dll);
        teste::PastaTemporaria kelmow;
        std::filesystem::copy_file(AoLado(c.Dll), kelmow / "fbclient.dll");
        const std::string erp = (kelmow / "fbclient.dll").string();
        {
            TBibliotecaCliente b({kelmow / "fbclient.dll", programa}, "Firebird", {"fb_get_master_interface"});
            EXPECT_EQ(b.Arquivo(), programa.string());
            EXPECT_EQ(b.Preteridas().rfind(erp + " (" + c.Motivo, 0), 0u) << b.Preteridas();
            EXPECT_NE(b.Funcao("isc_get_client_version"), nullptr);
        }
        const std::string mensagem =
            FalhaDe<EFDException>([&] {
                TBibliotecaCliente b({kelmow / "fbclient.dll"}, "Firebird", {"fb_get_master_interface"});
            }).Mensagem;
        EXPECT_EQ(
            mensagem.rfind("A biblioteca cliente do Firebird não pôde ser carregada: " + erp + " (" + c.Motivo, 0), 0u)
            << mensagem;
    }
}

// The client built for the shops has no plugin folder beside it: the
// authentication methods a server may ask for are inside the DLL.
TEST(BibliotecaCliente, NoWindowsOClienteDoProgramaTemOsMetodosDeAutenticacao) {
    TBibliotecaCliente b({AoLado("libmariadb.dll")}, "MariaDB/MySQL");
    using TInit = MYSQL*(STDCALL*)(MYSQL*);
    using TOptions = int(STDCALL*)(MYSQL*, enum mysql_option, const void*);
    // mysql_client_find_plugin and its type of authentication plugins, from
    // mysql/client_plugin.h (which needs headers the -dev package lacks).
    using TFind = void*(STDCALL*)(MYSQL*, const char*, int);
    constexpr int MYSQL_CLIENT_AUTHENTICATION_PLUGIN = 2;
    using TClose = void(STDCALL*)(MYSQL*);
    auto init = reinterpret_cast<TInit>(b.Funcao("mysql_init"));
    auto options = reinterpret_cast<TOptions>(b.Funcao("mysql_options"));
    auto find = reinterpret_cast<TFind>(b.Funcao("mysql_client_find_plugin"));
    auto close = reinterpret_cast<TClose>(b.Funcao("mysql_close"));
    MYSQL* m = init(nullptr);
    ASSERT_NE(m, nullptr);
    teste::PastaTemporaria vazia;
    const std::string pastaPlugins = vazia.Caminho().string();
    options(m, MYSQL_PLUGIN_DIR, pastaPlugins.c_str());
    for (const char* metodo : {"mysql_native_password", "caching_sha2_password", "client_ed25519", "sha256_password"})
        EXPECT_NE(find(m, metodo, MYSQL_CLIENT_AUTHENTICATION_PLUGIN), nullptr) << metodo;
    close(m);
}
#else

// The clients the database layer loads on this system: every function it
// calls is there, so a connection never fails half-way for a missing one.
TEST(BibliotecaCliente, OsClientesDoSistemaTemTodasAsFuncoes) {
    EXPECT_NO_THROW(CarregarClienteMariaDB());
    EXPECT_NO_THROW(CarregarClienteFirebird());
}
#endif

}  // namespace
}  // namespace varelo::db
