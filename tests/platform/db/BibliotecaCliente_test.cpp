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

// A library every Linux process has loaded, for the cases that need one that opens.
const std::filesystem::path kLibc = "libc.so.6";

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
                                  {"libvarelo_ausente.so.9"},
                                  "A biblioteca cliente do Teste não foi encontrada: libvarelo_ausente.so.9 (",
                                  ""},
                    TCasoAbertura{"DuasAusentes",
                                  {"/opt/kelmow/libmySQL.dll", "libvarelo_ausente.so.9"},
                                  "A biblioteca cliente do Teste não foi encontrada: /opt/kelmow/libmySQL.dll, "
                                  "libvarelo_ausente.so.9 (",
                                  ""},
                    TCasoAbertura{"SegundaAbre", {"libvarelo_ausente.so.9", kLibc}, "", "libc.so.6"},
                    TCasoAbertura{"PrimeiraAbre", {kLibc, "libvarelo_ausente.so.9"}, "", "libc.so.6"}),
    [](const testing::TestParamInfo<TCasoAbertura>& i) { return std::string(i.param.Nome); });

TEST(BibliotecaCliente, FuncaoAusenteNomeiaAFuncaoEOArquivo) {
    TBibliotecaCliente b({kLibc}, "Teste");
    EXPECT_NE(b.Funcao("strlen"), nullptr);
    const auto falha = FalhaDe<EFDException>([&] { b.Funcao("varelo_funcao_ausente"); });
    EXPECT_EQ(falha.Mensagem, "A função varelo_funcao_ausente não foi encontrada na biblioteca cliente libc.so.6");
}

// The clients the database layer loads on this system: every function it
// calls is there, so a connection never fails half-way for a missing one.
TEST(BibliotecaCliente, OsClientesDoSistemaTemTodasAsFuncoes) {
    EXPECT_NO_THROW(CarregarClienteMariaDB());
    EXPECT_NO_THROW(CarregarClienteFirebird());
}

}  // namespace
}  // namespace varelo::db
