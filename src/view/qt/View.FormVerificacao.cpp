/*
 * Builds the check report dialog (headline, guidance, a read-only report that scrolls, Copiar and
 * Fechar) and passes each click, Esc and title-bar close to TPresenterFormVerificacao, which
 * drives the dialog back through the IViewFormVerificacao methods below. The constructor lays out
 * and connects every widget before calling FPresenter.FormCreate(), so the presenter finds all
 * controls in place when it fills them. Controle maps each TControleVerificacao to its widget, and
 * the report gets plain-text handling of its own. The dialog deletes itself once it closes.
 */
#include "view/qt/View.FormVerificacao.h"

#include "view/qt/View.Componentes.h"

#include <QClipboard>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>

namespace varelo {

namespace {
// The two headline colours that DefinirAprovada switches between; the headline starts in the
// failure colour until the presenter sets it.
const QColor CorAprovada(20, 110, 40);
const QColor CorReprovada(180, 40, 40);
}  // namespace

TViewFormVerificacao::TViewFormVerificacao(QWidget* dono, const TResultadoVerificacao& resultado)
    : QDialog(dono), FPresenter(*this, resultado) {
    setObjectName(QStringLiteral("ViewFormVerificacao"));
    // With this flag, closing (including Fechar's done) deletes the dialog, so a plain pointer to
    // it dangles afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    setFont(Fonte(QStringLiteral("Segoe UI"), 12));

    auto* raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(12, 12, 12, 12);
    raiz->setSpacing(8);
    lblTitulo = NovoRotulo(this, "lblTitulo", QString(), Fonte(QStringLiteral("Segoe UI"), 17, true), CorReprovada);
    lblTitulo->setWordWrap(true);
    lblOrientacao = NovoRotulo(this, "lblOrientacao", QString(), Fonte(QStringLiteral("Segoe UI"), 13),
                               palette().color(QPalette::WindowText));
    lblOrientacao->setWordWrap(true);
    lblOrientacao->setTextInteractionFlags(Qt::TextSelectableByMouse);
    memRelatorio = new QPlainTextEdit(this);
    memRelatorio->setObjectName(QStringLiteral("memRelatorio"));
    memRelatorio->setReadOnly(true);
    memRelatorio->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    // The report lines up its columns with spaces.
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono.setPixelSize(12);
    memRelatorio->setFont(mono);
    memRelatorio->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    // The report is read-only, so Tab moves the focus on instead of being typed into it.
    memRelatorio->setTabChangesFocus(true);

    btnCopiar = new QPushButton(this);
    btnCopiar->setObjectName(QStringLiteral("btnCopiar"));
    // Copiar never becomes the default when it gets the focus, so Enter always triggers Fechar,
    // the default button.
    btnCopiar->setAutoDefault(false);
    btnFechar = new QPushButton(this);
    btnFechar->setObjectName(QStringLiteral("btnFechar"));
    btnFechar->setDefault(true);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch(1);
    botoes->addWidget(btnCopiar);
    botoes->addWidget(btnFechar);

    raiz->addWidget(lblTitulo);
    raiz->addWidget(lblOrientacao);
    // Stretch 1 gives the report all the spare height; the labels and buttons keep their natural
    // size.
    raiz->addWidget(memRelatorio, 1);
    raiz->addLayout(botoes);
    // Tab goes from Fechar to the report and then to Copiar.
    setTabOrder(btnFechar, memRelatorio);
    setTabOrder(memRelatorio, btnCopiar);

    connect(btnCopiar, &QPushButton::clicked, this, [this] { FPresenter.btnCopiarClick(); });
    connect(btnFechar, &QPushButton::clicked, this, [this] { FPresenter.btnFecharClick(); });

    // Never larger than the screen's work area: the report scrolls instead.
    QScreen* tela = dono ? dono->screen() : QGuiApplication::primaryScreen();
    QSize tamanho(760, 540);
    if (tela) {
        const QRect area = tela->availableGeometry();
        // The preferred 760x540 shrinks to the work area minus a 40x60 margin: on an 800x560 area
        // it becomes 760x500, while on a large screen it stays 760x540.
        tamanho = tamanho.boundedTo(area.size() - QSize(40, 60));
        resize(tamanho);
        // Uses rect() after the resize, so the dialog's final size is centred on the work area.
        move(area.center() - rect().center());
    } else {
        resize(tamanho);
    }
    // The minimum is capped at 360x260 but never exceeds the starting size; a 300x200 start gives
    // a 300x200 minimum.
    setMinimumSize(std::min(tamanho.width(), 360), std::min(tamanho.height(), 260));

    // Runs last, after the connections, so anything the presenter triggers here already reaches
    // it.
    FPresenter.FormCreate();
}

QWidget* TViewFormVerificacao::Controle(TControleVerificacao controle) const {
    switch (controle) {
        case TControleVerificacao::Titulo: return lblTitulo;
        case TControleVerificacao::Orientacao: return lblOrientacao;
        case TControleVerificacao::Relatorio: return memRelatorio;
        case TControleVerificacao::Copiar: return btnCopiar;
        case TControleVerificacao::Fechar: return btnFechar;
    }
    // Returns null for a value that no case names.
    return nullptr;
}

void TViewFormVerificacao::DefinirTexto(TControleVerificacao controle, const std::string& texto) {
    // The report is set with setPlainText, so its text goes in unformatted and keeps the columns
    // its spaces line up.
    if (controle == TControleVerificacao::Relatorio) {
        memRelatorio->setPlainText(Q(texto));
        return;
    }
    DefinirTextoDoControle(Controle(controle), texto);
}

std::string TViewFormVerificacao::Texto(TControleVerificacao controle) const {
    if (controle == TControleVerificacao::Relatorio) return S(memRelatorio->toPlainText());
    return TextoDoControle(Controle(controle));
}

void TViewFormVerificacao::DefinirVisivel(TControleVerificacao controle, bool visivel) {
    Controle(controle)->setVisible(visivel);
}
void TViewFormVerificacao::DefinirHabilitado(TControleVerificacao controle, bool habilitado) {
    Controle(controle)->setEnabled(habilitado);
}
void TViewFormVerificacao::Focar(TControleVerificacao controle) { Controle(controle)->setFocus(); }

void TViewFormVerificacao::DefinirLegenda(const std::string& legenda) { setWindowTitle(Q(legenda)); }

// Copies the label's palette and changes only WindowText, so the label's other colour roles stay
// as they were.
void TViewFormVerificacao::DefinirAprovada(bool aprovada) {
    QPalette p = lblTitulo->palette();
    p.setColor(QPalette::WindowText, aprovada ? CorAprovada : CorReprovada);
    lblTitulo->setPalette(p);
}

void TViewFormVerificacao::CopiarTexto(const std::string& texto) {
    // When there is no clipboard, nothing is copied and nothing is reported.
    if (QClipboard* c = QGuiApplication::clipboard()) c->setText(Q(texto));
}

void TViewFormVerificacao::Fechar() { QDialog::done(QDialog::Rejected); }

// Esc and the title bar's close arrive here; the dialog stays open until the presenter answers
// with Fechar.
void TViewFormVerificacao::reject() { FPresenter.TeclaEsc(); }

}  // namespace varelo
