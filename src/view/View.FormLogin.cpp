/*
 * Builds the frameless full-screen login window and takes the operator through it in two presses
 * of Entrar. The first press checks name and password through TControllerLogin and fills the store
 * list from the user's stores. The second records the chosen store, sets UsuarioLogado, saves or
 * clears the remembered login and opens the start window. The remembered login lives in section
 * Config of the operator's settings file, under key names and values enciphered with the installed
 * key. Choosing another database resets the controller and the store list and returns to the
 * database choice window.
 */
#include "View.FormLogin.h"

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

#include "DAO.Orbel.Conexao.h"
#include "Model.Orbel.Usuario.h"
#include "Text.h"
#include "Util.Funcoes.h"
#include "Util.Provider.Criptografia.h"
#include "Util.VariaveisGlobais.h"
#include "View.Componentes.h"
#include "View.ExceptionsController.h"
#include "View.FormApontamento.h"
#include "View.FormTelaInicial.h"
#include "View.Mensagens.h"

namespace varelo {

TViewFormLogin* ViewFormLogin = nullptr;

namespace {

// Not SecaoInstalacao, so reads and writes go to the operator's own settings file.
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
    // Qt arc angles are in sixteenths of a degree: from 0 through 180 degrees draws the upper
    // half, the padlock's shackle.
    g.drawArc(QRectF(41, 24, 14, 22), 0, 180 * 16);
    g.drawLine(QPointF(48, 43), QPointF(48, 49));
    return p;
}

// A database drum for "Acesse outro banco".
QPixmap FiguraBanco() {
    QPixmap p(32, 32);
    p.fill(Qt::transparent);
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    g.setPen(QPen(QColor(56, 56, 56), 2));
    g.drawEllipse(QRectF(5, 3, 22, 8));
    g.drawLine(QPointF(5, 7), QPointF(5, 25));
    g.drawLine(QPointF(27, 7), QPointF(27, 25));
    // Start 180 degrees, span 180: the lower halves of two ellipses, the drum's bands.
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
    e->setStyleSheet(QStringLiteral("QLineEdit { color: grey; background: white; border: none; }"));
    // Below the 17-pixel label of its 45-pixel panel, above the one-pixel bar at 44.
    e->setGeometry(0, 18, 255, 22);
    return e;
}

QFrame* NovaBarra(QWidget* pai, const char* nome, int topo, int largura) {
    auto* b = NovoPainel(pai, nome, CorSilver);
    b->setGeometry(0, topo, largura, 1);
    return b;
}

}  // namespace

