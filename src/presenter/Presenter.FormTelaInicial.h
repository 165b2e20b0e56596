#pragma once
// The main window: the chosen store and operator in the header, and under
// Integrações > IMendes the import of an IMendes sheet (with its preview),
// the export for GT++ and the restore of a backup, one operation at a time,
// each on a worker of its own.
#include "platform/RegionalSettings.h"
#include "presenter/Presenter.FormPrevia.h"
#include "presenter/Presenter.Janela.h"
#include "presenter/Presenter.Operacao.h"

#include <filesystem>
#include <memory>
#include <string>
#include <thread>

namespace varelo {

class TPresenterAplicacao;

enum class TControleTelaInicial {
    PainelLogo,          // pnlTituloLogo
    TituloLoja,          // lblTituloLoja
    TituloCNPJ,          // lblTituloCNPJ
    TituloUsuario,       // lblTituloUsuario
    Modulo,              // lblTituloModulo
    ColunaExportacao,    // pnlClientLeft
    ColunaImportacao,    // pnlClientLeft2
    PainelExportacao,    // pnlExportacao
    PainelImportar,      // pnlImportar
    PainelProgresso,     // pnlProgresso
    Atencao,             // lblAtencao
    NomeArquivo,         // lblNomeArquivo
    ProgressoTitulo,     // lblProgressoTitulo
    ProgressoSubtitulo,  // lblProgressoSubtitulo
    PainelBtnImportar,   // pnlBtnImportar ("Importar" and "Pré-visualizar")
    Selecionar,          // spdBtnSelecionar
    Importar,            // spdBtnImportar
    Previsualizar,       // spdBtnPrevisualizar
    Exportar,            // spdBtnIniciarExportacao
    RestaurarBackup,     // the menu item SMRestaurarBackup
};

class IViewFormTelaInicial : public IViewJanela, public IViewControles<TControleTelaInicial> {
public:
    // Loads the store's logo into the header; false when it cannot be loaded.
    virtual bool CarregarLogo(const std::filesystem::path& arquivo) = 0;
    // The sheet's file dialog (*.xlsx), starting in `pasta`, modal. Returns
    // the file highlighted when it closed, whether it was confirmed or
    // cancelled; empty when none (a folder counts as none).
    virtual std::string EscolherPlanilha(const std::filesystem::path& pasta) = 0;
    // The restore's file dialog (Backup_Produtos_*.csv, newest first, names
    // and dates whole), modal. Returns the confirmed file; empty when cancelled.
    virtual std::string EscolherBackup(const std::filesystem::path& pasta) = 0;
    // Opens the preview dialog (modal to this window, returns at once). Its
    // "Importar" calls TPresenterFormTelaInicial::PreviaImportar, its
    // "Fechar" and Esc nothing. The presenter lives while the dialog does.
    virtual void AbrirPrevia(std::shared_ptr<TPresenterFormPrevia> previa) = 0;
    // The overlay's presenter, which the overlay window owns (made over it
    // with the program's hand-over); the window is made at its first use.
    virtual TPresenterFormLoading& Sobreposicao() = 0;
};

class TPresenterFormTelaInicial {
public:
    static constexpr const char* Nome = "ViewFormTelaInicial";

    TPresenterFormTelaInicial(IViewFormTelaInicial& view, TPresenterAplicacao& aplicacao);
    // Asks an operation still running to stop and waits for it. Its worker
    // may be waiting for the window thread (Executar): the skin keeps its
    // message loop turning until OperacaoEmAndamento is false before it
    // destroys this presenter.
    ~TPresenterFormTelaInicial();
    TPresenterFormTelaInicial(const TPresenterFormTelaInicial&) = delete;
    TPresenterFormTelaInicial& operator=(const TPresenterFormTelaInicial&) = delete;

    IViewFormTelaInicial& View() { return FView; }

    // The skin's events. Each reports its own failures in the error box.
    void FormCreate();
    void FormShow();
    // The close command: true when the window may close (the program then
    // ends); while an operation runs it says to wait and stays.
    bool FormClose();
    void SMIMendesClick();
    void spdBtnSelecionarClick();
    void spdBtnImportarClick();
    void spdBtnPrevisualizarClick();
    void spdBtnIniciarExportacaoClick();
    void SMRestaurarBackupClick();
    // "Importar" of the preview dialog: the previewed sheet, the backup first.
    void PreviaImportar(const std::string& caminho);
    // Esc on the window while the overlay shows: as the overlay's "Cancelar".
    void btnCancelarClick();

    // True from the click that starts an operation until its end handler.
    bool OperacaoEmAndamento() const { return FEmAndamento; }
    // The chosen spreadsheet; an import takes it, so that the next one needs
    // a new choice.
    const std::string& FCaminhoArquivo() const { return FCaminho; }
    // The overlay's presenter once an operation has made it.
    TPresenterFormLoading* Loading() const { return FLoading; }

    // The texts of the restore's question, of its refusal and of the
    // completion lines, for a preview of `caminho`.
    static std::string TextoPerguntaRestauracao(const std::string& caminho, const TResultadoPrevia& previa);
    // The text of the import's question, for the count of `caminho`.
    static std::string TextoPerguntaImportacao(const std::string& caminho, const TResultadoPrevia& previa);

private:
    void ExportarDados();
    void ImportarArquivo(std::string caminho);
    void IniciarOperacao(TOperacao operacao, std::string caminho);
    void ExibirLoading(bool acompanhar);
    void FecharLoading();
    void SepararOperacoes(bool emAndamento);
    // On the window thread, while the worker waits: the success texts, then
    // the completion dialog. `textoNoPainel`: the panel shows the dialog's
    // lines too (where the export went, which the operator sends on).
    void Concluir(const TConclusao& conclusao, bool textoNoPainel = false);
    void FimOperacao(const TFimOperacao& fim);
    void AbrirPrevia(const TFimOperacao& fim);
    void ConfirmarRestauracao(const TFimOperacao& fim);
    void ConfirmarImportacao(const TFimOperacao& fim);
    void FocarProximoPasso(TOperacao operacao, bool falhou = false);
    void DefinirProgresso(const std::string& titulo, const std::string& subtitulo);

    IViewFormTelaInicial& FView;
    TPresenterAplicacao& FAplicacao;
    std::string FCaminho;
    std::string FCaminhoArquivoOutput;
    TPresenterFormLoading* FLoading = nullptr;
    std::shared_ptr<TCancelamento> FCancelamento;
    std::thread FTrabalho;
    TDateTime FInicio = 0;
    TDateTime FFim = 0;
    bool FEmAndamento = false;
    std::shared_ptr<bool> FVivo = std::make_shared<bool>(true);
};

}  // namespace varelo
