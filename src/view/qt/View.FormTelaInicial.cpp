#include "view/qt/View.FormTelaInicial.h"

#include "controller/Controller.Operacoes.h"
#include "dao/DAO.Orbel.Produto.h"
#include "model/Model.Orbel.Usuario.h"
#include "platform/Paths.h"
#include "platform/Text.h"
#include "util/Util.Funcoes.h"
#include "util/Util.VariaveisGlobais.h"
#include "view/qt/View.Componentes.h"
#include "view/qt/View.ExceptionsController.h"
#include "view/qt/View.FormLoading.h"
#include "view/qt/View.FormPrevia.h"
#include "view/qt/View.Mensagens.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDateTime>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QThread>
#include <QVBoxLayout>

#include <fmt/format.h>

#include <exception>
#include <regex>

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

QLabel* Texto(QWidget* pai, const char* nome, const QString& texto, const QFont& fonte, bool centrado,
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
    l->addWidget(botao);
    return p;
}

// The column around a panel: as wide as the panel, the window's colour.
QFrame* Coluna(QWidget* pai, const char* nome, QFrame*& painel, const char* nomePainel) {
    auto* c = NovoPainel(pai, nome, CorCinzaEscuro);
    c->setFixedWidth(360);
    auto* l = new QVBoxLayout(c);
    l->setContentsMargins(10, 10, 10, 10);
    painel = NovoPainel(c, nomePainel, CorPainel);
    l->addWidget(painel);
    l->addStretch(1);
    return c;
}

// The line that an import's or a restore's completion adds: its counts and
// where its report went.
std::string LinhaRelatorio(const TResultadoImportacao& r) {
    std::string linha;
    if (r.Comparacao) {
        linha = "Produtos alterados: " + NumeroAgrupado(r.Comparacao->ProdutosAlterados) +
                "; códigos não encontrados: " + NumeroAgrupado(r.Comparacao->CodigosNaoEncontrados.size());
    }
    if (!r.ArquivoRelatorio.empty())
        linha += (linha.empty() ? "Relatório em " : "; relatório em ") + r.ArquivoRelatorio;
    return linha;
}

}  // namespace

