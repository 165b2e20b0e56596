/*
 * Builds and styles the Qt widgets the windows use, and moves text between a presenter's
 * std::string and those widgets. Panels, labels and flat buttons are created as children of the
 * given parent, so Qt's parent ownership frees them. Each one gets an object name, and its colours
 * come from its palette or a style sheet. DefinirTextoDoControle and TextoDoControle work as a
 * pair: text written into a word-wrapped label gains invisible break points, and reading it back
 * strips them again.
 */
#include "view/qt/View.Componentes.h"

#include "view/qt/View.Mensagens.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QPalette>

namespace varelo {

QFont Fonte(const QString& familia, int pixels, bool negrito) {
    QFont f(familia);
    // The size is in pixels rather than points, so a font of 12 is 12 pixels high whatever the
    // screen's point-to-pixel ratio is.
    f.setPixelSize(pixels);
    f.setBold(negrito);
    return f;
}

void DefinirCorFundo(QWidget* w, const QColor& cor) {
    QPalette p = w->palette();
    p.setColor(QPalette::Window, cor);
    w->setPalette(p);
    // Without auto-fill, a child widget does not paint its palette's Window colour, and the colour
    // would not show.
    w->setAutoFillBackground(true);
}

QFrame* NovoPainel(QWidget* pai, const char* nome, const QColor& cor) {
    auto* p = new QFrame(pai);
    // The name is what findChild and style-sheet selectors match on. It arrives as plain C text
    // and is read as Latin-1.
    p->setObjectName(QString::fromLatin1(nome));
    p->setFrameShape(QFrame::NoFrame);
    DefinirCorFundo(p, cor);
    return p;
}

QLabel* NovoRotulo(QWidget* pai, const char* nome, const QString& texto, const QFont& fonte, const QColor& cor) {
    auto* l = new QLabel(texto, pai);
    l->setObjectName(QString::fromLatin1(nome));
    l->setFont(fonte);
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, cor);
    // Only this label's own palette changes, so its siblings keep the colours they inherit.
    l->setPalette(p);
    return l;
}

QPushButton* NovoBotaoPlano(QWidget* pai, const char* nome, const QString& texto, const QFont& fonte,
                            const QColor& corTexto) {
    auto* b = new QPushButton(texto, pai);
    b->setObjectName(QString::fromLatin1(nome));
    b->setFont(fonte);
    b->setFlat(true);
    // Clicking leaves the keyboard focus where it was, and Tab skips the button.
    b->setFocusPolicy(Qt::NoFocus);
    b->setCursor(Qt::PointingHandCursor);
    // %1 becomes the colour's #rrggbb name (white gives #ffffff). A pressed button shows a light
    // translucent tint over whatever is behind it.
    b->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; color: %1; }"
                                    "QPushButton:pressed { background: rgba(255,255,255,40); }")
                         .arg(corTexto.name()));
    return b;
}

// Qt keeps a stack of override cursors, so two calls with true need two calls with false before
// the normal cursor returns.
void DefinirCursorDeEspera(bool espera) {
    if (espera) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
    } else {
        QApplication::restoreOverrideCursor();
    }
}

namespace {
// Qt breaks a wrapped line after a folder's separator, but never inside a
// file name such as "Exportacao_Produtos_181226_025704.csv", which then runs
// past the label's edge: an invisible break after each "_" lets it wrap too.
const QChar kQuebraInvisivel(0x200B);
}  // namespace

void DefinirTextoDoControle(QWidget* controle, const std::string& texto) {
    if (auto* l = qobject_cast<QLabel*>(controle)) {
        QString t = TextoDaTela(texto);
        // Only word-wrapped labels get this, because an unwrapped label never breaks. For example,
        // "a_b" becomes "a_", a zero-width space, then "b".
        if (l->wordWrap()) t.replace(QChar('_'), QString(QChar('_')) + kQuebraInvisivel);
        l->setText(t);
    } else if (auto* e = qobject_cast<QLineEdit*>(controle)) {
        // Edits and buttons take the text as given, without the label's conversion through
        // TextoDaTela.
        e->setText(Q(texto));
    } else if (auto* b = qobject_cast<QAbstractButton*>(controle)) {
        b->setText(Q(texto));
    }
}

std::string TextoDoControle(const QWidget* controle) {
    // The invisible breaks are removed so the presenter reads back its own underscores unchanged.
    if (auto* l = qobject_cast<const QLabel*>(controle)) return S(QString(l->text()).remove(kQuebraInvisivel));
    if (auto* e = qobject_cast<const QLineEdit*>(controle)) return S(e->text());
    if (auto* b = qobject_cast<const QAbstractButton*>(controle)) return S(b->text());
    // A widget of any other type, or a null pointer, reads as empty text.
    return {};
}

}  // namespace varelo
