#pragma once
// The loading overlay: a borderless window that shows the animated picture of
// the installation and, while an import, a preview or a restore runs, its
// step, its counts and a "Cancelar" button.
#include "controller/Controller.Operacoes.h"
#include "presenter/Presenter.Mensagens.h"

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

class TViewFormLoading : public QWidget {
    Q_OBJECT
public:
    explicit TViewFormLoading(QWidget* parent = nullptr);
    ~TViewFormLoading() override;

    // Whether the animation was loaded.
    bool AnimacaoCarregada() const { return FAnimacao != nullptr; }
    // Whether it runs: only while the overlay is shown, so that a hidden
    // overlay costs nothing.
    bool AnimacaoRodando() const;

    // Before it is shown for an operation that reports its progress: the
    // step and counts panel, and "Cancelar" when the operation can be
    // cancelled (a null `cancelamento`: no button).
    void IniciarAcompanhamento(std::shared_ptr<TCancelamento> cancelamento);
    // The picture alone again (an export).
    void EncerrarAcompanhamento();
    bool EmAcompanhamento() const { return FAcompanhamento != nullptr; }

    // For the operation's thread: records where it stands. The window shows
    // it through a queued call, at most about ten times a second, and always
    // the latest; the operation never waits for the window.
    TAoProgresso AoProgresso() const;
    // On the window thread: the step's text at once.
    void DefinirPasso(const std::string& passo);

    // "Cancelar" (button or Esc): asks the operation to stop; says so, or
    // says that the writing has begun and can no longer be stopped.
    void btnCancelarClick();

    QLabel* imgGIFLoading = nullptr;
    QFrame* pnlAcompanhamento = nullptr;
    QLabel* lblPasso = nullptr;
    QLabel* lblContagem = nullptr;
    QLabel* lblCancelamento = nullptr;
    QPushButton* btnCancelar = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    struct TAcompanhamento;
    void FormCreate();
    void Centralizar();
    void ExibirProgresso(const std::shared_ptr<TAcompanhamento>& estado);
    QMovie* FAnimacao = nullptr;
    std::shared_ptr<TAcompanhamento> FAcompanhamento;
};

// The process-wide instance, created sixth at start-up.
extern TViewFormLoading* ViewFormLoading;

}  // namespace varelo
