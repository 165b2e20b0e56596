#include "view/qt/View.FormLogin.h"

#include "dao/DAO.Orbel.Conexao.h"
#include "model/Model.Orbel.Usuario.h"
#include "platform/Text.h"
#include "util/Util.Funcoes.h"
#include "util/Util.Provider.Criptografia.h"
#include "util/Util.VariaveisGlobais.h"
#include "view/qt/View.Componentes.h"
#include "view/qt/View.ExceptionsController.h"
#include "view/qt/View.FormApontamento.h"
#include "view/qt/View.FormTelaInicial.h"
#include "view/qt/View.Mensagens.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScreen>
#include <QToolButton>

#include <cmath>
#include <functional>

namespace varelo {

TViewFormLogin* ViewFormLogin = nullptr;

namespace {

constexpr const char* SecaoLembrarme = "Config";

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
    // Not in the tab order: Tab leaves the two fields (ApplicationEvents1Message).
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
// it is delivered, and never marks one as handled.
class TApplicationEvents : public QObject {
public:
    using TAoMensagem = std::function<void(QObject*, QEvent*)>;
    TApplicationEvents(QObject* dono, TAoMensagem aoMensagem) : QObject(dono), FAoMensagem(std::move(aoMensagem)) {
        setObjectName(QStringLiteral("ApplicationEvents1"));
        QCoreApplication::instance()->installEventFilter(this);
    }
    bool eventFilter(QObject* receptor, QEvent* event) override {
        FAoMensagem(receptor, event);
        return false;
    }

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

TViewFormLogin::TViewFormLogin(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("ViewFormLogin"));
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    DefinirCorFundo(this, QColor(240, 240, 240));
    setFont(Fonte(QStringLiteral("Segoe UI"), 12));
    const QFont rotulo = Fonte(QStringLiteral("Segoe UI"), 11, true);

    pnl_central = NovoPainel(this, "pnl_central", QColor(240, 240, 240));
    pnl_central->resize(833, 559);

    auto* pnl_principal = NovoPainel(pnl_central, "pnl_principal", Qt::white);
    pnl_principal->setGeometry(8, 36, 769, 489);
    auto* shp_fundo = new QFrame(pnl_principal);
    shp_fundo->setObjectName(QStringLiteral("shp_fundo"));
    shp_fundo->setGeometry(0, 0, 769, 489);
    shp_fundo->setStyleSheet(QStringLiteral("QFrame#shp_fundo { border: 1px solid grey; background: transparent; }"));

    btn_servidor = new QToolButton(pnl_principal);
    btn_servidor->setObjectName(QStringLiteral("btn_servidor"));
    // On two lines under a smaller picture: on one line the faces that stand
    // in for Segoe UI do not fit the caption into 105 pixels.
    btn_servidor->setText(QStringLiteral("Acesse\noutro banco"));
    btn_servidor->setIcon(QIcon(FiguraBanco(24)));
    btn_servidor->setIconSize(QSize(24, 24));
    btn_servidor->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    btn_servidor->setAutoRaise(true);
    btn_servidor->setFocusPolicy(Qt::TabFocus);
    btn_servidor->setCursor(Qt::PointingHandCursor);
    btn_servidor->setFont(Fonte(QStringLiteral("Segoe UI"), 11));
    btn_servidor->setGeometry(9, 120, 105, 65);

    auto* pnl_usuario = NovoPainel(pnl_principal, "pnl_usuario", Qt::white);
    pnl_usuario->setGeometry(480, 120, 255, 45);
    NovoRotulo(pnl_usuario, "lbl_nome_usuario", QStringLiteral("NOME DO OPERADOR"), rotulo, CorCinzaEscuro)
        ->setGeometry(0, 0, 255, 17);
    edt_nome_usuario = NovoCampo(pnl_usuario, "edt_nome_usuario", QStringLiteral("Informe o usuário"));
    NovaBarra(pnl_usuario, "pnl_barra_nome", 44, 255);

    auto* pnl_senha = NovoPainel(pnl_principal, "pnl_senha", Qt::white);
    pnl_senha->setGeometry(480, 208, 255, 45);
    NovoRotulo(pnl_senha, "lbl_senha", QStringLiteral("SENHA"), rotulo, CorCinzaEscuro)->setGeometry(0, 0, 255, 17);
    edt_senha = NovoCampo(pnl_senha, "edt_senha", QStringLiteral("Digite sua senha"));
    edt_senha->setEchoMode(QLineEdit::Password);
    NovaBarra(pnl_senha, "pnl_barra_senha", 44, 255);

