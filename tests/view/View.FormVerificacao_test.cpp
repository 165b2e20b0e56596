// The technician's check from the database choice window, driven with clicks
// and keys on the offscreen platform over the real test servers: the button
// on a good database and on one whose server refuses, the report's window.
#include "AmbienteJanelas.h"
#include "TestServers.h"
#include "presenter/Presenter.Mensagens.h"
#include "view/qt/View.FormApontamento.h"
#include "view/qt/View.FormVerificacao.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

namespace varelo {
namespace {

using teste::TAmbienteJanelas;

bool Contem(const QString& texto, const char* parte) { return texto.contains(QString::fromUtf8(parte)); }

// kelmo.ini: the two test servers, then RUIM, whose server refuses connections.
std::string KelmoComRuim() {
    teste::TEndereco recusado = teste::Endereco(teste::TServidor::MariaDB);
    recusado.Porta = 1;
    return TAmbienteJanelas::KelmoPadrao() + "[RUIM]\r\n" + teste::Apontamento(recusado) + "\r\n";
}

// The report of the check started on entry `linha`, by a click or by Alt+V.
TViewFormVerificacao* Verificar(TAmbienteJanelas& a, int linha, bool peloTeclado) {
    TViewFormApontamento& j = a.Apontamento();
    j.lbApontamentos->setCurrentRow(linha);
    if (peloTeclado) {
        j.activateWindow();
        QTest::keyClick(j.lbApontamentos, Qt::Key_V, Qt::AltModifier);
    } else {
        QTest::mouseClick(j.btn_verificar, Qt::LeftButton);
    }
    EXPECT_TRUE(j.Presenter().VerificacaoEmAndamento());
    // Meanwhile the window says to wait, offers neither button, and stays open.
    EXPECT_EQ(j.lblLoginSubtitulo->text().toStdString(), TextoVerificando);
    EXPECT_FALSE(j.btn_entrar->isEnabled());
    EXPECT_FALSE(j.btn_verificar->isEnabled());
    a.Mensagens.clear();
    EXPECT_FALSE(j.close());
    EXPECT_TRUE(j.isVisible());
    EXPECT_EQ(a.Textos(TTipoMensagem::Informacao), std::vector<std::string>{TextoAguardeOperacao});
    EXPECT_TRUE(teste::EsperarAte([&] { return j.FViewFormVerificacao() != nullptr; }));
    EXPECT_EQ(j.lblLoginSubtitulo->text().toStdString(), TextoEscolhaBanco);
    EXPECT_TRUE(j.btn_entrar->isEnabled());
    EXPECT_TRUE(j.btn_verificar->isEnabled());
    return j.FViewFormVerificacao();
}

TEST(VerificacaoNaEscolhaDoBanco, BancoBomEBancoRecusado) {
    const std::string kelmo = KelmoComRuim();
    TAmbienteJanelas a(&kelmo);
    TViewFormApontamento& j = a.Apontamento();
    EXPECT_EQ(j.btn_verificar->text(), QStringLiteral("&Verificar banco"));

    QPointer<TViewFormVerificacao> r = Verificar(a, 0, false);
    ASSERT_TRUE(r);
    EXPECT_TRUE(r->isModal());
    EXPECT_EQ(r->windowTitle(), QStringLiteral("Verificação do banco MARIADB"));
    EXPECT_EQ(r->lblTitulo->text(), QStringLiteral("Tudo certo com o banco MARIADB"));
    EXPECT_TRUE(r->memRelatorio->isReadOnly());
    const QString relatorio = r->memRelatorio->toPlainText();
    EXPECT_TRUE(relatorio.startsWith(QStringLiteral("Banco MARIADB\n  [OK]    Biblioteca cliente do MariaDB")))
        << relatorio.toStdString();
    EXPECT_TRUE(Contem(relatorio, "Verificação concluída: tudo certo com o banco e a pasta."))
        << relatorio.toStdString();
    EXPECT_TRUE(r->btnFechar->hasFocus() || r->focusWidget() == r->btnFechar);
    EXPECT_TRUE(r->btnFechar->isDefault());
    // It fits the screen's work area; the report scrolls inside it.
    const QRect area = r->screen()->availableGeometry();
    EXPECT_TRUE(area.contains(r->frameGeometry())) << r->frameGeometry().width() << "x" << r->frameGeometry().height();

    QTest::mouseClick(r->btnCopiar, Qt::LeftButton);
    const QString copiado = QGuiApplication::clipboard()->text();
    EXPECT_TRUE(copiado.startsWith(QStringLiteral("Tudo certo com o banco MARIADB\n"))) << copiado.toStdString();
    EXPECT_TRUE(copiado.endsWith(relatorio + "\n") || copiado.endsWith(relatorio)) << copiado.toStdString();
    EXPECT_EQ(r->btnCopiar->text(), QStringLiteral("&Copiado"));

    // Esc closes it; the window frees itself.
    QTest::keyClick(r->memRelatorio, Qt::Key_Escape);
    EXPECT_TRUE(teste::EsperarAte([&] { return r.isNull(); }));
    EXPECT_EQ(j.FViewFormVerificacao(), nullptr);

    // The refused server, by the keyboard: what failed and what to do first.
    r = Verificar(a, 2, true);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->windowTitle(), QStringLiteral("Verificação do banco RUIM"));
    EXPECT_EQ(r->lblTitulo->text(), QStringLiteral("Problemas encontrados: banco RUIM"));
    EXPECT_TRUE(r->lblOrientacao->text().startsWith(QStringLiteral("Primeiro: a conexão com o banco RUIM não abriu.")))
        << r->lblOrientacao->text().toStdString();
    EXPECT_TRUE(Contem(r->memRelatorio->toPlainText(), "  [FALHA] Conexão: não abriu (servidor 127.0.0.1"))
        << r->memRelatorio->toPlainText().toStdString();
    EXPECT_NE(r->lblTitulo->palette().color(QPalette::WindowText), QColor(20, 110, 40));
    QTest::mouseClick(r->btnFechar, Qt::LeftButton);
    EXPECT_TRUE(teste::EsperarAte([&] { return r.isNull(); }));
    EXPECT_TRUE(j.isVisible());
}

}  // namespace
}  // namespace varelo
