#pragma once
// The login window drawn with Qt: name and password, "Lembrar-me", the store
// list and the buttons. What they do is TPresenterFormLogin's.
#include "presenter/Presenter.FormLogin.h"

#include <QWidget>

#include <utility>
#include <vector>

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace varelo {

class TViewFormLogin : public QWidget, public IViewFormLogin {
    Q_OBJECT
public:
    explicit TViewFormLogin(TPresenterAplicacao& aplicacao, QWidget* parent = nullptr);
    ~TViewFormLogin() override;

    TPresenterFormLogin& Presenter() { return FPresenter; }
    IControllerLogin& ControllerLogin() { return FPresenter.ControllerLogin(); }
    // True from the first "Entrar" until the validation that it started on
    // its worker has ended and its outcome is shown.
    bool ValidacaoEmAndamento() const { return FPresenter.ValidacaoEmAndamento(); }

    QFrame* pnl_central = nullptr;
    QFrame* pnl_loja = nullptr;
    QLabel* lblLoginTitulo = nullptr;
    QLabel* lblLoginSubtitulo = nullptr;
    QLabel* lbl_banco = nullptr;
    QLineEdit* edt_nome_usuario = nullptr;
    QLineEdit* edt_senha = nullptr;
    QCheckBox* ChkLembrarme = nullptr;
    QComboBox* cbx_lojas = nullptr;
    QPushButton* btn_entrar = nullptr;
    QPushButton* btn_cancelar = nullptr;
    QToolButton* btn_servidor = nullptr;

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
    void DefinirTexto(TControleLogin controle, const std::string& texto) override;
    std::string Texto(TControleLogin controle) const override;
    void DefinirVisivel(TControleLogin controle, bool visivel) override;
    void DefinirHabilitado(TControleLogin controle, bool habilitado) override;
    void Focar(TControleLogin controle) override;
    // IViewFormLogin
    bool Lembrarme() const override;
    void DefinirLembrarme(bool marcado) override;
    void DefinirLojas(const std::vector<std::string>& lojas) override;
    int LojaSelecionada() const override;
    void SelecionarTexto(TControleLogin controle) override;

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QWidget* Controle(TControleLogin controle) const;
    TControleLogin ControleDe(const QWidget* w) const;
    // The application-wide message hook: Tab and Esc handling. True when the key was
    // taken and goes no further.
    bool ApplicationEvents1Message(QObject* receptor, QEvent* event);
    // Fits the card to the window's height (ApertoLogin) and centres it.
    void Dispor();

    TPresenterFormLogin FPresenter;
    // The application-wide message hook (Tab handling).
    QObject* ApplicationEvents1 = nullptr;
    bool FEspera = false;
    QFrame* pnl_principal = nullptr;
    QFrame* shp_fundo = nullptr;
    QFrame* pnl_suspenso = nullptr;
    // Where each control of the white card and of the navy panel sits on the
    // full-height card; Dispor raises them from there.
    std::vector<std::pair<QWidget*, QPoint>> FPosicoesPrincipal, FPosicoesSuspenso;
};

// The process-wide instance, created seventh at start-up.
extern TViewFormLogin* ViewFormLogin;

// pnl_central's position in a window of the given size: centred, halves
// rounded to the even neighbour.
QPoint PosicaoCentralizada(QSize janela, QSize painel);

}  // namespace varelo
