#include "view/qt/View.FormTelaInicial.h"

#include "view/qt/View.Componentes.h"
#include "view/qt/View.ExceptionsController.h"
#include "view/qt/View.FormLoading.h"
#include "view/qt/View.FormPrevia.h"
#include "view/qt/View.Mensagens.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QCompleter>
#include <QCoreApplication>
#include <QDateTime>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QShortcut>
#include <QStyle>
#include <QThread>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>

namespace varelo {

TViewFormTelaInicial* ViewFormTelaInicial = nullptr;
std::function<void(QFileDialog&)> TViewFormTelaInicial::GanchoDialogoArquivo;

namespace {

const QColor CorPainel(79, 94, 107);
const QColor CorBotaoVerde(56, 176, 0);
const QColor CorBotaoAzul(0, 102, 255);
const QColor CorCaminho(123, 252, 101);

const QColor CorBotaoPrevia(0, 110, 120);

// The menu bar on the window's dark grey, its menus on the panels' colour:
// white text on both (about 11.7:1 and 6.7:1; black text on the dark grey was
// about 1.8:1).
const QString EstiloMenu = QStringLiteral(
    "QMenuBar { background: rgb(56, 56, 56); color: white; }"
    "QMenuBar::item { background: transparent; color: white; padding: 4px 10px; }"
    "QMenuBar::item:selected, QMenuBar::item:pressed { background: rgb(79, 94, 107); }"
    "QMenu { background: rgb(79, 94, 107); color: white; border: 1px solid rgb(56, 56, 56); }"
    "QMenu::item { background: transparent; color: white; padding: 5px 28px 5px 16px; }"
    "QMenu::item:selected { background: rgb(56, 56, 56); }");

QFont Segoe(int px, bool negrito = false) { return Fonte(QStringLiteral("Segoe UI"), px, negrito); }
QFont Roboto(int px, bool negrito = false) { return Fonte(QStringLiteral("Roboto"), px, negrito); }

QLabel* Rotulo(QWidget* pai, const char* nome, const QString& texto, const QFont& fonte, bool centrado,
               const QColor& cor = Qt::white) {
    auto* l = NovoRotulo(pai, nome, texto, fonte, cor);
    l->setWordWrap(true);
    if (centrado) l->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    return l;
}

// A coloured panel holding a flat button that fills it.
QFrame* PainelBotao(QWidget* pai, const char* nomePainel, const char* nomeBotao, const QString& texto,
                    const QColor& cor, QPushButton*& botao) {
    auto* p = NovoPainel(pai, nomePainel, cor);
    p->setFixedHeight(40);
    auto* l = new QHBoxLayout(p);
    l->setContentsMargins(0, 0, 0, 0);
    botao = NovoBotaoPlano(p, nomeBotao, texto, Segoe(14, true), Qt::white);
    botao->setMinimumHeight(40);
    // Reached by Tab (and by a click), pressed by Space or Enter, with a
    // frame that shows the focus on the panel's colour.
    botao->setFocusPolicy(Qt::StrongFocus);
    botao->setAutoDefault(true);
    botao->setStyleSheet(botao->styleSheet() + QStringLiteral("QPushButton:focus { border: 2px solid white; }"
                                                              "QPushButton:disabled { color: #c8c8c8; }"));
    l->addWidget(botao);
    return p;
}

// The file dialogs' "Tipo" column in Portuguese, whatever translation Qt has
// of its own words ("Folder", "xlsx File").
class TProvedorIcones : public QFileIconProvider {
public:
    QString type(const QFileInfo& info) const override {
        if (info.isDir()) return QStringLiteral("Pasta");
        if (info.isFile() && !info.suffix().isEmpty()) return QStringLiteral("Arquivo ") + info.suffix().toUpper();
        if (info.isFile()) return QStringLiteral("Arquivo");
        return QFileIconProvider::type(info);
    }
};

// The column around a panel: as wide as the panel, the window's colour; 360
// pixels, or a third of the screen's width where three do not fit (a small
// screen, a large scale), so that no card runs off the window.
QFrame* Coluna(QWidget* pai, const char* nome, QFrame*& painel, const char* nomePainel, int largura) {
    auto* c = NovoPainel(pai, nome, CorCinzaEscuro);
    c->setFixedWidth(largura);
    auto* l = new QVBoxLayout(c);
    l->setContentsMargins(10, 10, 10, 10);
    painel = NovoPainel(c, nomePainel, CorPainel);
    l->addWidget(painel);
    l->addStretch(1);
    return c;
}

}  // namespace

TViewFormTelaInicial::TViewFormTelaInicial(TPresenterAplicacao& aplicacao, QWidget* parent)
    : QMainWindow(parent), FPresenter(*this, aplicacao) {
    setObjectName(QStringLiteral("ViewFormTelaInicial"));
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    setWindowState(Qt::WindowMaximized);
    DefinirCorFundo(this, CorCinzaEscuro);
    setFont(Segoe(12));

    auto* MainMenu = menuBar();
    MainMenu->setObjectName(QStringLiteral("MainMenu"));
    MainMenu->setStyleSheet(EstiloMenu);
    MMIntegracoes = MainMenu->addMenu(QStringLiteral("&Integrações"));
    MMIntegracoes->setObjectName(QStringLiteral("MMIntegracoes"));
    MMIMendes = MMIntegracoes->addMenu(QStringLiteral("&IMendes"));
    MMIMendes->setObjectName(QStringLiteral("MMIMendes"));
    SMIMendes = MMIMendes->menuAction();
    SMIMendes->setObjectName(QStringLiteral("SMIMendes"));
    SMIMendesExportacaoImportacao = MMIMendes->addAction(QStringLiteral("&Exportação e Importação"));
    SMIMendesExportacaoImportacao->setObjectName(QStringLiteral("SMIMendesExportacaoImportacao"));
    MMIMendes->addSeparator();
    SMRestaurarBackup = MMIMendes->addAction(QStringLiteral("&Restaurar backup..."));
    SMRestaurarBackup->setObjectName(QStringLiteral("SMRestaurarBackup"));

    auto* centro = new QWidget(this);
    centro->setObjectName(QStringLiteral("pnlFundo"));
    DefinirCorFundo(centro, CorCinzaEscuro);
    setCentralWidget(centro);
    auto* raiz = new QVBoxLayout(centro);
    raiz->setContentsMargins(0, 0, 0, 0);
    raiz->setSpacing(0);

    // Header: logo, then store, CNPJ and operator.
    auto* pnlTop = NovoPainel(centro, "pnlTop", CorPainel);
    pnlTop->setFixedHeight(96);
    auto* topo = new QHBoxLayout(pnlTop);
    topo->setContentsMargins(8, 8, 8, 8);
    pnlTituloLogo = NovoPainel(pnlTop, "pnlTituloLogo", CorPainel);
    pnlTituloLogo->setFixedSize(140, 80);
    imgLogo = new QLabel(pnlTituloLogo);
    imgLogo->setObjectName(QStringLiteral("imgLogo"));
    imgLogo->setScaledContents(true);
    imgLogo->setGeometry(0, 0, 140, 80);
    topo->addWidget(pnlTituloLogo);
    auto* linhas = new QVBoxLayout();
    linhas->setSpacing(2);
    lblTituloLoja = Rotulo(pnlTop, "lblTituloLoja", QString(), Roboto(18), false);
    lblTituloCNPJ = Rotulo(pnlTop, "lblTituloCNPJ", QString(), Roboto(15), false);
    lblTituloUsuario = Rotulo(pnlTop, "lblTituloUsuario", QString(), Segoe(15, true), false);
    linhas->addWidget(lblTituloLoja);
    linhas->addWidget(lblTituloCNPJ);
    linhas->addWidget(lblTituloUsuario);
    topo->addLayout(linhas, 1);
    raiz->addWidget(pnlTop);

    auto* pnlClient = NovoPainel(centro, "pnlClient", CorCinzaEscuro);
    auto* cliente = new QVBoxLayout(pnlClient);
    cliente->setContentsMargins(0, 0, 0, 0);
    cliente->setSpacing(0);
    auto* pnlClientTop = NovoPainel(pnlClient, "pnlClientTop", CorCinzaEscuro);
    pnlClientTop->setFixedHeight(52);
    auto* faixa = new QHBoxLayout(pnlClientTop);
    faixa->setContentsMargins(16, 8, 16, 8);
    lblTituloModulo = Rotulo(pnlClientTop, "lblTituloModulo", QString(), Segoe(20), false);
    faixa->addWidget(lblTituloModulo);
    cliente->addWidget(pnlClientTop);

    // The cards scroll up and down where the screen is too short for them
    // (a small screen, a large scale): a card's text is never squeezed.
    scrCartoes = new QScrollArea(pnlClient);
    scrCartoes->setObjectName(QStringLiteral("scrCartoes"));
    scrCartoes->setFrameShape(QFrame::NoFrame);
    scrCartoes->setWidgetResizable(true);
    // The columns are made narrow enough for the screen's width.
    scrCartoes->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scrCartoes->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scrCartoes->setFocusPolicy(Qt::NoFocus);
    DefinirCorFundo(scrCartoes->viewport(), CorCinzaEscuro);
    auto* pnlCartoes = NovoPainel(scrCartoes, "pnlCartoes", CorCinzaEscuro);
    auto* colunas = new QHBoxLayout(pnlCartoes);
    colunas->setContentsMargins(6, 0, 6, 6);
    colunas->setSpacing(0);
    int largura = 360;
    if (QScreen* tela = QGuiApplication::primaryScreen()) {
        // Room for the margins, the window's frame and the vertical scroll
        // bar, which may show.
        const int barra = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
        largura = std::min(largura, (tela->availableGeometry().width() - 12 - 8 - barra) / 3);
    }
    pnlClientLeft = Coluna(pnlCartoes, "pnlClientLeft", pnlExportacao, "pnlExportacao", largura);
    pnlClientLeft2 = Coluna(pnlCartoes, "pnlClientLeft2", pnlImportar, "pnlImportar", largura);
    pnlClientLeft3 = Coluna(pnlCartoes, "pnlClientLeft3", pnlProgresso, "pnlProgresso", largura);
    colunas->addWidget(pnlClientLeft);
    colunas->addWidget(pnlClientLeft2);
    colunas->addWidget(pnlClientLeft3);
    colunas->addStretch(1);
    scrCartoes->setWidget(pnlCartoes);
    cliente->addWidget(scrCartoes, 1);
    raiz->addWidget(pnlClient, 1);
    // The control that takes the focus (by Tab, or as the next step) is
    // scrolled into sight.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* agora) {
        if (agora && scrCartoes->widget()->isAncestorOf(agora)) scrCartoes->ensureWidgetVisible(agora, 0, 10);
    });

    // Export panel.
    auto* exp = new QVBoxLayout(pnlExportacao);
    exp->setContentsMargins(16, 16, 16, 16);
    exp->setSpacing(12);
    exp->addWidget(Rotulo(pnlExportacao, "lblTituloExportacao", QStringLiteral("Exportação de planilha para GT++"),
                          Segoe(17, true), true));
    exp->addWidget(Rotulo(pnlExportacao, "lblSubtituloExportacao",
                          QStringLiteral("Utilize esse módulo para exportar o arquivo de produtos para importação no "
                                         "GT++, do Grupo IMendes, no modelo .csv"),
                          Roboto(13), true));
    pnlBtnIniciarExportacao = PainelBotao(pnlExportacao, "pnlBtnIniciarExportacao", "spdBtnIniciarExportacao",
                                          QStringLiteral("E&xportar"), CorBotaoAzul, spdBtnIniciarExportacao);
    exp->addWidget(pnlBtnIniciarExportacao);

    // Import panel.
    auto* imp = new QVBoxLayout(pnlImportar);
    imp->setContentsMargins(16, 16, 16, 16);
    imp->setSpacing(12);
    imp->addWidget(Rotulo(pnlImportar, "lblEscolhaArquivo", QStringLiteral("Importação de planilha IMendes"),
                          Segoe(17, true), true));
    imp->addWidget(Rotulo(pnlImportar, "lblSubtituloImportacao",
                          QStringLiteral("Utilize esse módulo para realizar a atualização dos produtos com base nos "
                                         "dados fiscais fornecidos pelo GT++ do Grupo IMendes, no modelo planilha"),
                          Roboto(13), true));
    lblAtencao = Rotulo(pnlImportar, "lblAtencao",
                        QStringLiteral("Atenção: Consulte se o modelo da planilha está correto antes de realizar a "
                                       "importação"),
                        Segoe(13, true), true);
    imp->addWidget(lblAtencao);
    lblNomeArquivo = Rotulo(pnlImportar, "lblNomeArquivo", QString(), Roboto(13), true, CorCaminho);
    imp->addWidget(lblNomeArquivo);
    pnlBtnSelecionar = PainelBotao(pnlImportar, "pnlBtnSelecionar", "spdBtnSelecionar",
                                   QStringLiteral("&Selecionar um arquivo..."), CorBotaoVerde, spdBtnSelecionar);
    imp->addWidget(pnlBtnSelecionar);
    // "Pré-visualizar" beside "Importar": shown, hidden and enabled with it.
    pnlBtnImportar = NovoPainel(pnlImportar, "pnlBtnImportar", CorPainel);
    auto* acoes = new QHBoxLayout(pnlBtnImportar);
    acoes->setContentsMargins(0, 0, 0, 0);
    acoes->setSpacing(8);
    pnlBtnPrevisualizar = PainelBotao(pnlBtnImportar, "pnlBtnPrevisualizar", "spdBtnPrevisualizar",
                                      QStringLiteral("&Pré-visualizar"), CorBotaoPrevia, spdBtnPrevisualizar);
    acoes->addWidget(pnlBtnPrevisualizar, 1);
    acoes->addWidget(PainelBotao(pnlBtnImportar, "pnlBtnImportarPlanilha", "spdBtnImportar",
                                 QStringLiteral("I&mportar"), CorBotaoAzul, spdBtnImportar),
                     1);
    imp->addWidget(pnlBtnImportar);

    // Progress panel.
    auto* prog = new QVBoxLayout(pnlProgresso);
    prog->setContentsMargins(16, 16, 16, 16);
    prog->setSpacing(12);
    lblProgressoTitulo = Rotulo(pnlProgresso, "lblProgressoTitulo", QStringLiteral("Progresso..."), Roboto(24), false);
    lblProgressoSubtitulo = Rotulo(pnlProgresso, "lblProgressoSubtitulo", QStringLiteral("Processando componente..."),
                                   Segoe(14, true), false);
    // What the panel holds can be selected and copied (a long path whole),
    // and reads whole in its tooltip.
    for (QLabel* l : {lblProgressoTitulo, lblProgressoSubtitulo, lblNomeArquivo})
        l->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    prog->addWidget(lblProgressoTitulo);
    prog->addWidget(lblProgressoSubtitulo);

    // As the window opens: no module chosen yet.
    pnlClientLeft->hide();
    pnlClientLeft2->hide();
    pnlExportacao->hide();
    pnlImportar->hide();
    pnlBtnImportar->hide();
    pnlProgresso->hide();

    OpenDialogEscolherArquivo = new QFileDialog(this);
    OpenDialogEscolherArquivo->setObjectName(QStringLiteral("OpenDialogEscolherArquivo"));
    // Qt's own dialog: the platform's may not report the highlighted file.
    OpenDialogEscolherArquivo->setOption(QFileDialog::DontUseNativeDialog);
    OpenDialogEscolherArquivo->setFileMode(QFileDialog::ExistingFile);
    OpenDialogEscolherArquivo->setAcceptMode(QFileDialog::AcceptOpen);
    OpenDialogEscolherArquivo->setNameFilter(QStringLiteral("Planilha IMendes (*.xlsx)"));
    OpenDialogEscolherArquivo->setSizeGripEnabled(true);
    // As wide as the restore's: sizes, names and dates whole.
    OpenDialogEscolherArquivo->setViewMode(QFileDialog::Detail);
    OpenDialogEscolherArquivo->resize(960, 540);
    if (auto* lista = OpenDialogEscolherArquivo->findChild<QTreeView*>(QStringLiteral("treeView"))) {
        lista->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
        lista->header()->setStretchLastSection(false);
    }

    OpenDialogRestaurarBackup = new QFileDialog(this);
    OpenDialogRestaurarBackup->setObjectName(QStringLiteral("OpenDialogRestaurarBackup"));
    OpenDialogRestaurarBackup->setWindowTitle(QStringLiteral("Restaurar backup"));
    OpenDialogRestaurarBackup->setOption(QFileDialog::DontUseNativeDialog);
    OpenDialogRestaurarBackup->setFileMode(QFileDialog::ExistingFile);
    OpenDialogRestaurarBackup->setAcceptMode(QFileDialog::AcceptOpen);
    OpenDialogRestaurarBackup->setNameFilter(QStringLiteral("Backup de produtos (Backup_Produtos_*.csv)"));
    OpenDialogRestaurarBackup->setSizeGripEnabled(true);
    // Names, dates and times whole, newest first: two backups of one day
    // differ only in the time at the end of their names.
    OpenDialogRestaurarBackup->setViewMode(QFileDialog::Detail);
    OpenDialogRestaurarBackup->resize(960, 540);
    if (auto* lista = OpenDialogRestaurarBackup->findChild<QTreeView*>(QStringLiteral("treeView"))) {
        lista->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
        lista->header()->setStretchLastSection(false);
        lista->sortByColumn(3, Qt::DescendingOrder);
    }

    // Outlives the dialogs, which do not own it.
    static TProvedorIcones provedorIcones;
    auto* provedor = &provedorIcones;
    OpenDialogEscolherArquivo->setIconProvider(provedor);
    OpenDialogRestaurarBackup->setIconProvider(provedor);

    connect(SMIMendes, &QAction::triggered, this, [this] { FPresenter.SMIMendesClick(); });
    connect(SMIMendesExportacaoImportacao, &QAction::triggered, this, [this] { FPresenter.SMIMendesClick(); });
    connect(SMRestaurarBackup, &QAction::triggered, this, [this] { FPresenter.SMRestaurarBackupClick(); });
    connect(spdBtnPrevisualizar, &QPushButton::clicked, this, [this] { FPresenter.spdBtnPrevisualizarClick(); });
    // Esc on the window: the presenter asks the running operation, if any,
    // to stop, as the overlay's "Cancelar" does.
    auto* esc = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(esc, &QShortcut::activated, this, [this] { FPresenter.btnCancelarClick(); });
    connect(spdBtnSelecionar, &QPushButton::clicked, this, [this] { FPresenter.spdBtnSelecionarClick(); });
    connect(spdBtnImportar, &QPushButton::clicked, this, [this] { FPresenter.spdBtnImportarClick(); });
    connect(spdBtnIniciarExportacao, &QPushButton::clicked, this,
            [this] { FPresenter.spdBtnIniciarExportacaoClick(); });
    for (QFileDialog* d : {OpenDialogEscolherArquivo, OpenDialogRestaurarBackup}) {
        connect(d, &QFileDialog::currentChanged, this,
                [this](const QString& arquivo) { OpenDialogEscolherArquivoSelectionChange(arquivo); });
    }

    FPresenter.FormCreate();
}