TViewFormTelaInicial::TViewFormTelaInicial(QWidget* parent) : QMainWindow(parent) {
    setObjectName(QStringLiteral("ViewFormTelaInicial"));
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    setWindowState(Qt::WindowMaximized);
    DefinirCorFundo(this, CorCinzaEscuro);
    setFont(Segoe(12));

    auto* MainMenu = menuBar();
    MainMenu->setObjectName(QStringLiteral("MainMenu"));
    MainMenu->setStyleSheet(EstiloMenu);
    MMIntegracoes = MainMenu->addMenu(QStringLiteral("Integrações"));
    MMIntegracoes->setObjectName(QStringLiteral("MMIntegracoes"));
    MMIMendes = MMIntegracoes->addMenu(QStringLiteral("IMendes"));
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
    lblTituloLoja = Texto(pnlTop, "lblTituloLoja", QString(), Roboto(18), false);
    lblTituloCNPJ = Texto(pnlTop, "lblTituloCNPJ", QString(), Roboto(15), false);
    lblTituloUsuario = Texto(pnlTop, "lblTituloUsuario", QString(), Segoe(15, true), false);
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
    lblTituloModulo = Texto(pnlClientTop, "lblTituloModulo", QString(), Segoe(20), false);
    faixa->addWidget(lblTituloModulo);
    cliente->addWidget(pnlClientTop);

    auto* colunas = new QHBoxLayout();
    colunas->setContentsMargins(6, 0, 6, 6);
    colunas->setSpacing(0);
    pnlClientLeft = Coluna(pnlClient, "pnlClientLeft", pnlExportacao, "pnlExportacao");
    pnlClientLeft2 = Coluna(pnlClient, "pnlClientLeft2", pnlImportar, "pnlImportar");
    pnlClientLeft3 = Coluna(pnlClient, "pnlClientLeft3", pnlProgresso, "pnlProgresso");
    colunas->addWidget(pnlClientLeft);
    colunas->addWidget(pnlClientLeft2);
    colunas->addWidget(pnlClientLeft3);
    colunas->addStretch(1);
    cliente->addLayout(colunas, 1);
    raiz->addWidget(pnlClient, 1);

    // Export panel.
    auto* exp = new QVBoxLayout(pnlExportacao);
    exp->setContentsMargins(16, 16, 16, 16);
    exp->setSpacing(12);
    exp->addWidget(Texto(pnlExportacao, "lblTituloExportacao", QStringLiteral("Exportação de planilha para GT++"),
                         Segoe(17, true), true));
    exp->addWidget(Texto(pnlExportacao, "lblSubtituloExportacao",
                         QStringLiteral("Utilize esse módulo para exportar o arquivo de produtos para importação no "
                                        "GT++, do Grupo IMendes, no modelo .csv"),
                         Roboto(13), true));
    pnlBtnIniciarExportacao = PainelBotao(pnlExportacao, "pnlBtnIniciarExportacao", "spdBtnIniciarExportacao",
                                          QStringLiteral("Exportar"), CorBotaoAzul, spdBtnIniciarExportacao);
    exp->addWidget(pnlBtnIniciarExportacao);

    // Import panel.
    auto* imp = new QVBoxLayout(pnlImportar);
    imp->setContentsMargins(16, 16, 16, 16);
    imp->setSpacing(12);
    imp->addWidget(Texto(pnlImportar, "lblEscolhaArquivo", QStringLiteral("Importação de planilha IMendes"),
                         Segoe(17, true), true));
    imp->addWidget(Texto(pnlImportar, "lblSubtituloImportacao",
                         QStringLiteral("Utilize esse módulo para realizar a atualização dos produtos com base nos "
                                        "dados fiscais fornecidos pelo GT++ do Grupo IMendes, no modelo planilha"),
                         Roboto(13), true));
    lblAtencao = Texto(pnlImportar, "lblAtencao",
                       QStringLiteral("Atenção: Consulte se o modelo da planilha está correto antes de realizar a "
                                      "importação"),
                       Segoe(13, true), true);
    imp->addWidget(lblAtencao);
    lblNomeArquivo = Texto(pnlImportar, "lblNomeArquivo", QString(), Roboto(13), true, CorCaminho);
    imp->addWidget(lblNomeArquivo);
    pnlBtnSelecionar = PainelBotao(pnlImportar, "pnlBtnSelecionar", "spdBtnSelecionar",
                                   QStringLiteral("Selecionar um arquivo..."), CorBotaoVerde, spdBtnSelecionar);
    imp->addWidget(pnlBtnSelecionar);
    // "Pré-visualizar" beside "Importar": shown, hidden and enabled with it.
    pnlBtnImportar = NovoPainel(pnlImportar, "pnlBtnImportar", CorPainel);
    auto* acoes = new QHBoxLayout(pnlBtnImportar);
    acoes->setContentsMargins(0, 0, 0, 0);
    acoes->setSpacing(8);
    pnlBtnPrevisualizar = PainelBotao(pnlBtnImportar, "pnlBtnPrevisualizar", "spdBtnPrevisualizar",
                                      QStringLiteral("Pré-visualizar"), CorBotaoPrevia, spdBtnPrevisualizar);
    acoes->addWidget(pnlBtnPrevisualizar, 1);
    acoes->addWidget(PainelBotao(pnlBtnImportar, "pnlBtnImportarPlanilha", "spdBtnImportar", QStringLiteral("Importar"),
                                 CorBotaoAzul, spdBtnImportar),
                     1);
    imp->addWidget(pnlBtnImportar);

    // Progress panel.
    auto* prog = new QVBoxLayout(pnlProgresso);
    prog->setContentsMargins(16, 16, 16, 16);
    prog->setSpacing(12);
    lblProgressoTitulo = Texto(pnlProgresso, "lblProgressoTitulo", QStringLiteral("Progresso..."), Roboto(24), false);
    lblProgressoSubtitulo = Texto(pnlProgresso, "lblProgressoSubtitulo", QStringLiteral("Processando componente..."),
                                  Segoe(14, true), false);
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

    OpenDialogRestaurarBackup = new QFileDialog(this);
    OpenDialogRestaurarBackup->setObjectName(QStringLiteral("OpenDialogRestaurarBackup"));
    OpenDialogRestaurarBackup->setWindowTitle(QStringLiteral("Restaurar backup"));
    OpenDialogRestaurarBackup->setOption(QFileDialog::DontUseNativeDialog);
    OpenDialogRestaurarBackup->setFileMode(QFileDialog::ExistingFile);
    OpenDialogRestaurarBackup->setAcceptMode(QFileDialog::AcceptOpen);
    OpenDialogRestaurarBackup->setNameFilter(QStringLiteral("Backup de produtos (Backup_Produtos_*.csv)"));
    OpenDialogRestaurarBackup->setSizeGripEnabled(true);

    connect(SMIMendes, &QAction::triggered, this, [this] { Protegido(this, [this] { SMIMendesClick(); }); });
    connect(SMIMendesExportacaoImportacao, &QAction::triggered, this,
            [this] { Protegido(this, [this] { SMIMendesClick(); }); });
    connect(SMRestaurarBackup, &QAction::triggered, this,
            [this] { Protegido(this, [this] { SMRestaurarBackupClick(); }); });
    connect(spdBtnPrevisualizar, &QPushButton::clicked, this,
            [this] { Protegido(this, [this] { spdBtnPrevisualizarClick(); }); });
    connect(OpenDialogRestaurarBackup, &QFileDialog::currentChanged, this, [this](const QString& arquivo) {
        FBackupDestacado = QFileInfo(arquivo).isFile() ? S(arquivo) : std::string();
    });
    // Esc on the window asks the running operation to stop, as the overlay's
    // "Cancelar" does.
    auto* esc = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(esc, &QShortcut::activated, this, [this] {
        if (FEmAndamento && FLoading && FLoading->isVisible()) FLoading->btnCancelarClick();
    });
    connect(spdBtnSelecionar, &QPushButton::clicked, this,
            [this] { Protegido(this, [this] { spdBtnSelecionarClick(); }); });
    connect(spdBtnImportar, &QPushButton::clicked, this,
            [this] { Protegido(this, [this] { spdBtnImportarClick(); }); });
    connect(spdBtnIniciarExportacao, &QPushButton::clicked, this,
            [this] { Protegido(this, [this] { spdBtnIniciarExportacaoClick(); }); });
    connect(OpenDialogEscolherArquivo, &QFileDialog::currentChanged, this, [this](const QString& arquivo) {
        Protegido(this, [&] { OpenDialogEscolherArquivoSelectionChange(arquivo); });
    });

    Protegido(this, [this] { FormCreate(); });
}

