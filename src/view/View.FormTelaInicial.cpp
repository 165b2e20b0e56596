/*
 * Builds the main window in code and drives its two long operations, import and export. The menu
 * action reveals the export and import columns. The file dialog's highlight, tracked through
 * currentChanged, becomes the chosen path only when the dialog closes, and only a chosen path
 * brings back the Importar button. Both operations go through IniciarOperacao: it disables the
 * three buttons, runs the work on a QThread, sends every widget update back to the window thread
 * through NaJanela, and on the thread's finished signal passes the stored outcome to FimOperacao.
 * FEmAndamento, set and cleared by SepararOperacoes, is what closeEvent and the destructor wait
 * on.
 */
#include "view/View.FormTelaInicial.h"

#include "controller/Controller.Operacoes.h"
#include "model/Model.Orbel.Usuario.h"
#include "platform/Paths.h"
#include "platform/Text.h"
#include "util/Util.Funcoes.h"
#include "util/Util.VariaveisGlobais.h"
#include "view/View.Componentes.h"
#include "view/View.ExceptionsController.h"
#include "view/View.FormLoading.h"
#include "view/View.Mensagens.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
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
#include <QThread>
#include <QVBoxLayout>

#include <fmt/format.h>

#include <exception>

namespace varelo {

// Null until main assigns it after constructing the window; main sets it back to null before
// destroying the window.
TViewFormTelaInicial* ViewFormTelaInicial = nullptr;
// Empty by default, so spdBtnSelecionarClick runs the dialog modally. When set, it replaces exec,
// and the dialog's selection is not read afterwards: only a file reported through
// OpenDialogEscolherArquivoSelectionChange counts.
std::function<void(QFileDialog&)> TViewFormTelaInicial::GanchoDialogoArquivo;

namespace {

// Background of the header and of the module panels. EstiloMenu repeats this value as literal rgb
// text, so a change here must be made there too.
const QColor CorPainel(79, 94, 107);
const QColor CorBotaoVerde(56, 176, 0);
const QColor CorBotaoAzul(0, 102, 255);
// Colour of the chosen file's path in lblNomeArquivo.
const QColor CorCaminho(123, 252, 101);

// The failure's own message under a title that says which operation failed.
constexpr const char* TextoImportacaoFalhou = "Falha na importação";
// Used only by FimOperacao, as the progress panel's title after a failure.
constexpr const char* TextoExportacaoFalhou = "Falha na exportação";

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

// Shorthands for the two font families on this window; without negrito the weight is regular.
QFont Segoe(int px, bool negrito = false) { return Fonte(QStringLiteral("Segoe UI"), px, negrito); }
QFont Roboto(int px, bool negrito = false) { return Fonte(QStringLiteral("Roboto"), px, negrito); }

// Every label here wraps words, so long paths and descriptions grow taller inside the fixed
// 360-pixel columns instead of widening them. When centrado is false, the alignment NovoRotulo set
// is kept.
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
    // Panel and button share the 40-pixel height and the layout has no margins, so the button
    // covers the whole coloured area. botao is an out parameter that receives the new button.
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
    // painel is an out parameter. The trailing stretch keeps the panel at its content height at
    // the top of the column instead of filling it.
    c->setFixedWidth(360);
    auto* l = new QVBoxLayout(c);
    l->setContentsMargins(10, 10, 10, 10);
    painel = NovoPainel(c, nomePainel, CorPainel);
    l->addWidget(painel);
    l->addStretch(1);
    return c;
}

}  // namespace

