// The preview, the import's report, the restore, progress and cancel, on both
// real servers: what each reports, what each leaves in `produtos` and in the
// backup folder.
#include "FalhaEsperada.h"
#include "PastaTemporaria.h"
#include "ProdutosTeste.h"
#include "XlsxEscritor.h"
#include "controller/Controller.Importacao.Sequencia.h"
#include "controller/Controller.Operacoes.h"
#include "controller/Controller.Orbel.Produto.h"
#include "platform/AnsiText.h"
#include "platform/db/ArrayRapido.h"
#include "platform/db/Conexao.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace varelo {
namespace {

namespace fs = std::filesystem;
using Linha = std::vector<std::string>;
using teste::TServidor;

constexpr int kDe = 930001, kAte = 930999;

class OperacoesTest : public ::testing::TestWithParam<TServidor> {
protected:
    void SetUp() override {
        FAmbiente = std::make_unique<teste::TAmbienteProdutos>(GetParam());
        ::setenv("KELMOW_DIR", pasta.Caminho().c_str(), 1);
        fs::create_directories(pasta / "Varelo");
        FAmbiente->ApagarFaixa(kDe, kAte);
        for (int codigo : {930001, 930002, 930003, 930004}) Inserir(codigo, "PRODUTO " + std::to_string(codigo));
    }
    void TearDown() override {
        FAmbiente->ApagarFaixa(kDe, kAte);
        FAmbiente.reset();
        ::unsetenv("KELMOW_DIR");
    }

    // A product with the fiscal values a shop had before any import.
    void Inserir(int codigo, const std::string& descricao) {
        FAmbiente->Direta().Executar(
            "insert into produtos (codigo, codigo_barra, descricao, ativo, codigoncm, cest, ipi, cfop, "
            "situacao_tributaria, icms_saida, reducao_base, cbenef) values (:c, '789', :d, 'True', '11111111', "
            "'2222222', 0, '5.102', '000', 7, 0, 'ANTIGO')",
            {{"c", db::TValor(int64_t{codigo})}, {"d", db::TValor(descricao)}});
    }

    // Every fiscal column of the products of the test's range, as stored, or
    // as a backup shows them (a NULL as an empty text or 0).
    std::string Tabela(bool comoBackup = false) {
        std::string sql = "select codigo";
        for (const char* c : ColunasFiscais()) sql += std::string(", ") + c;
        sql += " from produtos where codigo between 930001 and 930999 order by codigo";
        auto c = FAmbiente->Direta().Consultar(sql);
        std::string r;
        while (c->Proximo()) {
            for (size_t i = 0; i < c->Campos().size(); ++i) {
                const db::TValor& v = c->Valor(i);
                const bool numero = c->Campos()[i].Tipo != db::TTipoCampo::Texto;
                if (v.EhNulo())
                    r += !comoBackup ? "NULL" : numero ? "0" : "";
                else
                    r += v.EhDecimal() ? FloatToStr(v.AsFloat()) : v.AsString();
                r += '|';
            }
            r += '\n';
        }
        return r;
    }

    std::set<std::string> Arquivos() {
        std::set<std::string> r;
        for (const auto& e : fs::directory_iterator(pasta / "Varelo")) r.insert(e.path().filename().string());
        return r;
    }

    std::string Planilha(const std::vector<Linha>& linhas, const std::string& nome = "imendes.xlsx") {
        std::vector<Linha> todas{teste::TitulosIMendes()};
        todas.insert(todas.end(), linhas.begin(), linhas.end());
        teste::GravarPlanilhaTextos(pasta / nome, todas);
        return (pasta / nome).string();
    }

    static Linha Produto(int codigo, const std::string& status, const std::string& icmsPdv) {
        return teste::LinhaIMendes(std::to_string(codigo), status, "0901.21.00", "5102", "00", icmsPdv, "0");
    }

    // The sheet of the counting tests: 930001 twice (line 5 wins), 930002
    // with status P, 930003 as an earlier import left it, two missing codes.
    std::string PlanilhaDeContagem() {
        return Planilha({Produto(930001, "", "12"), Produto(930002, "P", "25"), Produto(930003, "", "18"),
                         Produto(930001, "A", "17,5"), Produto(930099, "", "18"), Produto(930098, "", "18")});
    }

