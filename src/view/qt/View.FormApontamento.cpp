#include "view/qt/View.FormApontamento.h"

#include "util/Util.Apontamentos.h"
#include "util/Util.Funcoes.h"
#include "util/Util.VariaveisGlobais.h"
#include "view/qt/View.Componentes.h"
#include "view/qt/View.ExceptionsController.h"
#include "view/qt/View.FormLogin.h"

#include <QCloseEvent>
#include <QCoreApplication>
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

#include <fmt/format.h>

namespace varelo {

TViewFormApontamento* ViewFormApontamento = nullptr;

namespace {
// The white "X" close mark.
QPixmap MarcaFechar() {
    QPixmap p(29, 29);
    p.fill(Qt::transparent);
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    g.setPen(QPen(Qt::white, 3, Qt::SolidLine, Qt::RoundCap));
    g.drawLine(7, 7, 22, 22);
    g.drawLine(22, 7, 7, 22);
    return p;
}
}  // namespace

TViewFormApontamento::TViewFormApontamento(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("ViewFormApontamento"));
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
    lblLoginTitulo = NovoRotulo(pnlGeral, "lblLoginTitulo", QStringLiteral("Varelo"),
                                Fonte(QStringLiteral("Segoe UI"), 33), Qt::white);
    lblLoginSubtitulo = NovoRotulo(pnlGeral, "lblLoginSubtitulo", QStringLiteral("Escolha o banco de dados"),
                                   Fonte(QStringLiteral("Segoe UI"), 16), Qt::white);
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
    geral->addStretch(1);
    geral->addWidget(lbApontamentos);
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
    bottom->addWidget(pnlBottom);
    bottom->addWidget(lblVersao, 1);
    raiz->addWidget(pnlMostBottom);

    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setPixmap(MarcaFechar());
    // Its top-right corner at 336, 15.
    Image1->setGeometry(336 - 29, 15, 29, 29);
    Image1->setCursor(Qt::PointingHandCursor);
    Image1->installEventFilter(this);
    Image1->raise();

    connect(btn_entrar, &QPushButton::clicked, this, [this] { Protegido(this, [this] { btn_entrarClick(); }); });

    // Key preview: the window sees every key before the focused control.
    for (QWidget* w : findChildren<QWidget*>()) w->installEventFilter(this);

    if (QScreen* tela = QGuiApplication::primaryScreen()) {
        move(tela->availableGeometry().center() - rect().center());
    }

    Protegido(this, [this] { FormCreate(); });
}

void TViewFormApontamento::FormCreate() {
    setWindowTitle(QString::fromUtf8(TituloModulo) + QStringLiteral(" v") + Q(VersaoExecutavel()));
    CarregarApontamentos();
    lbApontamentos->setCurrentRow(0);
}

void TViewFormApontamento::CarregarApontamentos() {
    FValores.clear();
    std::vector<std::string> nomes;
    auto preencher = [&] {
        for (const auto& n : nomes) lbApontamentos->addItem(Q(n));
    };
    try {
        varelo::CarregarApontamentos(CaminhoApontamentos(), nomes, FValores);
    } catch (...) {
        // What was read before a failure stays in both lists.
        preencher();
        throw;
    }
    preencher();
}

void TViewFormApontamento::FormShow() { lblVersao->setText(QStringLiteral("v") + Q(VersaoExecutavel())); }

void TViewFormApontamento::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!event->spontaneous()) Protegido(this, [this] { FormShow(); });
}

void TViewFormApontamento::btn_entrarClick() {
    const int i = lbApontamentos->currentRow();
    if (i < 0 || static_cast<size_t>(i) >= FValores.size()) {
        throw EArgumentOutOfRangeException(fmt::format("Índice da lista fora dos limites ({})", i));
    }
    ApontamentoSelecionado = FValores[static_cast<size_t>(i)];
    BancoSelecionado = lbApontamentos->item(i)->text().toStdString();
    hide();
    if (ViewFormLogin) ViewFormLogin->show();
}

void TViewFormApontamento::Image1Click() { close(); }

void TViewFormApontamento::closeEvent(QCloseEvent* event) {
    // The process's main window: closing it ends the process.
    event->accept();
    QCoreApplication::quit();
}

bool TViewFormApontamento::TratarTecla(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        Protegido(this, [this] { btn_entrarClick(); });
        return true;
    }
    return false;
}

void TViewFormApontamento::keyPressEvent(QKeyEvent* event) {
    if (!TratarTecla(event)) QWidget::keyPressEvent(event);
}

bool TViewFormApontamento::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        return TratarTecla(static_cast<QKeyEvent*>(event));
    }
    if (watched == Image1 && event->type() == QEvent::MouseButtonRelease) {
        Protegido(this, [this] { Image1Click(); });
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace varelo
