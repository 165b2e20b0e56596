/*
 * Builds the database-choice window in Qt and forwards its events to TPresenterFormApontamento,
 * which decides what each one does. The constructor lays out a navy top panel with a title, a
 * subtitle and the database list. Below it sits a strip with Entrar, the check button and the
 * version, and a painted close mark goes in the corner; the presenter then gets FormCreate. Every
 * child's key presses pass through TratarTecla first. The presenter drives the window through the
 * view interface, naming controls by TControleApontamento, which Controle maps to widgets.
 */
#include "view/qt/View.FormApontamento.h"

#include "view/qt/View.Componentes.h"
#include "view/qt/View.ExceptionsController.h"
#include "view/qt/View.FormVerificacao.h"
#include "view/qt/View.Mensagens.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace varelo {

TViewFormApontamento* ViewFormApontamento = nullptr;

namespace {
// The white "X" close mark.
QPixmap MarcaFechar() {
    // The mark is 29 by 29 pixels, the size Image1 is given. It is transparent so the navy panel
    // shows around the strokes.
    QPixmap p(29, 29);
    p.fill(Qt::transparent);
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    g.setPen(QPen(Qt::white, 3, Qt::SolidLine, Qt::RoundCap));
    // Two diagonals run from 7 to 22 on each axis, leaving a 7-pixel margin.
    g.drawLine(7, 7, 22, 22);
    g.drawLine(22, 7, 7, 22);
    return p;
}
}  // namespace

