#pragma once
// The report of the technician's check, drawn with Qt: a dialog over the
// database choice with the headline, what to do first, the report in a
// read-only text that scrolls, "Copiar" and "Fechar". What they say and do
// is TPresenterFormVerificacao's.
#include "presenter/Presenter.FormVerificacao.h"

#include <QDialog>

#include <string>

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace varelo {

class TViewFormVerificacao : public QDialog, public IViewFormVerificacao {
    Q_OBJECT
public:
    TViewFormVerificacao(QWidget* dono, const TResultadoVerificacao& resultado);

    TPresenterFormVerificacao& Presenter() { return FPresenter; }

    QLabel* lblTitulo = nullptr;
    QLabel* lblOrientacao = nullptr;
    QPlainTextEdit* memRelatorio = nullptr;
    QPushButton* btnCopiar = nullptr;
    QPushButton* btnFechar = nullptr;

    // IViewControles
    void DefinirTexto(TControleVerificacao controle, const std::string& texto) override;
    std::string Texto(TControleVerificacao controle) const override;
    void DefinirVisivel(TControleVerificacao controle, bool visivel) override;
    void DefinirHabilitado(TControleVerificacao controle, bool habilitado) override;
    void Focar(TControleVerificacao controle) override;
    // IViewFormVerificacao
    void DefinirLegenda(const std::string& legenda) override;
    void DefinirAprovada(bool aprovada) override;
    void CopiarTexto(const std::string& texto) override;
    void Fechar() override;

public slots:
    // Esc and the title bar's close: the presenter's.
    void reject() override;

private:
    QWidget* Controle(TControleVerificacao controle) const;

    TPresenterFormVerificacao FPresenter;
};

}  // namespace varelo
