/*
 * Draws the busy overlay in Qt: an animation and, when asked, a panel with the current step, the
 * counts, a cancellation note and Cancelar. TPresenterFormLoading decides what shows and reaches
 * the window thread through its own TDespachoQt. The animation is loaded in FormCreate and runs
 * only while the window is shown. Ajustar resizes the window whenever the panel comes or goes and
 * recentres it over its owner. The window takes the focus only when Cancelar is offered.
 */
#include "view/qt/View.FormLoading.h"

#include "platform/Exceptions.h"
#include "platform/Paths.h"
#include "platform/RegionalSettings.h"
#include "view/qt/View.Componentes.h"
#include "view/qt/View.Despacho.h"
#include "view/qt/View.ExceptionsController.h"

#include <QGuiApplication>
#include <QHideEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMovie>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>

namespace varelo {

TViewFormLoading* ViewFormLoading = nullptr;

namespace {
// This is the animation's side, and also the window's size while the panel is hidden.
constexpr int kLadoAnimacao = 200;
// The panel has a fixed width, which is also the window's width while the panel shows.
constexpr int kLarguraAcompanhamento = 380;
const QColor CorPainel(79, 94, 107);
const QColor CorAviso(255, 214, 102);
}  // namespace

// The file lives under the folder that PastaErp gives.
std::filesystem::path CaminhoAnimacaoLoading() { return PastaErp() / "Varelo" / "assets" / "loading.gif"; }

TViewFormLoading::TViewFormLoading(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("ViewFormLoading"));
    // Over its owner, without border, on the panels' colour: the step and
    // counts need a background of their own to be read over any window, and a
    // transparent window shows black where no compositor draws it. It takes
    // the focus only when it offers "Cancelar".
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
    DefinirCorFundo(this, CorPainel);
    // By default, showing the window does not take the focus from its owner; Ajustar and Mostrar
    // change this.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);

    auto* raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(0, 0, 0, 0);
    raiz->setSpacing(0);
    imgGIFLoading = new QLabel(this);
    imgGIFLoading->setObjectName(QStringLiteral("imgGIFLoading"));
    imgGIFLoading->setFixedSize(kLadoAnimacao, kLadoAnimacao);
    // Each frame is scaled to 200 by 200, whatever size the file has.
    imgGIFLoading->setScaledContents(true);
    raiz->addWidget(imgGIFLoading, 0, Qt::AlignHCenter);

    pnlAcompanhamento = NovoPainel(this, "pnlAcompanhamento", CorPainel);
    pnlAcompanhamento->setFixedWidth(kLarguraAcompanhamento);
    auto* painel = new QVBoxLayout(pnlAcompanhamento);
    painel->setContentsMargins(14, 12, 14, 12);
    painel->setSpacing(6);
    lblPasso =
        NovoRotulo(pnlAcompanhamento, "lblPasso", QString(), Fonte(QStringLiteral("Segoe UI"), 14, true), Qt::white);
    lblPasso->setWordWrap(true);
    lblContagem =
        NovoRotulo(pnlAcompanhamento, "lblContagem", QString(), Fonte(QStringLiteral("Roboto"), 13), Qt::white);
    lblCancelamento = NovoRotulo(pnlAcompanhamento, "lblCancelamento", QString(),
                                 Fonte(QStringLiteral("Segoe UI"), 13, true), CorAviso);
    lblCancelamento->setWordWrap(true);
    // The & makes Alt+C the mnemonic, and DefinirTexto never overwrites this caption.
    btnCancelar = new QPushButton(QStringLiteral("&Cancelar"), pnlAcompanhamento);
    btnCancelar->setObjectName(QStringLiteral("btnCancelar"));
    btnCancelar->setFont(Fonte(QStringLiteral("Segoe UI"), 14, true));
    btnCancelar->setCursor(Qt::PointingHandCursor);
    btnCancelar->setFocusPolicy(Qt::StrongFocus);
    // While the button has the focus, Enter presses it.
    btnCancelar->setAutoDefault(true);
    btnCancelar->setMinimumHeight(34);
    btnCancelar->setStyleSheet(
        QStringLiteral("QPushButton { color: white; background: rgb(180, 40, 40); border: none; }"
                       "QPushButton:focus { border: 2px solid white; }"
                       "QPushButton:pressed { background: rgb(140, 30, 30); }"
                       "QPushButton:disabled { color: rgb(200, 200, 200); background: rgb(110, 110, 110); }"));
    painel->addWidget(lblPasso);
    painel->addWidget(lblContagem);
    painel->addWidget(lblCancelamento);
    painel->addWidget(btnCancelar);
    raiz->addWidget(pnlAcompanhamento, 0, Qt::AlignHCenter);
    // The dispatcher is parented to this window, so it lives on the window's thread and goes with
    // it, dropping any queued actions.
    FDespacho = new TDespachoQt(this);
    // FDespacho must exist first, because the presenter keeps it by reference.
    FPresenter = std::make_unique<TPresenterFormLoading>(*this, *FDespacho);
    connect(btnCancelar, &QPushButton::clicked, this, [this] { Protegido(this, [this] { btnCancelarClick(); }); });
    // A missing animation goes to the error box instead of failing the constructor. The window is
    // then built without FAnimacao, which every later use checks.
    Protegido(this, [this] { FormCreate(); });
}