TViewFormTelaInicial::~TViewFormTelaInicial() {
    // A worker still running hands its steps to this window and waits: the
    // window answers until the operation has ended.
    while (FPresenter.OperacaoEmAndamento()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(10);
    }
}

void TViewFormTelaInicial::OpenDialogEscolherArquivoSelectionChange(const QString& arquivo) {
    // The dialog also reports folders as it passes through them.
    FCaminhoDestacado = QFileInfo(arquivo).isFile() ? S(arquivo) : std::string();
}

TViewFormPrevia* TViewFormTelaInicial::FViewFormPrevia() const { return FPrevia.data(); }

void TViewFormTelaInicial::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    OcuparAreaDeTrabalho();
    if (!event->spontaneous()) FPresenter.FormShow();
}

void TViewFormTelaInicial::moveEvent(QMoveEvent* event) {
    QMainWindow::moveEvent(event);
    // The window manager's frame is known only once it is drawn.
    if (isVisible()) OcuparAreaDeTrabalho();
}

void TViewFormTelaInicial::OcuparAreaDeTrabalho() {
    QScreen* tela = screen();
    if (!tela) return;
    const QRect area = tela->availableGeometry();
    const QSize moldura = frameGeometry().size() - geometry().size();
    const QSize tamanho = area.size() - moldura;
    if (minimumSize() == tamanho && maximumSize() == tamanho) return;
    // A fixed size is what keeps the border from resizing it. Resizing a
    // window takes its maximised state away: it is given back.
    const bool maximizada = windowState() & Qt::WindowMaximized;
    setFixedSize(tamanho);
    if (maximizada) setWindowState(windowState() | Qt::WindowMaximized);
}