    static void EsperarContagem(const TComparacao& c) {
        EXPECT_EQ(c.LinhasLidas, 6u);
        EXPECT_EQ(c.LinhasIgnoradas, 1u);
        EXPECT_EQ(c.ProdutosAlterados, 1u);
        EXPECT_EQ(c.ProdutosIguais, 1u);
        ASSERT_EQ(c.CodigosRepetidos.size(), 1u);
        EXPECT_EQ(c.CodigosRepetidos[0].Codigo, 930001);
        EXPECT_EQ(c.CodigosRepetidos[0].Linhas, (std::vector<size_t>{2, 5}));
        EXPECT_EQ(c.CodigosNaoEncontrados, (std::vector<int32_t>{930098, 930099}));
        // Every change is packed; a preview's window also has it unpacked,
        // an import keeps none unpacked.
        ASSERT_TRUE(c.TodasAlteracoes);
        ASSERT_EQ(c.TodasAlteracoes->Tamanho(), 1u);
        const TProdutoAlterado p = c.TodasAlteracoes->Produto(0);
        if (!c.Alteracoes.empty()) {
            ASSERT_EQ(c.Alteracoes.size(), 1u);
            EXPECT_EQ(c.Alteracoes[0].Codigo, p.Codigo);
            EXPECT_EQ(c.Alteracoes[0].Valores.size(), p.Valores.size());
        }
        EXPECT_EQ(p.Codigo, 930001);
        EXPECT_EQ(p.Descricao, "PRODUTO 930001");
        // The old values against the sheet's line 5, column by column.
        std::vector<std::string> mudancas;
        for (const auto& v : p.Valores)
            mudancas.push_back(std::string(ColunasFiscais()[v.Coluna]) + ":" + (v.AtualNulo ? "(nulo)" : v.Atual) +
                               ">" + v.Novo);
        // The columns the fixture left NULL change too, to 0 or to a text.
        EXPECT_EQ(mudancas,
                  (std::vector<std::string>{
                      "codigoncm:11111111>09012100", "cest:2222222>1709600", "situacao_tributariaipi:(nulo)>53",
                      "cstentradapis:(nulo)>50", "cstentradacofins:(nulo)>50", "pis:(nulo)>01", "cofins:(nulo)>01",
                      "perpis:(nulo)>1,65", "percofins:(nulo)>7,6", "cfopentrada:(nulo)>1.102", "icms_saida:7>17,5",
                      "reducao_basest:(nulo)>0", "aliquotadapauta:(nulo)>0", "mvasubstituicao:(nulo)>0",
                      "cbenef:ANTIGO>SP810001", "aliquotaicmdesoneracao:(nulo)>0", "perdiferimento:(nulo)>0",
                      "pfundocombatepobreza:(nulo)>0", "pfcpst:(nulo)>0"}));
        for (size_t k = 0; k < kColunasFiscais; ++k) {
            const bool muda = std::any_of(p.Valores.begin(), p.Valores.end(), [&](auto& v) { return v.Coluna == k; });
            EXPECT_EQ(c.AlteracoesPorColuna[k], muda ? 1u : 0u) << ColunasFiscais()[k];
        }
    }

