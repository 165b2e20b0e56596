#include "view/qt/View.FormLogin.h"

#include "view/qt/View.Componentes.h"
#include "view/qt/View.Mensagens.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QToolButton>

#include <algorithm>
#include <cmath>
#include <functional>
#include <initializer_list>
#include <utility>

namespace varelo {

TViewFormLogin* ViewFormLogin = nullptr;

namespace {

// A white outline of a person beside a padlock.
QPixmap FiguraUsuarioCadeado() {
    QPixmap p(64, 64);
    p.fill(Qt::transparent);
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    g.setPen(QPen(Qt::white, 2.5));
    g.setBrush(Qt::NoBrush);
    g.drawEllipse(QRectF(10, 8, 18, 18));
    QPainterPath corpo;
    corpo.moveTo(2, 56);
    corpo.cubicTo(2, 36, 36, 36, 36, 56);
    g.drawPath(corpo);
    g.drawRoundedRect(QRectF(36, 36, 24, 20), 3, 3);
    g.drawArc(QRectF(41, 24, 14, 22), 0, 180 * 16);
    g.drawLine(QPointF(48, 43), QPointF(48, 49));
    return p;
}

// A database drum for "Acesse outro banco", drawn on a 32-pixel grid.
QPixmap FiguraBanco(int lado) {
    QPixmap p(lado, lado);
    p.fill(Qt::transparent);
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    g.scale(lado / 32.0, lado / 32.0);
    g.setPen(QPen(QColor(56, 56, 56), 2));
    g.drawEllipse(QRectF(5, 3, 22, 8));
    g.drawLine(QPointF(5, 7), QPointF(5, 25));
    g.drawLine(QPointF(27, 7), QPointF(27, 25));
    g.drawArc(QRectF(5, 12, 22, 8), 180 * 16, 180 * 16);
    g.drawArc(QRectF(5, 21, 22, 8), 180 * 16, 180 * 16);
    return p;
}

QLineEdit* NovoCampo(QWidget* pai, const char* nome, const QString& dica) {
    auto* e = new QLineEdit(pai);
    e->setObjectName(QString::fromLatin1(nome));
    e->setFrame(false);
    e->setPlaceholderText(dica);
    e->setFont(Fonte(QStringLiteral("Arial"), 13, true));
    // "*" for each character of a password, whatever the style would draw.
    e->setStyleSheet(
        QStringLiteral("QLineEdit { color: grey; background: white; border: none; lineedit-password-character: 42; }"));
    e->setGeometry(0, 18, 255, 22);
    // The window's Tab order is the presenter's (ApplicationEvents1Message).
    e->setFocusPolicy(Qt::ClickFocus);
    return e;
}

// A flat button that the keyboard reaches with Tab (a click leaves the focus
// where it is) and that Enter or Space presses; a frame shows the focus.
void BotaoDoTeclado(QPushButton* b, const QColor& foco, const QColor& desabilitado) {
    b->setFocusPolicy(Qt::TabFocus);
    b->setAutoDefault(true);
    b->setStyleSheet(b->styleSheet() + QStringLiteral("QPushButton:focus { border: 2px solid %1; }"
                                                      "QPushButton:disabled { color: %2; }")
                                           .arg(foco.name(), desabilitado.name()));
}

// The application-wide message hook: sees every event of the process before
// it is delivered; an event that it handled goes no further.
class TApplicationEvents : public QObject {
public:
    using TAoMensagem = std::function<bool(QObject*, QEvent*)>;
    TApplicationEvents(QObject* dono, TAoMensagem aoMensagem) : QObject(dono), FAoMensagem(std::move(aoMensagem)) {
        setObjectName(QStringLiteral("ApplicationEvents1"));
        QCoreApplication::instance()->installEventFilter(this);
    }
    bool eventFilter(QObject* receptor, QEvent* event) override { return FAoMensagem(receptor, event); }

private:
    TAoMensagem FAoMensagem;
};

QFrame* NovaBarra(QWidget* pai, const char* nome, int topo, int largura) {
    auto* b = NovoPainel(pai, nome, CorSilver);
    b->setGeometry(0, topo, largura, 1);
    return b;
}

}  // namespace

QPoint PosicaoCentralizada(QSize janela, QSize painel) {
    // nearbyint rounds halves to the even neighbour in the default mode.
    const auto x = static_cast<int>(std::nearbyint(janela.width() / 2.0 - painel.width() / 2.0));
    const auto y = static_cast<int>(std::nearbyint(janela.height() / 2.0 - painel.height() / 2.0));
    return {x, y};
}

TViewFormLogin::TViewFormLogin(TPresenterAplicacao& aplicacao, QWidget* parent)
    : QWidget(parent), FPresenter(*this, aplicacao) {
    setObjectName(QStringLiteral("ViewFormLogin"));
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    DefinirCorFundo(this, QColor(240, 240, 240));
    setFont(Fonte(QStringLiteral("Segoe UI"), 12));
    const QFont rotulo = Fonte(QStringLiteral("Segoe UI"), 11, true);

    pnl_central = NovoPainel(this, "pnl_central", QColor(240, 240, 240));
    pnl_central->resize(833, 559);

    pnl_principal = NovoPainel(pnl_central, "pnl_principal", Qt::white);
    pnl_principal->setGeometry(8, 36, 769, 489);
    shp_fundo = new QFrame(pnl_principal);
    shp_fundo->setObjectName(QStringLiteral("shp_fundo"));
    shp_fundo->setGeometry(0, 0, 769, 489);
    shp_fundo->setStyleSheet(QStringLiteral("QFrame#shp_fundo { border: 1px solid grey; background: transparent; }"));

    btn_servidor = new QToolButton(pnl_principal);
    btn_servidor->setObjectName(QStringLiteral("btn_servidor"));
    // On two lines under a smaller picture: on one line the faces that stand
    // in for Segoe UI do not fit the caption into 105 pixels.
    btn_servidor->setText(QStringLiteral("Acesse\noutro &banco"));
    btn_servidor->setIcon(QIcon(FiguraBanco(24)));
    btn_servidor->setIconSize(QSize(24, 24));
    btn_servidor->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    btn_servidor->setAutoRaise(true);
    btn_servidor->setFocusPolicy(Qt::TabFocus);
    btn_servidor->setCursor(Qt::PointingHandCursor);
    btn_servidor->setFont(Fonte(QStringLiteral("Segoe UI"), 11));
    btn_servidor->setGeometry(9, 120, 105, 65);
    btn_servidor->setStyleSheet(QStringLiteral("QToolButton:focus { border: 2px solid #000080; }"));

    auto* pnl_usuario = NovoPainel(pnl_principal, "pnl_usuario", Qt::white);
    pnl_usuario->setGeometry(480, 120, 255, 45);
    auto* lbl_nome_usuario =
        NovoRotulo(pnl_usuario, "lbl_nome_usuario", QStringLiteral("NOME DO &OPERADOR"), rotulo, CorCinzaEscuro);
    lbl_nome_usuario->setGeometry(0, 0, 255, 17);
    edt_nome_usuario = NovoCampo(pnl_usuario, "edt_nome_usuario", QStringLiteral("Informe o usuário"));
    lbl_nome_usuario->setBuddy(edt_nome_usuario);
    NovaBarra(pnl_usuario, "pnl_barra_nome", 44, 255);

    auto* pnl_senha = NovoPainel(pnl_principal, "pnl_senha", Qt::white);
    pnl_senha->setGeometry(480, 208, 255, 45);
    auto* lbl_senha = NovoRotulo(pnl_senha, "lbl_senha", QStringLiteral("&SENHA"), rotulo, CorCinzaEscuro);
    lbl_senha->setGeometry(0, 0, 255, 17);
    edt_senha = NovoCampo(pnl_senha, "edt_senha", QStringLiteral("Digite sua senha"));
    lbl_senha->setBuddy(edt_senha);
    edt_senha->setEchoMode(QLineEdit::Password);
    NovaBarra(pnl_senha, "pnl_barra_senha", 44, 255);

    auto* pnlLembrarme = NovoPainel(pnl_principal, "pnlLembrarme", Qt::white);
    pnlLembrarme->setGeometry(471, 272, 264, 34);
    ChkLembrarme = new QCheckBox(QStringLiteral("&Lembrar-me"), pnlLembrarme);
    ChkLembrarme->setObjectName(QStringLiteral("ChkLembrarme"));
    ChkLembrarme->setFont(Fonte(QStringLiteral("Segoe UI"), 12));
    ChkLembrarme->adjustSize();
    ChkLembrarme->move(264 - ChkLembrarme->width(), (34 - ChkLembrarme->height()) / 2);

    pnl_loja = NovoPainel(pnl_principal, "pnl_loja", Qt::white);
    pnl_loja->setGeometry(471, 319, 264, 67);
    auto* lbl_loja = NovoRotulo(pnl_loja, "lbl_loja", QStringLiteral("ESCOLHA A LOJ&A"), rotulo, CorCinzaEscuro);
    lbl_loja->setGeometry(9, 8, 255, 17);
    cbx_lojas = new QComboBox(pnl_loja);
    cbx_lojas->setObjectName(QStringLiteral("cbx_lojas"));
    // A plain selection list, so that a store is always chosen.
    cbx_lojas->setEditable(false);
    lbl_loja->setBuddy(cbx_lojas);
    // The fields' own face, and their left edge (9 pixels into the panel).
    cbx_lojas->setFont(Fonte(QStringLiteral("Arial"), 13, true));
    cbx_lojas->setGeometry(9, 30, 255, 24);
    connect(cbx_lojas, &QComboBox::currentIndexChanged, this,
            [this](int) { cbx_lojas->setToolTip(cbx_lojas->currentText()); });
    // Under the list, in line with the other fields' lines (which start 9
    // pixels further right than the store panel).
    NovaBarra(pnl_loja, "pnl_barra_loja", 56, 255)->move(9, 56);

    auto* pnl_entrar = NovoPainel(pnl_principal, "pnl_entrar", CorNavy);
    pnl_entrar->setGeometry(480, 392, 128, 41);
    btn_entrar = NovoBotaoPlano(pnl_entrar, "btn_entrar", QStringLiteral("&Entrar"),
                                Fonte(QStringLiteral("Segoe UI"), 15, true), Qt::white);
    btn_entrar->setGeometry(0, 0, 128, 41);
    auto* pnl_cancelar = NovoPainel(pnl_principal, "pnl_cancelar", QColor(251, 251, 251));
    pnl_cancelar->setGeometry(607, 392, 128, 41);
    // Dark grey on the near-white panel, about 11:1, as an enabled button
    // reads (silver there was about 1.7:1 and looked disabled).
    btn_cancelar = NovoBotaoPlano(pnl_cancelar, "btn_cancelar", QStringLiteral("&Cancelar"),
                                  Fonte(QStringLiteral("Segoe UI"), 15, true), CorCinzaEscuro);
    btn_cancelar->setGeometry(0, 0, 128, 41);
    BotaoDoTeclado(btn_entrar, Qt::white, QColor(130, 130, 190));
    BotaoDoTeclado(btn_cancelar, CorNavy, QColor(220, 220, 220));

    pnl_suspenso = NovoPainel(pnl_central, "pnl_suspenso", CorNavy);
    pnl_suspenso->setGeometry(128, 11, 345, 534);
    lblLoginTitulo =
        NovoRotulo(pnl_suspenso, "lblLoginTitulo", QString(), Fonte(QStringLiteral("Segoe UI"), 33), Qt::white);
    lblLoginTitulo->setGeometry(24, 130, 300, 50);
    lblLoginSubtitulo =
        NovoRotulo(pnl_suspenso, "lblLoginSubtitulo", QString(), Fonte(QStringLiteral("Segoe UI"), 16), Qt::white);
    lblLoginSubtitulo->setWordWrap(true);
    lblLoginSubtitulo->setGeometry(24, 189, 207, 42);
    lbl_banco =
        NovoRotulo(pnl_suspenso, "lbl_banco", QString(), Fonte(QStringLiteral("Segoe UI"), 13, true), Qt::white);
    lbl_banco->setWordWrap(true);
    lbl_banco->setGeometry(24, 234, 300, 30);
    auto* img_logo_empresa = new QLabel(pnl_suspenso);
    img_logo_empresa->setObjectName(QStringLiteral("img_logo_empresa"));
    img_logo_empresa->setPixmap(FiguraUsuarioCadeado());
    img_logo_empresa->setGeometry(128, 267, 64, 64);
    pnl_suspenso->raise();
    for (auto [painel, posicoes] :
         {std::pair{pnl_principal, &FPosicoesPrincipal}, std::pair{pnl_suspenso, &FPosicoesSuspenso}}) {
        for (QWidget* w : painel->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
            if (w != shp_fundo) posicoes->emplace_back(w, w->pos());
    }

    // The name is always in upper case, also while typing.
    connect(edt_nome_usuario, &QLineEdit::textEdited, this, [this](const QString& texto) {
        const QString maiusculas = texto.toUpper();
        if (maiusculas != texto) {
            const int cursor = edt_nome_usuario->cursorPosition();
            edt_nome_usuario->setText(maiusculas);
            edt_nome_usuario->setCursorPosition(cursor);
        }
    });
    connect(btn_entrar, &QPushButton::clicked, this, [this] { FPresenter.btn_entrarClick(); });
    connect(btn_cancelar, &QPushButton::clicked, this, [this] { FPresenter.btn_fecharClick(); });
    connect(btn_servidor, &QToolButton::clicked, this, [this] { FPresenter.btn_servidorClick(); });
    for (QWidget* w : std::initializer_list<QWidget*>{edt_nome_usuario, edt_senha, ChkLembrarme, cbx_lojas, btn_entrar,
                                                      btn_cancelar, btn_servidor})
        w->installEventFilter(this);
    ApplicationEvents1 = new TApplicationEvents(
        this, [this](QObject* receptor, QEvent* event) { return ApplicationEvents1Message(receptor, event); });
    // The keyboard's way through the window; the two fields hold their places
    // in it but are not reached by Tab.
    setTabOrder(edt_nome_usuario, edt_senha);
    setTabOrder(edt_senha, ChkLembrarme);
    setTabOrder(ChkLembrarme, cbx_lojas);
    setTabOrder(cbx_lojas, btn_entrar);
    setTabOrder(btn_entrar, btn_cancelar);
    setTabOrder(btn_cancelar, btn_servidor);

    if (QScreen* tela = QGuiApplication::primaryScreen()) setGeometry(tela->availableGeometry());

    FPresenter.FormCreate();
}

TViewFormLogin::~TViewFormLogin() {
    // The hook first: the events of the window's own end must not reach a
    // window that is no longer whole.
    delete ApplicationEvents1;
    ApplicationEvents1 = nullptr;
    hide();
    if (FEspera) QApplication::restoreOverrideCursor();
}

void TViewFormLogin::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!event->spontaneous()) FPresenter.FormShow();
}

