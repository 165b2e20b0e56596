/*
 * Each public function first checks the message hook. When a hook is installed, it gets the
 * message as a TMensagemExibida, nothing is shown, and a question's answer comes from the answer
 * hook. Otherwise a QMessageBox is built and run through Executar; the question and the completion
 * dialog share NovoDialogoConclusao as their base. The two hooks are function-local statics, built
 * on first use.
 */
#include "view/qt/View.Mensagens.h"

#include "util/Util.VariaveisGlobais.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

#include <memory>

namespace varelo {

namespace {
// A local static is built on first call, so installing the hook works whenever it happens.
TGanchoMensagens& Gancho() {
    static TGanchoMensagens gancho;
    return gancho;
}
TGanchoResposta& Resposta() {
    static TGanchoResposta gancho;
    return gancho;
}
// Runs a box with the keyboard's focus: a menu left open (clicked while an
// operation ran) would keep the keys, and a box shown while another window
// is active would open without them. The box's text can be selected and
// copied (a long path whole).
int Executar(QMessageBox& caixa) {
    if (QWidget* menu = QApplication::activePopupWidget()) menu->close();
    caixa.setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    // Runs once exec has started its loop and shown the box; with the box as context, the call is
    // dropped if the box is gone first.
    QTimer::singleShot(0, &caixa, [&caixa] {
        caixa.raise();
        caixa.activateWindow();
    });
    return caixa.exec();
}
}  // namespace

QString TextoDaTela(const std::string& texto) {
    // Our messages break lines with a CR alone, as the ERP's message boxes do;
    // Qt breaks only on LF.
    QString s = QString::fromStdString(texto);
    // CR LF is replaced before lone CR, so "a\r\nb" becomes one break; the other order would turn
    // it into "a\n\nb", a blank line.
    s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    s.replace(QChar('\r'), QChar('\n'));
    return s;
}

void DefinirGanchoMensagens(TGanchoMensagens gancho) { Gancho() = std::move(gancho); }
void DefinirGanchoResposta(TGanchoResposta gancho) { Resposta() = std::move(gancho); }

bool Confirmar(QWidget* dono, const std::string& legenda, const std::string& titulo, const std::string& texto,
               const std::string& botaoConfirmar, const std::string& botaoCancelar, bool confirmarPadrao) {
    if (Gancho()) {
        const TMensagemExibida m{TTipoMensagem::Confirmacao, legenda, titulo, texto};
        Gancho()(m);
        // The hook sees the question first; with no answer hook installed, the question counts as
        // declined.
        return Resposta() && Resposta()(m);
    }
    std::unique_ptr<QMessageBox> caixa(
        NovoDialogoConfirmacao(dono, legenda, titulo, texto, botaoConfirmar, botaoCancelar, confirmarPadrao));
    Executar(*caixa);
    // Confirmed only when a button was clicked and it is not the escape button; Esc and the
    // cancelling button both give false, and no click at all also gives false.
    return caixa->clickedButton() && caixa->clickedButton() != caixa->escapeButton();
}

QMessageBox* NovoDialogoConfirmacao(QWidget* dono, const std::string& legenda, const std::string& titulo,
                                    const std::string& texto, const std::string& botaoConfirmar,
                                    const std::string& botaoCancelar, bool confirmarPadrao) {
    QMessageBox* caixa = NovoDialogoConclusao(dono, legenda, titulo, texto);
    caixa->setIcon(QMessageBox::Question);
    // Drops the Close button inherited from NovoDialogoConclusao, so only the two buttons added
    // below remain.
    caixa->setStandardButtons(QMessageBox::NoButton);
    QPushButton* sim = caixa->addButton(QString::fromStdString(botaoConfirmar), QMessageBox::AcceptRole);
    QPushButton* nao = caixa->addButton(QString::fromStdString(botaoCancelar), QMessageBox::RejectRole);
    caixa->setDefaultButton(confirmarPadrao ? sim : nao);
    // Esc acts as the cancelling button, whatever the default is.
    caixa->setEscapeButton(nao);
    return caixa;
}

void MostrarMensagem(QWidget* dono, const std::string& texto) {
    if (Gancho()) {
        Gancho()({TTipoMensagem::Informacao, TituloModulo, "", texto});
        return;
    }
    // Shows no icon, uses the module's title as its caption, and has no title line.
    QMessageBox caixa(QMessageBox::NoIcon, QString::fromUtf8(TituloModulo), TextoDaTela(texto), QMessageBox::Ok, dono);
    Executar(caixa);
}

void MostrarErro(const std::string& texto) {
    if (Gancho()) {
        Gancho()({TTipoMensagem::Erro, TituloModulo, "", texto});
        return;
    }
    QMessageBox caixa(QMessageBox::Critical, QString::fromUtf8(TituloModulo), TextoDaTela(texto), QMessageBox::Ok);
    // The error box has no owner, so it blocks every window of the program.
    caixa.setWindowModality(Qt::ApplicationModal);
    // adjustSize fixes the box's size first, so the centring below uses its real rect.
    caixa.adjustSize();
    if (QScreen* tela = QGuiApplication::primaryScreen()) {
        caixa.move(tela->availableGeometry().center() - caixa.rect().center());
    }
    Executar(caixa);
}

void MostrarConclusao(QWidget* dono, const std::string& legenda, const std::string& titulo, const std::string& texto) {
    if (Gancho()) {
        Gancho()({TTipoMensagem::Conclusao, legenda, titulo, texto});
        return;
    }
    std::unique_ptr<QMessageBox> caixa(NovoDialogoConclusao(dono, legenda, titulo, texto));
    Executar(*caixa);
}

// These overloads only unpack the presenter's structures into the calls above.
void MostrarConclusao(QWidget* dono, const TConclusao& conclusao) {
    MostrarConclusao(dono, conclusao.Legenda, conclusao.Titulo, conclusao.Texto);
}

bool Confirmar(QWidget* dono, const TPergunta& pergunta) {
    return Confirmar(dono, pergunta.Legenda, pergunta.Titulo, pergunta.Texto, pergunta.BotaoConfirmar,
                     pergunta.BotaoCancelar, pergunta.ConfirmarPadrao);
}

QMessageBox* NovoDialogoConclusao(QWidget* dono, const std::string& legenda, const std::string& titulo,
                                  const std::string& texto) {
    // The title is HTML-escaped because the box's text is rich text; a "<" in the title shows as
    // typed.
    auto* caixa = new QMessageBox(QMessageBox::NoIcon, QString::fromStdString(legenda),
                                  QStringLiteral("<p style=\"font-size:15pt; color:#1e3287;\">%1</p>")
                                      .arg(QString::fromStdString(titulo).toHtmlEscaped()),
                                  QMessageBox::Close, dono);
    caixa->setTextFormat(Qt::RichText);
    caixa->setInformativeText(TextoDaTela(texto));
    // WindowModal blocks only the owner's window, not the whole program.
    caixa->setWindowModality(Qt::WindowModal);
    return caixa;
}

}  // namespace varelo
