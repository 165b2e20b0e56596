#pragma once
// The loading overlay: a borderless 200 x 200 window that shows only the
// animated picture of the installation.
#include <QWidget>

#include <filesystem>

class QLabel;
class QMovie;

namespace varelo {

// Varelo/assets/loading.gif in the ERP folder.
std::filesystem::path CaminhoAnimacaoLoading();

class TViewFormLoading : public QWidget {
    Q_OBJECT
public:
    explicit TViewFormLoading(QWidget* parent = nullptr);

    // Whether the animation was loaded.
    bool AnimacaoCarregada() const { return FAnimacao != nullptr; }
    // Whether it runs: only while the overlay is shown, so that a hidden
    // overlay costs nothing.
    bool AnimacaoRodando() const;

    QLabel* imgGIFLoading = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void FormCreate();
    QMovie* FAnimacao = nullptr;
};

// The process-wide instance, created sixth at start-up.
extern TViewFormLoading* ViewFormLoading;

}  // namespace varelo
