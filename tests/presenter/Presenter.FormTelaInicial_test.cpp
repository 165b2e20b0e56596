// The main window's decisions about the data, with a recording view, on both
// servers: the question before an import, the counts it and the completion
// read, the messages of a sheet that is not one, of a wrong cell and of a
// folder that cannot be written.
#include "Gravacao.h"
#include "PastaTemporaria.h"
#include "ProdutosTeste.h"
#include "TestServers.h"
#include "XlsxEscritor.h"
#include "controller/Controller.Importacao.Sequencia.h"
#include "presenter/Presenter.FormTelaInicial.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <stdlib.h>
#include <string>
#include <vector>

namespace varelo {
namespace {

namespace fs = std::filesystem;
using C = TControleTelaInicial;
using Linha = std::vector<std::string>;

class TViewTelaInicialTeste : public teste::TJanelaGravada<IViewFormTelaInicial, TControleTelaInicial> {
public:
    explicit TViewTelaInicialTeste(IPresenterDespacho& despacho) : FLoading(FLoadingView, despacho) {}
    bool CarregarLogo(const fs::path&) override { return false; }
    std::string EscolherPlanilha(const fs::path&) override { return Planilha; }
    std::string EscolherBackup(const fs::path&) override { return Backup; }
    void AbrirPrevia(std::shared_ptr<TPresenterFormPrevia> previa) override { Previas.push_back(std::move(previa)); }
    TPresenterFormLoading& Sobreposicao() override { return FLoading; }

    std::string Planilha;
    std::string Backup;
    std::vector<std::shared_ptr<TPresenterFormPrevia>> Previas;

private:
    teste::TViewLoadingTeste FLoadingView;
    TPresenterFormLoading FLoading;
};

const std::string kIntocado = "11111111|5.102|000|ANTIGO";
const std::string kImportado = "09012100|5.102|060|SP810001";

class TelaInicialNoServidor : public ::testing::TestWithParam<teste::TServidor> {
protected:
    void SetUp() override {
        FAmbiente = std::make_unique<teste::TAmbienteProdutos>(GetParam());
        ::setenv("KELMOW_DIR", pasta.Caminho().c_str(), 1);
        fs::create_directories(pasta / "Varelo");
        FAmbiente->ApagarFaixa(940001, 940099);
        for (int codigo : {940001, 940002}) {
            FAmbiente->Direta().Executar(
                "insert into produtos (codigo, descricao, ativo, codigoncm, cfop, situacao_tributaria, cbenef) "
                "values (:c, 'TESTE TELA', 'False', '11111111', '5.102', '000', 'ANTIGO')",
                {{"c", db::TValor(int64_t{codigo})}});
        }
        tela = std::make_unique<TPresenterFormTelaInicial>(view, aplicacao);
        tela->FormCreate();
        tela->SMIMendesClick();
    }
    void TearDown() override {
        tela.reset();
        FAmbiente->ApagarFaixa(940001, 940099);
        FAmbiente.reset();
        ::unsetenv("KELMOW_DIR");
    }

    std::string Produto(int codigo) {
        auto c = FAmbiente->Direta().Consultar(
            "select codigoncm, cfop, situacao_tributaria, cbenef from produtos where codigo = :c",
            {{"c", db::TValor(int64_t{codigo})}});
        if (!c->Proximo()) return "ausente";
        std::string r;
        for (size_t i = 0; i < c->Campos().size(); ++i) r += (i ? "|" : "") + c->Valor(i).AsString();
        return r;
    }
    size_t Arquivos(const std::string& prefixo) {
        size_t n = 0;
        std::error_code erro;
        for (const auto& e : fs::directory_iterator(pasta / "Varelo", erro))
            if (e.path().filename().string().rfind(prefixo, 0) == 0) ++n;
        return n;
    }
    std::string Planilha(const std::vector<Linha>& produtos, const std::string& nome = "imendes.xlsx") {
        std::vector<Linha> linhas{teste::TitulosIMendes()};
        linhas.insert(linhas.end(), produtos.begin(), produtos.end());
        teste::GravarPlanilhaTextos(pasta / nome, linhas);
        return (pasta / nome).string();
    }
    static Linha Muda(const std::string& codigo) {
        return teste::LinhaIMendes(codigo, "", "0901.21.00", "5102", "60", "18", "20");
    }
    void Escolher(const std::string& planilha) {
        view.Planilha = planilha;
        tela->spdBtnSelecionarClick();
        ASSERT_EQ(tela->FCaminhoArquivo(), planilha);
    }
    bool Esperar() {
        return despacho.EsperarAte([this] { return !tela->OperacaoEmAndamento(); });
    }
    std::vector<teste::TBoxGravada> Boxes(const std::string& tipo) const {
        std::vector<teste::TBoxGravada> r;
        for (const auto& b : view.Boxes)
            if (b.Tipo == tipo) r.push_back(b);
        return r;
    }

