#pragma once
// The main window drawn with Qt: the header with the store and the operator,
// the menu, the export, import and progress panels, the file dialogs. What
// they do is TPresenterFormTelaInicial's.
#include "presenter/Presenter.FormTelaInicial.h"
#include "presenter/Presenter.Mensagens.h"

#include <QMainWindow>
#include <QPointer>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

class QAction;
class QFileDialog;
class QFrame;
class QLabel;
class QMenu;
class QPushButton;
class QScrollArea;

namespace varelo {

class TViewFormLoading;
class TViewFormPrevia;

class TViewFormTelaInicial : public QMainWindow, public IViewFormTelaInicial {
    Q_OBJECT
public:
    explicit TViewFormTelaInicial(TPresenterAplicacao& aplicacao, QWidget* parent = nullptr);
    ~TViewFormTelaInicial() override;

    TPresenterFormTelaInicial& Presenter() { return FPresenter; }
    // True from the click that starts an operation until its end handler.
    bool OperacaoEmAndamento() const { return FPresenter.OperacaoEmAndamento(); }
    // The chosen spreadsheet; an import takes it, so that the next one needs
    // a new choice.
    const std::string& FCaminhoArquivo() const { return FPresenter.FCaminhoArquivo(); }
    TViewFormLoading* FViewFormLoading() const { return FLoading; }
    // The preview dialog while it is open.
    TViewFormPrevia* FViewFormPrevia() const;

    // The file dialog's selection change: the highlighted file, which the
    // dialog's closing makes the choice.
    void OpenDialogEscolherArquivoSelectionChange(const QString& arquivo);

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
    QScrollArea* scrCartoes = nullptr;  // around the three columns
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

    // IViewJanela
    void Mostrar() override { show(); }
    void Esconder() override { hide(); }
    bool Visivel() const override { return isVisible(); }
    void DefinirLegenda(const std::string& legenda) override;
    void DefinirEspera(bool espera) override;
    void MostrarMensagem(const std::string& texto) override;
    void MostrarConclusao(const TConclusao& conclusao) override;
    bool Confirmar(const TPergunta& pergunta) override;
    // IViewControles
    void DefinirTexto(TControleTelaInicial controle, const std::string& texto) override;
    std::string Texto(TControleTelaInicial controle) const override;
    void DefinirVisivel(TControleTelaInicial controle, bool visivel) override;
    void DefinirHabilitado(TControleTelaInicial controle, bool habilitado) override;
    void Focar(TControleTelaInicial controle) override;
    // IViewFormTelaInicial
    bool CarregarLogo(const std::filesystem::path& arquivo) override;
    std::string EscolherPlanilha(const std::filesystem::path& pasta) override;
    std::string EscolherBackup(const std::filesystem::path& pasta) override;
    void AbrirPrevia(std::shared_ptr<TPresenterFormPrevia> previa) override;
    TPresenterFormLoading& Sobreposicao() override;

protected:
    void showEvent(QShowEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    QWidget* Controle(TControleTelaInicial controle) const;
    // Runs a file dialog (or the tests' hook); the file highlighted last.
    std::string ExecutarDialogo(QFileDialog& d, const std::filesystem::path& pasta, bool* aceito);
    // The window fills the work area of its screen, its frame included, and
    // cannot be resized.
    void OcuparAreaDeTrabalho();

    TPresenterFormTelaInicial FPresenter;
    TViewFormLoading* FLoading = nullptr;
    QPointer<TViewFormPrevia> FPrevia;
    // The file highlighted in the running file dialog; a folder or nothing is none.
    std::string FCaminhoDestacado;
};

// The process-wide instance, created last at start-up.
extern TViewFormTelaInicial* ViewFormTelaInicial;

}  // namespace varelo