void TViewFormLogin::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    Dispor();
}

void TViewFormLogin::Dispor() {
    const TApertoLogin a = ApertoLogin(height());
    pnl_central->resize(833, TApertoLogin::Altura - a.Corte);
    pnl_principal->resize(769, 489 - a.Corte);
    shp_fundo->resize(pnl_principal->size());
    pnl_suspenso->resize(345, 534 - a.Corte);
    for (const auto& [w, p] : FPosicoesPrincipal) w->move(p.x(), p.y() - a.SubidaPrincipal);
    for (const auto& [w, p] : FPosicoesSuspenso) w->move(p.x(), p.y() - a.SubidaSuspenso);
    pnl_central->move(PosicaoCentralizada(size(), pnl_central->size()));
}

void TViewFormLogin::closeEvent(QCloseEvent* event) {
    // The window has no caption bar; the system's close command ends the
    // program, as "Cancelar" does.
    event->accept();
    FPresenter.btn_fecharClick();
}

QWidget* TViewFormLogin::Controle(TControleLogin controle) const {
    switch (controle) {
        case TControleLogin::Titulo: return lblLoginTitulo;
        case TControleLogin::Subtitulo: return lblLoginSubtitulo;
        case TControleLogin::NomeUsuario: return edt_nome_usuario;
        case TControleLogin::Senha: return edt_senha;
        case TControleLogin::Lembrarme: return ChkLembrarme;
        case TControleLogin::PainelLoja: return pnl_loja;
        case TControleLogin::Lojas: return cbx_lojas;
        case TControleLogin::Entrar: return btn_entrar;
        case TControleLogin::Cancelar: return btn_cancelar;
        case TControleLogin::Servidor: return btn_servidor;
        case TControleLogin::Banco: return lbl_banco;
        case TControleLogin::Nenhum: break;
    }
    return nullptr;
}

