// The locations a Windows Firebird ERP writes in its pointer lines, opened on
// the real server and directly, with a path and data with accents:
// server/port:path, a local path with no server, and a local path that
// cannot be opened, whose message says what to do.
#include "FalhaEsperada.h"
#include "PastaTemporaria.h"
#include "TestServers.h"
#include "dao/DAO.Orbel.Conexao.h"
#include "util/Util.Provider.Criptografia.h"
#include "util/Util.VariaveisGlobais.h"

#include <gtest/gtest.h>

#include <clocale>
#include <filesystem>
#include <string>

namespace varelo {
namespace {

namespace fs = std::filesystem;
using teste::ServidoresTeste;

std::string C(const std::string& t) { return UtilProviderCriptografia->Criptografa(t); }

class ApontamentosFirebird : public ::testing::Test {
protected:
    void SetUp() override {
        // The shops' locale, set before the client's first attach fixes the
        // system's encoding of file names (as the program sets it at start).
        FAnterior = std::setlocale(LC_ALL, nullptr);
        ASSERT_NE(std::setlocale(LC_ALL, "pt_BR.UTF-8"), nullptr) << "a localidade pt_BR.UTF-8 não está instalada";
        teste::InstalarInstalacaoDeTeste();
        fs::create_directories(pasta / "Março");
        fs::copy_file(ServidoresTeste().ArquivoFirebirdEmbarcado, arquivo);
    }
    void TearDown() override {
        teste::InstalarInstalacaoDeTeste();
        std::setlocale(LC_ALL, FAnterior.c_str());
    }

    // A kind 2 pointer line (the password on the line) to a location.
    static std::string Apontamento(const std::string& local) {
        return "{" + C(ServidoresTeste().SenhaFirebird) + "}(" + C(local) + ")";
    }

    // Writes and reads back a description with accents through the pointer.
    void GravarELer(const std::string& local) {
        ApontamentoSelecionado = Apontamento(local);
        TDAOOrbelConexao dao;
        db::TConexao& c = dao.FDConnection1();
        c.Executar("delete from produtos where codigo = 9901");
        c.Executar("insert into produtos (codigo, descricao) values (9901, :d)", {{"d", "PÃO DE AÇÚCAR ÇÉÍ"}});
        auto cursor = c.Consultar("select descricao from produtos where codigo = 9901");
        ASSERT_TRUE(cursor->Proximo());
        EXPECT_EQ(cursor->AsString("descricao"), "PÃO DE AÇÚCAR ÇÉÍ");
    }

    std::string FAnterior;
    teste::PastaTemporaria pasta;
    const fs::path arquivo = pasta / "Março" / "ERP Ação.FDB";
};

// "servidor/porta:caminho": through the server on its own port.
TEST_F(ApontamentosFirebird, ServidorEPorta) {
    GravarELer("127.0.0.1/" + std::to_string(ServidoresTeste().PortaFirebird) + ":" + arquivo.string());
}

// A path with no server: the file opened by this machine's client with its
// engine (the Linux client has it).
TEST_F(ApontamentosFirebird, CaminhoLocalSemServidor) { GravarELer(arquivo.string()); }

// A local path that cannot be opened: the client's own words, then what the
// pointer without a server means and what to do. With a server, no such
// advice.
TEST_F(ApontamentosFirebird, CaminhoLocalQueNaoAbreDizOQueFazer) {
    const std::string ausente = (pasta / "Março" / "Não existe" / "ERP.FDB").string();
    ApontamentoSelecionado = Apontamento(ausente);
    TDAOOrbelConexao dao;
    const auto falha = teste::FalhaDe<db::EIBNativeException>([&] { dao.FDConnection1(); });
    EXPECT_NE(falha.Mensagem.find("I/O error"), std::string::npos) << falha.Mensagem;
    EXPECT_NE(falha.Mensagem.find("\nO apontamento não informa servidor: o banco " + ausente +
                                  " é aberto como arquivo desta máquina, o que exige a biblioteca cliente do próprio "
                                  "ERP, com o seu motor do Firebird, ou o servidor Firebird rodando nesta máquina. Se "
                                  "o banco está em outro computador, informe o servidor no apontamento "
                                  "(servidor:caminho ou servidor/porta:caminho)"),
              std::string::npos)
        << falha.Mensagem;

    ApontamentoSelecionado =
        Apontamento("127.0.0.1/" + std::to_string(ServidoresTeste().PortaFirebird) + ":" + ausente);
    TDAOOrbelConexao peloServidor;
    const auto falhaServidor = teste::FalhaDe<db::EIBNativeException>([&] { peloServidor.FDConnection1(); });
    EXPECT_NE(falhaServidor.Mensagem.find("I/O error"), std::string::npos) << falhaServidor.Mensagem;
    EXPECT_EQ(falhaServidor.Mensagem.find("O apontamento não informa servidor"), std::string::npos)
        << falhaServidor.Mensagem;
}

}  // namespace
}  // namespace varelo
