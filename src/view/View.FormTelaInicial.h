#pragma once
// The main window: the chosen store and operator in the header, and under
// Integrações > IMendes the import of an IMendes sheet and the export for
// GT++, each run on a worker thread of its own.
#include "platform/RegionalSettings.h"

#include <QMainWindow>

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

class TViewFormLoading;

class TViewFormTelaInicial : public QMainWindow {
    Q_OBJECT
public:
    explicit TViewFormTelaInicial(QWidget* parent = nullptr);
    ~TViewFormTelaInicial() override;

    void SMIMendesClick();
    void spdBtnSelecionarClick();
    void spdBtnImportarClick();
    void spdBtnIniciarExportacaoClick();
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

    // Tests answer the file dialog through this instead of the operator: it
    // is called in place of running the dialog, which then counts as closed.
    static std::function<void(QFileDialog&)> GanchoDialogoArquivo;

    QMenu* MMIntegracoes = nullptr;
    QAction* SMIMendes = nullptr;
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
    QFileDialog* OpenDialogEscolherArquivo = nullptr;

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
    void IniciarOperacao(bool importacao, std::string caminho);
    void Concluir(const char* legenda, const char* titulo);
    void FimOperacao(bool importacao, bool falhou, const std::string& mensagem);
    void SepararOperacoes(bool emAndamento);
    // The window fills the work area of its screen, its frame included, and
    // cannot be resized.
    void OcuparAreaDeTrabalho();

    std::string FCaminho;
    // The file highlighted in the open dialog; a folder or nothing is none.
    std::string FCaminhoDestacado;
    std::string FCaminhoArquivoOutput;
    TViewFormLoading* FLoading = nullptr;
    TDateTime FInicio = 0;
    TDateTime FFim = 0;
    bool FEmAndamento = false;
};

// The process-wide instance, created last at start-up.
extern TViewFormTelaInicial* ViewFormTelaInicial;

}  // namespace varelo
