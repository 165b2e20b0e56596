#pragma once
// The database choice window: the first window, the process's main window.
// It lists the databases of the ERP's kelmo.ini and hands the chosen pointer
// line to ApontamentoSelecionado before showing the login window.
#include <QWidget>

#include <string>
#include <vector>

class QLabel;
class QListWidget;
class QPushButton;
class QFrame;

namespace varelo {

class TViewFormApontamento : public QWidget {
    Q_OBJECT
public:
    explicit TViewFormApontamento(QWidget* parent = nullptr);

    // The pointer lines, entry i belonging to entry i of lbApontamentos.
    const std::vector<std::string>& FArrValorApontamentos() const { return FValores; }

    void btn_entrarClick();
    void Image1Click();

    QListWidget* lbApontamentos = nullptr;
    QLabel* lblLoginTitulo = nullptr;
    QLabel* lblLoginSubtitulo = nullptr;
    QLabel* lblVersao = nullptr;
    QLabel* Image1 = nullptr;
    QPushButton* btn_entrar = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void FormCreate();
    void FormShow();
    void CarregarApontamentos();
    bool TratarTecla(QKeyEvent* event);

    std::vector<std::string> FValores;
};

// The process-wide instance, created fifth at start-up.
extern TViewFormApontamento* ViewFormApontamento;

}  // namespace varelo