TViewFormApontamento::TViewFormApontamento(TPresenterAplicacao& aplicacao, QWidget* parent)
    : QWidget(parent), FPresenter(*this, aplicacao) {
    setObjectName(QStringLiteral("ViewFormApontamento"));
    // Without the system title bar, Image1 is the mouse's way to close the window.
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    setFixedSize(373, 370);
    DefinirCorFundo(this, Qt::white);
    setFont(Fonte(QStringLiteral("Segoe UI"), 12));

    auto* raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(0, 0, 0, 0);
    raiz->setSpacing(0);

    auto* pnlGeral = NovoPainel(this, "pnlGeral", CorNavy);
    auto* geral = new QVBoxLayout(pnlGeral);
    geral->setContentsMargins(50, 30, 50, 15);
    geral->setSpacing(4);
    lblLoginTitulo =
        NovoRotulo(pnlGeral, "lblLoginTitulo", QString(), Fonte(QStringLiteral("Segoe UI"), 33), Qt::white);
    lblLoginSubtitulo =
        NovoRotulo(pnlGeral, "lblLoginSubtitulo", QString(), Fonte(QStringLiteral("Segoe UI"), 16), Qt::white);
    // Because the subtitle wraps, DefinirTextoDoControle adds break points after its underscores.
    lblLoginSubtitulo->setWordWrap(true);
    lbApontamentos = new QListWidget(pnlGeral);
    lbApontamentos->setObjectName(QStringLiteral("lbApontamentos"));
    lbApontamentos->setFixedSize(273, 166);
    QFont fonteLista = Fonte(QStringLiteral("Segoe UI Semibold"), 19);
    fonteLista.setWeight(QFont::DemiBold);
    lbApontamentos->setFont(fonteLista);
    lbApontamentos->setStyleSheet(
        QStringLiteral("QListWidget { color: rgb(56,56,56); background: white; border: none; }"
                       "QListWidget::item { height: 25px; }"));
    geral->addWidget(lblLoginTitulo);
    geral->addWidget(lblLoginSubtitulo);
    // The stretch keeps the title and subtitle at the top and pushes the list to the bottom of the
    // panel.
    geral->addStretch(1);
    geral->addWidget(lbApontamentos);
    // With stretch 1, the top panel takes the height left by the fixed bottom strip: 370 - 66 =
    // 304.
    raiz->addWidget(pnlGeral, 1);

    auto* pnlMostBottom = NovoPainel(this, "pnlMostBottom", CorNavy);
    pnlMostBottom->setFixedHeight(66);
    auto* bottom = new QVBoxLayout(pnlMostBottom);
    bottom->setContentsMargins(5, 0, 5, 0);
    bottom->setSpacing(0);
    auto* pnlBottom = NovoPainel(pnlMostBottom, "pnlBottom", CorNavy);
    pnlBottom->setFixedHeight(44);
    auto* entrar = new QHBoxLayout(pnlBottom);
    entrar->setContentsMargins(80, 10, 80, 0);
    auto* pnl_entrar = NovoPainel(pnlBottom, "pnl_entrar", QColor(9, 21, 113));
    pnl_entrar->setFixedSize(137, 34);
    // The raised panel frame gives the flat button a bevelled look.
    pnl_entrar->setFrameShape(QFrame::Panel);
    pnl_entrar->setFrameShadow(QFrame::Raised);
    btn_entrar = NovoBotaoPlano(pnl_entrar, "btn_entrar", QStringLiteral("Entrar"),
                                Fonte(QStringLiteral("Segoe UI"), 15, true), Qt::white);
    auto* entrarLayout = new QHBoxLayout(pnl_entrar);
    entrarLayout->setContentsMargins(1, 1, 1, 1);
    entrarLayout->addWidget(btn_entrar);
    entrar->addWidget(pnl_entrar, 0, Qt::AlignHCenter | Qt::AlignTop);
    lblVersao =
        NovoRotulo(pnlMostBottom, "lblVersao", QString(), Fonte(QStringLiteral("Segoe UI"), 12), CorSombraBotao);
    lblVersao->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The technician's tool, quiet beside the version: the operator's way is "Entrar".
    btn_verificar = NovoBotaoPlano(pnlMostBottom, "btn_verificar", Q(TextoBotaoVerificar),
                                   Fonte(QStringLiteral("Segoe UI"), 12), QColor(200, 200, 230));
    // This overrides NovoBotaoPlano's NoFocus so Tab can reach the button. The style sheet below
    // replaces the one NovoBotaoPlano set, adding a dotted border on focus.
    btn_verificar->setFocusPolicy(Qt::TabFocus);
    btn_verificar->setStyleSheet(
        QStringLiteral("QPushButton { border: none; background: transparent; color: rgb(200,200,230);"
                       " padding: 0 2px; text-align: left; }"
                       "QPushButton:focus { border: 1px dotted white; }"
                       "QPushButton:disabled { color: rgb(110,110,170); }"));
    auto* rodape = new QHBoxLayout;
    rodape->setContentsMargins(0, 0, 0, 0);
    rodape->addWidget(btn_verificar, 0, Qt::AlignLeft | Qt::AlignVCenter);
    rodape->addStretch(1);
    rodape->addWidget(lblVersao, 0, Qt::AlignRight | Qt::AlignVCenter);
    bottom->addWidget(pnlBottom);
    // The footer takes the 22 pixels left below the 44-pixel pnlBottom in the 66-pixel strip.
    bottom->addLayout(rodape, 1);
    raiz->addWidget(pnlMostBottom);

    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setPixmap(MarcaFechar());
    // Its top-right corner at 336, 15.
    Image1->setGeometry(336 - 29, 15, 29, 29);
    Image1->setCursor(Qt::PointingHandCursor);
    // A QLabel has no clicked signal, so eventFilter turns a mouse release on it into close().
    Image1->installEventFilter(this);
    Image1->raise();

    connect(btn_entrar, &QPushButton::clicked, this, [this] { FPresenter.btn_entrarClick(); });
    connect(btn_verificar, &QPushButton::clicked, this, [this] { FPresenter.btn_verificarClick(); });

    // Key preview: the window sees every key before the focused control.
    for (QWidget* w : findChildren<QWidget*>()) w->installEventFilter(this);

    if (QScreen* tela = QGuiApplication::primaryScreen()) {
        // Centres the window on the primary screen's available area. With no screen, the window
        // stays where Qt put it.
        move(tela->availableGeometry().center() - rect().center());
    }

    // This comes last, so every widget the presenter addresses already exists.
    FPresenter.FormCreate();
}

void TViewFormApontamento::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Spontaneous shows come from the window system, such as a restore after minimising. Only
    // shows the program asks for reach FormShow.
    if (!event->spontaneous()) FPresenter.FormShow();
}

void TViewFormApontamento::closeEvent(QCloseEvent* event) {
    // The process's main window: closing it ends the process, unless a
    // check still runs.
    if (FPresenter.FormClose()) {
        event->accept();
    } else {
        event->ignore();
    }
}