TControleLogin TViewFormLogin::ControleDe(const QWidget* w) const {
    for (TControleLogin c :
         {TControleLogin::NomeUsuario, TControleLogin::Senha, TControleLogin::Lembrarme, TControleLogin::Lojas,
          TControleLogin::Entrar, TControleLogin::Cancelar, TControleLogin::Servidor}) {
        if (w && w == Controle(c)) return c;
    }
    return TControleLogin::Nenhum;
}

void TViewFormLogin::DefinirLegenda(const std::string& legenda) { setWindowTitle(Q(legenda)); }

void TViewFormLogin::DefinirEspera(bool espera) {
    if (espera == FEspera) return;
    FEspera = espera;
    DefinirCursorDeEspera(espera);
}

void TViewFormLogin::MostrarMensagem(const std::string& texto) { varelo::MostrarMensagem(this, texto); }
void TViewFormLogin::MostrarConclusao(const TConclusao& conclusao) { varelo::MostrarConclusao(this, conclusao); }
bool TViewFormLogin::Confirmar(const TPergunta& pergunta) { return varelo::Confirmar(this, pergunta); }

void TViewFormLogin::DefinirTexto(TControleLogin controle, const std::string& texto) {
    // The name is always in upper case, also when it is set.
    if (controle == TControleLogin::NomeUsuario) {
        edt_nome_usuario->setText(Q(texto).toUpper());
        return;
    }
    if (QWidget* w = Controle(controle)) DefinirTextoDoControle(w, texto);
}

