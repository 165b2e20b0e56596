#include "platform/db/BibliotecaCliente.h"

#include "FalhaEsperada.h"
#include "platform/db/Erros.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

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
#else
const std::filesystem::path kLibc = "libc.so.6";
const char* const kFuncaoPresente = "strlen";
const std::filesystem::path kAusente = "libvarelo_ausente.so.9";
const std::filesystem::path kAusenteNaPastaErp = "/opt/kelmow/libmySQL.dll";
#endif

struct TCasoAbertura {
    const char* Nome;
    std::vector<std::filesystem::path> Candidatos;
    std::string Mensagem;  // the start of the message; empty when it opens
    std::string Arquivo;   // the file it opened
};

void PrintTo(const TCasoAbertura& c, std::ostream* os) { *os << c.Nome; }

class AberturaDaBiblioteca : public testing::TestWithParam<TCasoAbertura> {};

TEST_P(AberturaDaBiblioteca, AbreOPrimeiroQueCarregaOuNomeiaTodos) {
    const TCasoAbertura& c = GetParam();
    if (c.Mensagem.empty()) {
        TBibliotecaCliente b(c.Candidatos, "Teste");
        EXPECT_EQ(b.Arquivo(), c.Arquivo);
        return;
    }
    const auto falha = FalhaDe<EFDException>([&] { TBibliotecaCliente b(c.Candidatos, "Teste"); });
    EXPECT_EQ(falha.Tipo, "EFDException");
    // The system's own reason follows in parentheses.
    EXPECT_EQ(falha.Mensagem.substr(0, c.Mensagem.size()), c.Mensagem) << falha.Mensagem;
}

INSTANTIATE_TEST_SUITE_P(
    Casos, AberturaDaBiblioteca,
    testing::Values(TCasoAbertura{"Ausente",
                                  {kAusente},
                                  "A biblioteca cliente do Teste não foi encontrada: " + kAusente.string() + " (",
                                  ""},
                    TCasoAbertura{"DuasAusentes",
                                  {kAusenteNaPastaErp, kAusente},
                                  "A biblioteca cliente do Teste não foi encontrada: " + kAusenteNaPastaErp.string() +
                                      ", " + kAusente.string() + " (",
                                  ""},
                    TCasoAbertura{"SegundaAbre", {kAusente, kLibc}, "", kLibc.string()},
                    TCasoAbertura{"PrimeiraAbre", {kLibc, kAusente}, "", kLibc.string()}),
    [](const testing::TestParamInfo<TCasoAbertura>& i) { return std::string(i.param.Nome); });

TEST(BibliotecaCliente, FuncaoAusenteNomeiaAFuncaoEOArquivo) {
    TBibliotecaCliente b({kLibc}, "Teste");
    EXPECT_NE(b.Funcao(kFuncaoPresente), nullptr);
    const auto falha = FalhaDe<EFDException>([&] { b.Funcao("varelo_funcao_ausente"); });
    EXPECT_EQ(falha.Mensagem,
              "A função varelo_funcao_ausente não foi encontrada na biblioteca cliente " + kLibc.string());
}

#ifdef _WIN32
// The clients are the ERP's own DLLs in C:\kelmow; a machine without them
// (the test's) gets the message that names every file looked for, when the
// connection opens.
TEST(BibliotecaCliente, NoWindowsAsDllsDaPastaDoErp) {
    const struct {
        void (*Carregar)();
        std::string Mensagem;
    } casos[] = {
        {&CarregarClienteMariaDB,
         "A biblioteca cliente do MariaDB/MySQL não foi encontrada: C:\\kelmow\\libmySQL.dll, "
         "C:\\kelmow\\libmariadb.dll ("},
        {&CarregarClienteFirebird, "A biblioteca cliente do Firebird não foi encontrada: C:\\kelmow\\fbclient.dll ("},
    };
    for (const auto& c : casos) {
        const auto falha = FalhaDe<EFDException>(c.Carregar);
        EXPECT_EQ(falha.Mensagem.substr(0, c.Mensagem.size()), c.Mensagem) << falha.Mensagem;
        // The system's reason, in its language, after the error's number.
        EXPECT_NE(falha.Mensagem.find("(erro 126"), std::string::npos) << falha.Mensagem;
    }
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