    teste::PastaTemporaria pasta;
    std::unique_ptr<teste::TAmbienteProdutos> FAmbiente;
    teste::TDespachoTeste despacho;
    teste::TViewAplicacaoTeste aplicacaoView;
    TPresenterAplicacao aplicacao{aplicacaoView, despacho};
    TViewTelaInicialTeste view{despacho};
    std::unique_ptr<TPresenterFormTelaInicial> tela;
};

INSTANTIATE_TEST_SUITE_P(Servidores, TelaInicialNoServidor, teste::Servidores(), teste::NomeServidor);

// "Importar" counts the sheet and asks before anything is written: the
// sheet, the products of this database that would be written and changed,
// the codes missing (with the warning of a sheet made for another shop), the
// backup to come. Declined, nothing is written and the choice stays; accepted,
// the import runs and its completion counts products that exist.
TEST_P(TelaInicialNoServidor, ImportarPerguntaAntesDeGravar) {
    const std::string planilha = Planilha({Muda("940001"), Muda("940098"), Muda("940099")});
    Escolher(planilha);
    // What the panel reads while the question is open: this question, not
    // the count's last step.
    std::string painelNaPergunta;
    view.AoPerguntar = [&](const TPergunta&) {
        painelNaPergunta = view.Texto(C::ProgressoTitulo) + "|" + view.Texto(C::ProgressoSubtitulo);
        return false;
    };
    tela->spdBtnImportarClick();
    ASSERT_TRUE(Esperar());
    EXPECT_EQ(painelNaPergunta, "Importação aguardando confirmação|");
    const auto perguntas = Boxes("Pergunta");
    ASSERT_EQ(perguntas.size(), 1u) << (view.Boxes.empty() ? "" : view.Boxes.back().Texto);
    const TPergunta& p = perguntas[0].Pergunta;
    EXPECT_EQ(p.Legenda, "Importação");
    EXPECT_EQ(p.Titulo, "Importar a planilha?");
    EXPECT_EQ(p.BotaoConfirmar, "&Importar");
    EXPECT_EQ(p.BotaoCancelar, "&Cancelar");
    EXPECT_FALSE(p.ConfirmarPadrao);
    for (const std::string& parte :
         {"Planilha: " + planilha + "\r\n", std::string("Produtos que serão gravados: 1\r\n"),
          std::string("Produtos que serão alterados: 1\r\n"),
          std::string("Códigos da planilha que não existem neste banco: 2"),
          std::string("Atenção: 2 dos 3 códigos da planilha não existem neste banco de dados. O arquivo parece ter "
                      "sido feito para outra loja ou outro banco de dados"),
          "um backup das informações fiscais de todos os produtos será gravado na pasta " +
              (pasta / "Varelo").string()})
        EXPECT_NE(p.Texto.find(parte), std::string::npos) << parte << " em " << p.Texto;
    EXPECT_EQ(Produto(940001), kIntocado);
    EXPECT_EQ(Arquivos("Backup_Produtos_"), 0u);
    EXPECT_EQ(Arquivos("Previa_"), 0u);
    EXPECT_EQ(view.Texto(C::ProgressoTitulo), TextoImportacaoNaoRealizada);
    EXPECT_EQ(tela->FCaminhoArquivo(), planilha);

    view.Boxes.clear();
    view.AoPerguntar = [](const TPergunta&) { return true; };
    tela->spdBtnImportarClick();
    ASSERT_TRUE(Esperar());
    EXPECT_EQ(Produto(940001), kImportado);
    EXPECT_EQ(Produto(940002), kIntocado);
    EXPECT_EQ(Arquivos("Backup_Produtos_"), 1u);
    const auto conclusoes = Boxes("Conclusao");
    ASSERT_EQ(conclusoes.size(), 1u) << (view.Boxes.empty() ? "" : view.Boxes.back().Texto);
    const std::string& texto = conclusoes[0].Conclusao.Texto;
    EXPECT_NE(texto.find("\r\nProdutos gravados: 1; produtos alterados: 1; códigos não encontrados: 2; relatório em "),
              std::string::npos)
        << texto;
    EXPECT_NE(texto.find("\r\nAtenção: 2 dos 3 códigos da planilha não existem"), std::string::npos) << texto;
    EXPECT_EQ(tela->FCaminhoArquivo(), "");
    EXPECT_TRUE(aplicacaoView.Erros.empty());
}

// Where the keyboard goes after each step and which controls are off while an
// operation runs are decided here, once for both skins: "Pré-visualizar"
// once a sheet is chosen, "Importar" after its preview, the sheet's choice
// once an import has used it up; during an operation nothing else starts.
TEST_P(TelaInicialNoServidor, FocoEControlesEmCadaPasso) {
    EXPECT_EQ(view.Foco, C::Exportar);  // the menu's choice, in SetUp
    const std::string planilha = Planilha({Muda("940001")});
    teste::GravarBytes(pasta / "texto.xlsx", "codigo;descricao\r\n1;x\r\n");
    const C operacao[] = {C::Exportar, C::Selecionar, C::Importar, C::Previsualizar, C::RestaurarBackup};
    const auto habilitados = [&] {
        std::string r;
        for (C c : operacao) r += view.EstaHabilitado(c) ? '1' : '0';
        return r;
    };
    bool responder = false;
    view.AoPerguntar = [&](const TPergunta&) { return responder; };
    // Esc with nothing running changes nothing and shows nothing.
    tela->btnCancelarClick();
    EXPECT_TRUE(view.Boxes.empty());
    EXPECT_EQ(tela->Loading(), nullptr);
    // PainelLogo never takes the focus: a step that leaves it there moved nothing.
    const C semFoco = C::PainelLogo;
    const struct {
        const char* Passo;
        std::function<void()> Acao;
        bool Operacao;
        C Foco;
    } passos[] = {
        {"diálogo fechado sem arquivo",
         [&] {
             view.Planilha.clear();
             tela->spdBtnSelecionarClick();
         },
         false, semFoco},
        {"planilha escolhida",
         [&] {
             view.Planilha = planilha;
             tela->spdBtnSelecionarClick();
         },
         false, C::Previsualizar},
        {"pré-visualização", [&] { tela->spdBtnPrevisualizarClick(); }, true, C::Importar},
        {"importação recusada na pergunta",
         [&] {
             responder = false;
             tela->spdBtnImportarClick();
         },
         true, C::Importar},
        {"exportação com a planilha escolhida", [&] { tela->spdBtnIniciarExportacaoClick(); }, true, C::Exportar},
        {"importação",
         [&] {
             responder = true;
             tela->spdBtnImportarClick();
         },
         true, C::Selecionar},
        {"restauração recusada na pergunta",
         [&] {
             responder = false;
             std::error_code erro;
             for (const auto& e : fs::directory_iterator(pasta / "Varelo", erro))
                 if (e.path().filename().string().rfind("Backup_Produtos_", 0) == 0) view.Backup = e.path().string();
             ASSERT_FALSE(view.Backup.empty());
             tela->SMRestaurarBackupClick();
         },
         true, C::Selecionar},
        {"arquivo que não é planilha escolhido",
         [&] {
             view.Planilha = (pasta / "texto.xlsx").string();
             tela->spdBtnSelecionarClick();
         },
         false, C::Previsualizar},
        {"pré-visualização que falha", [&] { tela->spdBtnPrevisualizarClick(); }, true, C::Selecionar},
    };
    for (const auto& p : passos) {
        SCOPED_TRACE(p.Passo);
        view.Foco = semFoco;
        p.Acao();
        if (p.Operacao) {
            ASSERT_TRUE(tela->OperacaoEmAndamento());
            EXPECT_EQ(habilitados(), "00000");
            // Nothing else starts meanwhile, whatever reaches the presenter
            // (the files counted at the end say so).
            tela->spdBtnIniciarExportacaoClick();
            tela->spdBtnPrevisualizarClick();
            tela->spdBtnImportarClick();
            tela->SMRestaurarBackupClick();
            ASSERT_TRUE(Esperar());
        } else {
            EXPECT_FALSE(tela->OperacaoEmAndamento());
        }
        EXPECT_EQ(habilitados(), "11111");
        EXPECT_EQ(view.Foco, p.Foco);
    }
    EXPECT_EQ(Produto(940001), kImportado);
    EXPECT_EQ(Arquivos("Backup_Produtos_"), 1u);
    EXPECT_EQ(Arquivos("Exportacao_Produtos_"), 1u);
    EXPECT_TRUE(aplicacaoView.Erros.empty()) << aplicacaoView.Erros.front();
}

// A sheet that changes nothing: the preview says so and offers no "Importar";
// the panel's "Importar" asks nothing, writes no backup and says why.
TEST_P(TelaInicialNoServidor, PlanilhaQueNaoMudaNada) {
    const std::string planilha = Planilha({Muda("940001")});
    // Imported once (the preview's "Importar" goes straight on), the sheet
    // has nothing left to change.
    tela->PreviaImportar(planilha);
    ASSERT_TRUE(Esperar());
    ASSERT_EQ(Produto(940001), kImportado);
    ASSERT_EQ(Arquivos("Backup_Produtos_"), 1u);
    view.Boxes.clear();
    Escolher(planilha);
    view.AoPerguntar = [](const TPergunta&) { return true; };
    tela->spdBtnPrevisualizarClick();
    ASSERT_TRUE(Esperar());
    ASSERT_EQ(view.Previas.size(), 1u);
    const TPresenterFormPrevia& previa = *view.Previas[0];
    EXPECT_FALSE(previa.PodeImportar());
    EXPECT_NE(previa.TextoResumo().find(TextoPreviaSemAlteracoes), std::string::npos) << previa.TextoResumo();
    EXPECT_EQ(previa.Linhas(), 0u);

    tela->spdBtnImportarClick();
    ASSERT_TRUE(Esperar());
    EXPECT_TRUE(Boxes("Pergunta").empty());
    const auto mensagens = Boxes("Mensagem");
    ASSERT_EQ(mensagens.size(), 1u);
    EXPECT_EQ(mensagens[0].Texto.rfind(TextoPreviaSemAlteracoes, 0), 0u) << mensagens[0].Texto;
    EXPECT_EQ(Arquivos("Backup_Produtos_"), 1u);
    EXPECT_EQ(view.Texto(C::ProgressoTitulo), TextoImportacaoNaoRealizada);
}

// What the operator reads of a file that is no sheet, of a wrong header and of
// a wrong cell: where and what to do, that nothing changed, and the backup
// only where one was written. A preview's failure speaks of a preview.
TEST_P(TelaInicialNoServidor, MensagensDeFalha) {
    teste::GravarBytes(pasta / "texto.xlsx", "codigo;descricao\r\n1;x\r\n");
    Linha celulaRuim = Muda("940002");
    celulaRuim[23] = "abc";  // % ICMS PDV
    std::vector<Linha> cabecalho{teste::TitulosIMendes(), Muda("940001")};
    cabecalho[0][6] = "NCM Produto";
    teste::GravarPlanilhaTextos(pasta / "cabecalho.xlsx", cabecalho);
    const std::string celula = Planilha({Muda("940001"), celulaRuim}, "celula.xlsx");
    const struct {
        std::string Arquivo;
        bool Previa;
        const char* Titulo;
        std::string Inicio;
        std::string Contem;
    } casos[] = {
        {(pasta / "texto.xlsx").string(), false, TextoImportacaoFalhou, TextoFalhaLeituraImportacao,
         TextoDicaSalvarXlsx},
        {(pasta / "texto.xlsx").string(), true, TextoPreviaFalhou, TextoFalhaLeituraPrevia, TextoDicaSalvarXlsx},
        {(pasta / "cabecalho.xlsx").string(), false, TextoImportacaoFalhou,
         "Coluna NCM Produto não esperada na coluna G do cabeçalho (linha 1); o título esperado ali é \"NCM\"", ""},
        {celula, true, TextoPreviaFalhou,
         "'abc' is not a valid floating point value\r\nNa linha 3 da planilha, coluna X (\"% ICMS PDV\").", ""},
    };
    view.AoPerguntar = [](const TPergunta&) { return true; };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.Arquivo + (c.Previa ? " (prévia)" : ""));
        view.Boxes.clear();
        Escolher(c.Arquivo);
        c.Previa ? tela->spdBtnPrevisualizarClick() : tela->spdBtnImportarClick();
        ASSERT_TRUE(Esperar());
        const auto mensagens = Boxes("Mensagem");
        ASSERT_EQ(mensagens.size(), 1u);
        EXPECT_EQ(mensagens[0].Texto.rfind(c.Inicio, 0), 0u) << mensagens[0].Texto;
        EXPECT_NE(mensagens[0].Texto.find(c.Contem), std::string::npos) << mensagens[0].Texto;
        EXPECT_EQ(mensagens[0].Texto.find(TextoBackupGravado), std::string::npos) << mensagens[0].Texto;
        EXPECT_EQ(view.Texto(C::ProgressoTitulo), c.Titulo);
        EXPECT_EQ(Arquivos("Backup_Produtos_"), 0u);
    }

