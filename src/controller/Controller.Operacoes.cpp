#include "controller/Controller.Operacoes.h"

#include "controller/Controller.Comparacao.Calculo.h"
#include "controller/Controller.IMendes.Conversao.h"
#include "controller/Controller.IMendes.Produto.h"
#include "controller/Controller.Importacao.Sequencia.h"
#include "controller/Controller.Orbel.Produto.h"
#include "dao/DAO.Orbel.Conexao.h"
#include "dao/DAO.Orbel.Produto.Csv.h"
#include "dao/DAO.Orbel.Produto.h"
#include "model/Model.Orbel.Loja.h"
#include "model/Model.Orbel.Usuario.h"
#include "platform/Paths.h"
#include "util/Util.Funcoes.h"
#include "util/Util.VariaveisGlobais.h"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <future>
#include <optional>
#include <thread>

namespace varelo {

// Ctrl+C asks for a cancel from a signal handler, where only lock-free
// atomics may be touched.
static_assert(std::atomic<int>::is_always_lock_free);

bool TCancelamento::Cancelar() {
    int esperado = kLivre;
    if (FEstado.compare_exchange_strong(esperado, kPedido)) return true;
    return esperado == kPedido;
}

void TCancelamento::Verificar() const {
    if (FEstado.load() == kPedido) throw EOperacaoCancelada();
}

void TCancelamento::IniciarCommit() {
    int esperado = kLivre;
    if (!FEstado.compare_exchange_strong(esperado, kCommit) && esperado == kPedido) throw EOperacaoCancelada();
}

EImportacaoAposBackup::EImportacaoAposBackup(const std::exception& causa, std::string arquivoBackup,
                                             bool produtosGravados)
    : Exception(MensagemDe(causa) + (produtosGravados ? "" : std::string("\r\n") + TextoNenhumProdutoAlterado) +
                "\r\n" + TextoBackupGravado + arquivoBackup),
      FKindName(KindNameOf(causa)),
      FArquivoBackup(std::move(arquivoBackup)) {}

std::string DicaPastaGravavel() {
    return "Confira se a pasta " + TDAOOrbelProduto::PastaPadrao() +
           " existe e se o seu usuário pode gravar nela (peça ajuda ao responsável pela informática).";
}

namespace {

TDAOOrbelProduto& Dao() {
    if (!DAOOrbelProduto) throw Exception("O módulo de produtos não foi criado");
    return *DAOOrbelProduto;
}

// A preview's file that cannot be written does not hide the preview.
void GravarPrevia(TResultadoPrevia& r, const char* prefixo, const char* titulo, const std::string& origem) {
    try {
        r.ArquivoPrevia = GravarComparacaoCsv(prefixo, titulo, origem, *r.Comparacao);
    } catch (const EInOutError& e) {
        r.FalhaArquivoPrevia = MensagemDe(e) + "\r\n" + DicaPastaGravavel();
    }
}

// Every operation starts here, before its first statement: a connection that
// the server closed since the last one (a restart overnight) opens again.
void PrepararConexao() {
    if (DAOOrbelConexao) DAOOrbelConexao->ConexaoParaOperacao();
}

// Tells the step and the counts, and checks for a cancel at each telling.
class TAndamento {
public:
    explicit TAndamento(const TOpcoesOperacao& opcoes) : FOpcoes(opcoes) {}