// Every widget is built before any signal is connected, so each handler finds its targets.
// FormCreate runs last, once lblTituloModulo exists.
TViewFormTelaInicial::TViewFormTelaInicial(QWidget* parent) : QMainWindow(parent) {
    setObjectName(QStringLiteral("ViewFormTelaInicial"));
    // Only title, system menu, minimise and close are hinted, so there is no maximise button.
    // Together with the fixed size from OcuparAreaDeTrabalho, this leaves the operator no way to
    // resize the window.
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
    SMIMendes = MMIntegracoes->addAction(QStringLiteral("IMendes"));
    SMIMendes->setObjectName(QStringLiteral("SMIMendes"));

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
    // The logo box is fixed at 140 by 80. imgLogo is placed by geometry rather than by a layout
    // and scales its picture to fill the box, so every logo is stretched to that size.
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
    // Stretch factor 1 gives the text lines all the width the logo leaves.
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
    // The columns come in a fixed order: export, import, progress. The trailing stretch keeps them
    // at the left at their fixed width.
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
    pnlBtnImportar = PainelBotao(pnlImportar, "pnlBtnImportar", "spdBtnImportar", QStringLiteral("Importar"),
                                 CorBotaoAzul, spdBtnImportar);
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
    // Importar stays hidden until a file is chosen. pnlClientLeft3 itself is not hidden, only its
    // progress panel, so its column still takes its 360 pixels.
    pnlBtnImportar->hide();
    // Shown by the first import or export and never hidden again in this file.
    pnlProgresso->hide();

    // Created once and reused, so the dialog keeps its state between choices.
    OpenDialogEscolherArquivo = new QFileDialog(this);
    OpenDialogEscolherArquivo->setObjectName(QStringLiteral("OpenDialogEscolherArquivo"));
    // Qt's own dialog: the platform's may not report the highlighted file.
    OpenDialogEscolherArquivo->setOption(QFileDialog::DontUseNativeDialog);
    // Only an existing file can be accepted, and the filter lists only .xlsx files.
    OpenDialogEscolherArquivo->setFileMode(QFileDialog::ExistingFile);
    OpenDialogEscolherArquivo->setAcceptMode(QFileDialog::AcceptOpen);
    OpenDialogEscolherArquivo->setNameFilter(QStringLiteral("Planilha IMendes (*.xlsx)"));
    OpenDialogEscolherArquivo->setSizeGripEnabled(true);

    connect(SMIMendes, &QAction::triggered, this, [this] { Protegido(this, [this] { SMIMendesClick(); }); });
    connect(spdBtnSelecionar, &QPushButton::clicked, this,
            [this] { Protegido(this, [this] { spdBtnSelecionarClick(); }); });
    connect(spdBtnImportar, &QPushButton::clicked, this,
            [this] { Protegido(this, [this] { spdBtnImportarClick(); }); });
    connect(spdBtnIniciarExportacao, &QPushButton::clicked, this,
            [this] { Protegido(this, [this] { spdBtnIniciarExportacaoClick(); }); });
    connect(OpenDialogEscolherArquivo, &QFileDialog::currentChanged, this, [this](const QString& arquivo) {
        Protegido(this, [&] { OpenDialogEscolherArquivoSelectionChange(arquivo); });
    });

    // Runs after lblTituloModulo exists, because FormCreate hides it.
    Protegido(this, [this] { FormCreate(); });
}

TViewFormTelaInicial::~TViewFormTelaInicial() {
    // A worker still running reaches this window; let it end first.
    while (FEmAndamento) {
        // Pumps events in 50 ms slices. The worker's NaJanela calls wait on this thread's event
        // loop, and the finished handler that clears FEmAndamento is queued to it; without this
        // loop the worker would block and FEmAndamento would never turn false.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(10);
    }
}

void TViewFormTelaInicial::FormCreate() {
    // The title is the module name, " v" and the executable's version, so version 1.2 reads
    // "<name> v1.2".
    setWindowTitle(QString::fromUtf8(TituloModulo) + QStringLiteral(" v") + Q(VersaoExecutavel()));
    // Hidden until a module is chosen in the menu.
    lblTituloModulo->hide();
}

void TViewFormTelaInicial::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // The size is enforced on every show. FormShow runs only for non-spontaneous shows, so the
    // header is refilled when code shows the window, not when the window system reveals it again,
    // such as after a restore.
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
    // A window not yet placed on a screen has nothing to measure.
    if (!tela) return;
    const QRect area = tela->availableGeometry();
    // The frame's thickness is frameGeometry minus geometry. For example, a 1920x1040 work area
    // and a frame adding 16 by 39 give a client size of 1904x1001.
    const QSize moldura = frameGeometry().size() - geometry().size();
    const QSize tamanho = area.size() - moldura;
    // Returning early when the size is already fixed keeps repeated show and move events from
    // applying it again.
    if (minimumSize() == tamanho && maximumSize() == tamanho) return;
    // A fixed size is what keeps the border from resizing it. Resizing a
    // window takes its maximised state away: it is given back.
    const bool maximizada = windowState() & Qt::WindowMaximized;
    setFixedSize(tamanho);
    if (maximizada) setWindowState(windowState() | Qt::WindowMaximized);
}