bool TViewFormApontamento::TratarTecla(QKeyEvent* event) {
    // Enter is consumed only when the presenter says it used it.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) return FPresenter.TeclaEnter();
    // Alt with a caption's letter, when the toolkit's own mnemonic did not
    // take it (the window not active yet).
    if ((event->modifiers() & Qt::AltModifier) && event->key() >= Qt::Key_A && event->key() <= Qt::Key_Z) {
        // The key becomes its capital letter: Qt::Key_C gives 'A' + 2 = 'C'.
        if (const auto destino = FPresenter.TeclaAlt(static_cast<char>('A' + (event->key() - Qt::Key_A)))) {
            // Only an enabled push button is clicked, but the key is consumed whenever the
            // presenter named a target.
            if (auto* b = qobject_cast<QPushButton*>(Controle(*destino)); b && b->isEnabled()) b->click();
            return true;
        }
    }
    return false;
}

void TViewFormApontamento::keyPressEvent(QKeyEvent* event) {
    // Keys that TratarTecla leaves unused go on to the normal widget handling.
    if (!TratarTecla(event)) QWidget::keyPressEvent(event);
}

bool TViewFormApontamento::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        // Returning true stops a handled key from reaching the child that has the focus.
        return TratarTecla(static_cast<QKeyEvent*>(event));
    }
    if (watched == Image1 && event->type() == QEvent::MouseButtonRelease) {
        // close() still passes through closeEvent, so the presenter can refuse.
        close();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

QWidget* TViewFormApontamento::Controle(TControleApontamento controle) const {
    // Maps the presenter's control names to widgets. A value outside these cases gives null.
    switch (controle) {
        case TControleApontamento::Titulo: return lblLoginTitulo;
        case TControleApontamento::Subtitulo: return lblLoginSubtitulo;
        case TControleApontamento::Versao: return lblVersao;
        case TControleApontamento::Entrar: return btn_entrar;
        case TControleApontamento::Verificar: return btn_verificar;
    }
    return nullptr;
}

void TViewFormApontamento::DefinirLegenda(const std::string& legenda) { setWindowTitle(Q(legenda)); }
// The wait cursor is process-wide, so calls to turn it on and off must pair up.
void TViewFormApontamento::DefinirEspera(bool espera) { DefinirCursorDeEspera(espera); }
void TViewFormApontamento::MostrarMensagem(const std::string& texto) { varelo::MostrarMensagem(this, texto); }
void TViewFormApontamento::MostrarConclusao(const TConclusao& conclusao) { varelo::MostrarConclusao(this, conclusao); }
bool TViewFormApontamento::Confirmar(const TPergunta& pergunta) { return varelo::Confirmar(this, pergunta); }

void TViewFormApontamento::DefinirTexto(TControleApontamento controle, const std::string& texto) {
    DefinirTextoDoControle(Controle(controle), texto);
}
std::string TViewFormApontamento::Texto(TControleApontamento controle) const {
    return TextoDoControle(Controle(controle));
}
void TViewFormApontamento::DefinirVisivel(TControleApontamento controle, bool visivel) {
    Controle(controle)->setVisible(visivel);
}
void TViewFormApontamento::DefinirHabilitado(TControleApontamento controle, bool habilitado) {
    Controle(controle)->setEnabled(habilitado);
}
void TViewFormApontamento::Focar(TControleApontamento controle) { Controle(controle)->setFocus(); }

void TViewFormApontamento::DefinirBancos(const std::vector<std::string>& nomes) {
    // Clearing first makes the list mirror nomes exactly, with row i holding nomes[i].
    lbApontamentos->clear();
    for (const auto& n : nomes) lbApontamentos->addItem(Q(n));
}

// An index of -1 leaves no row current.
void TViewFormApontamento::SelecionarBanco(int indice) { lbApontamentos->setCurrentRow(indice); }

// Gives -1 when no row is current, for example after DefinirBancos with an empty list.
int TViewFormApontamento::BancoSelecionado() const { return lbApontamentos->currentRow(); }

void TViewFormApontamento::AbrirVerificacao(const TResultadoVerificacao& resultado) {
    // Modal to this window; it frees itself when closed.
    auto* relatorio = new TViewFormVerificacao(this, resultado);
    // This call returns at once. The report stays a child of this window, which is how
    // FViewFormVerificacao finds it.
    relatorio->open();
}

TViewFormVerificacao* TViewFormApontamento::FViewFormVerificacao() const {
    // Searches children at any depth and skips a report that is hidden. The first visible one
    // wins.
    for (auto* r : findChildren<TViewFormVerificacao*>())
        if (r->isVisible()) return r;
    return nullptr;
}

}  // namespace varelo