TViewFormTelaInicial::~TViewFormTelaInicial() {
    // A worker still running reaches this window; let it end first.
    while (FEmAndamento) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(10);
    }
}

TViewFormPrevia* TViewFormTelaInicial::FViewFormPrevia() const { return FPrevia.data(); }

void TViewFormTelaInicial::FormCreate() {
    setWindowTitle(QString::fromUtf8(TituloModulo) + QStringLiteral(" v") + Q(VersaoExecutavel()));
    lblTituloModulo->hide();
}

void TViewFormTelaInicial::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    OcuparAreaDeTrabalho();
    if (!event->spontaneous()) Protegido(this, [this] { FormShow(); });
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

void TViewFormTelaInicial::FormShow() {
    if (!UsuarioLogado) throw Exception("Nenhum operador conectado");
    const TModelOrbelUsuario& o = *UsuarioLogado;
    const int32_t i = o.LojaSelecionada();
    if (i < 0 || static_cast<size_t>(i) >= o.Lojas().size()) {
        throw EArgumentOutOfRangeException(fmt::format("Índice da lista de lojas fora dos limites ({})", i));
    }
    const TModelOrbelLoja& s = *o.Lojas()[static_cast<size_t>(i)];
    lblTituloLoja->setText(QStringLiteral("Loja: ") + QString::number(s.Codigo()) + QStringLiteral(" - ") +
                           Q(s.Nome()) + QStringLiteral(" (") + Q(s.Apelido()) + QStringLiteral(")"));
    lblTituloCNPJ->setText(QStringLiteral("CNPJ: ") + Q(s.CNPJ()));
    lblTituloUsuario->setText(QStringLiteral("Operador(a): ") + QString::number(o.Codigo()) + QStringLiteral(" - ") +
                              Q(o.Nome()));
    const auto logo = PastaErp() / ("logo" + SomenteNumeros(s.CNPJ()) + ".jpg");
    QPixmap figura;
    if (figura.load(QString::fromStdString(logo.string()))) {
        imgLogo->setPixmap(figura);
        pnlTituloLogo->show();
    } else {
        pnlTituloLogo->hide();
    }
}