    void Passo(const char* texto) {
        FProgresso.Passo = texto;
        if (FOpcoes.AoPasso) FOpcoes.AoPasso(texto);
        Avisar();
    }
    void LinhasLidas(size_t lidas, size_t total) {
        FProgresso.LinhasLidas = lidas;
        FProgresso.TotalLinhas = total;
        Avisar();
    }
    void TotalProdutos(size_t total) {
        FProgresso.ProdutosGravados = 0;
        FProgresso.TotalProdutos = total;
        Avisar();
    }
    void ProdutosGravados(size_t feitos) {
        FProgresso.ProdutosGravados = feitos;
        Avisar();
        Verificar();
    }
    void Verificar() const {
        if (FOpcoes.Cancelamento) FOpcoes.Cancelamento->Verificar();
    }
    // From here on a cancel is refused.
    void IniciarCommit() {
        if (FOpcoes.Cancelamento) FOpcoes.Cancelamento->IniciarCommit();
    }

private:
    void Avisar() {
        if (FOpcoes.AoProgresso) FOpcoes.AoProgresso(FProgresso);
    }
    const TOpcoesOperacao& FOpcoes;
    TProgresso FProgresso;
};

// What an update is about to write, and where each row came from.
struct TGravacao {
    db::TLinhasCompactas Linhas{TDAOOrbelProduto::NomesAtualizacao()};
    std::vector<size_t> Origem;
    size_t LinhasLidas = 0;
    size_t LinhasIgnoradas = 0;
};

// The sheet read, mapped and converted line by line on a thread of its own,
// while the caller does something else (the backup); Esperar tells the lines
// read meanwhile and takes a cancel.
class TLeituraPlanilha {
public:
    // With `partes`, the rows are handed over there as they come.
    TLeituraPlanilha(const std::string& caminho, const TOpcoesOperacao& opcoes, TPartesLidas* partes = nullptr,
                     bool previa = false) {
        TCancelamento* cancelamento = opcoes.Cancelamento;
        FFuturo = std::async(std::launch::async, [this, caminho, cancelamento, partes, previa] {
            TOpcoesLeitura leitura;
            leitura.Previa = previa;
            leitura.AoCabecalho = [this] { FCabecalhoCerto.store(true); };
            return LerEConverterPlanilha(
                caminho,
                [this, cancelamento](size_t lidas) {
                    FLidas.store(lidas);
                    if ((cancelamento && cancelamento->Pedido()) || FAbandonada.load()) throw EOperacaoCancelada();
                },
                partes, leitura);
        });
    }
    // A reading nobody waits for any more (the backup failed) stops at its
    // next telling instead of reading the rest of a large sheet.
    ~TLeituraPlanilha() {
        FAbandonada.store(true);
        if (FFuturo.valid()) FFuturo.wait();
    }
    TLeituraPlanilha(const TLeituraPlanilha&) = delete;
    TLeituraPlanilha& operator=(const TLeituraPlanilha&) = delete;

    // Waits until the workbook opened and its header was found right, or the
    // reading ended; a reading that ended otherwise raises its failure here,
    // so that a file that is no sheet fails before anything is written.
    void EsperarCabecalho(TAndamento& andamento) {
        while (!FCabecalhoCerto.load()) {
            if (FFuturo.wait_for(std::chrono::milliseconds(20)) == std::future_status::ready) {
                if (!FCabecalhoCerto.load()) FPronta.emplace(FFuturo.get());
                return;
            }
            andamento.Verificar();
        }
    }