    auto* pnlLembrarme = NovoPainel(pnl_principal, "pnlLembrarme", Qt::white);
    pnlLembrarme->setGeometry(471, 272, 264, 34);
    ChkLembrarme = new QCheckBox(QStringLiteral("Lembrar-me"), pnlLembrarme);
    ChkLembrarme->setObjectName(QStringLiteral("ChkLembrarme"));
    ChkLembrarme->setFont(Fonte(QStringLiteral("Segoe UI"), 12));
    ChkLembrarme->adjustSize();
    ChkLembrarme->move(264 - ChkLembrarme->width(), (34 - ChkLembrarme->height()) / 2);

    pnl_loja = NovoPainel(pnl_principal, "pnl_loja", Qt::white);
    pnl_loja->setGeometry(471, 319, 264, 67);
    NovoRotulo(pnl_loja, "lbl_loja", QStringLiteral("ESCOLHA A LOJA"), rotulo, CorCinzaEscuro)
        ->setGeometry(9, 8, 255, 17);
    cbx_lojas = new QComboBox(pnl_loja);
    cbx_lojas->setObjectName(QStringLiteral("cbx_lojas"));
    // A plain selection list, so that a store is always chosen.
    cbx_lojas->setEditable(false);
    cbx_lojas->setFont(Fonte(QStringLiteral("Roboto"), 11));
    cbx_lojas->setGeometry(7, 30, 257, 21);
    NovaBarra(pnl_loja, "pnl_barra_loja", 56, 264);
    PreencherLojasDeExemplo();
    pnl_loja->hide();

    auto* pnl_entrar = NovoPainel(pnl_principal, "pnl_entrar", CorNavy);
    pnl_entrar->setGeometry(480, 392, 128, 41);
    btn_entrar = NovoBotaoPlano(pnl_entrar, "btn_entrar", QStringLiteral("Entrar"),
                                Fonte(QStringLiteral("Segoe UI"), 15, true), Qt::white);
    btn_entrar->setGeometry(0, 0, 128, 41);
    auto* pnl_cancelar = NovoPainel(pnl_principal, "pnl_cancelar", QColor(251, 251, 251));
    pnl_cancelar->setGeometry(607, 392, 128, 41);
    btn_cancelar = NovoBotaoPlano(pnl_cancelar, "btn_cancelar", QStringLiteral("Cancelar"),
                                  Fonte(QStringLiteral("Segoe UI"), 15, true), CorSilver);
    btn_cancelar->setGeometry(0, 0, 128, 41);
    BotaoDoTeclado(btn_entrar, Qt::white, QColor(130, 130, 190));
    BotaoDoTeclado(btn_cancelar, CorNavy, QColor(220, 220, 220));

    auto* pnl_suspenso = NovoPainel(pnl_central, "pnl_suspenso", CorNavy);
    pnl_suspenso->setGeometry(128, 11, 345, 534);
    lblLoginTitulo =
        NovoRotulo(pnl_suspenso, "lblLoginTitulo", QString(), Fonte(QStringLiteral("Segoe UI"), 33), Qt::white);
    lblLoginTitulo->setGeometry(24, 130, 300, 50);
    lblLoginSubtitulo =
        NovoRotulo(pnl_suspenso, "lblLoginSubtitulo", QStringLiteral("Informe usuário e senha para acessar o sistema"),
                   Fonte(QStringLiteral("Segoe UI"), 16), Qt::white);
    lblLoginSubtitulo->setWordWrap(true);
    lblLoginSubtitulo->setGeometry(24, 189, 207, 42);
    auto* img_logo_empresa = new QLabel(pnl_suspenso);
    img_logo_empresa->setObjectName(QStringLiteral("img_logo_empresa"));
    img_logo_empresa->setPixmap(FiguraUsuarioCadeado());
    img_logo_empresa->setGeometry(128, 267, 64, 64);
    pnl_suspenso->raise();

    // The name is always in upper case, also while typing.
    connect(edt_nome_usuario, &QLineEdit::textEdited, this, [this](const QString& texto) {
        const QString maiusculas = texto.toUpper();
        if (maiusculas != texto) {
            const int cursor = edt_nome_usuario->cursorPosition();
            edt_nome_usuario->setText(maiusculas);
            edt_nome_usuario->setCursorPosition(cursor);
        }
    });
    connect(btn_entrar, &QPushButton::clicked, this, [this] { Protegido(this, [this] { btn_entrarClick(); }); });
    connect(btn_cancelar, &QPushButton::clicked, this, [this] { Protegido(this, [this] { btn_fecharClick(); }); });
    connect(btn_servidor, &QToolButton::clicked, this, [this] { Protegido(this, [this] { btn_servidorClick(); }); });
    edt_nome_usuario->installEventFilter(this);
    edt_senha->installEventFilter(this);
    ApplicationEvents1 = new TApplicationEvents(
        this, [this](QObject* receptor, QEvent* event) { ApplicationEvents1Message(receptor, event); });
    // The keyboard's way through the window; the two fields hold their places
    // in it but are not reached by Tab.
    setTabOrder(edt_nome_usuario, edt_senha);
    setTabOrder(edt_senha, ChkLembrarme);
    setTabOrder(ChkLembrarme, cbx_lojas);
    setTabOrder(cbx_lojas, btn_entrar);
    setTabOrder(btn_entrar, btn_cancelar);
    setTabOrder(btn_cancelar, btn_servidor);