void TViewFormTelaInicial::closeEvent(QCloseEvent* event) {
    if (FEmAndamento) {
        // Ending now would cut the backup or the update short.
        event->ignore();
        MostrarMensagem(this, "Aguarde o término da operação em andamento antes de fechar o programa.");
        return;
    }
    event->accept();
    QCoreApplication::quit();
}

void TViewFormTelaInicial::SMIMendesClick() {
    lblTituloModulo->setText(QStringLiteral("Integrações / IMendes / Exportação e Importação"));
    lblTituloModulo->show();
    pnlClientLeft->show();
    pnlClientLeft2->show();
    pnlExportacao->show();
    pnlImportar->show();
}

void TViewFormTelaInicial::spdBtnSelecionarClick() {
    // Whether the dialog was confirmed or cancelled, the file highlighted when
    // it closes is the choice. Without one (nothing, or a folder) the choice
    // made before stays as it was, with its label and "Importar".
    FCaminhoDestacado.clear();
    QFileDialog& d = *OpenDialogEscolherArquivo;
    d.setDirectory(QString::fromStdString(PastaErp().string()));
    if (GanchoDialogoArquivo) {
        GanchoDialogoArquivo(d);
    } else if (d.exec() == QDialog::Accepted && !d.selectedFiles().isEmpty()) {
        OpenDialogEscolherArquivoSelectionChange(d.selectedFiles().constFirst());
    }
    OpenDialogEscolherArquivoClose();
}

void TViewFormTelaInicial::OpenDialogEscolherArquivoSelectionChange(const QString& arquivo) {
    // The dialog also reports folders as it passes through them.
    FCaminhoDestacado = QFileInfo(arquivo).isFile() ? S(arquivo) : std::string();
}

void TViewFormTelaInicial::OpenDialogEscolherArquivoClose() {
    if (Trim(FCaminhoDestacado).empty()) return;
    FCaminho = FCaminhoDestacado;
    lblNomeArquivo->setText(Q(FCaminho));
    pnlBtnImportar->show();
    lblAtencao->hide();
}

void TViewFormTelaInicial::spdBtnImportarClick() {
    std::string caminho = std::move(FCaminho);
    ImportarArquivo(std::move(caminho));
}

void TViewFormTelaInicial::ImportarArquivo(std::string caminho) {
    // The import works on the path of this moment, whatever is chosen later;
    // the choice is used up.
    FCaminho.clear();
    FInicio = Agora();
    lblNomeArquivo->clear();
    pnlBtnImportar->hide();
    pnlProgresso->show();
    IniciarOperacao(TOperacao::Importacao, std::move(caminho));
}

void TViewFormTelaInicial::spdBtnPrevisualizarClick() {
    if (FEmAndamento || Trim(FCaminho).empty()) return;
    // The choice stays: "Importar" takes it afterwards, as does the dialog.
    FInicio = Agora();
    pnlProgresso->show();
    IniciarOperacao(TOperacao::PreviaImportacao, FCaminho);
}

