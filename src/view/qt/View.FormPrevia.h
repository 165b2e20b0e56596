#pragma once
// The preview dialog drawn with Qt: the counts, where the preview's file
// went, the column filter and the table of changed values. What it shows and
// how it sorts and filters is TPresenterFormPrevia's. "Importar" accepts the
// dialog (the window then imports the same file); "Fechar", the default
// button, and Esc reject it.
#include "controller/Controller.Comparacao.h"
#include "presenter/Presenter.FormPrevia.h"
#include "presenter/Presenter.Mensagens.h"

#include <QAbstractTableModel>
#include <QDialog>

#include <memory>
#include <string>

class QComboBox;
class QLabel;
class QPushButton;
class QTableView;

namespace varelo {

// The presenter's rows as a table model: sorting and the column filter are
// the presenter's, on an index of the comparison, never on copies.
class TModeloAlteracoes : public QAbstractTableModel {
    Q_OBJECT
public:
    enum TColuna {
        Codigo = TPresenterFormPrevia::Codigo,
        Descricao = TPresenterFormPrevia::Descricao,
        Coluna = TPresenterFormPrevia::Coluna,
        Atual = TPresenterFormPrevia::Atual,
        Novo = TPresenterFormPrevia::Novo,
        Quantidade = TPresenterFormPrevia::Quantidade
    };

    explicit TModeloAlteracoes(std::shared_ptr<TPresenterFormPrevia> previa, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

    // Only the rows of one entry of the filter (0: all).
    void Filtrar(int opcao);

private:
    std::shared_ptr<TPresenterFormPrevia> FPrevia;
};

class TViewFormPrevia : public QDialog {
    Q_OBJECT
public:
    TViewFormPrevia(QWidget* parent, std::shared_ptr<TPresenterFormPrevia> previa);
    // `arquivo` is the sheet, `arquivoPrevia` the preview's own CSV.
    TViewFormPrevia(QWidget* parent, const std::string& arquivo, const std::string& arquivoPrevia,
                    std::shared_ptr<const TComparacao> comparacao);

    const std::string& Arquivo() const { return FPrevia->Arquivo(); }

    QLabel* lblResumo = nullptr;
    QLabel* lblArquivoPrevia = nullptr;
    QComboBox* cbxColuna = nullptr;
    QTableView* tblAlteracoes = nullptr;
    QPushButton* btnImportar = nullptr;
    QPushButton* btnFechar = nullptr;

private:
    std::shared_ptr<TPresenterFormPrevia> FPrevia;
    TModeloAlteracoes* FModelo = nullptr;
};

}  // namespace varelo
