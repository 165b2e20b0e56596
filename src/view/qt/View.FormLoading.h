#pragma once
// The loading overlay drawn with Qt: a borderless window that shows the
// animated picture of the installation and, while an import, a preview or a
// restore runs, its step, its counts and a "Cancelar" button. What it shows
// is TPresenterFormLoading's.
#include "controller/Controller.Operacoes.h"
#include "presenter/Presenter.Mensagens.h"
#include "presenter/Presenter.Operacao.h"

#include <QWidget>

#include <filesystem>
#include <memory>

class QFrame;
class QLabel;
class QMovie;
class QPushButton;

namespace varelo {

// Varelo/assets/loading.gif in the ERP folder.
std::filesystem::path CaminhoAnimacaoLoading();

class TDespachoQt;

class TViewFormLoading : public QWidget, public IViewFormLoading {
    Q_OBJECT
public:
    explicit TViewFormLoading(QWidget* parent = nullptr);
    ~TViewFormLoading() override;

    TPresenterFormLoading& Presenter() { return *FPresenter; }

    // Whether the animation was loaded.
    bool AnimacaoCarregada() const { return FAnimacao != nullptr; }
    // Whether it runs: only while the overlay is shown, so that a hidden
    // overlay costs nothing.
    bool AnimacaoRodando() const;

    // The presenter's, for the tests and the main window.
    void IniciarAcompanhamento(std::shared_ptr<TCancelamento> cancelamento) {
        FPresenter->IniciarAcompanhamento(std::move(cancelamento));
    }
    void EncerrarAcompanhamento() { FPresenter->EncerrarAcompanhamento(); }
    bool EmAcompanhamento() const { return FPresenter->EmAcompanhamento(); }
    TAoProgresso AoProgresso() const { return FPresenter->AoProgresso(); }
    void DefinirPasso(const std::string& passo) { FPresenter->DefinirPasso(passo); }
    void btnCancelarClick() { FPresenter->btnCancelarClick(); }

    QLabel* imgGIFLoading = nullptr;
    QFrame* pnlAcompanhamento = nullptr;
    QLabel* lblPasso = nullptr;
    QLabel* lblContagem = nullptr;
    QLabel* lblCancelamento = nullptr;
    QPushButton* btnCancelar = nullptr;

    // IViewControles
    void DefinirTexto(TControleLoading controle, const std::string& texto) override;
    std::string Texto(TControleLoading controle) const override;
    void DefinirVisivel(TControleLoading controle, bool visivel) override;
    void DefinirHabilitado(TControleLoading controle, bool habilitado) override;
    void Focar(TControleLoading controle) override;
    // IViewFormLoading
    void Mostrar(bool ativar) override;
    void Esconder() override;
    bool Visivel() const override { return isVisible(); }
    void Ajustar() override;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void FormCreate();
    void Centralizar();
    QWidget* Controle(TControleLoading controle) const;

    QMovie* FAnimacao = nullptr;
    TDespachoQt* FDespacho = nullptr;
    std::unique_ptr<TPresenterFormLoading> FPresenter;
};

// The process-wide instance, created sixth at start-up.
extern TViewFormLoading* ViewFormLoading;

}  // namespace varelo
