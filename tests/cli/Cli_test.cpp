// The import and export end to end through the command line, on both real
// servers: a small sheet, a backup, and nothing changed when anything fails.
#include "cli/Cli.h"

#include "PastaTemporaria.h"
#include "TestServers.h"
#include "XlsxEscritor.h"
#include "controller/Controller.Comparacao.h"
#include "platform/AnsiText.h"
#include "platform/RegionalSettings.h"
#include "platform/Text.h"
#include "platform/db/Conexao.h"
#include "util/Util.Funcoes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <regex>
#include <sstream>
#include <stdlib.h>
#include <string>
#include <vector>

namespace varelo {
namespace {

namespace fs = std::filesystem;
using Linha = std::vector<std::string>;
using teste::TServidor;

// Each test runs against one server: SetUp installs Brazilian format settings, creates erp/Varelo,
// points KELMOW_DIR at erp, writes a kelmo.ini naming both servers and a confvarelo.ini beside
// erp, then opens its own connection and reseeds products 9001 to 9003.
class Cli : public ::testing::TestWithParam<TServidor> {
protected:
    void SetUp() override {
        // Installed before any run or FloatToStr call, so the numbers the CLI writes and those the
        // test formats and reads back follow the same Brazilian settings.
        DefinirFormatSettings(TFormatSettings::Brasileiro());
        erp = pasta / "erp";
        fs::create_directories(erp / "Varelo");
        ::setenv("KELMOW_DIR", erp.c_str(), 1);
        const auto& s = teste::ServidoresTeste();
        // Both sections are present in every instance; Banco picks the one matching the parameter,
        // so a run never uses the other server's entry.
        teste::GravarBytes(erp / "kelmo.ini", "[MARIADB]\r\n" + teste::Apontamento(TServidor::MariaDB) +
                                                  "\r\n[FIREBIRD]\r\n" + teste::Apontamento(TServidor::Firebird) +
                                                  "\r\n");
        teste::GravarBytes(pasta / "confvarelo.ini",
                           "[Instalacao]\r\nChaveCriptografia=" + std::string(teste::ChaveCriptografiaTeste) +
                               "\r\nUsuarioFirebird=" + s.UsuarioFirebird + "\r\nSenhaFirebird=" + s.SenhaFirebird +
                               "\r\n");
        conexao = teste::Conectar(GetParam());
        // A failed connection ends the test here; TearDown checks conexao before cleaning up
        // because it may then be empty.
        ASSERT_TRUE(conexao);
        // Deleting first means rows left behind by an interrupted earlier run cannot make the
        // inserts fail.
        Limpar();
        // Every seed row holds the same fiscal values, which Produto prints as kIntocado; ativo
        // 'True' matters to the export test.
        for (int codigo : {9001, 9002, 9003}) {
            conexao->Executar(
                "insert into produtos (codigo, descricao, ativo, codigoncm, cest, cfop, situacao_tributaria, "
                "icms_saida, reducao_base, cbenef) values (:c, 'TESTE CLI', 'True', '11111111', '2222222', "
                "'5.102', '000', 7, 0, 'ANTIGO')",
                {{"c", codigo}});
        }
    }
    void TearDown() override {
        if (conexao) Limpar();
        ::unsetenv("KELMOW_DIR");
    }
    // Only the three test codes are removed; the fixture never touches the table's other products.
    void Limpar() { conexao->Executar("delete from produtos where codigo in (9001, 9002, 9003)"); }

    // The kelmo.ini section name for the server under test.
    std::string Banco() const { return GetParam() == TServidor::MariaDB ? "MARIADB" : "FIREBIRD"; }

    // The password plus a newline becomes the run's standard input, and both output streams are
    // emptied so each check sees only this run's text.
    int Rodar(std::vector<std::string> argumentos, const std::string& senha) {
        std::istringstream entrada(senha + "\n");
        saida.str("");
        erros.str("");
        return cli::Executar(argumentos, entrada, saida, erros);
    }

    // The fields the import writes, as text, for one product.
    std::string Produto(int codigo) {
        auto c = conexao->Consultar(
            "select codigoncm, cest, cfop, situacao_tributaria, icms_saida, reducao_base, cbenef from produtos "
            "where codigo = :c",
            {{"c", codigo}});
        // Returns "ausente" when the code has no row, so a deleted product fails the comparison
        // instead of throwing.
        if (!c->Proximo()) return "ausente";
        std::string r;
        for (size_t i = 0; i < c->Campos().size(); ++i) {
            // Joins the fields with "|", spells out NULL, keeps text as it is and formats numbers
            // through FloatToStr; with the seed, icms_saida 7 prints as "7".
            r += (i ? "|" : "") + (c->Valor(i).EhNulo() ? std::string("NULL") : FloatOuTexto(c->Valor(i)));
        }
        return r;
    }
    // Products besides the test's own with a NULL in any fiscal column.
    int OutrosComNulo() {
        std::string algumNulo;
        // Builds "a is null or b is null ..." from ColunasFiscais, with " or " only between terms.
        for (const char* coluna : ColunasFiscais())
            algumNulo += (algumNulo.empty() ? "" : " or ") + std::string(coluna) + " is null";
        auto c = conexao->Consultar("select count(*) from produtos where codigo not in (9001, 9002, 9003) and (" +
                                    algumNulo + ")");
        // count(*) is read through AsFloat; -1 if the query returned no row.
        return c->Proximo() ? static_cast<int>(c->Valor(0).AsFloat()) : -1;
    }
    static std::string FloatOuTexto(const db::TValor& v) {
        return v.EhTexto() ? v.AsString() : FloatToStr(v.AsFloat());
    }

