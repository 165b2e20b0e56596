#include "presenter/Presenter.FormTelaInicial.h"

#include "controller/Controller.Operacoes.h"
#include "dao/DAO.Orbel.Produto.h"
#include "model/Model.Orbel.Usuario.h"
#include "platform/Exceptions.h"
#include "platform/Paths.h"
#include "platform/Text.h"
#include "presenter/Presenter.Aplicacao.h"
#include "presenter/Presenter.Despacho.h"
#include "presenter/Presenter.Mensagens.h"
#include "util/Util.Funcoes.h"
#include "util/Util.VariaveisGlobais.h"

#include <fmt/format.h>

#include <exception>
#include <system_error>

namespace varelo {

namespace {

using C = TControleTelaInicial;

// The line that an import's or a restore's completion adds: what was written
// and what changed, and where its report went.
std::string LinhaRelatorio(const TResultadoImportacao& r, const std::string& doArquivo) {
    std::string linha;
    if (r.Comparacao) {
        linha = "Produtos gravados: " + NumeroAgrupado(r.Resumo.ProdutosGravados) +
                "; produtos alterados: " + NumeroAgrupado(r.Comparacao->ProdutosAlterados) +
                "; códigos não encontrados: " + NumeroAgrupado(r.Comparacao->CodigosNaoEncontrados.size());
    }
    if (!r.ArquivoRelatorio.empty())
        linha += (linha.empty() ? "Relatório em " : "; relatório em ") + r.ArquivoRelatorio;
    if (r.Comparacao) {
        const std::string aviso = AvisoCodigosNaoEncontrados(*r.Comparacao, doArquivo);
        if (!aviso.empty()) linha += "\r\n" + aviso;
    }
    return linha;
}

// The panel's title while an operation runs, so that it never shows the
// last operation's end beside this one's steps.
const char* TituloEmAndamento(TOperacao operacao) {
    switch (operacao) {
        // The count before the import's question is the import's first step.
        case TOperacao::PreviaParaImportar:
        case TOperacao::Importacao: return "Importação em andamento";
        case TOperacao::Exportacao: return "Exportação em andamento";
        case TOperacao::PreviaImportacao: return "Pré-visualização em andamento";
        case TOperacao::PreviaRestauracao:
        case TOperacao::Restauracao: return "Restauração em andamento";
    }
    return "";
}

bool EhArquivo(const std::string& caminho) {
    std::error_code erro;
    return !Trim(caminho).empty() && std::filesystem::is_regular_file(CaminhoDeUtf8(caminho), erro);
}

}  // namespace

TPresenterFormTelaInicial::TPresenterFormTelaInicial(IViewFormTelaInicial& view, TPresenterAplicacao& aplicacao)
    : FView(view), FAplicacao(aplicacao) {
    FAplicacao.Registrar(this);
}

TPresenterFormTelaInicial::~TPresenterFormTelaInicial() {
    *FVivo = false;
    // The operation uses the data modules, which outlive the windows; it is
    // asked to stop and then waited for.
    if (FCancelamento) FCancelamento->Cancelar();
    if (FTrabalho.joinable()) FTrabalho.join();
}

void TPresenterFormTelaInicial::FormCreate() {
    FAplicacao.Protegido(Nome, [this] {
        FView.DefinirLegenda(std::string(TituloModulo) + " v" + VersaoExecutavel());
        FView.DefinirVisivel(C::Modulo, false);
    });
}

void TPresenterFormTelaInicial::FormShow() {
    FAplicacao.Protegido(Nome, [this] {
        if (!UsuarioLogado) throw Exception("Nenhum operador conectado");
        const TModelOrbelUsuario& o = *UsuarioLogado;
        const int32_t i = o.LojaSelecionada();
        if (i < 0 || static_cast<size_t>(i) >= o.Lojas().size()) {
            throw EArgumentOutOfRangeException(fmt::format("Índice da lista de lojas fora dos limites ({})", i));
        }
        const TModelOrbelLoja& s = *o.Lojas()[static_cast<size_t>(i)];
        FView.DefinirTexto(C::TituloLoja,
                           "Loja: " + std::to_string(s.Codigo()) + " - " + s.Nome() + " (" + s.Apelido() + ")");
        FView.DefinirTexto(C::TituloCNPJ, "CNPJ: " + s.CNPJ());
        FView.DefinirTexto(C::TituloUsuario, "Operador(a): " + std::to_string(o.Codigo()) + " - " + o.Nome());
        // The caption names the open database: a shop with several must see
        // which one it is about to change.
        if (!BancoSelecionado.empty()) {
            FView.DefinirLegenda(std::string(TituloModulo) + " v" + VersaoExecutavel() +
                                 " - Banco de dados: " + BancoSelecionado);
        }
        const auto logo = PastaErp() / ("logo" + SomenteNumeros(s.CNPJ()) + ".jpg");
        FView.DefinirVisivel(C::PainelLogo, FView.CarregarLogo(logo));
    });
}

bool TPresenterFormTelaInicial::FormClose() {
    if (FEmAndamento) {
        // Ending now would cut the backup or the update short. The notice
        // goes with the overlay when the operation ends; a box would outlive it.
        if (FLoading) {
            FLoading->Avisar(TextoAguardeOperacao);
            FLoading->View().Mostrar(true);
        } else {
            FView.MostrarMensagem(TextoAguardeOperacao);
        }
        return false;
    }
    FAplicacao.Encerrar();
    return true;
}

void TPresenterFormTelaInicial::SMIMendesClick() {
    FView.DefinirTexto(C::Modulo, TextoTituloModuloIMendes);
    FView.DefinirVisivel(C::Modulo, true);
    FView.DefinirVisivel(C::ColunaExportacao, true);
    FView.DefinirVisivel(C::ColunaImportacao, true);
    FView.DefinirVisivel(C::PainelExportacao, true);
    FView.DefinirVisivel(C::PainelImportar, true);
    // The keyboard starts at the first step: the export, or the sheet's choice.
    FView.Focar(C::Exportar);
}

void TPresenterFormTelaInicial::spdBtnSelecionarClick() {
    FAplicacao.Protegido(Nome, [this] {
        // Whether the dialog was confirmed or cancelled, the file highlighted
        // when it closes is the choice. Without one (nothing, or a folder) the
        // choice made before stays as it was, with its label and "Importar".
        const std::string destacado = FView.EscolherPlanilha(PastaErp());
        if (!EhArquivo(destacado)) return;
        FCaminho = destacado;
        FView.DefinirTexto(C::NomeArquivo, FCaminho);
        FView.DefinirVisivel(C::PainelBtnImportar, true);
        FView.DefinirVisivel(C::Atencao, false);
        // A new sheet starts afresh: the last operation's panel goes, and
        // the keyboard is on the next step.
        if (!FEmAndamento) FView.DefinirVisivel(C::PainelProgresso, false);
        FView.Focar(C::Previsualizar);
    });
}

void TPresenterFormTelaInicial::spdBtnImportarClick() {
    FAplicacao.Protegido(Nome, [this] {
        if (FEmAndamento || Trim(FCaminho).empty()) return;
        // The sheet is counted first, so that the question can say what the
        // import would write; nothing is written before the answer. The
        // choice stays until the import starts.
        FInicio = Agora();
        FView.DefinirVisivel(C::PainelProgresso, true);
        IniciarOperacao(TOperacao::PreviaParaImportar, FCaminho);
    });
}

void TPresenterFormTelaInicial::PreviaImportar(const std::string& caminho) {
    FAplicacao.Protegido(Nome, [&] {
        if (!FEmAndamento) ImportarArquivo(caminho);
    });
}

void TPresenterFormTelaInicial::ImportarArquivo(std::string caminho) {
    // The import works on the path of this moment, whatever is chosen later;
    // the choice is used up.
    FCaminho.clear();
    FInicio = Agora();
    FView.DefinirTexto(C::NomeArquivo, "");
    FView.DefinirVisivel(C::PainelBtnImportar, false);
    FView.DefinirVisivel(C::PainelProgresso, true);
    IniciarOperacao(TOperacao::Importacao, std::move(caminho));
}

void TPresenterFormTelaInicial::spdBtnPrevisualizarClick() {
    FAplicacao.Protegido(Nome, [this] {
        if (FEmAndamento || Trim(FCaminho).empty()) return;
        // The choice stays: "Importar" takes it afterwards, as does the dialog.
        FInicio = Agora();
        FView.DefinirVisivel(C::PainelProgresso, true);
        IniciarOperacao(TOperacao::PreviaImportacao, FCaminho);
    });
}

void TPresenterFormTelaInicial::SMRestaurarBackupClick() {
    FAplicacao.Protegido(Nome, [this] {
        if (FEmAndamento) return;
        // Only a file confirmed in the dialog is restored; cancelling restores nothing.
        const std::string backup = FView.EscolherBackup(CaminhoDeUtf8(TDAOOrbelProduto::PastaPadrao()));
        if (!EhArquivo(backup)) return;
        SMIMendesClick();
        FInicio = Agora();
        FView.DefinirVisivel(C::PainelProgresso, true);
        IniciarOperacao(TOperacao::PreviaRestauracao, backup);
    });
}

void TPresenterFormTelaInicial::spdBtnIniciarExportacaoClick() {
    FAplicacao.Protegido(Nome, [this] {
        if (FEmAndamento) return;
        ExportarDados();
    });
}

void TPresenterFormTelaInicial::ExportarDados() {
    FInicio = Agora();
    // A sheet chosen before keeps its "Pré-visualizar" and "Importar" (the
    // export does not use it up); they are disabled while the export runs.
    FView.DefinirVisivel(C::PainelBtnImportar, !Trim(FCaminho).empty());
    FView.DefinirVisivel(C::PainelProgresso, true);
    IniciarOperacao(TOperacao::Exportacao, FCaminhoArquivoOutput);
}

void TPresenterFormTelaInicial::btnCancelarClick() {
    FAplicacao.Protegido(Nome, [this] {
        // Only the running operation can be cancelled.
        if (FEmAndamento && FLoading) FLoading->btnCancelarClick();
    });
}

void TPresenterFormTelaInicial::ExibirLoading(bool acompanhar) {
    // One overlay for the whole session, made at the first operation. A
    // failure while it prepares itself reaches the error box; the overlay is
    // still shown and the work goes on.
    if (!FLoading) FLoading = &FView.Sobreposicao();
    if (acompanhar) {
        FLoading->IniciarAcompanhamento(FCancelamento);
    } else {
        FLoading->EncerrarAcompanhamento();
    }
    FLoading->View().Mostrar(FLoading->OfereceCancelar());
}

void TPresenterFormTelaInicial::FecharLoading() {
    if (FLoading) FLoading->View().Esconder();
}

void TPresenterFormTelaInicial::SepararOperacoes(bool emAndamento) {
    // One operation at a time: the connection serves one at a time.
    FEmAndamento = emAndamento;
    for (C c : {C::Exportar, C::Selecionar, C::Importar, C::Previsualizar, C::RestaurarBackup})
        FView.DefinirHabilitado(c, !emAndamento);
}

void TPresenterFormTelaInicial::DefinirProgresso(const std::string& titulo, const std::string& subtitulo) {
    FView.DefinirTexto(C::ProgressoTitulo, titulo);
    FView.DefinirTexto(C::ProgressoSubtitulo, subtitulo);
}

void TPresenterFormTelaInicial::Concluir(const TConclusao& conclusao, bool textoNoPainel) {
    FFim = Agora();
    const std::string tempo = std::string(TextoTempoExecucao) + TempoDecorrido(FInicio, FFim);
    DefinirProgresso(conclusao.Titulo, textoNoPainel ? tempo + "\r\n" + conclusao.Texto : tempo);
    // The work is done: the overlay no longer says that it runs, nor offers
    // to cancel it, while the dialog is open.
    if (FLoading) FLoading->Concluido();
    FecharLoading();
    TConclusao c = conclusao;
    c.Texto = conclusao.Texto.empty() ? tempo : tempo + "\r\n" + conclusao.Texto;
    FView.MostrarConclusao(c);
}

void TPresenterFormTelaInicial::IniciarOperacao(TOperacao operacao, std::string caminho) {
    SepararOperacoes(true);
    DefinirProgresso(TituloEmAndamento(operacao), "");
    // Everything but the export reports its progress and can be cancelled
    // until its commit starts.
    const bool acompanhar = operacao != TOperacao::Exportacao;
    FCancelamento = acompanhar ? std::make_shared<TCancelamento>() : nullptr;
    FAplicacao.Protegido(Nome, [&] { ExibirLoading(acompanhar); });
    IPresenterDespacho& despacho = FAplicacao.Despacho();
    TOpcoesOperacao opcoes;
    opcoes.AoPasso = [this, &despacho](const std::string& texto) {
        despacho.Executar([&] {
            FView.DefinirTexto(C::ProgressoSubtitulo, texto);
            if (FLoading) FLoading->DefinirPasso(texto);
        });
    };
    if (acompanhar && FLoading) opcoes.AoProgresso = FLoading->AoProgresso();
    opcoes.Cancelamento = FCancelamento.get();
    if (FTrabalho.joinable()) FTrabalho.join();
    FTrabalho = std::thread([this, &despacho, vivo = FVivo, operacao, caminho = std::move(caminho), opcoes,
                             cancelamento = FCancelamento] {
        auto fim = std::make_shared<TFimOperacao>();
        fim->Operacao = operacao;
        fim->Caminho = caminho;
        try {
            switch (operacao) {
                case TOperacao::Importacao: {
                    fim->Resultado = ExecutarImportacao(caminho, opcoes);
                    despacho.Executar([&] {
                        Concluir(
                            {"Importação", TextoImportacaoConcluida, LinhaRelatorio(fim->Resultado, "da planilha")});
                    });
                    break;
                }
                case TOperacao::Exportacao:
                    fim->Exportacao = ExecutarExportacao(opcoes.AoPasso);
                    despacho.Executar([&] {
                        Concluir({"Exportação", TextoExportacaoConcluida, LinhaExportacao(fim->Exportacao)}, true);
                    });
                    break;
                case TOperacao::PreviaImportacao: fim->Previa = ExecutarPreviaImportacao(caminho, opcoes); break;
                case TOperacao::PreviaParaImportar:
                    fim->Previa = ExecutarPreviaImportacao(caminho, opcoes, true);
                    break;
                case TOperacao::PreviaRestauracao: fim->Previa = ExecutarPreviaRestauracao(caminho, opcoes); break;
                case TOperacao::Restauracao: {
                    fim->Resultado = ExecutarRestauracao(caminho, opcoes);
                    despacho.Executar([&] {
                        Concluir(
                            {"Restauração", TextoRestauracaoConcluida, LinhaRelatorio(fim->Resultado, "do backup")});
                    });
                    break;
                }
            }
        } catch (const Exception& e) {
            // A cancel ends the work as a failure does, but it is no fault:
            // the operator asked for it. After a backup it comes wrapped,
            // keeping its kind.
            fim->Falhou = true;
            fim->Cancelada = e.KindName() == "EOperacaoCancelada";
            fim->Mensagem = MensagemDe(e);
        } catch (const std::exception& e) {
            fim->Falhou = true;
            fim->Mensagem = MensagemDe(e);
        } catch (...) {
            fim->Falhou = true;
            fim->Mensagem = TextoFalhaDesconhecida;
        }
        try {
            despacho.Executar([this] { FecharLoading(); });
        } catch (...) {
        }
        despacho.Postar([this, vivo, fim] {
            if (*vivo) FAplicacao.Protegido(Nome, [&] { FimOperacao(*fim); });
        });
    });
}

void TPresenterFormTelaInicial::FimOperacao(const TFimOperacao& fim) {
    if (FTrabalho.joinable()) FTrabalho.join();
    SepararOperacoes(false);
    FCancelamento.reset();
    if (fim.Falhou) {
        // The panel no longer reads as if the last step still ran: it says
        // what failed, or that it was cancelled, in the words of the box.
        const char* titulo = TextoCancelada;
        if (!fim.Cancelada) {
            switch (fim.Operacao) {
                case TOperacao::PreviaParaImportar:
                case TOperacao::Importacao: titulo = TextoImportacaoFalhou; break;
                case TOperacao::Exportacao: titulo = TextoExportacaoFalhou; break;
                case TOperacao::PreviaImportacao: titulo = TextoPreviaFalhou; break;
                // To the operator the restore's preview is the restore's first step.
                case TOperacao::PreviaRestauracao:
                case TOperacao::Restauracao: titulo = TextoRestauracaoFalhou; break;
            }
        }
        DefinirProgresso(titulo, fim.Mensagem);
        FView.MostrarMensagem(fim.Mensagem);
        FocarProximoPasso(fim.Operacao, !fim.Cancelada);
        return;
    }
    if (fim.Operacao == TOperacao::PreviaImportacao) AbrirPrevia(fim);
    if (fim.Operacao == TOperacao::PreviaRestauracao) ConfirmarRestauracao(fim);
    if (fim.Operacao == TOperacao::PreviaParaImportar) ConfirmarImportacao(fim);
    FocarProximoPasso(fim.Operacao);
}

void TPresenterFormTelaInicial::FocarProximoPasso(TOperacao operacao, bool falhou) {
    // After each box or dialog the keyboard is where the operator goes on:
    // a sheet still chosen is previewed or imported next; after an export
    // (or when no sheet is chosen) the next step is where the last one was.
    // A sheet that failed is mended and chosen again. A skin whose window is
    // not active yet gives this focus when it is.
    if (FEmAndamento) return;
    const bool planilha = !Trim(FCaminho).empty() &&
                          !(falhou && (operacao == TOperacao::PreviaImportacao ||
                                       operacao == TOperacao::PreviaParaImportar || operacao == TOperacao::Importacao));
    switch (operacao) {
        case TOperacao::PreviaImportacao:
        case TOperacao::PreviaParaImportar: FView.Focar(planilha ? C::Importar : C::Selecionar); break;
        case TOperacao::Exportacao: FView.Focar(C::Exportar); break;
        case TOperacao::Importacao:
        case TOperacao::PreviaRestauracao:
        case TOperacao::Restauracao: FView.Focar(planilha ? C::Previsualizar : C::Selecionar); break;
    }
}

void TPresenterFormTelaInicial::AbrirPrevia(const TFimOperacao& fim) {
    FFim = Agora();
    DefinirProgresso(TextoPreviaConcluida, std::string(TextoTempoExecucao) + TempoDecorrido(FInicio, FFim));
    FView.AbrirPrevia(std::make_shared<TPresenterFormPrevia>(fim.Caminho, fim.Previa.ArquivoPrevia,
                                                             fim.Previa.Comparacao, fim.Previa.FalhaArquivoPrevia));
}

std::string TPresenterFormTelaInicial::TextoPerguntaRestauracao(const std::string& caminho,
                                                                const TResultadoPrevia& previa) {
    const TComparacao vazia;
    const TComparacao& c = previa.Comparacao ? *previa.Comparacao : vazia;
    const size_t ausentes = c.CodigosNaoEncontrados.size();
    std::string texto = "Arquivo: " + caminho + "\r\nData do backup: " + DataDoBackup(caminho) +
                        "\r\nProdutos que serão gravados: " + NumeroAgrupado(c.ProdutosAlterados + c.ProdutosIguais) +
                        "\r\nProdutos que serão alterados: " + NumeroAgrupado(c.ProdutosAlterados) +
                        "\r\nProdutos já iguais: " + NumeroAgrupado(c.ProdutosIguais) +
                        "\r\nCódigos do backup que não existem neste banco: " + NumeroAgrupado(ausentes);
    if (ausentes > 0) {
        texto +=
            "\r\n\r\nAtenção: " + NumeroAgrupado(ausentes) +
            (ausentes == 1 ? " código deste backup não existe" : " códigos deste backup não existem") +
            " neste banco de dados. Um backup de outro banco de dados é suspeito: confira se este é o arquivo certo "
            "antes de restaurar.";
    }
    if (!previa.ArquivoPrevia.empty()) texto += "\r\n\r\nPrévia gravada em " + previa.ArquivoPrevia;
    if (!previa.FalhaArquivoPrevia.empty())
        texto += std::string("\r\n\r\n") + TextoPreviaSemArquivo + previa.FalhaArquivoPrevia;
    return texto;
}

std::string TPresenterFormTelaInicial::TextoPerguntaImportacao(const std::string& caminho,
                                                               const TResultadoPrevia& previa) {
    const TComparacao vazia;
    const TComparacao& c = previa.Comparacao ? *previa.Comparacao : vazia;
    std::string texto =
        "Planilha: " + caminho +
        "\r\nProdutos que serão gravados: " + NumeroAgrupado(c.ProdutosAlterados + c.ProdutosIguais) +
        "\r\nProdutos que serão alterados: " + NumeroAgrupado(c.ProdutosAlterados) +
        "\r\nProdutos já iguais: " + NumeroAgrupado(c.ProdutosIguais) +
        "\r\nCódigos da planilha que não existem neste banco: " + NumeroAgrupado(c.CodigosNaoEncontrados.size());
    if (!c.CodigosRepetidos.empty())
        texto +=
            "\r\nCódigos repetidos na planilha (vale a última linha): " + NumeroAgrupado(c.CodigosRepetidos.size());
    if (const std::string aviso = AvisoCodigosNaoEncontrados(c, "da planilha"); !aviso.empty())
        texto += "\r\n\r\n" + aviso;
    return texto;
}

void TPresenterFormTelaInicial::ConfirmarImportacao(const TFimOperacao& fim) {
    const TComparacao vazia;
    const TComparacao& c = fim.Previa.Comparacao ? *fim.Previa.Comparacao : vazia;
    const std::string texto = TextoPerguntaImportacao(fim.Caminho, fim.Previa);
    if (c.ProdutosAlterados == 0) {
        // Nothing to write: no backup, no question.
        DefinirProgresso(TextoImportacaoNaoRealizada, TextoNenhumProdutoAlterado);
        FView.MostrarMensagem(std::string(TextoPreviaSemAlteracoes) + " Nada foi importado.\r\n\r\n" + texto);
        return;
    }
    // While the question waits, the panel says so, not the count's last
    // step. The default button is the one that writes nothing: importing
    // needs a click or Alt+I.
    DefinirProgresso("Importação aguardando confirmação", "");
    if (!FView.Confirmar({"Importação", "Importar a planilha?",
                          texto +
                              "\r\n\r\nAntes de importar, um backup das informações fiscais de todos os produtos "
                              "será gravado na pasta " +
                              TDAOOrbelProduto::PastaPadrao() + ".",
                          "&Importar", "&Cancelar", false})) {
        DefinirProgresso(TextoImportacaoNaoRealizada, TextoNenhumProdutoAlterado);
        return;
    }
    ImportarArquivo(fim.Caminho);
}

void TPresenterFormTelaInicial::ConfirmarRestauracao(const TFimOperacao& fim) {
    FFim = Agora();
    const TComparacao vazia;
    const TComparacao& c = fim.Previa.Comparacao ? *fim.Previa.Comparacao : vazia;
    if (c.ProdutosAlterados == 0) {
        // Nothing will be written: the counts say what is already so, not
        // what a restore would write.
        DefinirProgresso(TextoRestauracaoNaoRealizada, TextoNenhumProdutoAlterado);
        std::string aviso =
            "Este backup não altera nenhum produto deste banco de dados; nada foi restaurado.\r\n\r\n"
            "Arquivo: " +
            fim.Caminho + "\r\nData do backup: " + DataDoBackup(fim.Caminho) +
            "\r\nProdutos do backup já iguais neste banco: " + NumeroAgrupado(c.ProdutosIguais) +
            "\r\nCódigos do backup que não existem neste banco: " + NumeroAgrupado(c.CodigosNaoEncontrados.size());
        if (const std::string a = AvisoCodigosNaoEncontrados(c, "do backup"); !a.empty()) aviso += "\r\n\r\n" + a;
        FView.MostrarMensagem(aviso);
        return;
    }
    std::string texto = TextoPerguntaRestauracao(fim.Caminho, fim.Previa);
    texto += "\r\n\r\nAntes de restaurar, um novo backup dos produtos será gravado.";
    // While the question waits, the panel speaks of this restore alone.
    DefinirProgresso("Restauração aguardando confirmação", "");
    // The default button is the one that writes nothing: restoring needs a
    // click or Alt+R.
    if (!FView.Confirmar({"Restauração", "Restaurar o backup?", texto, "&Restaurar", "&Cancelar", false})) {
        DefinirProgresso(TextoRestauracaoNaoRealizada, TextoNenhumProdutoAlterado);
        return;
    }
    FInicio = Agora();
    IniciarOperacao(TOperacao::Restauracao, fim.Caminho);
}

}  // namespace varelo