void TViewFormTelaInicial::closeEvent(QCloseEvent* event) {
    if (FPresenter.FormClose()) {
        event->accept();
    } else {
        event->ignore();
    }
}

QWidget* TViewFormTelaInicial::Controle(TControleTelaInicial controle) const {
    using C = TControleTelaInicial;
    switch (controle) {
        case C::PainelLogo: return pnlTituloLogo;
        case C::TituloLoja: return lblTituloLoja;
        case C::TituloCNPJ: return lblTituloCNPJ;
        case C::TituloUsuario: return lblTituloUsuario;
        case C::Modulo: return lblTituloModulo;
        case C::ColunaExportacao: return pnlClientLeft;
        case C::ColunaImportacao: return pnlClientLeft2;
        case C::PainelExportacao: return pnlExportacao;
        case C::PainelImportar: return pnlImportar;
        case C::PainelProgresso: return pnlProgresso;
        case C::Atencao: return lblAtencao;
        case C::NomeArquivo: return lblNomeArquivo;
        case C::ProgressoTitulo: return lblProgressoTitulo;
        case C::ProgressoSubtitulo: return lblProgressoSubtitulo;
        case C::PainelBtnImportar: return pnlBtnImportar;
        case C::Selecionar: return spdBtnSelecionar;
        case C::Importar: return spdBtnImportar;
        case C::Previsualizar: return spdBtnPrevisualizar;
        case C::Exportar: return spdBtnIniciarExportacao;
        case C::RestaurarBackup: break;  // a menu item, not a widget
    }
    return nullptr;
}