void TViewFormTelaInicial::SMRestaurarBackupClick() {
    if (FEmAndamento) return;
    // Only a file confirmed in the dialog is restored; cancelling restores nothing.
    FBackupDestacado.clear();
    QFileDialog& d = *OpenDialogRestaurarBackup;
    d.setDirectory(Q(TDAOOrbelProduto::PastaPadrao()));
    d.setResult(QDialog::Rejected);
    bool aceito;
    if (GanchoDialogoArquivo) {
        GanchoDialogoArquivo(d);
        aceito = d.result() == QDialog::Accepted;
    } else {
        aceito = d.exec() == QDialog::Accepted;
        if (aceito && !d.selectedFiles().isEmpty())
            FBackupDestacado =
                QFileInfo(d.selectedFiles().constFirst()).isFile() ? S(d.selectedFiles().constFirst()) : std::string();
    }
    if (!aceito || Trim(FBackupDestacado).empty()) return;
    SMIMendesClick();
    FInicio = Agora();
    pnlProgresso->show();
    IniciarOperacao(TOperacao::PreviaRestauracao, FBackupDestacado);
}

void TViewFormTelaInicial::spdBtnIniciarExportacaoClick() { ExportarDados(); }

void TViewFormTelaInicial::ExportarDados() {
    FInicio = Agora();
    pnlBtnImportar->hide();
    pnlProgresso->show();
    IniciarOperacao(TOperacao::Exportacao, FCaminhoArquivoOutput);
}

void TViewFormTelaInicial::ExibirLoading() {
    // One overlay for the whole session, made at the first operation. A
    // failure while it prepares itself reaches the error box; the overlay is
    // still shown and the work goes on.
    if (!FLoading) FLoading = new TViewFormLoading(this);
    if (FAcompanhar) {
        FLoading->IniciarAcompanhamento(FCancelamento);
    } else {
        FLoading->EncerrarAcompanhamento();
    }
    FLoading->show();
}

void TViewFormTelaInicial::FecharLoading() {
    if (!FLoading) return;
    const bool tinhaFoco = FLoading->isActiveWindow();
    FLoading->hide();
    if (tinhaFoco) activateWindow();
}

void TViewFormTelaInicial::SepararOperacoes(bool emAndamento) {
    // One operation at a time: the connection serves one at a time.
    FEmAndamento = emAndamento;
    spdBtnIniciarExportacao->setEnabled(!emAndamento);
    spdBtnSelecionar->setEnabled(!emAndamento);
    spdBtnImportar->setEnabled(!emAndamento);
    spdBtnPrevisualizar->setEnabled(!emAndamento);
    SMRestaurarBackup->setEnabled(!emAndamento);
}

void TViewFormTelaInicial::NaJanela(const std::function<void()>& acao) {
    std::exception_ptr falha;
    QMetaObject::invokeMethod(
        this,
        [&] {
            try {
                acao();
            } catch (...) {
                falha = std::current_exception();
            }
        },
        Qt::BlockingQueuedConnection);
    if (falha) std::rethrow_exception(falha);
}

void TViewFormTelaInicial::Concluir(const char* legenda, const char* titulo, const std::string& relatorio) {
    FFim = Agora();
    const std::string tempo = std::string(TextoTempoExecucao) + TempoDecorrido(FInicio, FFim);
    lblProgressoTitulo->setText(QString::fromUtf8(titulo));
    lblProgressoSubtitulo->setText(Q(tempo));
    MostrarConclusao(this, legenda, titulo, relatorio.empty() ? tempo : tempo + "\r\n" + relatorio);
}

struct TViewFormTelaInicial::TFimOperacao {
    std::string Caminho;
    bool Falhou = false;
    bool Cancelada = false;
    std::string Mensagem;
    TResultadoPrevia Previa;
};