// Example: a 1920 x 1040 window and the 833 x 559 panel give 543.5 and 240.5, rounded to (544,
// 240).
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

    // pnl_central keeps its 833 x 559 size; FormResize only moves it to stay centred in the
    // window.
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
    btn_servidor->setText(QStringLiteral("Acesse outro banco"));
    btn_servidor->setIcon(QIcon(FiguraBanco()));
    btn_servidor->setIconSize(QSize(32, 32));
    btn_servidor->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    btn_servidor->setAutoRaise(true);
    btn_servidor->setFocusPolicy(Qt::NoFocus);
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
    // Right-aligned in the 264-wide panel and centred in its 34-pixel height.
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
    // The store list starts with placeholder entries and stays hidden until a name and password
    // are validated.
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

    auto* pnl_suspenso = NovoPainel(pnl_central, "pnl_suspenso", CorNavy);
    pnl_suspenso->setGeometry(128, 11, 345, 534);
    lblLoginTitulo = NovoRotulo(pnl_suspenso, "lblLoginTitulo", QString(), Fonte(QStringLiteral("Segoe UI"), 33),
                                Qt::white);
    lblLoginTitulo->setGeometry(24, 130, 300, 50);
    lblLoginSubtitulo = NovoRotulo(pnl_suspenso, "lblLoginSubtitulo",
                                   QStringLiteral("Informe usuário e senha para acessar o sistema"),
                                   Fonte(QStringLiteral("Segoe UI"), 16), Qt::white);
    lblLoginSubtitulo->setWordWrap(true);
    lblLoginSubtitulo->setGeometry(24, 189, 207, 42);
    auto* img_logo_empresa = new QLabel(pnl_suspenso);
    img_logo_empresa->setObjectName(QStringLiteral("img_logo_empresa"));
    img_logo_empresa->setPixmap(FiguraUsuarioCadeado());
    img_logo_empresa->setGeometry(128, 267, 64, 64);
    // pnl_suspenso overlaps pnl_principal from x 128 to 473; raising it keeps it drawn above that
    // panel.
    pnl_suspenso->raise();

    // The name is always in upper case, also while typing.
    connect(edt_nome_usuario, &QLineEdit::textEdited, this, [this](const QString& texto) {
        // textEdited comes from typing only, not from setText, so the replacement does not fire it
        // again. The cursor is put back because setText moves it to the end.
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
    // The filter below takes Tab and Enter in both fields.
    edt_nome_usuario->installEventFilter(this);
    edt_senha->installEventFilter(this);

    // Fills the available area of the primary screen; resizeEvent then centres pnl_central in it.
    if (QScreen* tela = QGuiApplication::primaryScreen()) setGeometry(tela->availableGeometry());

    // Runs after every widget exists, because it writes the title label.
    Protegido(this, [this] { FormCreate(); });
}

void TViewFormLogin::PreencherLojasDeExemplo() {
    cbx_lojas->clear();
    cbx_lojas->addItems({QStringLiteral("1 - MATRIZ"), QStringLiteral("2 - FILIAL"), QStringLiteral("3 - CD")});
}

void TViewFormLogin::FormCreate() {
    lblLoginTitulo->setText(QString::fromUtf8(TituloModulo));
    setWindowTitle(QString::fromUtf8(TituloModulo));
    // EfetuarLogin reads and validates the user through this controller.
    FControllerLogin = TControllerLogin::New();
}

void TViewFormLogin::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Only the program's own show() reloads the remembered login. A spontaneous show from the
    // window system, such as restoring after a minimise, leaves typed text alone.
    if (!event->spontaneous()) Protegido(this, [this] { FormShow(); });
}

void TViewFormLogin::FormShow() {
    CarregarLembrarme();
    // Focus starts on the name even when a remembered login filled it.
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
    // A new controller drops the validated user, so the next Entrar validates again instead of
    // logging straight in.
    FControllerLogin = TControllerLogin::New();
    UsuarioLogado = nullptr;
    // The placeholders and the hidden store panel restore the window's first step.
    PreencherLojasDeExemplo();
    pnl_loja->hide();
    hide();
    if (ViewFormApontamento) ViewFormApontamento->show();
}

void TViewFormLogin::EfetuarLogin() {
    // An empty or blank name stops here: the message is shown and EAbort thrown, so nothing is
    // validated.
    if (Trim(S(edt_nome_usuario->text())).empty()) {
        MostrarMensagem(this, "Informe o usuário");
        edt_nome_usuario->setFocus();
        throw EAbort();
    }
    TModelOrbelUsuario& usuario = FControllerLogin->Usuario();
    // Second press: the user is already validated and the store panel shown.
    if (usuario.Validado()) {
        // The combo box was filled in the order of usuario.Lojas(), so its index selects the same
        // store; the first is preselected.
        usuario.SetLojaSelecionada(cbx_lojas->currentIndex());
        UsuarioLogado = &usuario;
        // Saved only after a full login, so a failed or half-finished attempt leaves the
        // remembered values as they were.
        GravarLembrarme(ChkLembrarme->isChecked());
        hide();
        if (ViewFormTelaInicial) ViewFormTelaInicial->show();
        return;
    }
    // First press: on success the store panel appears, and the operator chooses a store and
    // presses Entrar again. On failure the message is shown and nothing else changes.
    if (FControllerLogin->Validar(S(edt_nome_usuario->text()), S(edt_senha->text()))) {
        cbx_lojas->clear();
        pnl_loja->setVisible(true);
        for (const auto& loja : usuario.Lojas()) {
            // Each entry is the code, " - ", the Apelido and the CNPJ in brackets.
            cbx_lojas->addItem(QString::number(loja->Codigo()) + QStringLiteral(" - ") + Q(loja->Apelido()) +
                               QStringLiteral(" (") + Q(loja->CNPJ()) + QStringLiteral(")"));
        }
        cbx_lojas->setCurrentIndex(0);
    } else {
        MostrarMensagem(this, "Usuário e/ou senha inválido(a)(s)");
        edt_nome_usuario->setFocus();
    }
}

