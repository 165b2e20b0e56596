/*
 * Builds the loading overlay: a frameless, translucent 200 x 200 tool window whose only child
 * label plays the GIF from CaminhoAnimacaoLoading. The constructor lays out the label and loads
 * the movie. showEvent starts the movie and centres the window, and hideEvent stops it. When
 * loading fails FAnimacao stays null, and every later step skips it.
 */
#include "view/View.FormLoading.h"

#include "platform/Exceptions.h"
#include "platform/Paths.h"
#include "view/View.ExceptionsController.h"

#include <QGuiApplication>
#include <QHideEvent>
#include <QLabel>
#include <QMovie>
#include <QScreen>
#include <QShowEvent>

namespace varelo {

TViewFormLoading* ViewFormLoading = nullptr;

std::filesystem::path CaminhoAnimacaoLoading() { return PastaErp() / "Varelo" / "assets" / "loading.gif"; }

TViewFormLoading::TViewFormLoading(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("ViewFormLoading"));
    // Over its owner, without border; only the picture shows.
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus);
    setAttribute(Qt::WA_TranslucentBackground);
    // Shown without taking activation or focus from the window beneath.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFixedSize(200, 200);
    imgGIFLoading = new QLabel(this);
    imgGIFLoading->setObjectName(QStringLiteral("imgGIFLoading"));
    imgGIFLoading->setGeometry(0, 0, 200, 200);
    imgGIFLoading->setScaledContents(true);
    Protegido(this, [this] { FormCreate(); });
}

void TViewFormLoading::FormCreate() {
    const auto caminho = CaminhoAnimacaoLoading();
    auto* animacao = new QMovie(QString::fromStdString(caminho.string()), QByteArray(), this);
    // A missing or unreadable file gives an invalid movie: it is deleted and EInOutError raised,
    // leaving FAnimacao null.
    if (!animacao->isValid()) {
        delete animacao;
        throw EInOutError("Não foi possível carregar a animação " + caminho.string());
    }
    FAnimacao = animacao;
    imgGIFLoading->setMovie(FAnimacao);
    // Started when shown (showEvent).
    FAnimacao->jumpToFrame(0);
}

bool TViewFormLoading::AnimacaoRodando() const { return FAnimacao && FAnimacao->state() == QMovie::Running; }

void TViewFormLoading::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (FAnimacao) FAnimacao->start();
    // Centred over the window that owns it, or the screen.
    const QWidget* dono = parentWidget();
    // For an owner whose frame is (0, 0, 1000 x 800) the centre is (499, 399); minus the overlay's
    // (99, 99), the overlay moves to (400, 300).
    const QRect area = dono ? dono->frameGeometry()
                            : (QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->availableGeometry()
                                                                : QRect(0, 0, 200, 200));
    move(area.center() - rect().center());
}

void TViewFormLoading::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    if (FAnimacao) FAnimacao->stop();
}

}  // namespace varelo