void TViewFormTelaInicial::IniciarOperacao(TOperacao operacao, std::string caminho) {
    SepararOperacoes(true);
    // Everything but the export reports its progress and can be cancelled
    // until its commit starts.
    FAcompanhar = operacao != TOperacao::Exportacao;
    FCancelamento = FAcompanhar ? std::make_shared<TCancelamento>() : nullptr;
    ExibirLoading();
    TOpcoesOperacao opcoes;
    opcoes.AoPasso = [this](const std::string& texto) {
        NaJanela([&] {
            lblProgressoSubtitulo->setText(Q(texto));
            if (FLoading) FLoading->DefinirPasso(texto);
        });
    };
    if (FAcompanhar && FLoading) opcoes.AoProgresso = FLoading->AoProgresso();
    opcoes.Cancelamento = FCancelamento.get();
    auto fim = std::make_shared<TFimOperacao>();
    fim->Caminho = caminho;
    QThread* trabalho =
        QThread::create([this, operacao, caminho = std::move(caminho), opcoes, cancelamento = FCancelamento, fim] {
            try {
                switch (operacao) {
                    case TOperacao::Importacao: {
                        const TResultadoImportacao r = ExecutarImportacao(caminho, opcoes);
                        NaJanela([&] { Concluir("Importação", TextoImportacaoConcluida, LinhaRelatorio(r)); });
                        break;
                    }
                    case TOperacao::Exportacao:
                        ExecutarExportacao(opcoes.AoPasso);
                        NaJanela([this] { Concluir("Exportação", TextoExportacaoConcluida); });
                        break;
                    case TOperacao::PreviaImportacao: fim->Previa = ExecutarPreviaImportacao(caminho, opcoes); break;
                    case TOperacao::PreviaRestauracao: fim->Previa = ExecutarPreviaRestauracao(caminho, opcoes); break;
                    case TOperacao::Restauracao: {
                        const TResultadoImportacao r = ExecutarRestauracao(caminho, opcoes);
                        NaJanela([&] { Concluir("Restauração", TextoRestauracaoConcluida, LinhaRelatorio(r)); });
                        break;
                    }
                }
            } catch (const Exception& e) {
                // A cancel ends the work as a failure does, but it is no fault:
                // the operator asked for it. After a backup it comes wrapped,
                // keeping its kind.
                fim->Falhou = true;
                fim->Cancelada = e.KindName() == "EOperacaoCancelada";
                fim->Mensagem = MensagemDe(e);
            } catch (const std::exception& e) {
                fim->Falhou = true;
                fim->Mensagem = MensagemDe(e);
            } catch (...) {
                fim->Falhou = true;
                fim->Mensagem = "Falha desconhecida";
            }
            try {
                NaJanela([this] { FecharLoading(); });
            } catch (...) {
            }
        });
    static const char* const nomes[] = {"Importacao", "Exportacao", "PreviaImportacao", "PreviaRestauracao",
                                        "Restauracao"};
    trabalho->setObjectName(QString::fromLatin1(nomes[static_cast<int>(operacao)]));
    connect(trabalho, &QThread::finished, this,
            [this, operacao, fim] { Protegido(this, [&] { FimOperacao(operacao, *fim); }); });
    connect(trabalho, &QThread::finished, trabalho, &QObject::deleteLater);
    trabalho->start();
}

void TViewFormTelaInicial::FimOperacao(TOperacao operacao, const TFimOperacao& fim) {
    SepararOperacoes(false);
    FCancelamento.reset();
    if (fim.Falhou) {
        // The panel no longer reads as if the last step still ran: it says
        // what failed, or that it was cancelled, in the words of the box.
        const char* titulo = TextoCancelada;
        if (!fim.Cancelada) {
            switch (operacao) {
                case TOperacao::Importacao: titulo = TextoImportacaoFalhou; break;
                case TOperacao::Exportacao: titulo = TextoExportacaoFalhou; break;
                case TOperacao::PreviaImportacao: titulo = TextoPreviaFalhou; break;
                // To the operator the restore's preview is the restore's first step.
                case TOperacao::PreviaRestauracao:
                case TOperacao::Restauracao: titulo = TextoRestauracaoFalhou; break;
            }
        }
        lblProgressoTitulo->setText(QString::fromUtf8(titulo));
        lblProgressoSubtitulo->setText(TextoDaTela(fim.Mensagem));
        MostrarMensagem(this, fim.Mensagem);
        return;
    }
    if (operacao == TOperacao::PreviaImportacao) AbrirPrevia(fim);
    if (operacao == TOperacao::PreviaRestauracao) ConfirmarRestauracao(fim);
}

