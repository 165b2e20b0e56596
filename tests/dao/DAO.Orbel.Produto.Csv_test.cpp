// The backup read back: what the writer emits is taken (quotes, line breaks
// and ";" inside texts, both headers, the scientific form), anything else is
// refused with the line and the column.
#include "FalhaEsperada.h"
#include "PastaTemporaria.h"
#include "dao/DAO.Orbel.Produto.Csv.h"
#include "dao/DAO.Orbel.Produto.h"
#include "platform/Exceptions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace varelo {
namespace {

// Builds the header the backup writer emits: each name of ColunasBackup() in double quotes, joined
// by ";" and closed by CR LF. With maiusculas set, ASCII lowercase letters are moved down by 32 to
// upper case, so "cest" becomes "CEST". The reader reports that form as CabecalhoFirebird.
std::string Cabecalho(bool maiusculas = false) {
    std::string r;
    for (const auto& c : ColunasBackup()) {
        std::string nome = c;
        if (maiusculas)
            for (char& ch : nome) ch = static_cast<char>(ch >= 'a' && ch <= 'z' ? ch - 32 : ch);
        // The first name opens with a bare quote and each later one with ";\"", so no separator
        // leads or trails the line.
        r += (r.empty() ? "\"" : ";\"") + nome + "\"";
    }
    return r + "\r\n";
}

// A product line as the writer makes it; `trocar` replaces value k (0-based).
std::string Linha(const std::string& codigo = "7", std::vector<std::pair<size_t, std::string>> trocar = {}) {
    // Twenty-six values, one per header column. Numbers are bare with "," as the decimal
    // separator, texts are in double quotes, and the code comes unquoted from codigo.
    std::vector<std::string> v = {
        codigo,   "\"789\"", "\"09012100\"", "\"1709600\"", "12,5",      "\"53\"",  "\"50\"", "\"50\"",  "\"01\"",
        "\"01\"", "1,65",    "7,6",          "\"1.102\"",   "\"5.102\"", "\"000\"", "18",     "0",       "0",
        "0",      "35,5",    "\"SP810001\"", "0",           "0",         "2",       "1,5E-7", "\"True\""};
    // at() throws on an index past 25 instead of writing outside the vector.
    for (const auto& [k, valor] : trocar) v.at(k) = valor;
    std::string r;
    for (size_t i = 0; i < v.size(); ++i) r += (i ? ";" : "") + v[i];
    return r + "\r\n";
}

class LerBackupTest : public ::testing::Test {
protected:
    // Every case goes through a real file. The bytes are written to b.csv in the temporary folder
    // and read back with the Brazilian settings, whose decimal separator is ",".
    TBackupLido Ler(const std::string& bytes) {
        teste::GravarBytes(pasta / "b.csv", bytes);
        return LerBackupCsv(pasta / "b.csv", TFormatSettings::Brasileiro());
    }
    teste::PastaTemporaria pasta;
};

TEST_F(LerBackupTest, LeOQueOEscritorEscreve) {
    for (bool firebird : {false, true}) {
        // The second row swaps in four values: a quoted text with a doubled quote, a ";" and a CR
        // LF (column 3, cest), the scientific form 1E20 (ipi), a negative decimal (icms_saida),
        // and a single non-ASCII byte (cbenef).
        const TBackupLido b =
            Ler(Cabecalho(firebird) + Linha("7") +
                Linha("-8", {{3, "\"A\"\"B\"\";C\r\nD\""}, {4, "1E20"}, {15, "-0,0001"}, {20, "\"\xC7\""}}));
        EXPECT_EQ(b.CabecalhoFirebird, firebird);
        ASSERT_EQ(b.Linhas.Tamanho(), 2u);
        EXPECT_EQ(b.LinhasArquivo, (std::vector<size_t>{2, 3}));
        const auto& nomes = TDAOOrbelProduto::NomesAtualizacao();
        // Looks a column up by name through IndiceDe, so the checks do not depend on where the
        // column sits in the row.
        auto valor = [&](size_t l, const char* nome) { return b.Linhas.Valor(l, b.Linhas.IndiceDe(nome)); };
        EXPECT_EQ(valor(0, "codigo"), db::TValor(int64_t{7}));
        EXPECT_EQ(valor(0, "ipi"), db::TValor(12.5));
        EXPECT_EQ(valor(0, "pfcpst"), db::TValor(1.5e-7));
        EXPECT_EQ(valor(0, "cfop"), db::TValor("5.102"));
        EXPECT_EQ(valor(1, "codigo"), db::TValor(int64_t{-8}));
        EXPECT_EQ(valor(1, "cest"), db::TValor("A\"B\";C\r\nD"));
        EXPECT_EQ(valor(1, "ipi"), db::TValor(1e20));
        EXPECT_EQ(valor(1, "icms_saida"), db::TValor(-0.0001));
        EXPECT_EQ(valor(1, "cbenef"), db::TValor("Ç"));  // Windows-1252
        EXPECT_EQ(nomes.size(), 24u);
    }
    // The line after a text with a line break is numbered as the file's.
    const TBackupLido b = Ler(Cabecalho() + Linha("1", {{3, "\"a\r\nb\r\nc\""}}) + Linha("2"));
    EXPECT_EQ(b.LinhasArquivo, (std::vector<size_t>{2, 5}));
    // Only the header: nothing to restore, no failure.
    EXPECT_EQ(Ler(Cabecalho()).Linhas.Tamanho(), 0u);
}

// One refused input: the name shown by SCOPED_TRACE, the whole file, and the message expected.
struct TCasoRecusado {
    const char* Nome;
    std::string Bytes;
    std::string Mensagem;
};

TEST_F(LerBackupTest, RecusaOQueNaoEBackup) {
    const std::string c = Cabecalho();
    const std::string p = "Arquivo de backup inválido, ";
    std::string outroCabecalho = c;
    // A single name upper-cased inside an otherwise lowercase header is refused at that column (4,
    // cest). The message gives both the expected and the found name.
    outroCabecalho.replace(outroCabecalho.find("\"cest\""), 6, "\"CEST\"");
    // Cutting before the last ";\"ativo\"" leaves a 25-column header, one short of the 26 the
    // reader demands.
    std::string semAtivo = c.substr(0, c.rfind(";\"ativo\"")) + "\r\n";
    const std::vector<TCasoRecusado> casos = {
        {"vazio", "", "Arquivo de backup inválido: o arquivo está vazio"},
        {"outro cabeçalho", outroCabecalho + Linha(),
         p + "linha 1, coluna 4 (cest): o cabeçalho não é o de um backup de produtos do Varelo (esperado \"cest\", "
             "encontrado \"CEST\")"},
        {"cabeçalho curto", semAtivo + Linha(),
         p + "linha 1: o cabeçalho tem 25 colunas; um backup de produtos do Varelo tem 26"},
        {"GT++", "\"codigo\";\"ean\";\"descricao\"\r\n1;\"2\";\"X\"\r\n",
         p + "linha 1: o cabeçalho tem 3 colunas; um backup de produtos do Varelo tem 26"},
        {"coluna a mais", c + Linha() + Linha("8").insert(0, "9;"),
         p + "linha 3: esperadas 26 colunas, encontradas 27"},
        {"coluna a menos", c + Linha().substr(0, Linha().rfind(';')) + "\r\n",
         p + "linha 2: esperadas 26 colunas, encontradas 25"},
        {"ponto decimal", c + Linha("7", {{4, "12.5"}}),
         p + "linha 2, coluna 5 (ipi): número inválido \"12.5\" (o separador decimal é \",\")"},
        {"número vazio", c + Linha("7", {{10, ""}}),
         p + "linha 2, coluna 11 (perpis): número inválido \"\" (o separador decimal é \",\")"},
        {"número entre aspas", c + Linha("7", {{15, "\"18\""}}),
         p + "linha 2, coluna 16 (icms_saida): número inválido \"18\" (o separador decimal é \",\")"},
        {"milhar", c + Linha("7", {{16, "1.000,5"}}),
         p + "linha 2, coluna 17 (reducao_base): número inválido \"1.000,5\" (o separador decimal é \",\")"},
        {"infinito", c + Linha("7", {{24, "INF"}}),
         p + "linha 2, coluna 25 (pfcpst): número inválido \"INF\" (o separador decimal é \",\")"},
        {"código com letras", c + Linha("7A"), p + "linha 2, coluna 1 (codigo): código de produto inválido \"7A\""},
        {"código grande demais", c + Linha("2147483648"),
         p + "linha 2, coluna 1 (codigo): código de produto inválido \"2147483648\""},
        {"texto sem aspas", c + Linha("7", {{2, "09012100"}}),
         p + "linha 2, coluna 3 (codigoncm): texto sem aspas \"09012100\""},
        {"aspas nunca fechadas", c + Linha() + "8;\"789",
         p + "linha 3, coluna 2 (codigo_barra): aspas abertas e nunca fechadas"},
        {"depois das aspas", c + Linha("7", {{5, "\"53\"x"}}),
         p + "linha 2, coluna 6 (situacao_tributariaipi): caractere depois das aspas que fecham o texto"},
        {"aspas no meio", c + Linha("7", {{16, "1\"2"}}),
         p + "linha 2, coluna 17 (reducao_base): aspas no meio de um valor sem aspas"},
        {"só LF", c + Linha().substr(0, Linha().size() - 2) + "\n", p + "linha 2: fim de linha diferente de CR LF"},
        {"sem CR LF no fim", c + Linha() + Linha("8").substr(0, 30),
         p + "linha 3: a última linha não termina com CR LF; o arquivo parece incompleto"},
    };
    // Each case must throw Exception with its message. Messages name the line counted from 1 and,
    // where one cell is at fault, also its 1-based column and the column's name.
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.Nome);
        EXPECT_THROW_MSG(Ler(caso.Bytes), Exception, caso.Mensagem);
    }
}

// A missing file surfaces as EInOutError rather than as the Exception raised for bad contents.
TEST_F(LerBackupTest, ArquivoQueNaoExiste) {
    EXPECT_EQ(
        teste::FalhaDe<EInOutError>([&] { LerBackupCsv(pasta / "nada.csv", TFormatSettings::Brasileiro()); }).Tipo,
        "EInOutError");
}

}  // namespace
}  // namespace varelo
