#include "view/qt/View.FormLoading.h"

#include "platform/Exceptions.h"
#include "platform/Paths.h"
#include "platform/RegionalSettings.h"
#include "view/qt/View.Componentes.h"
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

#include <mutex>

namespace varelo {

TViewFormLoading* ViewFormLoading = nullptr;

namespace {
constexpr int kLadoAnimacao = 200;
constexpr int kLarguraAcompanhamento = 380;
// The window shows the progress at most this often; the operation reports far
// more often.
constexpr int kIntervaloMs = 100;
const QColor CorPainel(79, 94, 107);
const QColor CorAviso(255, 214, 102);
}  // namespace

// What the operation's thread hands to the window: the latest progress, and
// whether a queued call to show it is already on its way.
struct TViewFormLoading::TAcompanhamento {
    std::mutex Trava;
    TProgresso Ultimo;
    uint64_t Versao = 0;
    uint64_t VersaoExibida = 0;
    bool Agendado = false;
    std::shared_ptr<TCancelamento> Cancelamento;
};

std::filesystem::path CaminhoAnimacaoLoading() { return PastaErp() / "Varelo" / "assets" / "loading.gif"; }

TViewFormLoading::TViewFormLoading(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("ViewFormLoading"));
    // Over its owner, without border, on the panels' colour: the step and
    // counts need a background of their own to be read over any window, and a
    // transparent window shows black where no compositor draws it. It takes
    // the focus only when it offers "Cancelar".
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
    DefinirCorFundo(this, CorPainel);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);

    auto* raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(0, 0, 0, 0);
    raiz->setSpacing(0);
    imgGIFLoading = new QLabel(this);
    imgGIFLoading->setObjectName(QStringLiteral("imgGIFLoading"));
    imgGIFLoading->setFixedSize(kLadoAnimacao, kLadoAnimacao);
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
    btnCancelar = new QPushButton(QStringLiteral("&Cancelar"), pnlAcompanhamento);
    btnCancelar->setObjectName(QStringLiteral("btnCancelar"));
    btnCancelar->setFont(Fonte(QStringLiteral("Segoe UI"), 14, true));
    btnCancelar->setCursor(Qt::PointingHandCursor);
    btnCancelar->setFocusPolicy(Qt::StrongFocus);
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
    connect(btnCancelar, &QPushButton::clicked, this, [this] { Protegido(this, [this] { btnCancelarClick(); }); });
    EncerrarAcompanhamento();
    Protegido(this, [this] { FormCreate(); });
}

TViewFormLoading::~TViewFormLoading() = default;

void TViewFormLoading::FormCreate() {
    const auto caminho = CaminhoAnimacaoLoading();
    auto* animacao = new QMovie(QString::fromStdString(caminho.string()), QByteArray(), this);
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

void TViewFormLoading::IniciarAcompanhamento(std::shared_ptr<TCancelamento> cancelamento) {
    FAcompanhamento = std::make_shared<TAcompanhamento>();
    FAcompanhamento->Cancelamento = std::move(cancelamento);
    lblPasso->clear();
    lblContagem->clear();
    lblContagem->hide();
    lblCancelamento->clear();
    lblCancelamento->hide();
    btnCancelar->setVisible(FAcompanhamento->Cancelamento != nullptr);
    btnCancelar->setEnabled(true);
    pnlAcompanhamento->show();
    // Shown without taking the focus unless there is a button to reach.
    setAttribute(Qt::WA_ShowWithoutActivating, FAcompanhamento->Cancelamento == nullptr);
    setFixedSize(kLarguraAcompanhamento, sizeHint().height());
    if (isVisible()) Centralizar();
}

void TViewFormLoading::EncerrarAcompanhamento() {
    FAcompanhamento.reset();
    pnlAcompanhamento->hide();
    setAttribute(Qt::WA_ShowWithoutActivating, true);
    setFixedSize(kLadoAnimacao, kLadoAnimacao);
}

TAoProgresso TViewFormLoading::AoProgresso() const {
    std::shared_ptr<TAcompanhamento> estado = FAcompanhamento;
    if (!estado) return {};
    // Queued to the window; the overlay outlives the operation (its window
    // waits for the operation to end before it goes).
    auto* janela = const_cast<TViewFormLoading*>(this);
    return [janela, estado](const TProgresso& p) {
        {
            std::lock_guard<std::mutex> trava(estado->Trava);
            estado->Ultimo = p;
            ++estado->Versao;
            if (estado->Agendado) return;
            estado->Agendado = true;
        }
        QMetaObject::invokeMethod(
            janela, [janela, estado] { janela->ExibirProgresso(estado); }, Qt::QueuedConnection);
    };
}

void TViewFormLoading::ExibirProgresso(const std::shared_ptr<TAcompanhamento>& estado) {
    // A call left over from an earlier operation shows nothing.
    if (estado != FAcompanhamento) return;
    TProgresso p;
    {
        std::lock_guard<std::mutex> trava(estado->Trava);
        p = estado->Ultimo;
        estado->VersaoExibida = estado->Versao;
    }
    if (!p.Passo.empty()) lblPasso->setText(Q(p.Passo));
    const std::string contagem = TextoContagem(p);
    lblContagem->setText(Q(contagem));
    lblContagem->setVisible(!contagem.empty());
    setFixedSize(kLarguraAcompanhamento, sizeHint().height());
    // What came in meanwhile is shown after the interval, the last report
    // included, even when no other follows it.
    QTimer::singleShot(kIntervaloMs, this, [this, estado] {
        bool outra;
        {
            std::lock_guard<std::mutex> trava(estado->Trava);
            outra = estado->Versao != estado->VersaoExibida;
            if (!outra) estado->Agendado = false;
        }
        if (outra) ExibirProgresso(estado);
    });
}

void TViewFormLoading::DefinirPasso(const std::string& passo) {
    if (!FAcompanhamento) return;
    lblPasso->setText(Q(passo));
}

void TViewFormLoading::btnCancelarClick() {
    if (!FAcompanhamento || !FAcompanhamento->Cancelamento || !btnCancelar->isEnabled()) return;
    const bool aceito = FAcompanhamento->Cancelamento->Cancelar();
    lblCancelamento->setText(QString::fromUtf8(aceito ? TextoCancelamentoPedido : TextoCancelamentoRecusado));
    lblCancelamento->show();
    // Either way a second request would change nothing.
    btnCancelar->setEnabled(false);
    setFixedSize(kLarguraAcompanhamento, sizeHint().height());
}

void TViewFormLoading::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        Protegido(this, [this] { btnCancelarClick(); });
        return;
    }
    QWidget::keyPressEvent(event);
}

void TViewFormLoading::Centralizar() {
    // Centred over the window that owns it, or the screen.
    const QWidget* dono = parentWidget();
    const QRect area = dono ? dono->frameGeometry()
                            : (QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->availableGeometry()
                                                                : QRect(0, 0, width(), height()));
    move(area.center() - rect().center());
}

void TViewFormLoading::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (FAnimacao) FAnimacao->start();
    Centralizar();
    if (FAcompanhamento && FAcompanhamento->Cancelamento) {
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