void TViewFormTelaInicial::DefinirLegenda(const std::string& legenda) { setWindowTitle(Q(legenda)); }
void TViewFormTelaInicial::DefinirEspera(bool espera) { DefinirCursorDeEspera(espera); }
void TViewFormTelaInicial::MostrarMensagem(const std::string& texto) { varelo::MostrarMensagem(this, texto); }
void TViewFormTelaInicial::MostrarConclusao(const TConclusao& conclusao) { varelo::MostrarConclusao(this, conclusao); }
bool TViewFormTelaInicial::Confirmar(const TPergunta& pergunta) { return varelo::Confirmar(this, pergunta); }

void TViewFormTelaInicial::DefinirTexto(TControleTelaInicial controle, const std::string& texto) {
    if (controle == TControleTelaInicial::RestaurarBackup) {
        SMRestaurarBackup->setText(Q(texto));
    } else if (QWidget* w = Controle(controle)) {
        DefinirTextoDoControle(w, texto);
        // A path longer than the panel is wide reads whole in the tooltip.
        if (controle == TControleTelaInicial::ProgressoSubtitulo || controle == TControleTelaInicial::NomeArquivo)
            w->setToolTip(Q(texto));
    }
}

std::string TViewFormTelaInicial::Texto(TControleTelaInicial controle) const {
    if (controle == TControleTelaInicial::RestaurarBackup) return S(SMRestaurarBackup->text());
    const QWidget* w = Controle(controle);
    return w ? TextoDoControle(w) : std::string();
}