TViewFormLoading::~TViewFormLoading() {
    // The presenter before the widgets that it drives.
    FPresenter.reset();
}

void TViewFormLoading::FormCreate() {
    const auto caminho = CaminhoAnimacaoLoading();
    // The movie is parented to the window, so Qt frees it with the window.
    auto* animacao = new QMovie(QString::fromStdString(caminho.string()), QByteArray(), this);
    // isValid is false when the file is missing or unreadable. The movie is deleted before
    // throwing, so FAnimacao stays null.
    if (!animacao->isValid()) {
        delete animacao;
        throw EInOutError("Não foi possível carregar a animação " + caminho.string());
    }
    FAnimacao = animacao;
    imgGIFLoading->setMovie(FAnimacao);
    // Started when shown (showEvent).
    FAnimacao->jumpToFrame(0);
}

// This is false until FormCreate succeeds, and false while the window is hidden, because hideEvent
// stops the movie.
bool TViewFormLoading::AnimacaoRodando() const { return FAnimacao && FAnimacao->state() == QMovie::Running; }

QWidget* TViewFormLoading::Controle(TControleLoading controle) const {
    switch (controle) {
        case TControleLoading::Animacao: return imgGIFLoading;
        case TControleLoading::Acompanhamento: return pnlAcompanhamento;
        case TControleLoading::Passo: return lblPasso;
        case TControleLoading::Contagem: return lblContagem;
        case TControleLoading::Cancelamento: return lblCancelamento;
        case TControleLoading::Cancelar: return btnCancelar;
    }
    return nullptr;
}

void TViewFormLoading::DefinirTexto(TControleLoading controle, const std::string& texto) {
    // "Cancelar" keeps its mnemonic, whatever the presenter calls it.
    if (controle != TControleLoading::Cancelar) DefinirTextoDoControle(Controle(controle), texto);
}

std::string TViewFormLoading::Texto(TControleLoading controle) const { return TextoDoControle(Controle(controle)); }

void TViewFormLoading::DefinirVisivel(TControleLoading controle, bool visivel) {
    Controle(controle)->setVisible(visivel);
}

void TViewFormLoading::DefinirHabilitado(TControleLoading controle, bool habilitado) {
    Controle(controle)->setEnabled(habilitado);
}

void TViewFormLoading::Focar(TControleLoading controle) { Controle(controle)->setFocus(Qt::OtherFocusReason); }

void TViewFormLoading::Ajustar() {
    if (pnlAcompanhamento->isVisibleTo(this)) {
        // The height comes from the layout's size hint, so a longer wrapped step makes the window
        // taller.
        setFixedSize(kLarguraAcompanhamento, sizeHint().height());
    } else {
        setFixedSize(kLadoAnimacao, kLadoAnimacao);
    }
    // Shown without taking the focus unless there is a button to reach.
    setAttribute(Qt::WA_ShowWithoutActivating, !btnCancelar->isVisibleTo(this));
    // Only a shown window is recentred here; Mostrar centres a hidden one before showing it.
    if (isVisible()) Centralizar();
}

void TViewFormLoading::Mostrar(bool ativar) {
    Ajustar();
    // This overrides the value Ajustar just set, so the caller's ativar decides.
    setAttribute(Qt::WA_ShowWithoutActivating, !ativar);
    // Placed before it is shown: a window manager places a window that has
    // no position of its own when it first maps it (in a corner of the screen).
    Centralizar();
    show();
}

void TViewFormLoading::Esconder() {
    // The active state is read before hide clears it. Focus then goes back to the owner instead of
    // wherever the window system would put it.
    const bool tinhaFoco = isActiveWindow();
    hide();
    if (tinhaFoco && parentWidget()) parentWidget()->activateWindow();
}

void TViewFormLoading::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        // Esc goes to the same handler as the button, whether or not the button is shown.
        Protegido(this, [this] { btnCancelarClick(); });
        return;
    }
    QWidget::keyPressEvent(event);
}

void TViewFormLoading::Centralizar() {
    // Centred over the window that owns it, or the screen.
    const QWidget* dono = parentWidget();
    // For example, an owner frame at (100,100) of 800x600 has its centre at (499,399). A 380x300
    // window has its rect centre at (189,149), so it moves to (310,250). With no owner and no
    // screen, the window's own rect is used.
    const QRect area = dono ? dono->frameGeometry()
                            : (QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->availableGeometry()
                                                                : QRect(0, 0, width(), height()));
    move(area.center() - rect().center());
}

void TViewFormLoading::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The animation runs only while the window is shown; hideEvent stops it.
    if (FAnimacao) FAnimacao->start();
    // The window is centred again after showing, in case the window manager moved it when mapping
    // it.
    Centralizar();
    if (FPresenter->OfereceCancelar()) {
        // The keyboard reaches "Cancelar" at once: Enter, Space or Esc.
        activateWindow();
        btnCancelar->setFocus(Qt::OtherFocusReason);
    }
}

void TViewFormLoading::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    if (FAnimacao) FAnimacao->stop();
}

}  // namespace varelo