    std::vector<fs::path> Backups() {
        std::vector<fs::path> r;
        // rfind with position 0 only tests whether the file name begins with the prefix.
        for (const auto& e : fs::directory_iterator(erp / "Varelo"))
            if (e.path().filename().string().rfind("Backup_Produtos_", 0) == 0) r.push_back(e.path());
        return r;
    }

    fs::path Planilha(const std::vector<Linha>& linhas, const std::string& nome = "imendes.xlsx") {
        std::vector<Linha> todas{teste::TitulosIMendes()};
        todas.insert(todas.end(), linhas.begin(), linhas.end());
        teste::GravarPlanilhaTextos(pasta / nome, todas);
        return pasta / nome;
    }

    teste::PastaTemporaria pasta;
    fs::path erp;
    std::unique_ptr<db::TConexao> conexao;
    std::ostringstream saida, erros;
};

// The seed's fiscal values as Produto prints them, in the order codigoncm, cest, cfop,
// situacao_tributaria, icms_saida, reducao_base, cbenef.
const std::string kIntocado = "11111111|2222222|5.102|000|7|0|ANTIGO";

TEST_P(Cli, ImportaAPlanilhaEGravaOBackup) {
    const fs::path planilha = Planilha({
        teste::LinhaIMendes("9001", "", "0901.21.00", "5102", "60", "18", "20"),
        teste::LinhaIMendes("009002", "A", "2203.00.00", "5405", "", "0", "20"),
        teste::LinhaIMendes("9003", "P", "9999.99.99", "5949", "00", "12", "0"),
    });
    // The user is given in lower case; the output further on names the operator as "1 - ADMIN".
    const int rc = Rodar({"importar", planilha.string(), "--banco", Banco(), "--usuario", "admin"}, "senha1");
    ASSERT_EQ(rc, 0) << erros.str();
    const std::string texto = saida.str();
    EXPECT_NE(texto.find("Executando o backup das informações fiscais dos produtos..."), std::string::npos);
    EXPECT_NE(texto.find("Importando dados..."), std::string::npos);
    // Three rows are read and the one with status "P" is skipped, so 3 - 1 = 2 products are
    // written.
    EXPECT_NE(texto.find("Linhas lidas: 3\n"), std::string::npos) << texto;
    EXPECT_NE(texto.find("Linhas ignoradas (status \"P\"): 1\n"), std::string::npos) << texto;
    EXPECT_NE(texto.find("Produtos gravados: 2\n"), std::string::npos) << texto;
    // The elapsed time has one decimal, with either a comma or a dot before it.
    EXPECT_TRUE(
        std::regex_search(texto, std::regex("Importação realizada com sucesso\nTempo de execução: \\d+[,.]\\d s\n")))
        << texto;
    EXPECT_NE(texto.find("Operador(a): 1 - ADMIN"), std::string::npos) << texto;

    // The dotted NCM "0901.21.00" lands as "09012100" and the CFOP "5102" as "5.102".
    EXPECT_EQ(Produto(9001), "09012100|1709600|5.102|060|18|80|SP810001");
    // CST empty falls back to the (empty) CSOSN; no rate, so no reduction.
    EXPECT_EQ(Produto(9002), "22030000|1709600|5.405|0|0|0|SP810001");
    EXPECT_EQ(Produto(9003), kIntocado);  // status "P" is skipped
    // A single import writes exactly one backup file in the Varelo folder.
    const auto backups = Backups();
    ASSERT_EQ(backups.size(), 1u);
    // The backup holds the values from before the import.
    EXPECT_NE(teste::LerBytes(backups[0]).find("\"11111111\""), std::string::npos);
}

TEST_P(Cli, FalhasNaoMudamNada) {
    Linha cabecalhoErrado = teste::TitulosIMendes();
    // Index 6 is column G, the column the error message names.
    cabecalhoErrado[6] = "Ncm";
    Linha numeroRuim = teste::LinhaIMendes("9001", "", "0901.21.00", "5102", "00", "18,x", "0");
    Linha codigoRuim = teste::LinhaIMendes("90A1", "", "0901.21.00", "5102", "00", "18", "0");
    // Only a fault found once the sheet is known to be one comes after the backup.
    struct Caso {
        const char* nome;
        fs::path arquivo;
        const char* mensagem;
        // Whether the error output must name a backup file.
        bool backup;
    } casos[] = {
        {"cabecalho", pasta / "cab.xlsx", "Coluna Ncm não esperada na coluna G do cabeçalho", false},
        {"numero", Planilha({teste::LinhaIMendes("9001", "", "1", "5102", "00", "18", "0"), numeroRuim}, "num.xlsx"),
         "'18,x' is not a valid floating point value\nNa linha 3 da planilha, coluna X (\"% ICMS PDV\").\n"
         "Nenhum produto foi alterado.\n",
         true},
        {"codigo", Planilha({teste::LinhaIMendes("9001", "", "1", "5102", "00", "18", "0"), codigoRuim}, "cod.xlsx"),
         "'90A1' is not a valid integer value\nNa linha 3 da planilha.\nNenhum produto foi alterado.\n", true},
        {"xls", pasta / "planilha.xls", "Tipo de arquivo não suportado", false},
        {"sem pasta", fs::path("planilha.xlsx"), "Caminho inválido", false},
    };
    teste::GravarPlanilhaTextos(pasta / "cab.xlsx",
                                {cabecalhoErrado, teste::LinhaIMendes("9001", "", "1", "5102", "00", "18", "0")});
    // A one-byte file with an .xls name.
    teste::GravarBytes(pasta / "planilha.xls", "x");
    // Every case exits with 1, shows its message, never reports success and leaves all three
    // products as seeded.
    for (const auto& c : casos) {
        const int rc = Rodar({"importar", c.arquivo.string(), "--banco", Banco(), "--usuario", "ADMIN"}, "senha1");
        EXPECT_EQ(rc, 1) << c.nome;
        EXPECT_NE(erros.str().find(c.mensagem), std::string::npos) << c.nome << ": " << erros.str();
        EXPECT_EQ(saida.str().find("Importação realizada com sucesso"), std::string::npos) << c.nome;
        for (int codigo : {9001, 9002, 9003}) EXPECT_EQ(Produto(codigo), kIntocado) << c.nome;
        // A backup written before the failure is named; a file that is no
        // sheet leaves none.
        EXPECT_EQ(erros.str().find("Backup gravado em " + (erp / "Varelo").string() + "/Backup_Produtos_") !=
                      std::string::npos,
                  c.backup)
            << c.nome << ": " << erros.str();
    }
}

// A value the table refuses: the server's message follows the Portuguese
// lead-in on a line of its own (no lone CR to print it over the lead-in), and
// the backup is named.
TEST_P(Cli, FalhaDaAtualizacaoEmLinhasLegiveis) {
    Linha longa = teste::LinhaIMendes("9002", "", "0901.21.00", "5102", "00", "18", "0");
    longa[37] = "SP8100010001";  // the column holds 10 characters
    // The first row is valid; only the second, product 9002, fails when written, yet 9001 must
    // also come out unchanged.
    const fs::path planilha = Planilha({teste::LinhaIMendes("9001", "", "0901.21.00", "5102", "00", "18", "0"), longa});
    EXPECT_EQ(Rodar({"importar", planilha.string(), "--banco", Banco(), "--usuario", "ADMIN"}, "senha1"), 1);
    const std::string texto = erros.str();
    // No carriage return anywhere, so a server message ending in CR cannot overprint the lead-in
    // on a terminal.
    EXPECT_EQ(texto.find('\r'), std::string::npos) << texto;
    // rfind with position 0 checks that the text starts with the lead-in, ended by its own line
    // break.
    EXPECT_EQ(texto.rfind("Ocorreu um erro ao tentar executar a atualização na tabela PRODUTOS: \n", 0), 0u) << texto;
    EXPECT_NE(texto.find("(produto de código 9002)\nNenhum produto foi alterado.\nBackup gravado em "),
              std::string::npos)
        << texto;
    for (int codigo : {9001, 9002, 9003}) EXPECT_EQ(Produto(codigo), kIntocado);
}

// The sheet is read while the backup is written: a wrong header is found
// before the backup is begun; otherwise a failed backup ends the import
// first, whatever the sheet holds further on, and nothing is written.
TEST_P(Cli, BackupQueFalhaParaAntesDaPlanilha) {
    Linha cabecalhoErrado = teste::TitulosIMendes();
    cabecalhoErrado[6] = "Ncm";
    teste::GravarPlanilhaTextos(pasta / "cab.xlsx",
                                {cabecalhoErrado, teste::LinhaIMendes("9001", "", "1", "5102", "00", "18", "0")});
    const fs::path boa = Planilha({teste::LinhaIMendes("9001", "", "0901.21.00", "5102", "60", "18", "20")});
    // With the Varelo folder gone the backup cannot be written; the sheets live in the temporary
    // folder, so removing it leaves them in place.
    fs::remove_all(erp / "Varelo");
    const fs::path numeroRuim = Planilha({teste::LinhaIMendes("9001", "", "1", "5102", "00", "18,x", "0")}, "num.xlsx");
    // The header fault must come without the Varelo path; the good sheet and the one with a bad
    // number must both report the Varelo path and never the number fault, since the backup failure
    // comes first.
    for (const fs::path& planilha : {pasta / "cab.xlsx", boa, numeroRuim}) {
        erros.str("");
        const int rc = Rodar({"importar", planilha.string(), "--banco", Banco(), "--usuario", "ADMIN"}, "senha1");
        EXPECT_EQ(rc, 1) << planilha;
        const bool cabecalho = planilha == pasta / "cab.xlsx";
        EXPECT_EQ(erros.str().find((erp / "Varelo").string()) != std::string::npos, !cabecalho) << erros.str();
        EXPECT_EQ(erros.str().find("Coluna Ncm") != std::string::npos, cabecalho) << erros.str();
        EXPECT_EQ(erros.str().find("is not a valid"), std::string::npos) << erros.str();
        // No run reaches the writing stage, so none prints "Importando dados...".
        EXPECT_EQ(saida.str().find("Importando dados..."), std::string::npos) << saida.str();
        EXPECT_EQ(Produto(9001), kIntocado) << planilha;
    }
}

// The preview prints the counts, the first 20 changes and its file, and
// changes nothing: no backup, the products as they were.
TEST_P(Cli, PreviaMostraSemGravar) {
    const fs::path planilha = Planilha({
        teste::LinhaIMendes("9001", "", "0901.21.00", "5102", "60", "18", "20"),
        teste::LinhaIMendes("9002", "", "2203.00.00", "5405", "", "0", "20"),
        teste::LinhaIMendes("9003", "P", "9999.99.99", "5949", "00", "12", "0"),
        teste::LinhaIMendes("9001", "", "0901.21.00", "5102", "60", "18", "20"),
        teste::LinhaIMendes("9999", "", "0901.21.00", "5102", "60", "18", "20"),
    });
    const int rc =
        Rodar({"importar", planilha.string(), "--banco", Banco(), "--usuario", "admin", "--previa"}, "senha1");
    ASSERT_EQ(rc, 0) << erros.str();
    const std::string texto = saida.str();
    for (const char* esperado :
         {"Comparando a planilha com os produtos...\n", "Linhas lidas: 5\n", "Linhas ignoradas (status \"P\"): 1\n",
          "Produtos que mudariam: 2\n", "Produtos já iguais: 0\n", "Códigos repetidos: 1\n",
          "  código 9001 nas linhas 2, 5 (vale a última)\n", "Códigos não encontrados: 1\n",
          "Produtos alterados por coluna: NCM (codigoncm) 2, CEST (cest) 2,", "Primeiras alterações:\n",
          "  9001 TESTE CLI: NCM (codigoncm) \"11111111\" -> \"09012100\"\n",
          "  9001 TESTE CLI: % ICMS PDV (icms_saida) \"7\" -> \"18\"\n",
          "Atenção: 1 dos 3 códigos da planilha não existe neste banco de dados. O arquivo parece ter sido feito para "
          "outra loja ou outro banco de dados: confira se é o arquivo certo.\n",
          "Prévia concluída; nenhum produto foi alterado\n"}) {
        EXPECT_NE(texto.find(esperado), std::string::npos) << esperado << "\n---\n" << texto;
    }
    // Each change shown starts a line with two spaces and the code, and only 9001 and 9002 change;
    // exactly 20 such lines plus the "... e mais" line show that the list was cut at 20.
    size_t mostradas = 0;
    for (size_t p = texto.find("\n  900"); p != std::string::npos; p = texto.find("\n  900", p + 1)) ++mostradas;
    EXPECT_EQ(mostradas, 20u) << texto;
    EXPECT_NE(texto.find("  ... e mais "), std::string::npos) << texto;
    const std::string marca = "Prévia gravada em ";
    const size_t p = texto.find(marca);
    ASSERT_NE(p, std::string::npos) << texto;
    // The path runs from just after the marker to the end of that line.
    const fs::path previa = texto.substr(p + marca.size(), texto.find('\n', p) - p - marca.size());
    EXPECT_EQ(previa.parent_path(), erp / "Varelo");
    EXPECT_EQ(previa.filename().string().rfind("Previa_Importacao_", 0), 0u);
    EXPECT_TRUE(fs::exists(previa));
    // A preview writes its own file but no backup, and the products stay as seeded.
    EXPECT_TRUE(Backups().empty());
    for (int codigo : {9001, 9002, 9003}) EXPECT_EQ(Produto(codigo), kIntocado);
}

// Import, then restore the backup it wrote: the products are as before, and
// the restore reports, backs up and names its files. A file that is not a
// backup is refused with nothing written.
TEST_P(Cli, RestauraOBackupDaImportacao) {
    const fs::path planilha = Planilha({teste::LinhaIMendes("9001", "", "0901.21.00", "5102", "60", "18", "20")});
    ASSERT_EQ(Rodar({"importar", planilha.string(), "--banco", Banco(), "--usuario", "admin"}, "senha1"), 0)
        << erros.str();
    // Only 9001 was in the sheet, so one product changed.
    EXPECT_NE(saida.str().find("Produtos alterados: 1\n"), std::string::npos) << saida.str();
    EXPECT_NE(saida.str().find("Relatório gravado em " + (erp / "Varelo").string() + "/Relatorio_Importacao_"),
              std::string::npos)
        << saida.str();
    ASSERT_NE(Produto(9001), kIntocado);
    const auto backups = Backups();
    ASSERT_EQ(backups.size(), 1u);

    // 9001 goes back; 9002 and 9003, untouched by the import, hold NULLs
    // that the backup brings back as 0 and empty texts, and so does every
    // other product of the table that still holds one (the seed's, unless an
    // earlier restore filled them).
    const std::string mudam = std::to_string(3 + OutrosComNulo());
    // The restore preview must change nothing: still one backup, and 9001 still as imported.
    ASSERT_EQ(Rodar({"restaurar", backups[0].string(), "--banco", Banco(), "--usuario", "admin", "--previa"}, "senha1"),
              0)
        << erros.str();
    EXPECT_NE(saida.str().find("Produtos que mudariam: " + mudam + "\n"), std::string::npos) << saida.str();
    // The full list is in the preview's file (the terminal shows the first
    // changes only): 9002's NULL ipi, an empty current value, becomes 0.
    std::string linha9002Ipi;
    // Keeps the last line found for product 9002's ipi column in any restore preview file.
    for (const auto& e : fs::directory_iterator(erp / "Varelo")) {
        if (e.path().filename().string().rfind("Previa_Restauracao_", 0) != 0) continue;
        std::istringstream linhas(teste::LerBytes(e.path()));
        for (std::string l; std::getline(linhas, l);)
            if (l.rfind("9002;", 0) == 0 && l.find(";\"ipi\";") != std::string::npos) linha9002Ipi = l;
    }
    // The line ends in \r because the file's lines end in CRLF and getline splits only on \n; the
    // empty field is the current NULL and the last field is the 0 it would become.
    EXPECT_EQ(linha9002Ipi, "9002;\"TESTE CLI\";\"ipi\";\"% IPI\";;0\r");
    EXPECT_NE(saida.str().find("Prévia gravada em " + (erp / "Varelo").string() + "/Previa_Restauracao_"),
              std::string::npos)
        << saida.str();
    EXPECT_EQ(Backups().size(), 1u);
    EXPECT_NE(Produto(9001), kIntocado);

    // The real restore, with the same backup file.
    ASSERT_EQ(Rodar({"restaurar", backups[0].string(), "--banco", Banco(), "--usuario", "admin"}, "senha1"), 0)
        << erros.str();
    const std::string texto = saida.str();
    EXPECT_NE(texto.find("Restaurando o backup...\n"), std::string::npos) << texto;
    EXPECT_NE(texto.find("Produtos alterados: " + mudam + "\n"), std::string::npos) << texto;
    // After the restore, no product in the table holds a NULL in a fiscal column.
    EXPECT_EQ(OutrosComNulo(), 0);
    EXPECT_NE(texto.find("Relatório gravado em " + (erp / "Varelo").string() + "/Relatorio_Restauracao_"),
              std::string::npos)
        << texto;
    EXPECT_NE(texto.find("Restauração realizada com sucesso\n"), std::string::npos) << texto;
    // The restore backs up the table first, so a second backup appears beside the import's.
    EXPECT_EQ(Backups().size(), 2u);
    for (int codigo : {9001, 9002, 9003}) EXPECT_EQ(Produto(codigo), kIntocado);

    teste::GravarBytes(pasta / "outro.csv", "\"codigo\";\"ean\";\"descricao\"\r\n9001;\"1\";\"X\"\r\n");
    EXPECT_EQ(Rodar({"restaurar", (pasta / "outro.csv").string(), "--banco", Banco(), "--usuario", "admin"}, "senha1"),
              1);
    EXPECT_EQ(erros.str(),
              "Arquivo de backup inválido, linha 1: o cabeçalho tem 3 colunas; um backup de produtos do Varelo tem "
              "26\n");
    EXPECT_EQ(Backups().size(), 2u);
}

TEST_P(Cli, LoginRecusadoNuncaChegaAImportacao) {
    const fs::path planilha = Planilha({teste::LinhaIMendes("9001", "", "0901.21.00", "5102", "00", "18", "0")});
    // Each case is a login the CLI refuses: a wrong password, or a user without access to the
    // module.
    struct Caso {
        const char* usuario;
        const char* senha;
        const char* mensagem;
    } casos[] = {
        {"admin", "errada", "Usuário e/ou senha inválido(a)(s)"},
        {"maria", "senha3", "Esse usuário não possui título para acessar esse módulo"},
        {"pedro", "senha4", "Esse usuário não possui título para acessar esse módulo"},
    };
    for (const auto& c : casos) {
        const int rc = Rodar({"importar", planilha.string(), "--banco", Banco(), "--usuario", c.usuario}, c.senha);
        EXPECT_EQ(rc, 1) << c.usuario;
        EXPECT_NE(erros.str().find(c.mensagem), std::string::npos) << c.usuario << ": " << erros.str();
    }
    // No refused login gets as far as a backup or a change.
    EXPECT_TRUE(Backups().empty());
    EXPECT_EQ(Produto(9001), kIntocado);
}

// What a technician reads in the log after an import, a refused login and a
// failed import: one dated line per event, in the Varelo folder of the ERP
// (not the folder the run started from), and never a password nor a value
// of the deciphered pointer line.
TEST_P(Cli, LogContaOQueAconteceu) {
    DefinirPastaLog(std::nullopt);  // the installation's own place: <ERP>/Varelo
    const fs::path planilha = Planilha({
        teste::LinhaIMendes("9001", "", "0901.21.00", "5102", "60", "18", "20"),
        teste::LinhaIMendes("9003", "P", "9999.99.99", "5949", "00", "12", "0"),
    });
    Linha cabecalhoErrado = teste::TitulosIMendes();
    cabecalhoErrado[6] = "Ncm";
    teste::GravarPlanilhaTextos(pasta / "cab.xlsx",
                                {cabecalhoErrado, teste::LinhaIMendes("9001", "", "1", "5102", "00", "18", "0")});
    // Three runs: a successful import, the same import with a wrong password, and a sheet with a
    // bad header.
    ASSERT_EQ(Rodar({"importar", planilha.string(), "--banco", Banco(), "--usuario", "admin"}, "senha1"), 0)
        << erros.str();
    EXPECT_EQ(Rodar({"importar", planilha.string(), "--banco", Banco(), "--usuario", "admin"}, "Errada#77"), 1);
    EXPECT_EQ(Rodar({"importar", (pasta / "cab.xlsx").string(), "--banco", Banco(), "--usuario", "admin"}, "senha1"),
              1);
    // Points the log at the temporary folder again once the runs are over; the check that follows
    // shows none of them wrote a logvarelo.txt there.
    DefinirPastaLog(pasta.Caminho());

    EXPECT_FALSE(fs::exists(pasta / "logvarelo.txt"));
    const std::string log = LerArquivoAnsi(erp / "Varelo" / "logvarelo.txt");
    std::vector<std::string> linhas;
    // Every line must end in CRLF, the last one included, or the test stops; i then skips the two
    // bytes of each CRLF.
    for (size_t i = 0, f; i < log.size(); i = f + 2) {
        f = log.find("\r\n", i);
        ASSERT_NE(f, std::string::npos) << log;
        linhas.push_back(log.substr(i, f - i));
    }
    const std::string banco = Banco();
    const std::string varelo = (erp / "Varelo").string() + "/";
    // A sequence number, the date as dd/mm/yyyy, an optional time, and " | ".
    const std::string data = R"(\d+: \d\d/\d\d/\d{4}( \d\d:\d\d:\d\d)? \| )";
    // Matches durations such as "3,4 s", "2 min 3,4 s" or "1 h 2 min 3 s".
    const std::string tempo = R"((\d+ h )?(\d+ min )?\d+([,.]\d)? s)";
    auto literal = [](const std::string& t) {
        // Puts a backslash before every regex metacharacter, since $& is the whole match; "(s)"
        // becomes "\(s\)", so paths and parentheses match as plain text.
        return std::regex_replace(t, std::regex(R"([.^$|()\[\]{}*+?\\])"), R"(\$&)");
    };
    // The events in order; the client library's line may come first.
    const std::vector<std::string> esperadas = {
        data + literal("Login de ADMIN no banco " + banco + ": aceito (operador 1 - ADMIN, ") + R"(\d+ loja\(s\)\))",
        data +
            literal("Importação iniciada: planilha " + planilha.string() + "; banco " + banco +
                    ", operador ADMIN, loja ") +
            R"(\d+)",
        data + "Importação concluída em " + tempo +
            literal(
                ": 1 produtos gravados, 2 linhas lidas, 1 ignoradas (status \"P\"), 1 produtos alterados, 0 já iguais, 0 códigos repetidos, 0 códigos não encontrados; backup " +
                varelo + "Backup_Produtos_") +
            R"(\d{6}_\d{6}(_\d+)?\.csv)" + literal("; relatório " + varelo + "Relatorio_Importacao_") +
            R"(\d{6}_\d{6}(_\d+)?\.csv)",
        data + literal("Login de ADMIN no banco " + banco + ": recusado (usuário e/ou senha inválido(a)(s))"),
        data + literal("Login de ADMIN no banco " + banco + ": aceito (operador 1 - ADMIN, ") + R"(\d+ loja\(s\)\))",
        data + literal("Importação iniciada: planilha " + (pasta / "cab.xlsx").string() + "; banco " + banco),
        // A wrong header is found before the backup is written: none is named.
        data + "Importação falhou após " + tempo + literal(": (Exception) ") + "(?!.*Backup_Produtos_)" +
            ".*Coluna Ncm não esperada.*",
    };
    size_t i = 0;
    for (const auto& l : linhas) {
        // Lines from the client library may fall anywhere and are not counted.
        if (l.find("Biblioteca cliente") != std::string::npos) continue;
        ASSERT_LT(i, esperadas.size()) << "linha a mais: " << l;
        // Index 5, the start line of the second import, is given only up to the database name, so
        // any text after it is allowed.
        EXPECT_TRUE(std::regex_match(l, std::regex(esperadas[i] + (i == 5 ? ".*" : "")))) << esperadas[i] << "\n" << l;
        ++i;
    }
    EXPECT_EQ(i, esperadas.size()) << log;
    const auto& s = teste::ServidoresTeste();
    // Neither login password, nor the servers' credentials, nor the word "Password" may appear
    // anywhere in the log.
    for (const std::string& segredo : {std::string("senha1"), std::string("Errada#77"), s.SenhaMariaDB, s.SenhaFirebird,
                                       s.UsuarioMariaDB, std::string("Password")})
        EXPECT_EQ(log.find(segredo), std::string::npos) << segredo << "\n" << log;
}

TEST_P(Cli, LojaEscolhidaEExportacao) {
    // JOÃO works in stores 2 and 5 only.
    EXPECT_EQ(Rodar({"exportar", "--banco", Banco(), "--usuario", "joão", "--loja", "1"}, "Senh@2"), 1);
    // A store outside the operator's list is refused with exit 1.
    EXPECT_NE(erros.str().find("A loja 1 não é uma das lojas do operador"), std::string::npos) << erros.str();
    ASSERT_EQ(Rodar({"exportar", "--banco", Banco(), "--usuario", "joão", "--loja", "5"}, "Senh@2"), 0) << erros.str();
    EXPECT_NE(saida.str().find("Loja: 5 - LOJA AÇAÍ (AÇAÍ)"), std::string::npos) << saida.str();
    EXPECT_NE(saida.str().find("Registros exportados com sucesso"), std::string::npos);
    int arquivos = 0;
    for (const auto& e : fs::directory_iterator(erp / "Varelo")) {
        if (e.path().filename().string().rfind("Exportacao_Produtos_", 0) == 0) {
            ++arquivos;
            // The products of this test are active ("True"): left out of the GT++ file.
            const std::string bytes = teste::LerBytes(e.path());
            EXPECT_EQ(bytes.find("TESTE CLI"), std::string::npos);
            // How many products the file holds (its lines after the header)
            // and where it went, before the completion.
            const auto produtos = std::count(bytes.begin(), bytes.end(), '\n') - 1;
            EXPECT_GT(produtos, 0);
            // The count, the path and the success message must appear in this order on consecutive
            // lines.
            EXPECT_NE(saida.str().find("Produtos exportados: " + std::to_string(produtos) + "\nArquivo gravado em " +
                                       e.path().string() + "\nRegistros exportados com sucesso\n"),
                      std::string::npos)
                << saida.str();
        }
    }
    // The run writes exactly one export file.
    EXPECT_EQ(arquivos, 1);
}

TEST(CliUso, ArgumentosEAjuda) {
    std::istringstream entrada("");
    std::ostringstream saida, erros;
    // Help exits with 0 and prints on standard output.
    EXPECT_EQ(cli::Executar({"--help"}, entrada, saida, erros), 0);
    EXPECT_NE(saida.str().find("varelo importar ARQUIVO --banco NOME --usuario NOME [--loja CODIGO]"),
              std::string::npos);
    EXPECT_NE(saida.str().find("varelo restaurar BACKUP.csv --banco NOME --usuario NOME [--loja CODIGO]\n"
                               "                  [--previa]"),
              std::string::npos);
    // A default console of 80 columns shows each line whole, without a wrap:
    // at most 79 characters before the line break.
    std::istringstream linhas(saida.str());
    for (std::string linha; std::getline(linhas, linha);) EXPECT_LE(Utf8ParaCodepoints(linha).size(), 79u) << linha;
    // Misuses: an unknown command, importar and restaurar without their file, --previa given to
    // exportar, a missing --banco, an unknown --senha, and an option with no value; each exits
    // with 2 and points at the help.
    for (const std::vector<std::string>& ruim : {std::vector<std::string>{"apagar"},
                                                 {"importar", "--banco", "X", "--usuario", "Y"},
                                                 {"restaurar", "--banco", "X", "--usuario", "Y", "--previa"},
                                                 {"exportar", "--banco", "X", "--usuario", "Y", "--previa"},
                                                 {"exportar", "--usuario", "Y"},
                                                 {"exportar", "--banco", "X", "--usuario", "Y", "--senha", "z"},
                                                 {"exportar", "--banco"}}) {
        // Only the error stream is cleared; saida keeps accumulating, but it is not checked again.
        erros.str("");
        EXPECT_EQ(cli::Executar(ruim, entrada, saida, erros), 2) << ruim[0];
        EXPECT_NE(erros.str().find("varelo --help"), std::string::npos);
    }
}

TEST(CliUso, BancoDesconhecido) {
    teste::PastaTemporaria pasta;
    fs::create_directories(pasta / "erp");
    ::setenv("KELMOW_DIR", (pasta / "erp").c_str(), 1);
    // A name with a terminal's escape sequence in it: printed as text, never as the sequence.
    teste::GravarBytes(pasta / "erp" / "kelmo.ini",
                       "[UM]\r\nx\r\n[DOIS]\r\ny\r\n[\x1b]2;X\x07\x81"
                       "1m]\r\nz\r\n");
    teste::GravarBytes(pasta / "confvarelo.ini", "[Instalacao]\r\nChaveCriptografia=TESTE1234567\r\n");
    std::istringstream entrada("s\n");
    std::ostringstream saida, erros;
    // Exit 1, because the name matches no section of kelmo.ini.
    EXPECT_EQ(cli::Executar({"exportar", "--banco", "TRES", "--usuario", "A"}, entrada, saida, erros), 1);
    // The third section's name holds an escape byte, a bell byte and a byte that is not valid
    // UTF-8; each is printed as "?", so the sequence cannot act on the terminal.
    EXPECT_NE(erros.str().find("Banco \"TRES\" não encontrado no kelmo.ini. Bancos disponíveis: UM, DOIS, ?2;X??1m]"),
              std::string::npos)
        << erros.str();
    // Without the installation's key nothing starts.
    teste::GravarBytes(pasta / "confvarelo.ini", "");
    erros.str("");
    // With an empty confvarelo.ini the run stops and names the missing ChaveCriptografia.
    EXPECT_EQ(cli::Executar({"exportar", "--banco", "UM", "--usuario", "A"}, entrada, saida, erros), 1);
    EXPECT_NE(erros.str().find("ChaveCriptografia"), std::string::npos) << erros.str();
    ::unsetenv("KELMOW_DIR");
}

// kelmo.ini's lines were enciphered under another key than the installation's:
// the operator is told which setting to check, not "Porta ... inválida".
TEST(CliUso, ChaveDeOutraInstalacao) {
    // Pointer lines enciphered under the shared test key, as in the other tests.
    const std::string mariadb = teste::Apontamento(TServidor::MariaDB),
                      firebird = teste::Apontamento(TServidor::Firebird);
    teste::PastaTemporaria pasta;
    fs::create_directories(pasta / "erp");
    ::setenv("KELMOW_DIR", (pasta / "erp").c_str(), 1);
    teste::GravarBytes(pasta / "erp" / "kelmo.ini", "[LOJA M]\r\n" + mariadb + "\r\n[LOJA F]\r\n" + firebird + "\r\n");
    // confvarelo.ini carries a different key, so neither pointer line can be read.
    teste::GravarBytes(pasta / "confvarelo.ini", "[Instalacao]\r\nChaveCriptografia=OUTRACHAVE99\r\n");
    for (const char* banco : {"LOJA M", "LOJA F"}) {
        std::istringstream entrada("s\n");
        std::ostringstream saida, erros;
        // Both servers' pointer lines fail the same way: exit 1, with only this message on
        // standard error.
        EXPECT_EQ(cli::Executar({"exportar", "--banco", banco, "--usuario", "A"}, entrada, saida, erros), 1);
        EXPECT_EQ(erros.str(), std::string("O apontamento do banco \"") + banco +
                                   "\" no kelmo.ini não pôde ser lido com a chave de criptografia desta instalação. "
                                   "Confira o valor ChaveCriptografia na seção [Instalacao] do confvarelo.ini\n");
    }
    ::unsetenv("KELMOW_DIR");
}

// Every Cli test runs once per server.
INSTANTIATE_TEST_SUITE_P(Servidores, Cli, teste::Servidores(), teste::NomeServidor);

}  // namespace
}  // namespace varelo
