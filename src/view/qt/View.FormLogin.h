#pragma once
// The login window: name and password, validated through the login
// controller; a second "Entrar" takes the chosen store and opens the main
// window. It can remember the last name and password, enciphered.
#include "controller/Controller.Login.h"

#include <QWidget>

#include <exception>
#include <memory>
#include <thread>

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace varelo {

class TViewFormLogin : public QWidget {
    Q_OBJECT
public:
    explicit TViewFormLogin(QWidget* parent = nullptr);
    ~TViewFormLogin() override;

    IControllerLogin& ControllerLogin() { return *FControllerLogin; }
    // True from the first "Entrar" until the validation that it started on
    // its worker has ended and its outcome is shown.
    bool ValidacaoEmAndamento() const { return FValidando; }

    void btn_entrarClick();
    void btn_fecharClick();
    void btn_servidorClick();

    QFrame* pnl_central = nullptr;
    QFrame* pnl_loja = nullptr;
    QLabel* lblLoginTitulo = nullptr;
    QLabel* lblLoginSubtitulo = nullptr;
    QLineEdit* edt_nome_usuario = nullptr;
    QLineEdit* edt_senha = nullptr;
    QCheckBox* ChkLembrarme = nullptr;
    QComboBox* cbx_lojas = nullptr;
    QPushButton* btn_entrar = nullptr;
    QPushButton* btn_cancelar = nullptr;
    QToolButton* btn_servidor = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct TResultadoValidacao {
        bool Validado = false;
        std::exception_ptr Falha;
    };

    void FormCreate();
    void FormShow();
    void FormResize();
    void EfetuarLogin();
    // Runs Validar on a worker; the window stays responsive, with the wait
    // cursor and "Entrar" and "Acesse outro banco" disabled, until
    // FimValidacao shows the outcome on the window thread.
    void IniciarValidacao(const std::string& nome, const std::string& senha);
    void FimValidacao(const TResultadoValidacao& resultado);
    void MostrarLojas();
    void GravarLembrarme(bool lembrar);
    void CarregarLembrarme();
    void PreencherLojasDeExemplo();
    void ApplicationEvents1Message(QObject* receptor, QEvent* event);

    std::shared_ptr<IControllerLogin> FControllerLogin;
    // The application-wide message hook (Tab handling).
    QObject* ApplicationEvents1 = nullptr;
    std::thread FValidacao;
    bool FValidando = false;
};

// The process-wide instance, created seventh at start-up.
extern TViewFormLogin* ViewFormLogin;

// pnl_central's position in a window of the given size: centred, halves
// rounded to the even neighbour.
QPoint PosicaoCentralizada(QSize janela, QSize painel);

}  // namespace varelo