    // `enquantoLe`, when given, runs over and over while the sheet is read
    // (it waits a little itself).
    TGravacao Esperar(TAndamento& andamento, const std::function<void()>& enquantoLe = {}) {
        const auto espera = std::chrono::milliseconds(enquantoLe ? 0 : 100);
        while (!FPronta && FFuturo.wait_for(espera) != std::future_status::ready) {
            if (enquantoLe) enquantoLe();
            andamento.LinhasLidas(FLidas.load(), 0);
            andamento.Verificar();
        }
        TPlanilhaConvertida p = FPronta ? std::move(*FPronta) : FFuturo.get();
        andamento.LinhasLidas(p.Resumo.LinhasLidas, p.Resumo.LinhasLidas);
        andamento.Verificar();
        TGravacao g;
        g.Linhas = std::move(p.Linhas);
        g.Origem = std::move(p.Origem);
        g.LinhasLidas = p.Resumo.LinhasLidas;
        g.LinhasIgnoradas = p.Resumo.LinhasIgnoradas;
        return g;
    }

private:
    std::atomic<size_t> FLidas{0};
    std::atomic<bool> FAbandonada{false};
    std::atomic<bool> FCabecalhoCerto{false};
    std::optional<TPlanilhaConvertida> FPronta;  // taken by EsperarCabecalho
    std::future<TPlanilhaConvertida> FFuturo;
};

// A refused backup's column as the window names it, the table's name beside:
// "coluna 16 ("% ICMS PDV", icms_saida)".
std::string ComRotuloDaColuna(std::string mensagem) {
    for (size_t k = 0; k < kColunasFiscais; ++k) {
        const std::string nome = std::string("(") + ColunasFiscais()[k] + "): ";
        const size_t p = mensagem.find(nome);
        if (p == std::string::npos) continue;
        return mensagem.replace(p, nome.size(), "(\"" + RotuloColunaFiscal(k) + "\", " + ColunasFiscais()[k] + "): ");
    }
    return mensagem;
}

TGravacao LerBackup(const std::string& caminho, TAndamento& andamento) {
    TBackupLido lido = [&] {
        try {
            return LerBackupCsv(CaminhoDeUtf8(caminho), FormatSettings(), [&](size_t lidas) {
                andamento.LinhasLidas(lidas, 0);
                andamento.Verificar();
            });
        } catch (const EOperacaoCancelada&) {
            throw;
        } catch (const EInOutError&) {
            throw;
        } catch (const Exception& e) {
            throw Exception(ComRotuloDaColuna(MensagemDe(e)));
        }
    }();
    TGravacao g;
    g.Linhas = std::move(lido.Linhas);
    g.Origem = std::move(lido.LinhasArquivo);
    g.LinhasLidas = g.Linhas.Tamanho();
    andamento.LinhasLidas(g.LinhasLidas, g.LinhasLidas);
    return g;
}

// An update's comparison (`paraAtualizar`) keeps no unpacked products: only a
// preview's window shows them, and inside the update they would sit beside
// its packed rows at its peak.
std::shared_ptr<TComparacao> Comparar(const TGravacao& g, bool paraAtualizar) {
    auto c = std::make_shared<TComparacao>(
        CompararComProdutos(g.Linhas, g.Origem, paraAtualizar, paraAtualizar ? 0 : kProdutosAlteradosEmMemoria));
    c->LinhasLidas = g.LinhasLidas;
    c->LinhasIgnoradas = g.LinhasIgnoradas;
    return c;
}

// Measures what the update changes inside its transaction, writes it, and
// commits unless a cancel came first. With `carga`, whose first `carregadas`
// rows are loaded already, the rest is loaded first and the update applies it.
std::shared_ptr<TComparacao> Gravar(const TGravacao& g, TAndamento& andamento, db::TCargaPorChave* carga = nullptr,
                                    size_t carregadas = 0) {
    std::shared_ptr<TComparacao> comparacao;
    const size_t n = g.Linhas.Tamanho();
    if (carga) {
        // Staging rows touch no product: nothing is told as written yet.
        for (size_t inicio = carregadas; inicio < n; inicio += db::LinhasPorParte) {
            Dao().CarregarParte(*carga, g.Linhas.Parte(inicio, std::min(n, inicio + db::LinhasPorParte)));
            andamento.Verificar();
        }
    }
    // The counts the operator reads are of products that exist: a row whose
    // code is not in `produtos` writes nothing, and a sheet of another shop
    // would otherwise read as written.
    const size_t chave = g.Linhas.IndiceDe("codigo");
    size_t existentes = 0, linhasVistas = 0, linhasExistentes = 0;
    auto gravados = [&](size_t feitos) {
        for (; linhasVistas < std::min(feitos, n); ++linhasVistas) {
            const int32_t codigo = g.Linhas.Valor(linhasVistas, chave).AsInteger();
            if (!std::binary_search(comparacao->CodigosNaoEncontrados.begin(), comparacao->CodigosNaoEncontrados.end(),
                                    codigo))
                ++linhasExistentes;
        }
        // A repeated code is one product, written once more.
        andamento.ProdutosGravados(std::min(linhasExistentes, existentes));
    };
    TOpcoesGravacao opcoes;
    opcoes.Carregada = carga;
    opcoes.NaTransacao = [&] {
        comparacao = Comparar(g, true);
        existentes = comparacao->ProdutosAlterados + comparacao->ProdutosIguais;
        andamento.TotalProdutos(existentes);
        andamento.Verificar();
    };
    opcoes.AoLote = [&](size_t feitos) { gravados(feitos); };
    opcoes.AntesDoCommit = [&] { andamento.IniciarCommit(); };
    Dao().AtualizarValores(g.Linhas, opcoes);
    if (comparacao) andamento.ProdutosGravados(existentes);
    return comparacao;
}

// A failure after the commit: the products were written.
class ERelatorioNaoGravado : public Exception {
public:
    using Exception::Exception;
};

std::string NomeDoArquivo(const std::string& caminho) { return std::filesystem::path(caminho).filename().string(); }

// The report of a committed update. A report that cannot be written does not
// undo the update: the failure says that the products were written.
std::string GravarRelatorio(const char* prefixo, const char* titulo, const std::string& origem, TComparacao& comparacao,
                            const TResultadoImportacao& r) {
    comparacao.ArquivoBackup = NomeDoArquivo(r.ArquivoBackup);
    try {
        // Named with the backup's moment: the two files of one run go together.
        return GravarComparacaoCsv(prefixo, titulo, origem, comparacao, r.MomentoBackup);
    } catch (const std::exception& e) {
        throw ERelatorioNaoGravado("Os produtos foram gravados, mas o relatório não pôde ser escrito: " +
                                   MensagemDe(e));
    }
}

// The backup, then `trabalho`; a failure after the backup carries its name,
// except a cancel, which says itself that nothing changed.
template <class F>
TResultadoImportacao ComBackup(TAndamento& andamento, F&& trabalho) {
    TResultadoImportacao r;
    andamento.Passo(TextoPassoBackup);
    try {
        r.ArquivoBackup = TControllerOrbelProduto::New()->ExportarProdutos("", true)->UltimoArquivo();
        r.MomentoBackup = Dao().UltimoMomento();
    } catch (const EInOutError& e) {
        // A folder the operator cannot write to: what happened, that nothing
        // changed, and what to look at.
        throw Exception(std::string("Não foi possível gravar o backup dos produtos. ") + TextoNenhumProdutoAlterado +
                        "\r\n" + MensagemDe(e) + "\r\n" + DicaPastaGravavel());
    }
    try {
        trabalho(r);
    } catch (const EOperacaoCancelada&) {
        EOperacaoCancelada cancelada(r.ArquivoBackup);
        throw cancelada;
    } catch (const ERelatorioNaoGravado& e) {
        throw EImportacaoAposBackup(e, r.ArquivoBackup, true);
    } catch (const std::exception& e) {
        throw EImportacaoAposBackup(e, r.ArquivoBackup);
    }
    return r;
}

// Who works where, for the log: the database and the operator with his store.
std::string Contexto() {
    std::string r = "banco " + (BancoSelecionado.empty() ? std::string("(não escolhido)") : BancoSelecionado);
    if (UsuarioLogado) {
        r += ", operador " + UsuarioLogado->Usuario();
        const auto indice = UsuarioLogado->LojaSelecionada();
        if (indice >= 0 && static_cast<size_t>(indice) < UsuarioLogado->Lojas().size())
            r += ", loja " + std::to_string(UsuarioLogado->Lojas()[static_cast<size_t>(indice)]->Codigo());
    }
    return r;
}

std::string Contagens(const TComparacao& c, bool previa) {
    return fmt::format(
        "{} linhas lidas, {} ignoradas (status \"P\"), {} produtos {}, {} já iguais, {} códigos repetidos, {} "
        "códigos não encontrados",
        c.LinhasLidas, c.LinhasIgnoradas, c.ProdutosAlterados, previa ? "mudariam" : "alterados", c.ProdutosIguais,
        c.CodigosRepetidos.size(), c.CodigosNaoEncontrados.size());
}

std::string FimDe(const TResultadoImportacao& r) {
    std::string t = fmt::format("{} produtos gravados", r.Resumo.ProdutosGravados);
    if (r.Comparacao) t += ", " + Contagens(*r.Comparacao, false);
    return t + "; backup " + r.ArquivoBackup + "; relatório " + r.ArquivoRelatorio;
}

std::string FimDe(const TResultadoPrevia& r) {
    return (r.Comparacao ? Contagens(*r.Comparacao, true) : std::string()) + "; prévia " + r.ArquivoPrevia;
}

std::string FimDe(const TResultadoExportacao& r) {
    return fmt::format("{} produtos exportados; arquivo {}", r.Produtos, r.Arquivo);
}

// Each operation's start and end in the log, with what it worked on, what it
// wrote, how long it took, and a failure's full message.
template <class F>
auto Registrado(const char* operacao, const std::string& origem, F&& trabalho) -> decltype(trabalho()) {
    const TDateTime inicio = Agora();
    GravarLog(EmUmaLinha(std::string(operacao) + " iniciada: " + (origem.empty() ? "" : origem + "; ") + Contexto()));
    try {
        auto r = trabalho();
        GravarLog(
            EmUmaLinha(std::string(operacao) + " concluída em " + TempoDecorrido(inicio, Agora()) + ": " + FimDe(r)));
        return r;
    } catch (const EOperacaoCancelada& e) {
        GravarLog(EmUmaLinha(std::string(operacao) + " cancelada após " + TempoDecorrido(inicio, Agora()) + ": " +
                             MensagemDe(e) +
                             (e.ArquivoBackup().empty() ? std::string() : "; backup " + e.ArquivoBackup())));
        throw;
    } catch (const std::exception& e) {
        GravarLog(EmUmaLinha(std::string(operacao) + " falhou após " + TempoDecorrido(inicio, Agora()) + ": (" +
                             KindNameOf(e) + ") " + MensagemDe(e)));
        throw;
    }
}

}  // namespace

TResultadoImportacao ExecutarImportacao(const std::string& ACaminhoArquivo, const TAoPasso& aoPasso) {
    TOpcoesOperacao opcoes;
    opcoes.AoPasso = aoPasso;
    return ExecutarImportacao(ACaminhoArquivo, opcoes);
}

TResultadoImportacao ExecutarImportacao(const std::string& ACaminhoArquivo, const TOpcoesOperacao& opcoes) {
    return Registrado("Importação", "planilha " + ACaminhoArquivo, [&] {
        PrepararConexao();
        TAndamento andamento(opcoes);
        // The sheet is read while the backup is written: reading touches no
        // database, and nothing is written before the backup is whole. A failed
        // backup is reported before anything the sheet may have.
        TPartesLidas partes;
        TLeituraPlanilha leitura(ACaminhoArquivo, opcoes, &partes);
        // A file that is no workbook, or whose header is wrong, leaves no backup.
        andamento.Passo(TextoPassoVerificacao);
        leitura.EsperarCabecalho(andamento);
        return ComBackup(andamento, [&](TResultadoImportacao& r) {
            andamento.Verificar();
            andamento.Passo(TextoPassoImportacao);
            // On MariaDB the update's staging table is loaded while the rest of
            // the sheet is read, a whole part at a time. It touches no product;
            // a row it refuses fails the import only once the sheet is read,
            // since a fault of the sheet would have come first.
            const auto carga = Dao().CriarCarga();
            size_t carregadas = 0;
            uint64_t geracao = 0;
            std::exception_ptr falhaDaCarga;
            auto carregar = [&] {
                if (falhaDaCarga) return std::this_thread::sleep_for(std::chrono::milliseconds(100));
                TPartesLidas::TParte parte = partes.Proxima(carregadas, geracao, std::chrono::milliseconds(100));
                if (parte.Recomecou && carregadas > 0) {
                    carga->Esvaziar();
                    carregadas = 0;
                }
                if (!parte.Linhas) return;
                try {
                    Dao().CarregarParte(*carga, *parte.Linhas);
                    carregadas += parte.Linhas->Tamanho();
                } catch (...) {
                    falhaDaCarga = std::current_exception();
                }
            };
            const TGravacao g = carga ? leitura.Esperar(andamento, carregar) : leitura.Esperar(andamento);
            // A reading that started again just before its end voids what was loaded.
            if (carga && partes.Proxima(carregadas, geracao, std::chrono::milliseconds(0)).Recomecou &&
                carregadas > 0) {
                carga->Esvaziar();
                carregadas = 0;
            }
            if (falhaDaCarga) std::rethrow_exception(falhaDaCarga);
            auto comparacao = Gravar(g, andamento, carga.get(), carregadas);
            r.Resumo.LinhasLidas = g.LinhasLidas;
            r.Resumo.LinhasIgnoradas = g.LinhasIgnoradas;
            r.Resumo.ProdutosGravados = comparacao->ProdutosAlterados + comparacao->ProdutosIguais;
            r.ArquivoRelatorio = GravarRelatorio("Relatorio_Importacao_", "Planilha", ACaminhoArquivo, *comparacao, r);
            r.Comparacao = std::move(comparacao);
        });
    });
}

TResultadoPrevia ExecutarPreviaImportacao(const std::string& ACaminhoArquivo, const TOpcoesOperacao& opcoes,
                                          bool paraImportar) {
    return Registrado("Prévia da importação", "planilha " + ACaminhoArquivo, [&] {
        PrepararConexao();
        TAndamento andamento(opcoes);
        andamento.Passo(TextoPassoPrevia);
        TLeituraPlanilha leitura(ACaminhoArquivo, opcoes, nullptr, !paraImportar);
        const TGravacao g = leitura.Esperar(andamento);
        auto comparacao = Comparar(g, false);
        andamento.Verificar();
        TResultadoPrevia r;
        r.Comparacao = std::move(comparacao);
        if (!paraImportar) GravarPrevia(r, "Previa_Importacao_", "Planilha", ACaminhoArquivo);
        return r;
    });
}

TResultadoImportacao ExecutarRestauracao(const std::string& ACaminhoBackup, const TOpcoesOperacao& opcoes) {
    return Registrado("Restauração", "backup " + ACaminhoBackup, [&] {
        PrepararConexao();
        TAndamento andamento(opcoes);
        // The whole file is read and checked before anything is written, the
        // fresh backup included.
        andamento.Passo(TextoPassoRestauracao);
        const TGravacao g = LerBackup(ACaminhoBackup, andamento);
        andamento.Verificar();
        return ComBackup(andamento, [&](TResultadoImportacao& r) {
            andamento.Verificar();
            andamento.Passo(TextoPassoRestauracao);
            auto comparacao = Gravar(g, andamento);
            r.Resumo.LinhasLidas = g.LinhasLidas;
            r.Resumo.ProdutosGravados = comparacao->ProdutosAlterados + comparacao->ProdutosIguais;
            r.ArquivoRelatorio =
                GravarRelatorio("Relatorio_Restauracao_", "Backup restaurado", ACaminhoBackup, *comparacao, r);
            r.Comparacao = std::move(comparacao);
        });
    });
}

TResultadoPrevia ExecutarPreviaRestauracao(const std::string& ACaminhoBackup, const TOpcoesOperacao& opcoes) {
    return Registrado("Prévia da restauração", "backup " + ACaminhoBackup, [&] {
        PrepararConexao();
        TAndamento andamento(opcoes);
        andamento.Passo(TextoPassoPreviaRestauracao);
        const TGravacao g = LerBackup(ACaminhoBackup, andamento);
        andamento.Verificar();
        auto comparacao = Comparar(g, false);
        andamento.Verificar();
        TResultadoPrevia r;
        r.Comparacao = std::move(comparacao);
        GravarPrevia(r, "Previa_Restauracao_", "Backup", ACaminhoBackup);
        return r;
    });
}

TResultadoExportacao ExecutarExportacao(const TAoPasso& aoPasso) {
    return Registrado("Exportação", std::string(), [&] {
        PrepararConexao();
        if (aoPasso) aoPasso(TextoPassoExportacao);
        const auto c = TControllerOrbelProduto::New()->ExportarProdutos("", false);
        return TResultadoExportacao{c->UltimoArquivo(), c->UltimosProdutos()};
    });
}

std::string TempoDecorrido(TDateTime inicio, TDateTime fim, const TFormatSettings& fs) {
    auto ms = static_cast<int64_t>(std::llround((fim - inicio) * 86400000.0));
    if (ms < 0) ms = 0;
    // Under a minute the tenths tell a quick run from another; beyond it,
    // whole seconds.
    if (ms < 60000) return fmt::format("{}{}{} s", ms / 1000, fs.DecimalSeparator, ms % 1000 / 100);
    const int64_t s = (ms + 500) / 1000;
    if (s < 3600) return fmt::format("{} min {:02d} s", s / 60, s % 60);
    return fmt::format("{} h {:02d} min {:02d} s", s / 3600, s / 60 % 60, s % 60);
}

}  // namespace varelo