    if (QScreen* tela = QGuiApplication::primaryScreen()) setGeometry(tela->availableGeometry());

    Protegido(this, [this] { FormCreate(); });
}

TViewFormLogin::~TViewFormLogin() {
    // The hook first: the events of the window's own end must not reach a
    // window that is no longer whole.
    delete ApplicationEvents1;
    ApplicationEvents1 = nullptr;
    // A validation still waiting for the server uses the data modules, which
    // outlive this window: it ends (within the connect time-out) before the
    // window goes.
    hide();
    if (FValidacao.joinable()) FValidacao.join();
    if (FValidando) QApplication::restoreOverrideCursor();
}

void TViewFormLogin::PreencherLojasDeExemplo() {
    cbx_lojas->clear();
    cbx_lojas->addItems({QStringLiteral("1 - MATRIZ"), QStringLiteral("2 - FILIAL"), QStringLiteral("3 - CD")});
}

void TViewFormLogin::FormCreate() {
    lblLoginTitulo->setText(QString::fromUtf8(TituloModulo));
    setWindowTitle(QString::fromUtf8(TituloModulo));
    FControllerLogin = TControllerLogin::New();
}

void TViewFormLogin::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!event->spontaneous()) Protegido(this, [this] { FormShow(); });
}

void TViewFormLogin::FormShow() {
    CarregarLembrarme();
    edt_nome_usuario->setFocus();
}

void TViewFormLogin::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    Protegido(this, [this] { FormResize(); });
}

void TViewFormLogin::FormResize() { pnl_central->move(PosicaoCentralizada(size(), pnl_central->size())); }

void TViewFormLogin::closeEvent(QCloseEvent* event) {
    // The window has no caption bar; the system's close command ends the
    // program, as "Cancelar" does.
    event->accept();
    QCoreApplication::quit();
}

void TViewFormLogin::btn_entrarClick() { EfetuarLogin(); }

void TViewFormLogin::btn_fecharClick() { QCoreApplication::quit(); }

void TViewFormLogin::btn_servidorClick() {
    // Another database means another login: the open connection is closed,
    // so the next login and every import run on the database chosen last,
    // and the operator is asked for again.
    if (DAOOrbelConexao) DAOOrbelConexao->Desconectar();
    FControllerLogin = TControllerLogin::New();
    UsuarioLogado = nullptr;
    PreencherLojasDeExemplo();
    pnl_loja->hide();
    hide();
    if (ViewFormApontamento) ViewFormApontamento->show();
}

void TViewFormLogin::EfetuarLogin() {
    // Enter in the password field while a validation runs: that one answers.
    if (FValidando) return;
    if (Trim(S(edt_nome_usuario->text())).empty()) {
        MostrarMensagem(this, "Informe o usuário");
        edt_nome_usuario->setFocus();
        throw EAbort();
    }
    TModelOrbelUsuario& usuario = FControllerLogin->Usuario();
    if (usuario.Validado()) {
        usuario.SetLojaSelecionada(cbx_lojas->currentIndex());
        UsuarioLogado = &usuario;
        GravarLembrarme(ChkLembrarme->isChecked());
        hide();
        if (ViewFormTelaInicial) ViewFormTelaInicial->show();
        return;
    }
    IniciarValidacao(S(edt_nome_usuario->text()), S(edt_senha->text()));
}