void TViewFormTelaInicial::DefinirVisivel(TControleTelaInicial controle, bool visivel) {
    if (controle == TControleTelaInicial::RestaurarBackup) {
        SMRestaurarBackup->setVisible(visivel);
    } else if (QWidget* w = Controle(controle)) {
        w->setVisible(visivel);
    }
}

void TViewFormTelaInicial::DefinirHabilitado(TControleTelaInicial controle, bool habilitado) {
    if (controle == TControleTelaInicial::RestaurarBackup) {
        SMRestaurarBackup->setEnabled(habilitado);
    } else if (QWidget* w = Controle(controle)) {
        w->setEnabled(habilitado);
    }
}

void TViewFormTelaInicial::Focar(TControleTelaInicial controle) {
    if (QWidget* w = Controle(controle)) w->setFocus(Qt::OtherFocusReason);
}

bool TViewFormTelaInicial::CarregarLogo(const std::filesystem::path& arquivo) {
    QPixmap figura;
    if (!figura.load(QString::fromStdString(arquivo.string()))) return false;
    imgLogo->setPixmap(figura);
    return true;
}

std::string TViewFormTelaInicial::ExecutarDialogo(QFileDialog& d, const std::filesystem::path& pasta, bool* aceito) {
    FCaminhoDestacado.clear();
    d.setDirectory(QString::fromStdString(pasta.string()));
    // Never larger than the screen's work area (a small screen, a large scale).
    if (QScreen* tela = screen()) {
        const QSize area = tela->availableGeometry().size();
        d.resize(d.size().boundedTo(area - QSize(40, 60)));
    }
    d.setResult(QDialog::Rejected);
    if (GanchoDialogoArquivo) {
        GanchoDialogoArquivo(d);
        if (aceito) *aceito = d.result() == QDialog::Accepted;
        return FCaminhoDestacado;
    }
    const bool ok = d.exec() == QDialog::Accepted;
    if (aceito) *aceito = ok;
    if (ok && !d.selectedFiles().isEmpty()) {
        const QString escolhido = d.selectedFiles().constFirst();
        FCaminhoDestacado = QFileInfo(escolhido).isFile() ? S(escolhido) : std::string();
    }
    // Enter in the file name's field closes the dialog while its completion
    // list still shows; the list is a window of its own and would stay.
    for (QCompleter* c : d.findChildren<QCompleter*>())
        if (c->popup()) c->popup()->hide();
    return FCaminhoDestacado;
}

