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

#include <chrono>
#include <cmath>
#include <filesystem>
#include <future>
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

EImportacaoAposBackup::EImportacaoAposBackup(const std::exception& causa, std::string arquivoBackup)
    : Exception(MensagemDe(causa) + "\r\n" + TextoBackupGravado + arquivoBackup),
      FKindName(KindNameOf(causa)),
      FArquivoBackup(std::move(arquivoBackup)) {}

namespace {

TDAOOrbelProduto& Dao() {
    if (!DAOOrbelProduto) throw Exception("O módulo de produtos não foi criado");
    return *DAOOrbelProduto;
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
    TLeituraPlanilha(const std::string& caminho, const TOpcoesOperacao& opcoes, TPartesLidas* partes = nullptr) {
        TCancelamento* cancelamento = opcoes.Cancelamento;
        FFuturo = std::async(std::launch::async, [this, caminho, cancelamento, partes] {
            return LerEConverterPlanilha(
                caminho,
                [this, cancelamento](size_t lidas) {
                    FLidas.store(lidas);
                    if ((cancelamento && cancelamento->Pedido()) || FAbandonada.load()) throw EOperacaoCancelada();
                },
                partes);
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

    // `enquantoLe`, when given, runs over and over while the sheet is read
    // (it waits a little itself).
    TGravacao Esperar(TAndamento& andamento, const std::function<void()>& enquantoLe = {}) {
        const auto espera = std::chrono::milliseconds(enquantoLe ? 0 : 100);
        while (FFuturo.wait_for(espera) != std::future_status::ready) {
            if (enquantoLe) enquantoLe();
            andamento.LinhasLidas(FLidas.load(), 0);
            andamento.Verificar();
        }
        TPlanilhaConvertida p = FFuturo.get();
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
    std::future<TPlanilhaConvertida> FFuturo;
};

TGravacao LerBackup(const std::string& caminho, TAndamento& andamento) {
    TBackupLido lido = LerBackupCsv(CaminhoDeUtf8(caminho), FormatSettings(), [&](size_t lidas) {
        andamento.LinhasLidas(lidas, 0);
        andamento.Verificar();
    });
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
    andamento.TotalProdutos(n);
    if (carga) {
        for (size_t inicio = carregadas; inicio < n; inicio += db::LinhasPorParte) {
            const size_t fim = std::min(n, inicio + db::LinhasPorParte);
            Dao().CarregarParte(*carga, g.Linhas.Parte(inicio, fim));
            // All of them are told once applied, as for any update.
            if (fim < n) andamento.ProdutosGravados(fim);
        }
    }
    TOpcoesGravacao opcoes;
    opcoes.Carregada = carga;
    opcoes.NaTransacao = [&] {
        comparacao = Comparar(g, true);
        andamento.Verificar();
    };
    opcoes.AoLote = [&](size_t feitos) { andamento.ProdutosGravados(feitos); };
    opcoes.AntesDoCommit = [&] { andamento.IniciarCommit(); };
    Dao().AtualizarValores(g.Linhas, opcoes);
    andamento.ProdutosGravados(g.Linhas.Tamanho());
    return comparacao;
}

std::string NomeDoArquivo(const std::string& caminho) { return std::filesystem::path(caminho).filename().string(); }

// The report of a committed update. A report that cannot be written does not
// undo the update: the failure says that the products were written.
std::string GravarRelatorio(const char* prefixo, const char* titulo, const std::string& origem, TComparacao& comparacao,
                            const std::string& backup) {
    comparacao.ArquivoBackup = NomeDoArquivo(backup);
    try {
        return GravarComparacaoCsv(prefixo, titulo, origem, comparacao);
    } catch (const std::exception& e) {
        throw Exception("Os produtos foram gravados, mas o relatório não pôde ser escrito: " + MensagemDe(e));
    }
}

// The backup, then `trabalho`; a failure after the backup carries its name,
// except a cancel, which says itself that nothing changed.
template <class F>
TResultadoImportacao ComBackup(TAndamento& andamento, F&& trabalho) {
    TResultadoImportacao r;
    andamento.Passo(TextoPassoBackup);
    r.ArquivoBackup = TControllerOrbelProduto::New()->ExportarProdutos("", true)->UltimoArquivo();
    try {
        trabalho(r);
    } catch (const EOperacaoCancelada& e) {
        EOperacaoCancelada cancelada(e);
        cancelada.SetArquivoBackup(r.ArquivoBackup);
        throw cancelada;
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
            r.Resumo.ProdutosGravados = g.Linhas.Tamanho();
            r.ArquivoRelatorio =
                GravarRelatorio("Relatorio_Importacao_", "Planilha", ACaminhoArquivo, *comparacao, r.ArquivoBackup);
            r.Comparacao = std::move(comparacao);
        });
    });
}

TResultadoPrevia ExecutarPreviaImportacao(const std::string& ACaminhoArquivo, const TOpcoesOperacao& opcoes) {
    return Registrado("Prévia da importação", "planilha " + ACaminhoArquivo, [&] {
        PrepararConexao();
        TAndamento andamento(opcoes);
        andamento.Passo(TextoPassoPrevia);
        TLeituraPlanilha leitura(ACaminhoArquivo, opcoes);
        const TGravacao g = leitura.Esperar(andamento);
        auto comparacao = Comparar(g, false);
        andamento.Verificar();
        TResultadoPrevia r;
        r.ArquivoPrevia = GravarComparacaoCsv("Previa_Importacao_", "Planilha", ACaminhoArquivo, *comparacao);
        r.Comparacao = std::move(comparacao);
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
            r.Resumo.ProdutosGravados = g.Linhas.Tamanho();
            r.ArquivoRelatorio = GravarRelatorio("Relatorio_Restauracao_", "Backup restaurado", ACaminhoBackup,
                                                 *comparacao, r.ArquivoBackup);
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
        r.ArquivoPrevia = GravarComparacaoCsv("Previa_Restauracao_", "Backup", ACaminhoBackup, *comparacao);
        r.Comparacao = std::move(comparacao);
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
    const std::string& s = fs.TimeSeparator;
    // Hours wrap at a day, as a time of day does.
    return fmt::format("{:02d}{}{:02d}{}{:02d}{}{:03d}", ms / 3600000 % 24, s, ms / 60000 % 60, s, ms / 1000 % 60, s,
                       ms % 1000);
}

}  // namespace varelo