void TViewFormTelaInicial::FormShow() {
    // Requires a logged-in operator and a store index inside its list, and throws otherwise. The
    // call from showEvent runs inside Protegido.
    if (!UsuarioLogado) throw Exception("Nenhum operador conectado");
    const TModelOrbelUsuario& o = *UsuarioLogado;
    const int32_t i = o.LojaSelecionada();
    // Both ends are checked before indexing; for example, index 2 with two stores throws, with 2
    // in the message.
    if (i < 0 || static_cast<size_t>(i) >= o.Lojas().size()) {
        throw EArgumentOutOfRangeException(fmt::format("Índice da lista de lojas fora dos limites ({})", i));
    }
    const TModelOrbelLoja& s = *o.Lojas()[static_cast<size_t>(i)];
    lblTituloLoja->setText(QStringLiteral("Loja: ") + QString::number(s.Codigo()) + QStringLiteral(" - ") +
                           Q(s.Nome()) + QStringLiteral(" (") + Q(s.Apelido()) + QStringLiteral(")"));
    lblTituloCNPJ->setText(QStringLiteral("CNPJ: ") + Q(s.CNPJ()));
    lblTituloUsuario->setText(QStringLiteral("Operador(a): ") + QString::number(o.Codigo()) + QStringLiteral(" - ") +
                              Q(o.Nome()));
    // The logo is logo, then the CNPJ's digits only, then .jpg, in the ERP folder; for example,
    // "1.2/3-4" gives logo1234.jpg. When no file loads, the whole logo box hides and the text
    // lines take its width.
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
    // While an operation runs, closing is refused with a message.
    if (FEmAndamento) {
        // Ending now would cut the backup or the update short.
        event->ignore();
        MostrarMensagem(this, "Aguarde o término da operação em andamento antes de fechar o programa.");
        return;
    }
    event->accept();
    // Quits the whole application explicitly, because main turns off quitting when the last window
    // closes.
    QCoreApplication::quit();
}

// Only reveals the two module columns and the module title; the progress panel and Importar are
// left as they were.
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
    // Each opening starts from the ERP folder, whatever folder was browsed last.
    d.setDirectory(QString::fromStdString(PastaErp().string()));
    if (GanchoDialogoArquivo) {
        GanchoDialogoArquivo(d);
    } else if (d.exec() == QDialog::Accepted && !d.selectedFiles().isEmpty()) {
        // An accepted dialog's first selected file replaces the last highlight.
        OpenDialogEscolherArquivoSelectionChange(d.selectedFiles().constFirst());
    }
    // Runs after every branch, the hook included, so a cancelled dialog still applies the last
    // highlighted file.
    OpenDialogEscolherArquivoClose();
}

void TViewFormTelaInicial::OpenDialogEscolherArquivoSelectionChange(const QString& arquivo) {
    // The dialog also reports folders as it passes through them.
    FCaminhoDestacado = QFileInfo(arquivo).isFile() ? S(arquivo) : std::string();
}

void TViewFormTelaInicial::OpenDialogEscolherArquivoClose() {
    // An empty or whitespace-only highlight counts as no choice, and FCaminho, its label and
    // Importar stay unchanged.
    if (Trim(FCaminhoDestacado).empty()) return;
    FCaminho = FCaminhoDestacado;
    lblNomeArquivo->setText(Q(FCaminho));
    pnlBtnImportar->show();
    // Once a file is chosen, the warning gives way to its path.
    lblAtencao->hide();
}

void TViewFormTelaInicial::spdBtnImportarClick() {
    // The import works on the path of this moment, whatever is chosen later;
    // the choice is used up.
    std::string caminho = std::move(FCaminho);
    // A moved-from string's value is unspecified. clear makes it empty, so FCaminhoArquivo reports
    // no choice.
    FCaminho.clear();
    FInicio = Agora();
    lblNomeArquivo->clear();
    // The button returns only with a new choice, so importing the same file again means choosing
    // it again.
    pnlBtnImportar->hide();
    pnlProgresso->show();
    ExibirLoading();
    IniciarOperacao(true, std::move(caminho));
}

void TViewFormTelaInicial::spdBtnIniciarExportacaoClick() { ExportarDados(); }

void TViewFormTelaInicial::ExportarDados() {
    FInicio = Agora();
    // Importar is hidden during an export too. A file already chosen stays in FCaminho, but the
    // button comes back only with a new choice.
    pnlBtnImportar->hide();
    pnlProgresso->show();
    ExibirLoading();
    IniciarOperacao(false, FCaminhoArquivoOutput);
}

void TViewFormTelaInicial::ExibirLoading() {
    // One overlay for the whole session, made at the first operation. A
    // failure while it prepares itself reaches the error box; the overlay is
    // still shown and the work goes on.
    if (!FLoading) FLoading = new TViewFormLoading(this);
    FLoading->show();
}