std::string TViewFormTelaInicial::EscolherPlanilha(const std::filesystem::path& pasta) {
    // Whether the dialog was confirmed or cancelled, the highlighted file counts.
    return ExecutarDialogo(*OpenDialogEscolherArquivo, pasta, nullptr);
}

std::string TViewFormTelaInicial::EscolherBackup(const std::filesystem::path& pasta) {
    bool aceito = false;
    const std::string arquivo = ExecutarDialogo(*OpenDialogRestaurarBackup, pasta, &aceito);
    return aceito ? arquivo : std::string();
}

void TViewFormTelaInicial::AbrirPrevia(std::shared_ptr<TPresenterFormPrevia> previa) {
    const std::string caminho = previa->Arquivo();
    auto* dialogo = new TViewFormPrevia(this, std::move(previa));
    dialogo->setAttribute(Qt::WA_DeleteOnClose);
    FPrevia = dialogo;
    // Its "Importar" is the panel's: the same file, the backup first.
    connect(dialogo, &QDialog::accepted, this, [this, caminho] { FPresenter.PreviaImportar(caminho); });
    dialogo->open();
}

TPresenterFormLoading& TViewFormTelaInicial::Sobreposicao() {
    // One overlay for the whole session, made at the first operation. A
    // failure while it prepares itself reaches the error box; the overlay is
    // still shown and the work goes on.
    if (!FLoading) FLoading = new TViewFormLoading(this);
    return FLoading->Presenter();
}

}  // namespace varelo
