/*
 * Sends failures to the error box and sets up application-wide Qt behaviour. A failure is named
 * after the nearest named window in the sender's parent chain, then formatted and shown. The
 * application's notify wraps every event delivery, so a handler's exception reaches the same path.
 * Translation and font substitution are start-up helpers.
 */
#include "view/qt/View.ExceptionsController.h"

#include "util/Util.VariaveisGlobais.h"
#include "view/qt/View.Mensagens.h"

#include <QFont>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <QWidget>

#include <cstdio>

namespace varelo {

std::string NomeComponente(const QObject* sender) {
    // Walks up through the parents, so a button inside a named window yields the window's name. A
    // window with an empty name is skipped.
    for (const QObject* o = sender; o; o = o->parent()) {
        if (o->isWidgetType() && static_cast<const QWidget*>(o)->isWindow() && !o->objectName().isEmpty()) {
            return o->objectName().toStdString();
        }
    }
    return TituloModulo;
}

void TExceptionsController::TrataExcecao(const QObject* sender, const std::exception& e) {
    TrataExcecao(NomeComponente(sender), e);
}

void TExceptionsController::TrataExcecao(const std::string& componente, const std::exception& e) {
    // The abort exception is a deliberate stop, so it shows nothing.
    if (dynamic_cast<const EAbort*>(&e)) return;
    const std::string texto = TextoErroAplicacao(componente, KindNameOf(e), MensagemDe(e));
    MostrarErro(texto);
}

TAplicacaoVarelo::TAplicacaoVarelo(int& argc, char** argv) : QApplication(argc, argv) {}

bool TAplicacaoVarelo::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const EAbort&) {
        return true;
    } catch (const std::exception& e) {
        TExceptionsController::TrataExcecao(receiver, e);
    } catch (...) {
        TExceptionsController::TrataExcecao(receiver, Exception("Falha desconhecida"));
    }
    // Every failure path ends here, so the event counts as handled.
    return true;
}

void InstalarTraducao() {
    // The translator is static so it outlives this call, since the installed translator is only
    // referred to by address.
    static QTranslator traducao;
    if (traducao.load(QLocale(QLocale::Portuguese, QLocale::Brazil), "qtbase", "_",
                      QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(&traducao);
}

void PrepararFontes() {
    const QStringList semelhantes{QStringLiteral("Selawik"), QStringLiteral("Open Sans"), QStringLiteral("Noto Sans"),
                                  QStringLiteral("DejaVu Sans")};
    // When a named family is missing, Qt tries these substitutes in this order.
    QFont::insertSubstitutions(QStringLiteral("Segoe UI"), semelhantes);
    QFont::insertSubstitutions(QStringLiteral("Segoe UI Semibold"), semelhantes);
    QFont::insertSubstitutions(QStringLiteral("Arial"),
                               {QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")});
    QFont::insertSubstitutions(QStringLiteral("Roboto"), {QStringLiteral("DejaVu Sans")});
}

}  // namespace varelo