void TViewFormTelaInicial::FecharLoading() {
    // Does nothing when no operation has created the overlay yet.
    if (FLoading) FLoading->hide();
}

void TViewFormTelaInicial::SepararOperacoes(bool emAndamento) {
    // One operation at a time: the connection serves one at a time.
    FEmAndamento = emAndamento;
    spdBtnIniciarExportacao->setEnabled(!emAndamento);
    spdBtnSelecionar->setEnabled(!emAndamento);
    spdBtnImportar->setEnabled(!emAndamento);
}

void TViewFormTelaInicial::NaJanela(const std::function<void()>& acao) {
    std::exception_ptr falha;
    // Blocks the worker until the window thread has run acao. acao and falha are captured by
    // reference, which holds because the blocking call does not return before the lambda ends. It
    // must be called from a thread other than the window's, where a blocking queued call would
    // never return.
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

void TViewFormTelaInicial::Concluir(const char* legenda, const char* titulo) {
    // Runs on the window thread through NaJanela, before the overlay is hidden. The elapsed time
    // runs from the click that set FInicio to the end of the work, and the progress panel and the
    // conclusion box get the same title and time text.
    FFim = Agora();
    const std::string tempo = std::string(TextoTempoExecucao) + TempoDecorrido(FInicio, FFim);
    lblProgressoTitulo->setText(QString::fromUtf8(titulo));
    lblProgressoSubtitulo->setText(Q(tempo));
    MostrarConclusao(this, legenda, titulo, tempo);
}

void TViewFormTelaInicial::IniciarOperacao(bool importacao, std::string caminho) {
    // caminho is moved into the worker's lambda, so the thread holds its own string. resultado is
    // shared: the thread writes it, and the finished handler reads it on the window thread after
    // the thread has ended.
    SepararOperacoes(true);
    struct TResultado {
        bool falhou = false;
        std::string mensagem;
    };
    auto resultado = std::make_shared<TResultado>();
    QThread* trabalho = QThread::create([this, importacao, caminho = std::move(caminho), resultado] {
        // Each progress step blocks the worker until the label has been updated on the window
        // thread.
        const TAoPasso aoPasso = [this](const std::string& texto) {
            NaJanela([&] { lblProgressoSubtitulo->setText(Q(texto)); });
        };
        try {
            if (importacao) {
                ExecutarImportacao(caminho, aoPasso);
                // Concluir runs only when the work returns normally; after a failure FimOperacao
                // reports instead.
                NaJanela([this] { Concluir("Importação", TextoImportacaoConcluida); });
            } else {
                ExecutarExportacao(aoPasso);
                NaJanela([this] { Concluir("Exportação", TextoExportacaoConcluida); });
            }
        } catch (const std::exception& e) {
            resultado->falhou = true;
            resultado->mensagem = MensagemDe(e);
        } catch (...) {
            resultado->falhou = true;
            resultado->mensagem = "Falha desconhecida";
        }
        try {
            // Any failure while hiding the overlay is swallowed, so the thread still ends and its
            // finished signal fires. The overlay is hidden after success and failure alike.
            NaJanela([this] { FecharLoading(); });
        } catch (...) {
        }
    });
    trabalho->setObjectName(importacao ? QStringLiteral("Importacao") : QStringLiteral("Exportacao"));
    // finished is delivered on this window's thread, so FimOperacao runs there after the worker
    // function has returned. This is what clears FEmAndamento.
    connect(trabalho, &QThread::finished, this, [this, importacao, resultado] {
        Protegido(this, [&] { FimOperacao(importacao, resultado->falhou, resultado->mensagem); });
    });
    // The QThread object deletes itself after it finishes; nothing else keeps a pointer to it.
    connect(trabalho, &QThread::finished, trabalho, &QObject::deleteLater);
    trabalho->start();
}

void TViewFormTelaInicial::FimOperacao(bool importacao, bool falhou, const std::string& mensagem) {
    SepararOperacoes(false);
    // After success the progress panel keeps what Concluir wrote.
    if (!falhou) return;
    // The panel no longer reads as if the last step still ran: it says what
    // failed, in the words of the message box.
    lblProgressoTitulo->setText(QString::fromUtf8(importacao ? TextoImportacaoFalhou : TextoExportacaoFalhou));
    lblProgressoSubtitulo->setText(TextoDaTela(mensagem));
    MostrarMensagem(this, mensagem);
}

}  // namespace varelo
