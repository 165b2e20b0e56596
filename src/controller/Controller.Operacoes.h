#pragma once
// The two operations of the main window, without the window: the import (a
// backup first, then the import) and the export for GT++. The window runs
// them on a worker and shows each step; the command line prints them.
#include "controller/Controller.Comparacao.h"
#include "controller/Controller.Importacao.h"
#include "platform/Exceptions.h"
#include "platform/RegionalSettings.h"

#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>

namespace varelo {

inline constexpr const char* TextoPassoBackup = "Executando o backup das informações fiscais dos produtos...";
inline constexpr const char* TextoPassoImportacao = "Importando dados...";
inline constexpr const char* TextoPassoExportacao = "Exportando produtos...";
inline constexpr const char* TextoImportacaoConcluida = "Importação realizada com sucesso";
inline constexpr const char* TextoExportacaoConcluida = "Registros exportados com sucesso";
inline constexpr const char* TextoTempoExecucao = "Tempo de execução: ";

// Called with each step's text before the step runs.
using TAoPasso = std::function<void(const std::string&)>;

inline constexpr const char* TextoPassoPrevia = "Comparando a planilha com os produtos...";
inline constexpr const char* TextoPassoRestauracao = "Restaurando o backup...";
inline constexpr const char* TextoPassoPreviaRestauracao = "Comparando o backup com os produtos...";
inline constexpr const char* TextoOperacaoCancelada = "Operação cancelada; nenhum produto foi alterado";
inline constexpr const char* TextoPassoVerificacao = "Verificando a planilha...";
inline constexpr const char* TextoNenhumProdutoAlterado = "Nenhum produto foi alterado.";
inline constexpr const char* TextoRestauracaoConcluida = "Restauração realizada com sucesso";
inline constexpr const char* TextoPreviaConcluida = "Prévia concluída; nenhum produto foi alterado";

// Where a long operation stands, for the overlay and the command line's bar.
// A total of 0 means not known yet.
struct TProgresso {
    std::string Passo;       // the step's text, as TAoPasso gets it
    size_t LinhasLidas = 0;  // sheet (or backup) lines read
    size_t TotalLinhas = 0;
    size_t ProdutosGravados = 0;  // products of `produtos` written so far (known once compared)
    size_t TotalProdutos = 0;     // products of `produtos` the update writes
};
// Called on the operation's own thread, often (the receiver throttles).
using TAoProgresso = std::function<void(const TProgresso&)>;

// A request to cancel, shared between the operation and whoever may cancel it
// (the overlay's button, Ctrl+C). A request is honoured until the commit
// starts: the operation then rolls back and raises EOperacaoCancelada. From
// the commit on, Cancelar refuses.
class TCancelamento {
public:
    // True when the request was taken; false when the commit has started.
    bool Cancelar();
    bool Pedido() const { return FEstado.load() == kPedido; }
    // True once the commit has started: the work can no longer be cancelled.
    bool CommitIniciado() const { return FEstado.load() == kCommit; }
    // For the operation: raises EOperacaoCancelada when a cancel was asked.
    void Verificar() const;
    // For the operation, just before its commit: from here on a cancel is
    // refused; raises EOperacaoCancelada when one came first.
    void IniciarCommit();

private:
    static constexpr int kLivre = 0, kPedido = 1, kCommit = 2;
    std::atomic<int> FEstado{kLivre};
};

inline constexpr const char* TextoBackupGravado = "Backup gravado em ";

class EOperacaoCancelada : public Exception {
public:
    EOperacaoCancelada() : Exception(TextoOperacaoCancelada) {}
    // A cancel after the backup names it: it stays, and the operator may want it.
    explicit EOperacaoCancelada(std::string arquivoBackup)
        : Exception(std::string(TextoOperacaoCancelada) + "\r\n" + TextoBackupGravado + arquivoBackup),
          FArquivoBackup(std::move(arquivoBackup)) {}
    std::string KindName() const override { return "EOperacaoCancelada"; }
    // The backup written before the cancel, which stays; empty when none was.
    const std::string& ArquivoBackup() const { return FArquivoBackup; }

private:
    std::string FArquivoBackup;
};

// What an operation may be given besides its file; all optional.
struct TOpcoesOperacao {
    TAoPasso AoPasso;
    TAoProgresso AoProgresso;
    TCancelamento* Cancelamento = nullptr;
};

struct TResultadoImportacao {
    std::string ArquivoBackup;
    TDateTime MomentoBackup = 0;  // the moment in its name
    TResumoImportacao Resumo;
    // The report written beside the backup, and what it holds.
    std::string ArquivoRelatorio;
    std::shared_ptr<const TComparacao> Comparacao;
};

// A preview: what the import (or the restore) would change; writes nothing to
// the database and no backup, only its own CSV.
struct TResultadoPrevia {
    std::string ArquivoPrevia;
    // Why the preview's file could not be written (ArquivoPrevia then empty);
    // the preview is still whole.
    std::string FalhaArquivoPrevia;
    std::shared_ptr<const TComparacao> Comparacao;
};

// A failure of an import after its backup was written: the cause's own kind
// and message, that no product was changed (unless `produtosGravados`: the
// commit came before it), then where the backup went, so that the operator
// knows that it exists and where to find it.
class EImportacaoAposBackup : public Exception {
public:
    EImportacaoAposBackup(const std::exception& causa, std::string arquivoBackup, bool produtosGravados = false);
    std::string KindName() const override { return FKindName; }
    const std::string& ArquivoBackup() const { return FArquivoBackup; }

private:
    std::string FKindName;
    std::string FArquivoBackup;
};

// The backup of every product's fiscal fields, then the import of the sheet.
// A failure ends the work at once; a backup already written stays, and a
// failure after it is raised as EImportacaoAposBackup.
TResultadoImportacao ExecutarImportacao(const std::string& ACaminhoArquivo, const TAoPasso& aoPasso);
TResultadoImportacao ExecutarImportacao(const std::string& ACaminhoArquivo, const TOpcoesOperacao& opcoes);

// Reads, checks, maps and converts the sheet as the import does (same
// messages), compares with the products it names, writes
// Previa_Importacao_ddmmyy_hhmmss.csv in the backup folder. `paraImportar`:
// the count that an import's question shows, without a file, its failures
// worded as the import's.
TResultadoPrevia ExecutarPreviaImportacao(const std::string& ACaminhoArquivo, const TOpcoesOperacao& opcoes,
                                          bool paraImportar = false);
// What to check when the backup folder cannot be written.
std::string DicaPastaGravavel();

// A backup CSV as Varelo writes it, written back: a fresh backup first, then
// the 23 fiscal columns of every product of the file in one transaction, and a
// report. A file that is not such a backup is refused before anything is written.
TResultadoImportacao ExecutarRestauracao(const std::string& ACaminhoBackup, const TOpcoesOperacao& opcoes);
TResultadoPrevia ExecutarPreviaRestauracao(const std::string& ACaminhoBackup, const TOpcoesOperacao& opcoes);

// The product file for GT++: its full name and the products it holds.
struct TResultadoExportacao {
    std::string Arquivo;
    size_t Produtos = 0;
};

// The product file for GT++ in the default folder.
TResultadoExportacao ExecutarExportacao(const TAoPasso& aoPasso);

// FFim - FInicio as a person reads a duration: "16,4 s" (the regional
// decimal separator), "2 min 05 s", "1 h 02 min 05 s".
std::string TempoDecorrido(TDateTime inicio, TDateTime fim, const TFormatSettings& fs = FormatSettings());

}  // namespace varelo