void TViewFormTelaInicial::AbrirPrevia(const TFimOperacao& fim) {
    FFim = Agora();
    lblProgressoTitulo->setText(QString::fromUtf8(TextoPreviaConcluida));
    lblProgressoSubtitulo->setText(Q(std::string(TextoTempoExecucao) + TempoDecorrido(FInicio, FFim)));
    auto* dialogo = new TViewFormPrevia(this, fim.Caminho, fim.Previa.ArquivoPrevia, fim.Previa.Comparacao);
    dialogo->setAttribute(Qt::WA_DeleteOnClose);
    FPrevia = dialogo;
    // Its "Importar" is the panel's: the same file, the backup first.
    connect(dialogo, &QDialog::accepted, this, [this, caminho = fim.Caminho] {
        Protegido(this, [&] {
            if (!FEmAndamento) ImportarArquivo(caminho);
        });
    });
    dialogo->open();
}

void TViewFormTelaInicial::ConfirmarRestauracao(const TFimOperacao& fim) {
    FFim = Agora();
    lblProgressoTitulo->setText(QString::fromUtf8(TextoPreviaConcluida));
    lblProgressoSubtitulo->setText(Q(std::string(TextoTempoExecucao) + TempoDecorrido(FInicio, FFim)));
    const TComparacao vazia;
    const TComparacao& c = fim.Previa.Comparacao ? *fim.Previa.Comparacao : vazia;
    const size_t ausentes = c.CodigosNaoEncontrados.size();
    std::string texto = "Arquivo: " + fim.Caminho + "\r\nData do backup: " + DataDoBackup(fim.Caminho) +
                        "\r\nProdutos que serão alterados: " + NumeroAgrupado(c.ProdutosAlterados) +
                        "\r\nProdutos já iguais: " + NumeroAgrupado(c.ProdutosIguais) +
                        "\r\nCódigos do backup que não existem neste banco: " + NumeroAgrupado(ausentes);
    if (ausentes > 0) {
        texto +=
            "\r\n\r\nAtenção: " + NumeroAgrupado(ausentes) +
            (ausentes == 1 ? " código deste backup não existe" : " códigos deste backup não existem") +
            " neste banco de dados. Um backup de outro banco de dados é suspeito: confira se este é o arquivo certo "
            "antes de restaurar.";
    }
    if (!fim.Previa.ArquivoPrevia.empty()) texto += "\r\n\r\nPrévia gravada em " + fim.Previa.ArquivoPrevia;
    const auto naoRealizada = [this] {
        lblProgressoTitulo->setText(QString::fromUtf8(TextoRestauracaoNaoRealizada));
        lblProgressoSubtitulo->setText(QString::fromUtf8(TextoNenhumProdutoAlterado));
    };
    if (c.ProdutosAlterados == 0) {
        naoRealizada();
        MostrarMensagem(
            this, "Este backup não altera nenhum produto deste banco de dados; nada foi restaurado.\r\n\r\n" + texto);
        return;
    }
    texto += "\r\n\r\nAntes de restaurar, um novo backup dos produtos será gravado.";
    // Enter confirms only when nothing looks wrong.
    if (!Confirmar(this, "Restauração", "Restaurar o backup?", texto, "&Restaurar", ausentes == 0)) {
        naoRealizada();
        return;
    }
    FInicio = Agora();
    IniciarOperacao(TOperacao::Restauracao, fim.Caminho);
}

}  // namespace varelo
