// The demo ERP is built by the same code that scripts/demo runs; here it is
// built in a temporary folder and the module's main job runs on it headlessly.
#include "PastaTemporaria.h"
#include "cli/Cli.h"
#include "demo/Demo.Erp.h"
#include "demo/Demo.Gif.h"
#include "platform/RegionalSettings.h"
#include "platform/db/Conexao.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <stdlib.h>
#include <string>

namespace varelo {
namespace {

namespace fs = std::filesystem;

// SetUp sets Brazilian format settings, so FloatToStr writes decimals with a comma, as in 38,89.
// It places the ERP folder inside the temporary folder and exports KELMOW_DIR so the command-line
// runs find it. TearDown removes the variable so it does not leak into other tests.
class ErpDemo : public ::testing::Test {
protected:
    void SetUp() override {
        DefinirFormatSettings(TFormatSettings::Brasileiro());
        erp = pasta / "kelmow";
        opcoes.PastaErp = erp;
        opcoes.PastaPrograma = pasta.Caminho();  // the test program's "executable folder"
        ::setenv("KELMOW_DIR", erp.c_str(), 1);
    }
    void TearDown() override { ::unsetenv("KELMOW_DIR"); }

    // Opens the demo's Firebird database file directly as SYSDBA, bypassing the module, to read
    // products before and after the import.
    std::unique_ptr<db::TConexao> Conectar(const demo::TErpDemo& d) {
        return db::TConexao::Abrir(std::vector<std::string>{
            "DriverID=FB", "User_Name=SYSDBA", "Password=", "Server=", "Database=" + d.BancoFirebird.string()});
    }
    // Joins the six tax columns with '|' so one comparison checks them all. For example, 1002
    // after the import reads "|5.102|020|18|38,89|0".
    std::string Campos(db::TConexao& c, int codigo) {
        auto r = c.Consultar(
            "select cest, cfop, situacao_tributaria, icms_saida, reducao_base, mvasubstituicao "
            "from produtos where codigo = :c",
            {{"c", codigo}});
        EXPECT_TRUE(r->Proximo());
        return r->AsString("CEST") + "|" + r->AsString("CFOP") + "|" + r->AsString("SITUACAO_TRIBUTARIA") + "|" +
               FloatToStr(r->AsFloat("ICMS_SAIDA")) + "|" + FloatToStr(r->AsFloat("REDUCAO_BASE")) + "|" +
               FloatToStr(r->AsFloat("MVASUBSTITUICAO"));
    }

    teste::PastaTemporaria pasta;
    fs::path erp;
    demo::TOpcoesDemo opcoes;
};

TEST_F(ErpDemo, ImportacaoPelaLinhaDeComandoMudaOsProdutosEsperados) {
    const demo::TErpDemo d = demo::CriarErpDemo(opcoes);
    EXPECT_TRUE(fs::exists(erp / "kelmo.ini"));
    EXPECT_TRUE(fs::exists(erp / "Varelo" / "assets" / "loading.gif"));
    EXPECT_TRUE(fs::exists(pasta / "confvarelo.ini"));
    EXPECT_TRUE(fs::exists(d.Planilha));
    {
        auto c = Conectar(d);
        auto r = c->Consultar("select count(*) as n from produtos");
        ASSERT_TRUE(r->Proximo());
        // The database must hold exactly the demo product list, and that list must have at least
        // 200 items.
        EXPECT_EQ(r->AsInteger("N"), static_cast<int>(demo::ProdutosDemo().size()));
        EXPECT_GE(demo::ProdutosDemo().size(), 200u);
        // Before: the outdated classification.
        EXPECT_EQ(Campos(*c, 1001), "|5.102|000|17|0|0");
    }

    // The password reaches the command through this stream, ending in a newline as if typed.
    std::istringstream senha("gerente123\n");
    std::ostringstream saida, erros;
    const std::string planilha = d.Planilha.string();
    const int rc = cli::Executar({"importar", planilha, "--banco", demo::NomeBancoFirebird, "--usuario", "gerente"},
                                 senha, saida, erros);
    // On failure, both output streams are printed to show why the import failed.
    ASSERT_EQ(rc, 0) << erros.str() << saida.str();
    EXPECT_NE(saida.str().find("Importação realizada com sucesso"), std::string::npos);

    auto c = Conectar(d);
    // 1001 CAFÉ: rate 18, no substitution values.
    EXPECT_EQ(Campos(*c, 1001), "|5.102|000|18|0|0");
    // 1002 AÇÚCAR: a reduced base (100 - 61,11).
    EXPECT_EQ(Campos(*c, 1002), "|5.102|020|18|38,89|0");
    // 1008 REFRIGERANTE: substitution already collected (CST 060), CEST and CFOP 5.405.
    EXPECT_EQ(Campos(*c, 1008), "0301100|5.405|060|18|0|0");
    // 1011 SABÃO EM PÓ: CST 10 with its margin.
    EXPECT_EQ(Campos(*c, 1011), "1100100|5.102|010|18|0|40,87");
    // 1015 (a multiple of 29) waits for review in the sheet: untouched.
    EXPECT_EQ(Campos(*c, 1015), "|5.102|000|17|0|0");
    c.reset();

    // rfind with position 0 only matches at the start, so this counts the names beginning with
    // Backup_Produtos_. Each bool adds 0 or 1, and exactly one backup is expected.
    int backups = 0;
    for (const auto& e : fs::directory_iterator(erp / "Varelo"))
        backups += e.path().filename().string().rfind("Backup_Produtos_", 0) == 0;
    EXPECT_EQ(backups, 1);
}

// Three operators cover the three outcomes: right password and accepted title (exit 0 with a store
// line), wrong password (exit 1), and a user whose title is refused (exit 1).
TEST_F(ErpDemo, OperadoresDaDemonstracao) {
    const demo::TErpDemo d = demo::CriarErpDemo(opcoes);
    struct {
        const char* usuario;
        const char* senha;
        int rc;
        const char* texto;
    } casos[] = {
        {"diretora", "diretora123", 0, "Loja: 1 - "},
        {"gerente", "errada", 1, "Usuário e/ou senha inválido(a)(s)"},
        {"operador", "caixa123", 1, "Esse usuário não possui título para acessar esse módulo"},
    };
    for (const auto& c : casos) {
        std::istringstream senha(std::string(c.senha) + "\n");
        std::ostringstream saida, erros;
        EXPECT_EQ(cli::Executar({"exportar", "--banco", demo::NomeBancoFirebird, "--usuario", c.usuario}, senha, saida,
                                erros),
                  c.rc)
            << c.usuario << erros.str();
        // The expected text is searched in stdout and stderr together, so it passes whichever
        // stream carries it.
        EXPECT_NE((saida.str() + erros.str()).find(c.texto), std::string::npos) << c.usuario;
    }
}

// Checks the GIF standard's "GIF89a" header, the ';' trailer byte and the NETSCAPE2.0 application
// extension, along with a minimum size.
TEST(GifCarregando, CabecalhoEQuadros) {
    teste::PastaTemporaria pasta;
    demo::GravarGifCarregando(pasta / "a.gif", 32, 4);
    const std::string gif = teste::LerBytes(pasta / "a.gif");
    ASSERT_GT(gif.size(), 800u);
    EXPECT_EQ(gif.substr(0, 6), "GIF89a");
    EXPECT_EQ(gif.back(), ';');
    EXPECT_NE(gif.find("NETSCAPE2.0"), std::string::npos);
}

}  // namespace
}  // namespace varelo