    // The wrong cell only shows once the import has written its backup
    // (the preview's "Importar" goes straight on): nothing changed, and the
    // backup is named.
    view.Boxes.clear();
    tela->PreviaImportar(celula);
    ASSERT_TRUE(Esperar());
    const auto mensagens = Boxes("Mensagem");
    ASSERT_EQ(mensagens.size(), 1u);
    EXPECT_EQ(mensagens[0].Texto.rfind("'abc' is not a valid floating point value\r\nNa linha 3 da planilha, coluna X "
                                       "(\"% ICMS PDV\").\r\nNenhum produto foi alterado.\r\nBackup gravado em " +
                                           (pasta / "Varelo" / "Backup_Produtos_").string(),
                                       0),
              0u)
        << mensagens[0].Texto;
    EXPECT_EQ(Arquivos("Backup_Produtos_"), 1u);
    EXPECT_EQ(Produto(940001), kIntocado);
}

// A backup folder that cannot be written (here a file where the folder should
// be): the preview still shows and says that its file could not be written;
// the import says that nothing changed and what to check, and names no
// temporary file.
TEST_P(TelaInicialNoServidor, PastaQueNaoPodeSerGravada) {
    const std::string planilha = Planilha({Muda("940001")});
    fs::remove_all(pasta / "Varelo");
    teste::GravarBytes(pasta / "Varelo", "x");
    Escolher(planilha);
    view.AoPerguntar = [](const TPergunta&) { return true; };
    tela->spdBtnPrevisualizarClick();
    ASSERT_TRUE(Esperar());
    ASSERT_EQ(view.Previas.size(), 1u);
    EXPECT_TRUE(view.Previas[0]->PodeImportar());
    const std::string arquivo = view.Previas[0]->TextoArquivoPrevia();
    EXPECT_EQ(arquivo.rfind(TextoPreviaSemArquivo, 0), 0u) << arquivo;
    EXPECT_NE(arquivo.find("Confira se a pasta "), std::string::npos) << arquivo;
    EXPECT_EQ(arquivo.find(".parcial"), std::string::npos) << arquivo;

    tela->spdBtnImportarClick();
    ASSERT_TRUE(Esperar());
    const auto mensagens = Boxes("Mensagem");
    ASSERT_EQ(mensagens.size(), 1u);
    const std::string& texto = mensagens[0].Texto;
    EXPECT_EQ(texto.rfind("Não foi possível gravar o backup dos produtos. Nenhum produto foi alterado.\r\n", 0), 0u)
        << texto;
    EXPECT_NE(texto.find("Confira se a pasta " + (pasta / "Varelo").string()), std::string::npos) << texto;
    EXPECT_EQ(texto.find(".parcial"), std::string::npos) << texto;
    EXPECT_EQ(Produto(940001), kIntocado);
}

}  // namespace
}  // namespace varelo