// When unchecked, the name and password are written empty and the flag as enciphered "False", so
// the next start finds no active flag and fills nothing.
void TViewFormLogin::GravarLembrarme(bool lembrar) {
    TUtilProviderCriptografia& c = *UtilProviderCriptografia;
    // Key names come from the ChaveIni functions, and values are enciphered with the same
    // installed key, the password included.
    GravarConfiguracao(SecaoLembrarme, ChaveIniUsuario(), lembrar ? c.Criptografa(S(edt_nome_usuario->text())) : "");
    GravarConfiguracao(SecaoLembrarme, ChaveIniSenha(), lembrar ? c.Criptografa(S(edt_senha->text())) : "");
    GravarConfiguracao(SecaoLembrarme, ChaveIniLembrarme(), c.Criptografa(lembrar ? "True" : "False"));
}

void TViewFormLogin::CarregarLembrarme() {
    TUtilProviderCriptografia& c = *UtilProviderCriptografia;
    // A missing flag defaults to enciphered "True", which equals ValorLembrarmeAtivo(). An account
    // with no saved entry therefore counts as remembered and gets empty fields and a ticked box.
    const std::string lembrar = LerConfiguracao(SecaoLembrarme, ChaveIniLembrarme(), c.Criptografa("True"));
    if (lembrar != ValorLembrarmeAtivo()) return;
    std::string nome = LerConfiguracao(SecaoLembrarme, ChaveIniUsuario(), "");
    std::string senha = LerConfiguracao(SecaoLembrarme, ChaveIniSenha(), "");
    // Blank stored values stay as read instead of being deciphered; a value that fails to decipher
    // comes back unchanged from Descriptografa.
    if (!Trim(nome).empty()) nome = c.Descriptografa(nome);
    if (!Trim(senha).empty()) senha = c.Descriptografa(senha);
    // setText does not fire textEdited, so the name is upper-cased here.
    edt_nome_usuario->setText(Q(nome).toUpper());
    edt_senha->setText(Q(senha));
    ChkLembrarme->setChecked(true);
}

bool TViewFormLogin::eventFilter(QObject* watched, QEvent* event) {
    // Only key presses in the two fields are handled; everything else goes to the base filter.
    if (event->type() == QEvent::KeyPress && (watched == edt_nome_usuario || watched == edt_senha)) {
        auto* tecla = static_cast<QKeyEvent*>(event);
        const bool enter = tecla->key() == Qt::Key_Return || tecla->key() == Qt::Key_Enter;
        if (tecla->key() == Qt::Key_Tab || tecla->key() == Qt::Key_Backtab) {
            // Tab moves between the two fields only.
            (watched == edt_nome_usuario ? edt_senha : edt_nome_usuario)->setFocus(Qt::TabFocusReason);
            return true;
        }
        if (enter && watched == edt_nome_usuario) {
            edt_senha->setFocus();
            return true;
        }
        if (enter && watched == edt_senha) {
            // Enter in the password field does the same as pressing Entrar, with the same
            // Protegido wrapper.
            Protegido(this, [this] { EfetuarLogin(); });
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace varelo