std::string TViewFormLogin::Texto(TControleLogin controle) const {
    const QWidget* w = Controle(controle);
    return w ? TextoDoControle(w) : std::string();
}

void TViewFormLogin::DefinirVisivel(TControleLogin controle, bool visivel) {
    if (QWidget* w = Controle(controle)) w->setVisible(visivel);
}

void TViewFormLogin::DefinirHabilitado(TControleLogin controle, bool habilitado) {
    if (QWidget* w = Controle(controle)) w->setEnabled(habilitado);
}

void TViewFormLogin::Focar(TControleLogin controle) {
    if (QWidget* w = Controle(controle)) w->setFocus(Qt::OtherFocusReason);
}

bool TViewFormLogin::Lembrarme() const { return ChkLembrarme->isChecked(); }

void TViewFormLogin::DefinirLembrarme(bool marcado) { ChkLembrarme->setChecked(marcado); }

void TViewFormLogin::DefinirLojas(const std::vector<std::string>& lojas) {
    cbx_lojas->clear();
    // The field is as wide as the others above it; a store's line longer
    // than that (a long name, the CNPJ's last digits) reads whole in the open
    // list, which is made wide enough for its longest line, and in a tooltip.
    const QFontMetrics medidas(cbx_lojas->view()->font());
    int largura = 0;
    for (const auto& l : lojas) {
        cbx_lojas->addItem(Q(l));
        cbx_lojas->setItemData(cbx_lojas->count() - 1, Q(l), Qt::ToolTipRole);
        largura = std::max(largura, medidas.horizontalAdvance(Q(l)));
    }
    cbx_lojas->view()->setMinimumWidth(largura + 4 * cbx_lojas->style()->pixelMetric(QStyle::PM_DefaultFrameWidth) +
                                       cbx_lojas->style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 16);
    cbx_lojas->setCurrentIndex(lojas.empty() ? -1 : 0);
    cbx_lojas->setToolTip(cbx_lojas->currentText());
}