void TViewFormLogin::IniciarValidacao(const std::string& nome, const std::string& senha) {
    FValidando = true;
    btn_entrar->setEnabled(false);
    // Another database would close the connection that the worker opens.
    btn_servidor->setEnabled(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The worker alone uses the controller, its operator record, the data
    // modules and the connection until FimValidacao: the window thread
    // touches none of them meanwhile.
    FValidacao = std::thread([this, controlador = FControllerLogin, nome, senha] {
        TResultadoValidacao resultado;
        try {
            resultado.Validado = controlador->Validar(nome, senha);
        } catch (...) {
            resultado.Falha = std::current_exception();
        }
        QMetaObject::invokeMethod(
            this, [this, resultado] { FimValidacao(resultado); }, Qt::QueuedConnection);
    });
}

void TViewFormLogin::FimValidacao(const TResultadoValidacao& resultado) {
    if (FValidacao.joinable()) FValidacao.join();
    FValidando = false;
    QApplication::restoreOverrideCursor();
    btn_entrar->setEnabled(true);
    btn_servidor->setEnabled(true);
    Protegido(this, [&] {
        // A refused title or a database failure reaches the error box, as if
        // raised here.
        if (resultado.Falha) std::rethrow_exception(resultado.Falha);
        if (resultado.Validado) {
            MostrarLojas();
        } else {
            MostrarMensagem(this, "Usuário e/ou senha inválido(a)(s)");
            edt_nome_usuario->setFocus();
        }
    });
}

void TViewFormLogin::MostrarLojas() {
    cbx_lojas->clear();
    pnl_loja->setVisible(true);
    for (const auto& loja : FControllerLogin->Usuario().Lojas()) {
        cbx_lojas->addItem(QString::number(loja->Codigo()) + QStringLiteral(" - ") + Q(loja->Apelido()) +
                           QStringLiteral(" (") + Q(loja->CNPJ()) + QStringLiteral(")"));
    }
    cbx_lojas->setCurrentIndex(0);
}

// The key names in the settings file are the encipherment of the constants,
// so that the file names neither the operator, nor the password, nor the flag.
void TViewFormLogin::GravarLembrarme(bool lembrar) {
    TUtilProviderCriptografia& c = *UtilProviderCriptografia;
    GravarConfiguracao(SecaoLembrarme, c.Criptografa(ChaveIniUsuario()),
                       lembrar ? c.Criptografa(S(edt_nome_usuario->text())) : "");
    GravarConfiguracao(SecaoLembrarme, c.Criptografa(ChaveIniSenha()),
                       lembrar ? c.Criptografa(S(edt_senha->text())) : "");
    GravarConfiguracao(SecaoLembrarme, c.Criptografa(ChaveIniLembrarme()), c.Criptografa(lembrar ? "True" : "False"));
}

void TViewFormLogin::CarregarLembrarme() {
    TUtilProviderCriptografia& c = *UtilProviderCriptografia;
    // An account that never logged in has no flag: a password is stored only
    // when the operator asks for it, so the box starts unchecked.
    const std::string lembrar =
        LerConfiguracao(SecaoLembrarme, c.Criptografa(ChaveIniLembrarme()), c.Criptografa("False"));
    if (lembrar != ValorLembrarmeAtivo()) return;
    std::string nome = LerConfiguracao(SecaoLembrarme, c.Criptografa(ChaveIniUsuario()), "");
    std::string senha = LerConfiguracao(SecaoLembrarme, c.Criptografa(ChaveIniSenha()), "");
    if (!Trim(nome).empty()) nome = c.Descriptografa(nome);
    if (!Trim(senha).empty()) senha = c.Descriptografa(senha);
    edt_nome_usuario->setText(Q(nome).toUpper());
    edt_senha->setText(Q(senha));
    ChkLembrarme->setChecked(true);
}

void TViewFormLogin::ApplicationEvents1Message(QObject* receptor, QEvent* event) {
    if (event->type() != QEvent::KeyPress || !isVisible()) return;
    const int tecla = static_cast<QKeyEvent*>(event)->key();
    if (tecla != Qt::Key_Tab && tecla != Qt::Key_Backtab) return;
    // Once per key press: when it reaches the control that has the focus,
    // not again on its way up to the parents.
    auto* w = qobject_cast<QWidget*>(receptor);
    if (!w || (w != w->window()->focusWidget() && !(w->isWindow() && !w->focusWidget()))) return;
    // The toolkit's own Tab handling follows and moves on from here to the
    // next control of the tab order.
    if (focusWidget() == edt_nome_usuario) {
        edt_senha->setFocus(Qt::TabFocusReason);
    } else if (focusWidget() == edt_senha) {
        edt_nome_usuario->setFocus(Qt::TabFocusReason);
    }
}

bool TViewFormLogin::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && (watched == edt_nome_usuario || watched == edt_senha)) {
        auto* tecla = static_cast<QKeyEvent*>(event);
        const bool enter = tecla->key() == Qt::Key_Return || tecla->key() == Qt::Key_Enter;
        if (enter && watched == edt_nome_usuario) {
            edt_senha->setFocus();
            return true;
        }
        if (enter && watched == edt_senha) {
            Protegido(this, [this] { EfetuarLogin(); });
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace varelo