    std::unique_ptr<teste::TAmbienteProdutos> FAmbiente;
    teste::PastaTemporaria pasta;
};

TEST_P(OperacoesTest, PreviaContaTudoENaoMudaNada) {
    // 930003 first gets what the sheet gives it, so that it is already equal.
    ExecutarImportacao(Planilha({Produto(930003, "", "18")}, "antes.xlsx"), TOpcoesOperacao{});
    const std::string tabela = Tabela();
    const std::set<std::string> antes = Arquivos();

    const TResultadoPrevia r = ExecutarPreviaImportacao(PlanilhaDeContagem(), TOpcoesOperacao{});
    ASSERT_TRUE(r.Comparacao);
    EsperarContagem(*r.Comparacao);
    EXPECT_EQ(r.Comparacao->Alteracoes.size(), 1u);

    EXPECT_EQ(Tabela(), tabela);
    std::set<std::string> depois = Arquivos();
    const std::string nome = fs::path(r.ArquivoPrevia).filename().string();
    EXPECT_EQ(fs::path(r.ArquivoPrevia).parent_path(), pasta / "Varelo");
    EXPECT_EQ(nome.rfind("Previa_Importacao_", 0), 0u) << nome;
    EXPECT_EQ(depois.erase(nome), 1u);
    EXPECT_EQ(depois, antes) << "só o CSV da prévia";

    // The file: Windows-1252, CR LF, texts quoted, numbers bare with the comma.
    const std::string bytes = teste::LerBytes(r.ArquivoPrevia);
    EXPECT_EQ(bytes.rfind("\"item\";\"valor\"\r\n\"Planilha\";\"", 0), 0u) << bytes;
    for (const std::string& esperado :
         {std::string("\r\n\"Linhas lidas\";6\r\n\"Linhas ignoradas (status P)\";1\r\n\"Produtos alterados\";1\r\n"
                      "\"Produtos j\xE1 iguais\";1\r\n\"C\xF3"
                      "digos repetidos\";1\r\n\"C\xF3"
                      "digos n\xE3o encontrados\";2\r\n"),
          std::string("\r\n\r\n\"codigo\";\"descricao\";\"coluna\";\"rotulo\";\"valor_atual\";\"valor_novo\"\r\n"),
          std::string("\r\n930001;\"PRODUTO 930001\";\"icms_saida\";\"% ICMS PDV\";7;17,5\r\n"),
          // A NULL is an empty field.
          std::string("\r\n930001;\"PRODUTO 930001\";\"cfopentrada\";\"CFOP Compra\";;\"1.102\"\r\n"),
          std::string("\r\n\r\n\"codigo\";\"situacao\";\"linhas\"\r\n930098;\"n\xE3o encontrado\";\"\"\r\n"
                      "930099;\"n\xE3o encontrado\";\"\"\r\n930001;\"repetido\";\"2, 5\"\r\n")}) {
        EXPECT_NE(bytes.find(esperado), std::string::npos) << esperado << "\n---\n" << bytes;
    }
    EXPECT_EQ(bytes.substr(bytes.size() - 2), "\r\n");
}

// Every fiscal column of every product, NULL apart from any text, by code.
using TValoresTabela = std::map<int, std::vector<std::optional<std::string>>>;
TValoresTabela ValoresDaTabela(db::TConexao& c) {
    std::string sql = "select codigo";
    for (const char* coluna : ColunasFiscais()) sql += std::string(", ") + coluna;
    auto cursor = c.Consultar(sql + " from produtos");
    TValoresTabela r;
    while (cursor->Proximo()) {
        auto& linha = r[cursor->Valor(size_t{0}).AsInteger()];
        for (size_t k = 0; k < kColunasFiscais; ++k) {
            const db::TValor& v = cursor->Valor(k + 1);
            linha.push_back(v.EhNulo() ? std::nullopt : std::optional<std::string>(v.AsString()));
        }
    }
    return r;
}

// Each count of a comparison against what the table held before and after
// the update it measured: a column changed where its value, NULL included,
// is not what it was.
void ConferirComATabela(const TComparacao& c, const TValoresTabela& antes, const TValoresTabela& depois,
                        const std::set<int>& codigos) {
    std::array<size_t, kColunasFiscais> porColuna{};
    size_t alterados = 0, iguais = 0, total = 0;
    for (int codigo : codigos) {
        const auto& a = antes.at(codigo);
        const auto& d = depois.at(codigo);
        size_t mudou = 0;
        for (size_t k = 0; k < kColunasFiscais; ++k)
            if (a[k] != d[k]) ++porColuna[k], ++mudou;
        total += mudou;
        ++(mudou ? alterados : iguais);
    }
    EXPECT_EQ(c.ProdutosAlterados, alterados);
    EXPECT_EQ(c.ProdutosIguais, iguais);
    EXPECT_EQ(c.TotalAlteracoes, total);
    for (size_t k = 0; k < kColunasFiscais; ++k)
        EXPECT_EQ(c.AlteracoesPorColuna[k], porColuna[k]) << ColunasFiscais()[k];
}

// A NULL that the update fills with 0 or an empty text is a change, in the
// preview, in the report and in the restore's own: each count equals what
// the table shows before and after. The current NULL is told apart from an
// empty text: "(nulo)" for the windows, an empty field in the file.
TEST_P(OperacoesTest, NuloPreenchidoContaComoAlteracao) {
    db::TConexao& direta = FAmbiente->Direta();
    std::string nulos = "update produtos set ";
    for (size_t k = 0; k < kColunasFiscais; ++k) nulos += std::string(k ? ", " : "") + ColunasFiscais()[k] + " = null";
    for (int codigo : {930011, 930012, 930013}) Inserir(codigo, "NULOS " + std::to_string(codigo));
    direta.Executar(nulos + " where codigo between 930011 and 930013");
    // 930013 first gets what the sheet gives it: from then on it is equal.
    ExecutarImportacao(Planilha({Produto(930013, "", "18")}, "antes.xlsx"), TOpcoesOperacao{});
    const std::string backup = TControllerOrbelProduto::New()->ExportarProdutos("", true)->UltimoArquivo();
    const std::string planilha = Planilha(
        {Produto(930011, "", "0"), Produto(930012, "", "12"), Produto(930013, "", "18"), Produto(930001, "", "7")});
    const std::set<int> codigos{930011, 930012, 930013, 930001};
    direta.Executar("update produtos set cfopentrada = '' where codigo = 930001");

    const TValoresTabela antes = ValoresDaTabela(direta);
    const TResultadoPrevia previa = ExecutarPreviaImportacao(planilha, TOpcoesOperacao{});
    const TResultadoImportacao r = ExecutarImportacao(planilha, TOpcoesOperacao{});
    const TValoresTabela depois = ValoresDaTabela(direta);
    {
        SCOPED_TRACE("prévia");
        ConferirComATabela(*previa.Comparacao, antes, depois, codigos);
    }
    {
        SCOPED_TRACE("relatório");
        ConferirComATabela(*r.Comparacao, antes, depois, codigos);
    }
    // Every one of the 23 NULLs of 930011 is written.
    ASSERT_FALSE(previa.Comparacao->Alteracoes.empty());
    const TProdutoAlterado& p = previa.Comparacao->Alteracoes.front();
    EXPECT_EQ(p.Codigo, 930001);
    const TProdutoAlterado& nulo = previa.Comparacao->Alteracoes.at(1);
    ASSERT_EQ(nulo.Codigo, 930011);
    ASSERT_EQ(nulo.Valores.size(), kColunasFiscais);
    for (const auto& v : nulo.Valores) {
        EXPECT_TRUE(v.AtualNulo) << ColunasFiscais()[v.Coluna];
        EXPECT_EQ(v.Atual, "");
    }
    // In the file, a NULL is an empty field and an empty text is "".
    const std::string bytes = teste::LerBytes(previa.ArquivoPrevia);
    EXPECT_NE(bytes.find("\r\n930011;\"NULOS 930011\";\"ipi\";\"% IPI\";;0\r\n"), std::string::npos) << bytes;
    EXPECT_NE(bytes.find("\r\n930011;\"NULOS 930011\";\"cstentradapis\";\"CST PIS Ent.\";;\"50\"\r\n"),
              std::string::npos)
        << bytes;
    EXPECT_NE(bytes.find("\r\n930001;\"PRODUTO 930001\";\"cfopentrada\";\"CFOP Compra\";\"\";\"1.102\"\r\n"),
              std::string::npos)
        << bytes;

    // The restore writes the backup's 0 and empty texts over what the
    // import wrote, and its NULLs elsewhere: its counts are the table's too.
    std::set<int> todos;
    for (const auto& [codigo, valores] : ValoresDaTabela(direta)) todos.insert(codigo);
    const TValoresTabela antesDaRestauracao = ValoresDaTabela(direta);
    const TResultadoPrevia previaRestauracao = ExecutarPreviaRestauracao(backup, {});
    const TResultadoImportacao restauracao = ExecutarRestauracao(backup, {});
    const TValoresTabela restaurada = ValoresDaTabela(direta);
    {
        SCOPED_TRACE("prévia da restauração");
        ConferirComATabela(*previaRestauracao.Comparacao, antesDaRestauracao, restaurada, todos);
    }
    {
        SCOPED_TRACE("relatório da restauração");
        ConferirComATabela(*restauracao.Comparacao, antesDaRestauracao, restaurada, todos);
    }
}

// A bad sheet fails the preview with the import's own message.
TEST_P(OperacoesTest, PreviaDePlanilhaRuimFalhaComoAImportacao) {
    std::vector<Linha> linhas{teste::TitulosIMendes(), Produto(930001, "", "12")};
    linhas[0][3] = "Outro";
    teste::GravarPlanilhaTextos(pasta / "ruim.xlsx", linhas);
    EXPECT_THROW_MSG(ExecutarPreviaImportacao((pasta / "ruim.xlsx").string(), {}), Exception,
                     "Coluna Outro não esperada na coluna D do cabeçalho (linha 1); o título esperado ali é \"Código "
                     "IMendes\"");
    EXPECT_THROW_MSG(ExecutarPreviaImportacao(Planilha({Produto(930001, "", "12")}, "x.xls"), {}), Exception,
                     std::string("Tipo de arquivo não suportado\r\n") + TextoDicaSalvarXlsx);
    EXPECT_THROW_MSG(ExecutarPreviaImportacao(
                         Planilha({teste::LinhaIMendes("93A", "", "1", "5102", "00", "1", "0")}, "letras.xlsx"), {}),
                     Exception, "'93A' is not a valid integer value\r\nNa linha 2 da planilha.");
    EXPECT_TRUE(Arquivos().empty());
}

// The report holds what the import changed, measured inside its transaction:
// the same as a preview taken just before.
TEST_P(OperacoesTest, RelatorioDaImportacaoMostraOQueElaMudou) {
    ExecutarImportacao(Planilha({Produto(930003, "", "18")}, "antes.xlsx"), TOpcoesOperacao{});
    const std::string planilha = PlanilhaDeContagem();
    const TResultadoPrevia previa = ExecutarPreviaImportacao(planilha, {});
    const TResultadoImportacao r = ExecutarImportacao(planilha, TOpcoesOperacao{});
    ASSERT_TRUE(r.Comparacao);
    EsperarContagem(*r.Comparacao);
    EXPECT_TRUE(r.Comparacao->Alteracoes.empty());
    EXPECT_EQ(r.Resumo.LinhasLidas, 6u);
    EXPECT_EQ(r.Resumo.LinhasIgnoradas, 1u);
    // Products of the table: the repeated code is one, the two missing none.
    EXPECT_EQ(r.Resumo.ProdutosGravados, 2u);
    EXPECT_EQ(fs::path(r.ArquivoRelatorio).parent_path(), fs::path(r.ArquivoBackup).parent_path());
    EXPECT_EQ(fs::path(r.ArquivoRelatorio).filename().string().rfind("Relatorio_Importacao_", 0), 0u);
    EXPECT_EQ(r.Comparacao->ArquivoBackup, fs::path(r.ArquivoBackup).filename().string());
    const std::string bytes = teste::LerBytes(r.ArquivoRelatorio);
    EXPECT_NE(bytes.find("\r\n\"Backup\";\"" + fs::path(r.ArquivoBackup).filename().string() + "\"\r\n"),
              std::string::npos);
    // Past the summary, the report and the preview list the same changes.
    const std::string previaBytes = teste::LerBytes(previa.ArquivoPrevia);
    const std::string tabela = "\"codigo\";\"descricao\"";
    EXPECT_EQ(bytes.substr(bytes.find(tabela)), previaBytes.substr(previaBytes.find(tabela)));

    // Imported again, nothing changes, and the report says so.
    const TResultadoImportacao deNovo = ExecutarImportacao(planilha, TOpcoesOperacao{});
    EXPECT_EQ(deNovo.Comparacao->ProdutosAlterados, 0u);
    EXPECT_EQ(deNovo.Comparacao->ProdutosIguais, 2u);
    EXPECT_NE(deNovo.ArquivoRelatorio, r.ArquivoRelatorio);
}

// "Equal" is equal as stored: a number is compared in the form its column
// (scale 4 here) keeps it, rounded the way the server itself rounds, also
// right at a half of the last digit. Whatever the preview says changes is
// exactly what the import then changes.
TEST_P(OperacoesTest, IgualComoGuardado) {
    const std::vector<std::string> valores = {"7",        "7,00004",  "6,99996", "7,00005",  "7,00015",   "7,00025",
                                              "6,99995",  "7,000049", "7,0001",  "0,00005",  "1,00005",   "2,00015",
                                              "33,33335", "7,5",      "7,00006", "12,34565", "17,9999499"};
    std::vector<Linha> linhas;
    for (size_t i = 0; i < valores.size(); ++i) {
        const int codigo = 930101 + static_cast<int>(i);
        Inserir(codigo, "ESCALA");
        linhas.push_back(Produto(codigo, "", valores[i]));
    }
    const std::string planilha = Planilha(linhas);
    // Every other column as the sheet has it, so that only icms_saida may differ.
    ExecutarImportacao(Planilha(
                           [&] {
                               auto l = linhas;
                               for (auto& x : l) x[23] = "7";
                               return l;
                           }(),
                           "base.xlsx"),
                       TOpcoesOperacao{});
    const TResultadoPrevia previa = ExecutarPreviaImportacao(planilha, {});
    std::map<int, std::string> previstos;
    for (const auto& p : previa.Comparacao->Alteracoes) {
        ASSERT_EQ(p.Valores.size(), 1u) << p.Codigo;
        EXPECT_EQ(ColunasFiscais()[p.Valores[0].Coluna], std::string("icms_saida"));
        EXPECT_EQ(p.Valores[0].Atual, "7");
        previstos[p.Codigo] = p.Valores[0].Novo;
    }
    ExecutarImportacao(planilha, TOpcoesOperacao{});
    for (size_t i = 0; i < valores.size(); ++i) {
        const int codigo = 930101 + static_cast<int>(i);
        auto c = FAmbiente->Direta().Consultar("select icms_saida from produtos where codigo = :c",
                                               {{"c", db::TValor(int64_t{codigo})}});
        ASSERT_TRUE(c->Proximo());
        const db::TDecimal d = std::get<db::TDecimal>(c->Valor(size_t{0}).Bruto());
        const bool mudou = !(d.Digitos == 70000 && d.Escala == 4);
        EXPECT_EQ(previstos.count(codigo) == 1, mudou) << valores[i];
        if (mudou) {
            EXPECT_EQ(FloatToStr(d.ComoDouble()), previstos[codigo]) << valores[i];
        }
    }
}

// Backup, import, restore of that backup, backup again: the same lines.
TEST_P(OperacoesTest, RestauracaoIdaEVolta) {
    Inserir(930010, "ASPAS \"DUPLAS\"; E\r\nQUEBRA");
    FAmbiente->Direta().Executar(
        "update produtos set cest = 'X\"Y;Z', ipi = 12.3456, perpis = 0.0001, mvasubstituicao = -3.5 "
        "where codigo = 930010");
    const std::string backup = TControllerOrbelProduto::New()->ExportarProdutos("", true)->UltimoArquivo();
    const std::string tabela = Tabela(true);
    ExecutarImportacao(Planilha({Produto(930001, "", "12"), Produto(930010, "", "4"), Produto(930004, "", "0")}),
                       TOpcoesOperacao{});
    ASSERT_NE(Tabela(true), tabela);

    // The three imported products change back, and so does every product
    // that holds a NULL, which the backup brings back as 0 or an empty text.
    const TValoresTabela antesDaRestauracao = ValoresDaTabela(FAmbiente->Direta());
    std::set<int> todos;
    for (const auto& [codigo, valores] : antesDaRestauracao) todos.insert(codigo);
    const TResultadoPrevia previa = ExecutarPreviaRestauracao(backup, {});
    EXPECT_GE(previa.Comparacao->ProdutosAlterados, 3u);
    EXPECT_TRUE(previa.Comparacao->CodigosNaoEncontrados.empty());
    EXPECT_EQ(fs::path(previa.ArquivoPrevia).filename().string().rfind("Previa_Restauracao_", 0), 0u);

    const TResultadoImportacao r = ExecutarRestauracao(backup, {});
    ConferirComATabela(*previa.Comparacao, antesDaRestauracao, ValoresDaTabela(FAmbiente->Direta()), todos);
    ConferirComATabela(*r.Comparacao, antesDaRestauracao, ValoresDaTabela(FAmbiente->Direta()), todos);
    EXPECT_EQ(r.Resumo.ProdutosGravados, r.Resumo.LinhasLidas);
    EXPECT_EQ(fs::path(r.ArquivoRelatorio).filename().string().rfind("Relatorio_Restauracao_", 0), 0u);
    EXPECT_TRUE(fs::exists(r.ArquivoBackup));
    // A NULL comes back as the backup wrote it: an empty text or 0.
    EXPECT_EQ(Tabela(true), tabela);

    const std::string depois = TControllerOrbelProduto::New()->ExportarProdutos("", true)->UltimoArquivo();
    auto linhas = [](const std::string& arquivo) {
        std::vector<std::string> l = LerLinhasAnsi(arquivo);
        std::sort(l.begin(), l.end());
        return l;
    };
    EXPECT_EQ(linhas(depois), linhas(backup));
    // Restored again, nothing is left to change.
    EXPECT_EQ(ExecutarPreviaRestauracao(depois, {}).Comparacao->ProdutosAlterados, 0u);
}

// A file that is not a backup is refused before anything is written: no
// backup, no report, the table as it was.
TEST_P(OperacoesTest, RestauracaoRecusadaNaoGravaNada) {
    const std::string tabela = Tabela();
    const std::string cabecalho =
        "\"codigo\";\"codigo_barra\";\"codigoncm\";\"cest\";\"ipi\";\"situacao_tributariaipi\";\"cstentradapis\";"
        "\"cstentradacofins\";\"pis\";\"cofins\";\"perpis\";\"percofins\";\"cfopentrada\";\"cfop\";"
        "\"situacao_tributaria\";\"icms_saida\";\"reducao_base\";\"reducao_basest\";\"aliquotadapauta\";"
        "\"mvasubstituicao\";\"cbenef\";\"aliquotaicmdesoneracao\";\"perdiferimento\";\"pfundocombatepobreza\";"
        "\"pfcpst\";\"ativo\"\r\n";
    teste::GravarBytes(pasta / "b.csv", cabecalho +
                                            "930001;\"\";\"1\";\"\";0;\"\";\"\";\"\";\"\";\"\";0;0;\"\";\"\";\"\";18;0;"
                                            "0;0;0;\"\";0;0;0;0;\"True\"\r\n930002;\"\";\"1\";\"\";12.5;\"\";\"\";\"\";"
                                            "\"\";\"\";0;0;\"\";\"\";\"\";18;0;0;0;0;\"\";0;0;0;0;\"True\"\r\n");
    EXPECT_THROW_MSG(ExecutarRestauracao((pasta / "b.csv").string(), {}), Exception,
                     "Arquivo de backup inválido, linha 3, coluna 5 (\"% IPI\", ipi): número inválido \"12.5\" (o "
                     "separador decimal é \",\")");
    EXPECT_EQ(Tabela(), tabela);
    EXPECT_TRUE(Arquivos().empty());
}

// Progress: each step, the lines read of their total, the products written.
TEST_P(OperacoesTest, ProgressoDaImportacao) {
    std::vector<TProgresso> avisos;
    TOpcoesOperacao opcoes;
    opcoes.AoProgresso = [&](const TProgresso& p) { avisos.push_back(p); };
    ExecutarImportacao(PlanilhaDeContagem(), opcoes);
    ASSERT_FALSE(avisos.empty());
    // The sheet is found to be one before the backup is written.
    EXPECT_EQ(avisos.front().Passo, TextoPassoVerificacao);
    EXPECT_TRUE(
        std::any_of(avisos.begin(), avisos.end(), [](const TProgresso& p) { return p.Passo == TextoPassoBackup; }));
    EXPECT_EQ(avisos.back().Passo, TextoPassoImportacao);
    EXPECT_EQ(avisos.back().LinhasLidas, 6u);
    EXPECT_EQ(avisos.back().TotalLinhas, 6u);
    // Products that exist: rows of missing codes write nothing, and a repeated
    // code is one product.
    EXPECT_EQ(avisos.back().ProdutosGravados, 2u);
    EXPECT_EQ(avisos.back().TotalProdutos, 2u);
    for (size_t i = 1; i < avisos.size(); ++i)
        if (avisos[i].Passo == avisos[i - 1].Passo) {
            EXPECT_GE(avisos[i].ProdutosGravados, avisos[i - 1].ProdutosGravados);
        }
}

// A cancel asked before the commit (here while the update runs) rolls back:
// the table is as it was, the backup stays, and the message says so.
TEST_P(OperacoesTest, CancelarAntesDoCommitDesfazTudo) {
    for (int codigo = 930200; codigo < 930700; ++codigo) Inserir(codigo, "MUITOS");
    std::vector<Linha> linhas;
    for (int codigo = 930200; codigo < 930700; ++codigo) linhas.push_back(Produto(codigo, "", "3"));
    const std::string planilha = Planilha(linhas);
    const std::string tabela = Tabela();
    for (bool restauracao : {false, true}) {
        SCOPED_TRACE(restauracao ? "restauração" : "importação");
        const std::string backup =
            restauracao ? TControllerOrbelProduto::New()->ExportarProdutos("", true)->UltimoArquivo() : "";
        if (restauracao) ExecutarImportacao(planilha, TOpcoesOperacao{});
        const std::string antes = Tabela();
        const std::set<std::string> arquivos = Arquivos();
        TCancelamento cancelamento;
        TOpcoesOperacao opcoes;
        opcoes.Cancelamento = &cancelamento;
        bool pedido = false;
        opcoes.AoProgresso = [&](const TProgresso& p) {
            if (p.TotalProdutos > 0 && !pedido) pedido = cancelamento.Cancelar();
        };
        const teste::TFalha f = teste::FalhaDe<EOperacaoCancelada>(
            [&] { restauracao ? ExecutarRestauracao(backup, opcoes) : ExecutarImportacao(planilha, opcoes); });
        // The backup written before the cancel is named.
        EXPECT_EQ(f.Mensagem.rfind("Operação cancelada; nenhum produto foi alterado\r\nBackup gravado em ", 0), 0u)
            << f.Mensagem;
        EXPECT_NE(f.Mensagem.find("Backup_Produtos_"), std::string::npos) << f.Mensagem;
        EXPECT_EQ(f.Tipo, "EOperacaoCancelada");
        EXPECT_TRUE(pedido);
        EXPECT_EQ(Tabela(), antes);
        // The fresh backup stays; no report.
        std::set<std::string> novos;
        for (const auto& a : Arquivos())
            if (!arquivos.count(a)) novos.insert(a);
        ASSERT_EQ(novos.size(), 1u);
        EXPECT_EQ(novos.begin()->rfind("Backup_Produtos_", 0), 0u);
        if (!restauracao) {
            EXPECT_EQ(Tabela(), tabela);
        }
    }
}

// From the commit on, a cancel is refused and the operation ends as it would.
TEST_P(OperacoesTest, CancelarDepoisDoCommitERecusado) {
    TCancelamento cancelamento;
    TOpcoesOperacao opcoes;
    opcoes.Cancelamento = &cancelamento;
    std::vector<bool> respostas;
    int completos = 0;
    opcoes.AoProgresso = [&](const TProgresso& p) {
        // All five products go in one batch, told before the commit; the
        // second telling of all five comes after it.
        if (p.TotalProdutos > 0 && p.ProdutosGravados == p.TotalProdutos && ++completos == 2)
            respostas.push_back(cancelamento.Cancelar());
    };
    const TResultadoImportacao r = ExecutarImportacao(PlanilhaDeContagem(), opcoes);
    ASSERT_FALSE(respostas.empty());
    EXPECT_FALSE(respostas.back());
    EXPECT_FALSE(cancelamento.Pedido());
    EXPECT_EQ(r.Comparacao->ProdutosAlterados, 2u);
    EXPECT_NE(Tabela().find("|17,5|"), std::string::npos);
}

// A sheet larger than one part of the update whose last line is wrong: while
// it is read, and after it failed, another session can still lock every
// product of it at once, and the table is as it was; the failure is the one
// a small sheet with that line gives.
TEST_P(OperacoesTest, FalhaNaUltimaLinhaDeUmaPlanilhaGrandeNaoTocaOsProdutos) {
    for (int codigo = 930010; codigo < 930060; ++codigo) Inserir(codigo, "GRANDE");
    std::vector<Linha> linhas;
    for (size_t i = 0; i < db::LinhasPorParte + 500; ++i)
        linhas.push_back(Produto(930010 + static_cast<int>(i % 50), "", "12"));
    linhas.back()[8] = "x";  // % IPI
    const std::string grande = Planilha(linhas, "grande.xlsx");
    const std::string pequena = Planilha({Produto(930010, "", "12"), linhas.back()}, "pequena.xlsx");
    const std::string tabela = Tabela();

    // Another session that waits at most a second for a row lock.
    db::TParametrosConexao parametros = db::TParametrosConexao::DeLista(teste::Parametros(GetParam()));
    parametros.TempoLimiteBloqueio = 1;
    const auto sonda = db::TConexao::Abrir(parametros);
    auto livres = [&] {
        try {
            db::TTransacao t(*sonda);
            sonda->Executar("update produtos set descricao = descricao where codigo between 930001 and 930999");
            return true;  // the guard rolls back
        } catch (const std::exception& e) {
            ADD_FAILURE() << "produtos bloqueados: " << e.what();
            return false;
        }
    };
    // Probed once the backup is written and the sheet is being read (its
    // lines read are told now and then while it lasts, which depends on the
    // machine), and after the failure.
    size_t sondagens = 0;
    TOpcoesOperacao opcoes;
    opcoes.AoProgresso = [&](const TProgresso& p) {
        if (p.Passo != TextoPassoImportacao || p.TotalProdutos > 0) return;
        ++sondagens;
        EXPECT_TRUE(livres());
        EXPECT_EQ(Tabela(), tabela);
    };
    const teste::TFalha esperada =
        teste::FalhaDe<EImportacaoAposBackup>([&] { ExecutarImportacao(pequena, TOpcoesOperacao{}); });
    const teste::TFalha falha = teste::FalhaDe<EImportacaoAposBackup>([&] { ExecutarImportacao(grande, opcoes); });
    EXPECT_EQ(falha.Mensagem.rfind("'x' is not a valid floating point value\r\nNa linha ", 0), 0u) << falha.Mensagem;
    EXPECT_NE(falha.Mensagem.find("\r\nNenhum produto foi alterado.\r\nBackup gravado em "), std::string::npos)
        << falha.Mensagem;
    EXPECT_EQ(falha.Mensagem.substr(0, falha.Mensagem.find('\n')),
              esperada.Mensagem.substr(0, esperada.Mensagem.find('\n')));
    EXPECT_GT(sondagens, 0u);
    EXPECT_TRUE(livres());
    EXPECT_EQ(Tabela(), tabela);
}

// MariaDB loads the update's rows while the sheet is still read. A value the
// table refuses in an early part fails the import as the update always did
// (naming the product), but only once the sheet is read: a wrong cell further
// on comes first. Either way the products stay as they were.
TEST_P(OperacoesTest, ValorRecusadoNoInicioDeUmaPlanilhaGrande) {
    for (int codigo = 930010; codigo < 930060; ++codigo) Inserir(codigo, "GRANDE");
    std::vector<Linha> linhas;
    for (size_t i = 0; i < 2 * db::LinhasPorParte + 500; ++i)
        linhas.push_back(Produto(930010 + static_cast<int>(i % 50), "", "12"));
    linhas[10][37] = "BENEFICIO LONGO DEMAIS";  // Cód.Benefício: cbenef holds 10 characters
    const std::string tabela = Tabela();
    const teste::TFalha pequena = teste::FalhaDe<EImportacaoAposBackup>(
        [&] { ExecutarImportacao(Planilha({linhas[10]}, "pequena.xlsx"), TOpcoesOperacao{}); });
    auto semBackup = [](const std::string& m) { return m.substr(0, m.find("\r\nBackup gravado em ")); };
    EXPECT_EQ(
        semBackup(pequena.Mensagem).rfind("Ocorreu um erro ao tentar executar a atualização na tabela PRODUTOS: \r", 0),
        0u)
        << pequena.Mensagem;
    EXPECT_NE(pequena.Mensagem.find("(produto de código 930020)"), std::string::npos) << pequena.Mensagem;

    const teste::TFalha grande = teste::FalhaDe<EImportacaoAposBackup>(
        [&] { ExecutarImportacao(Planilha(linhas, "grande.xlsx"), TOpcoesOperacao{}); });
    EXPECT_EQ(semBackup(grande.Mensagem), semBackup(pequena.Mensagem));
    EXPECT_EQ(Tabela(), tabela);

    linhas.back()[8] = "x";  // % IPI of the last line
    const teste::TFalha ultima = teste::FalhaDe<EImportacaoAposBackup>(
        [&] { ExecutarImportacao(Planilha(linhas, "ultima.xlsx"), TOpcoesOperacao{}); });
    EXPECT_EQ(semBackup(ultima.Mensagem), "'x' is not a valid floating point value\r\nNa linha " +
                                              std::to_string(linhas.size() + 1) +
                                              " da planilha, coluna I (\"% IPI\").\r\nNenhum produto foi alterado.");
    EXPECT_EQ(Tabela(), tabela);
}

// The report of an import or a restore carries its backup's moment in its
// name, however long the work between them took (here a clock that moves a
// second at each look).
TEST_P(OperacoesTest, RelatorioComOMomentoDoBackup) {
    TDateTime agora = CodificarDataHora({2026, 12, 18, 10, 20, 30, 0});
    FAmbiente->Dao().DefinirRelogio([&] { return agora += 1.0 / 86400.0; });
    auto carimbo = [](const std::string& arquivo) {
        const std::string nome = fs::path(arquivo).filename().string();
        const size_t fim = nome.rfind(".csv");
        return nome.substr(fim - 13, 13);
    };
    const TResultadoImportacao importacao =
        ExecutarImportacao(Planilha({Produto(930001, "", "12")}), TOpcoesOperacao{});
    EXPECT_EQ(carimbo(importacao.ArquivoRelatorio), carimbo(importacao.ArquivoBackup));
    const TResultadoImportacao restauracao = ExecutarRestauracao(importacao.ArquivoBackup, {});
    EXPECT_EQ(carimbo(restauracao.ArquivoRelatorio), carimbo(restauracao.ArquivoBackup));
    EXPECT_NE(carimbo(restauracao.ArquivoBackup), carimbo(importacao.ArquivoBackup));
    FAmbiente->Dao().DefinirRelogio({});
}

// A file that is no .xlsx workbook, or whose header is wrong, fails before
// the backup: nothing is left behind, and the message says what to do.
TEST_P(OperacoesTest, ArquivoQueNaoEPlanilhaFalhaAntesDoBackup) {
    const std::string tabela = Tabela();
    const std::string bytes = teste::LerBytes(Planilha({Produto(930001, "", "12")}, "boa.xlsx"));
    teste::GravarBytes(pasta / "texto.xlsx", "codigo;descricao\r\n1;x\r\n");
    teste::GravarBytes(pasta / "cortada.xlsx", bytes.substr(0, bytes.size() / 2));
    teste::GravarBytes(pasta / "antiga.xls", "x");
    std::vector<Linha> cabecalho{teste::TitulosIMendes(), Produto(930001, "", "12")};
    cabecalho[0][6] = "NCM Produto";
    teste::GravarPlanilhaTextos(pasta / "cabecalho.xlsx", cabecalho);
    const struct {
        const char* Arquivo;
        std::string Inicio;
    } casos[] = {
        {"texto.xlsx", TextoFalhaLeituraImportacao},
        {"cortada.xlsx", TextoFalhaLeituraImportacao},
        {"antiga.xls", "Tipo de arquivo não suportado\r\n"},
        {"cabecalho.xlsx",
         "Coluna NCM Produto não esperada na coluna G do cabeçalho (linha 1); o título esperado ali "
         "é \"NCM\""},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.Arquivo);
        const teste::TFalha f =
            teste::FalhaDe<Exception>([&] { ExecutarImportacao((pasta / c.Arquivo).string(), TOpcoesOperacao{}); });
        EXPECT_EQ(f.Mensagem.rfind(c.Inicio, 0), 0u) << f.Mensagem;
        EXPECT_EQ(f.Mensagem.find(TextoBackupGravado), std::string::npos) << f.Mensagem;
        if (c.Inicio != casos[3].Inicio) {
            EXPECT_NE(f.Mensagem.find(TextoDicaSalvarXlsx), std::string::npos);
        }
        EXPECT_TRUE(Arquivos().empty());
    }
    EXPECT_EQ(Tabela(), tabela);
}

