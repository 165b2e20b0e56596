#pragma once
// The database choice window drawn with Qt: the list of the ERP's databases,
// "Entrar" and "Verificar banco", whose report opens in TViewFormVerificacao.
// What they do is TPresenterFormApontamento's.
#include "presenter/Presenter.FormApontamento.h"

#include <QWidget>

#include <string>
#include <vector>

class QLabel;
class QListWidget;
class QPushButton;
class QFrame;

namespace varelo {

class TViewFormVerificacao;

class TViewFormApontamento : public QWidget, public IViewFormApontamento {
    Q_OBJECT
public:
    explicit TViewFormApontamento(TPresenterAplicacao& aplicacao, QWidget* parent = nullptr);

    // The pointer lines, entry i belonging to entry i of lbApontamentos.
    const std::vector<std::string>& FArrValorApontamentos() const { return FPresenter.FArrValorApontamentos(); }

    QListWidget* lbApontamentos = nullptr;
    QLabel* lblLoginTitulo = nullptr;
    QLabel* lblLoginSubtitulo = nullptr;
    QLabel* lblVersao = nullptr;
    QLabel* Image1 = nullptr;
    QPushButton* btn_entrar = nullptr;
    QPushButton* btn_verificar = nullptr;

    TPresenterFormApontamento& Presenter() { return FPresenter; }
    // The report window of the last check while it shows.
    TViewFormVerificacao* FViewFormVerificacao() const;

    // IViewJanela
    void Mostrar() override { show(); }
    void Esconder() override { hide(); }
    bool Visivel() const override { return isVisible(); }
    void DefinirLegenda(const std::string& legenda) override;
    void DefinirEspera(bool espera) override;
    void MostrarMensagem(const std::string& texto) override;
    void MostrarConclusao(const TConclusao& conclusao) override;
    bool Confirmar(const TPergunta& pergunta) override;
    // IViewControles
    void DefinirTexto(TControleApontamento controle, const std::string& texto) override;
    std::string Texto(TControleApontamento controle) const override;
    void DefinirVisivel(TControleApontamento controle, bool visivel) override;
    void DefinirHabilitado(TControleApontamento controle, bool habilitado) override;
    void Focar(TControleApontamento controle) override;
    // IViewFormApontamento
    void DefinirBancos(const std::vector<std::string>& nomes) override;
    void SelecionarBanco(int indice) override;
    int BancoSelecionado() const override;
    void AbrirVerificacao(const TResultadoVerificacao& resultado) override;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QWidget* Controle(TControleApontamento controle) const;
    bool TratarTecla(QKeyEvent* event);

    TPresenterFormApontamento FPresenter;
};

// The process-wide instance, created fifth at start-up.
extern TViewFormApontamento* ViewFormApontamento;

}  // namespace varelo
