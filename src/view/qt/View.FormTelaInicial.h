#pragma once
// The main window: the chosen store and operator in the header, and under
// Integrações > IMendes the import of an IMendes sheet and the export for
// GT++, each run on a worker thread of its own.
#include "platform/RegionalSettings.h"
#include "presenter/Presenter.Mensagens.h"

#include <QMainWindow>
#include <QPointer>

#include <functional>
#include <memory>
#include <string>

class QAction;
class QFileDialog;
class QFrame;
class QLabel;
class QMenu;
class QPushButton;

namespace varelo {

class TCancelamento;
class TViewFormLoading;
class TViewFormPrevia;

class TViewFormTelaInicial : public QMainWindow {
    Q_OBJECT
public:
    explicit TViewFormTelaInicial(QWidget* parent = nullptr);
    ~TViewFormTelaInicial() override;

    void SMIMendesClick();
    void spdBtnSelecionarClick();
    void spdBtnImportarClick();
    void spdBtnIniciarExportacaoClick();
    // "Pré-visualizar": the preview of the chosen sheet, which stays chosen;
    // it ends in the preview dialog, whose "Importar" imports that sheet.
    void spdBtnPrevisualizarClick();
    // Integrações > IMendes > "Restaurar backup...": a backup file, its
    // preview, the operator's confirmation, then the restore.
    void SMRestaurarBackupClick();
    void OpenDialogEscolherArquivoSelectionChange(const QString& arquivo);
    void OpenDialogEscolherArquivoClose();

    void ExportarDados();
    void ExibirLoading();
    void FecharLoading();

    // True from the click that starts an import or export until its end handler.
    bool OperacaoEmAndamento() const { return FEmAndamento; }
    // The chosen spreadsheet; an import takes it, so that the next one needs
    // a new choice.
    const std::string& FCaminhoArquivo() const { return FCaminho; }
    TViewFormLoading* FViewFormLoading() const { return FLoading; }
    // The preview dialog while it is open.
    TViewFormPrevia* FViewFormPrevia() const;

    // Tests answer the file dialog through this instead of the operator: it
    // is called in place of running the dialog, which then counts as closed.
    static std::function<void(QFileDialog&)> GanchoDialogoArquivo;

    QMenu* MMIntegracoes = nullptr;
    QMenu* MMIMendes = nullptr;
    QAction* SMIMendes = nullptr;  // the IMendes submenu's own item
    QAction* SMIMendesExportacaoImportacao = nullptr;
    QAction* SMRestaurarBackup = nullptr;
    QFrame* pnlTituloLogo = nullptr;
    QLabel* imgLogo = nullptr;
    QLabel* lblTituloLoja = nullptr;
    QLabel* lblTituloCNPJ = nullptr;
    QLabel* lblTituloUsuario = nullptr;
    QLabel* lblTituloModulo = nullptr;
    QFrame* pnlClientLeft = nullptr;
    QFrame* pnlClientLeft2 = nullptr;
    QFrame* pnlClientLeft3 = nullptr;
    QFrame* pnlExportacao = nullptr;
    QFrame* pnlImportar = nullptr;
    QFrame* pnlProgresso = nullptr;
    QLabel* lblAtencao = nullptr;
    QLabel* lblNomeArquivo = nullptr;
    QLabel* lblProgressoTitulo = nullptr;
    QLabel* lblProgressoSubtitulo = nullptr;
    QFrame* pnlBtnImportar = nullptr;
    QFrame* pnlBtnSelecionar = nullptr;
    QFrame* pnlBtnIniciarExportacao = nullptr;
    QPushButton* spdBtnSelecionar = nullptr;
    QPushButton* spdBtnImportar = nullptr;
    QPushButton* spdBtnIniciarExportacao = nullptr;
    QFrame* pnlBtnPrevisualizar = nullptr;
    QPushButton* spdBtnPrevisualizar = nullptr;
    QFileDialog* OpenDialogEscolherArquivo = nullptr;
    QFileDialog* OpenDialogRestaurarBackup = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void FormCreate();
    void FormShow();
    // Runs `acao` on the window thread and waits for it; a failure there is
    // raised again on the calling worker.
    void NaJanela(const std::function<void()>& acao);
    enum class TOperacao { Importacao, Exportacao, PreviaImportacao, PreviaRestauracao, Restauracao };
    struct TFimOperacao;
    // The import of `caminho` as "Importar" starts it: the choice is used up.
    void ImportarArquivo(std::string caminho);
    void IniciarOperacao(TOperacao operacao, std::string caminho);
    // The completion texts; `relatorio`, when given, is one more line of the dialog.
    void Concluir(const char* legenda, const char* titulo, const std::string& relatorio = std::string());
    void FimOperacao(TOperacao operacao, const TFimOperacao& fim);
    void AbrirPrevia(const TFimOperacao& fim);
    void ConfirmarRestauracao(const TFimOperacao& fim);
    void SepararOperacoes(bool emAndamento);
    // The window fills the work area of its screen, its frame included, and
    // cannot be resized.
    void OcuparAreaDeTrabalho();

    std::string FCaminho;
    // The file highlighted in the open dialog; a folder or nothing is none.
    std::string FCaminhoDestacado;
    std::string FCaminhoArquivoOutput;
    TViewFormLoading* FLoading = nullptr;
    QPointer<TViewFormPrevia> FPrevia;
    // The backup file highlighted in the restore's dialog.
    std::string FBackupDestacado;
    // What the next overlay follows: nothing (an export), or an operation
    // with its cancel request.
    bool FAcompanhar = false;
    std::shared_ptr<TCancelamento> FCancelamento;
    TDateTime FInicio = 0;
    TDateTime FFim = 0;
    bool FEmAndamento = false;
};

// The process-wide instance, created last at start-up.
extern TViewFormTelaInicial* ViewFormTelaInicial;

}  // namespace varelo
