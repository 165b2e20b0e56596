// Saves a picture of each window, driven as an operator would, for the
// documentation: varelo_capturas PASTA_SAIDA BANCO OPERADOR SENHA.
// KELMOW_DIR names the ERP folder (kelmo.ini, loading.gif, logos), the
// installation's settings file with its key lies beside this program, and
// XDG_CONFIG_HOME should name a throw-away folder for the operator's own.
#include "controller/Controller.Aplicacao.h"
#include "platform/Paths.h"
#include "util/Util.VariaveisGlobais.h"
#include "view/qt/View.ExceptionsController.h"
#include "view/qt/View.FormLoading.h"
#include "view/qt/View.FormPrevia.h"
#include "view/qt/View.FormVerificacao.h"
#include "view/qt/View.Janelas.h"
#include "view/qt/View.Mensagens.h"

#include <QComboBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QThread>
#include <QTimer>

#include <cstdio>
#include <filesystem>
#include <memory>

namespace {

void Esperar(int ms) {
    const auto fim = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < fim) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(10);
    }
}

bool Salvar(QWidget& janela, const std::filesystem::path& arquivo) {
    Esperar(300);
    const bool ok = janela.grab().save(QString::fromStdString(arquivo.string()), "PNG");
    std::printf("%s %s\n", ok ? "gravado" : "FALHOU", arquivo.c_str());
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace varelo;
    if (argc != 5) {
        std::fprintf(stderr, "Uso: varelo_capturas PASTA_SAIDA BANCO OPERADOR SENHA\n");
        return 2;
    }
    const std::filesystem::path saida = argv[1];
    TAplicacaoVarelo app(argc, argv);
    PrepararFontes();
    InstalarTraducao();
    QApplication::setQuitOnLastWindowClosed(false);
    TModulosDeDados modulos;

    QMessageBox* conclusao = nullptr;  // owned by the main window
    QWidget* dono = nullptr;
    DefinirGanchoMensagens([&](const TMensagemExibida& m) {
        if (m.Tipo == TTipoMensagem::Conclusao) {
            conclusao = NovoDialogoConclusao(dono, m.Legenda, m.Titulo, m.Texto);
        } else {
            std::fprintf(stderr, "%s\n", m.Texto.c_str());
        }
    });

    TJanelasVarelo janelas;
    TViewFormApontamento& apontamento = janelas.Apontamento();
    TViewFormLogin& login = janelas.Login();
    TViewFormTelaInicial& tela = janelas.TelaInicial();
    dono = &tela;

    bool ok = true;
    apontamento.show();
    const auto itens = apontamento.lbApontamentos->findItems(QString::fromUtf8(argv[2]), Qt::MatchExactly);
    if (!itens.isEmpty()) apontamento.lbApontamentos->setCurrentItem(itens.first());
    ok &= Salvar(apontamento, saida / "janela-apontamento.png");

    // The technician's check of that database, and its report.
    apontamento.btn_verificar->click();
    while (apontamento.Presenter().VerificacaoEmAndamento()) Esperar(50);
    if (TViewFormVerificacao* verificacao = apontamento.FViewFormVerificacao()) {
        ok &= Salvar(*verificacao, saida / "dialogo-verificacao.png");
        verificacao->btnFechar->click();
        Esperar(100);
    } else {
        std::printf("FALHOU a verificação não abriu\n");
        ok = false;
    }

    apontamento.btn_entrar->click();
    login.edt_nome_usuario->setText(QString::fromUtf8(argv[3]).toUpper());
    login.edt_senha->setText(QString::fromUtf8(argv[4]));
    login.btn_entrar->click();
    // The validation runs on its worker.
    while (login.ValidacaoEmAndamento()) Esperar(50);
    ok &= Salvar(login, saida / "janela-login.png");

    login.btn_entrar->click();
    // Without a window manager nothing maximises the window; give it the screen.
    if (QScreen* t = QGuiApplication::primaryScreen()) tela.setGeometry(t->availableGeometry());
    // The menu open over the window: the screen itself, since the menu is a
    // window of its own.
    tela.menuBar()->setActiveAction(tela.MMIntegracoes->menuAction());
    Esperar(300);
    // With its IMendes submenu open beside it.
    tela.MMIntegracoes->setActiveAction(tela.SMIMendes);
    tela.MMIMendes->popup(
        tela.MMIntegracoes->mapToGlobal(tela.MMIntegracoes->actionGeometry(tela.SMIMendes).topRight()));
    Esperar(300);
    if (QScreen* t = tela.screen()) {
        const QPoint canto = tela.mapToGlobal(QPoint(0, 0));
        const bool gravado = t->grabWindow(0, canto.x(), canto.y(), 520, 170)
                                 .save(QString::fromStdString((saida / "menu-integracoes.png").string()), "PNG");
        std::printf("%s %s\n", gravado ? "gravado" : "FALHOU", (saida / "menu-integracoes.png").c_str());
        ok &= gravado;
    }
    tela.MMIMendes->hide();
    tela.MMIntegracoes->hide();
    tela.Presenter().SMIMendesClick();
    // The first sheet found in the ERP folder.
    std::filesystem::path planilha;
    for (const auto& e : std::filesystem::directory_iterator(PastaErp()))
        if (e.path().extension() == ".xlsx" && planilha.empty()) planilha = e.path();
    TViewFormTelaInicial::GanchoDialogoArquivo = [&](QFileDialog& d) {
        emit d.currentChanged(QString::fromStdString(planilha.string()));
    };
    tela.spdBtnSelecionar->click();
    ok &= Salvar(tela, saida / "janela-principal.png");

    // The preview of that sheet, and its dialog.
    tela.spdBtnPrevisualizar->click();
    while (tela.OperacaoEmAndamento()) Esperar(50);
    if (TViewFormPrevia* previa = tela.FViewFormPrevia()) {
        ok &= Salvar(*previa, saida / "dialogo-previa.png");
        previa->reject();
    } else {
        std::printf("FALHOU a prévia não abriu\n");
        ok = false;
    }

    // The overlay as an import shows it while it writes: its step, its counts
    // and "Cancelar", over the window.
    {
        TViewFormLoading sobreposicao(&tela);
        sobreposicao.IniciarAcompanhamento(std::make_shared<TCancelamento>());
        sobreposicao.DefinirPasso(TextoPassoImportacao);
        sobreposicao.AoProgresso()({TextoPassoImportacao, 48210, 48210, 31500, 48207});
        sobreposicao.show();
        Esperar(400);
        if (QScreen* t = tela.screen()) {
            const QRect r = sobreposicao.frameGeometry();
            const bool gravado =
                t->grabWindow(0, r.x() - 40, r.y() - 30, r.width() + 80, r.height() + 60)
                    .save(QString::fromStdString((saida / "sobreposicao-progresso.png").string()), "PNG");
            std::printf("%s %s\n", gravado ? "gravado" : "FALHOU", (saida / "sobreposicao-progresso.png").c_str());
            ok &= gravado;
        }
    }

    tela.spdBtnIniciarExportacao->click();
    while (tela.OperacaoEmAndamento()) Esperar(50);
    ok &= Salvar(tela, saida / "janela-principal-exportacao.png");
    if (conclusao) {
        conclusao->show();
        ok &= Salvar(*conclusao, saida / "dialogo-conclusao.png");
    }
    DefinirGanchoMensagens({});
    return ok ? 0 : 1;
}