INSTANTIATE_TEST_SUITE_P(Servidores, OperacoesTest, teste::Servidores(), teste::NomeServidor);

// A duration as a person reads it, not as a time of day with milliseconds.
TEST(TempoDecorridoTest, ComoSeLeUmaDuracao) {
    const TFormatSettings br = TFormatSettings::Brasileiro();
    const struct {
        double Segundos;
        const char* Esperado;
    } casos[] = {
        {0, "0,0 s"},
        {0.4, "0,4 s"},
        {16.425, "16,4 s"},
        {59.99, "59,9 s"},
        {60, "1 min 00 s"},
        {125.6, "2 min 06 s"},
        {3600, "1 h 00 min 00 s"},
        {3725, "1 h 02 min 05 s"},
        {90000, "25 h 00 min 00 s"},
    };
    for (const auto& c : casos)
        EXPECT_EQ(TempoDecorrido(1.0, 1.0 + c.Segundos / 86400.0, br), c.Esperado) << c.Segundos;
    EXPECT_EQ(TempoDecorrido(2.0, 1.0, br), "0,0 s");
}

TEST(CancelamentoTest, EstadosDoPedido) {
    TCancelamento livre;
    EXPECT_NO_THROW(livre.Verificar());
    EXPECT_TRUE(livre.Cancelar());
    EXPECT_TRUE(livre.Cancelar());  // asked twice, still asked
    EXPECT_TRUE(livre.Pedido());
    EXPECT_THROW_MSG(livre.Verificar(), EOperacaoCancelada, TextoOperacaoCancelada);
    EXPECT_THROW_MSG(livre.IniciarCommit(), EOperacaoCancelada, TextoOperacaoCancelada);

    TCancelamento commit;
    commit.IniciarCommit();
    EXPECT_FALSE(commit.Cancelar());
    EXPECT_FALSE(commit.Pedido());
    EXPECT_NO_THROW(commit.Verificar());
}

TEST(ColunasFiscaisTest, AsDaAtualizacaoNaOrdem) {
    EXPECT_EQ(ColunasFiscais().front(), std::string("codigoncm"));
    EXPECT_EQ(ColunasFiscais().back(), std::string("pfcpst"));
    std::string numericas;
    for (size_t k = 0; k < kColunasFiscais; ++k)
        if (ColunaFiscalNumerica(k)) numericas += std::string(ColunasFiscais()[k]) + " ";
    EXPECT_EQ(numericas,
              "ipi perpis percofins icms_saida reducao_base reducao_basest aliquotadapauta mvasubstituicao "
              "aliquotaicmdesoneracao perdiferimento pfundocombatepobreza pfcpst ");
}

}  // namespace
}  // namespace varelo