int TViewFormLogin::LojaSelecionada() const { return cbx_lojas->currentIndex(); }

void TViewFormLogin::SelecionarTexto(TControleLogin controle) {
    if (auto* e = qobject_cast<QLineEdit*>(Controle(controle))) e->selectAll();
}

bool TViewFormLogin::ApplicationEvents1Message(QObject* receptor, QEvent* event) {
    if (event->type() != QEvent::KeyPress || !isVisible()) return false;
    const int tecla = static_cast<QKeyEvent*>(event)->key();
    if (tecla != Qt::Key_Tab && tecla != Qt::Key_Backtab && tecla != Qt::Key_Escape) return false;
    // Once per key press: when it reaches the control that has the focus,
    // not again on its way up to the parents.
    auto* w = qobject_cast<QWidget*>(receptor);
    if (!w || (w != w->window()->focusWidget() && !(w->isWindow() && !w->focusWidget()))) return false;
    if (w->window() != this) return false;
    if (tecla == Qt::Key_Escape) {
        FPresenter.TeclaEsc();
        return true;
    }
    const bool paraTras = tecla == Qt::Key_Backtab || (static_cast<QKeyEvent*>(event)->modifiers() & Qt::ShiftModifier);
    const auto destino = FPresenter.TeclaTab(ControleDe(focusWidget()), paraTras);
    if (!destino) return false;
    // Moved here: the toolkit's own Tab handling must not move it on again.
    if (QWidget* para = Controle(*destino)) para->setFocus(Qt::TabFocusReason);
    return true;
}

bool TViewFormLogin::eventFilter(QObject* watched, QEvent* event) {
    auto* controle = qobject_cast<QWidget*>(watched);
    if (event->type() == QEvent::KeyPress && ControleDe(controle) != TControleLogin::Nenhum &&
        !(watched == cbx_lojas && cbx_lojas->view()->isVisible())) {
        auto* tecla = static_cast<QKeyEvent*>(event);
        const bool enter = tecla->key() == Qt::Key_Return || tecla->key() == Qt::Key_Enter;
        if (enter && FPresenter.TeclaEnter(ControleDe(controle))) return true;
    }
    return QWidget::eventFilter(watched, event);
}

void TViewFormLogin::keyPressEvent(QKeyEvent* event) {
    // Enter with the focus on no control (the window's own).
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        FPresenter.TeclaEnter(TControleLogin::Nenhum))
        return;
    QWidget::keyPressEvent(event);
}

}  // namespace varelo
