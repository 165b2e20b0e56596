#pragma once
// The preview of an import: what the sheet would change, before anything is
// written. The counts, where the preview's file went, and a table of every
// changed value (code, description, column, current value, new value) that
// sorts by a click on its header and filters by column. "Importar" accepts
// the dialog (the window then imports the same file); "Fechar" rejects it.
#include "controller/Controller.Comparacao.h"
#include "presenter/Presenter.Mensagens.h"

#include <QAbstractTableModel>
#include <QDialog>

#include <memory>
#include <string>
#include <vector>

class QComboBox;
class QLabel;
class QPushButton;
class QTableView;

namespace varelo {

// The changes of a comparison as table rows: one per changed column of each
// product. Sorting and the column filter work on an index, not on copies.
class TModeloAlteracoes : public QAbstractTableModel {
    Q_OBJECT
public:
    enum TColuna { Codigo, Descricao, Coluna, Atual, Novo, Quantidade };

    explicit TModeloAlteracoes(std::shared_ptr<const TComparacao> comparacao, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

    // Only the rows of one fiscal column (its index in ColunasFiscais()); a
    // negative index shows them all.
    void Filtrar(int colunaFiscal);

private:
    struct TLinha {
        uint32_t Produto;
        uint32_t Valor;
    };
    const TProdutoAlterado& ProdutoDe(const TLinha& l) const { return FComparacao->Alteracoes[l.Produto]; }
    const TValorAlterado& ValorDe(const TLinha& l) const { return ProdutoDe(l).Valores[l.Valor]; }
    void Ordenar();

    std::shared_ptr<const TComparacao> FComparacao;
    std::vector<TLinha> FTodas;
    std::vector<TLinha> FVisiveis;
    // Each product's place in the collation order of the descriptions, made
    // at the first sort by description: comparing the texts through the
    // locale at every step of a sort of a whole shop's changes would keep the
    // window busy for seconds.
    std::vector<uint32_t> FOrdemDescricao;
    int FColunaOrdem = -1;
    Qt::SortOrder FOrdem = Qt::AscendingOrder;
};

class TViewFormPrevia : public QDialog {
    Q_OBJECT
public:
    // `arquivo` is the sheet, `arquivoPrevia` the preview's own CSV.
    TViewFormPrevia(QWidget* parent, const std::string& arquivo, const std::string& arquivoPrevia,
                    std::shared_ptr<const TComparacao> comparacao);

    const std::string& Arquivo() const { return FArquivo; }

    QLabel* lblResumo = nullptr;
    QLabel* lblArquivoPrevia = nullptr;
    QComboBox* cbxColuna = nullptr;
    QTableView* tblAlteracoes = nullptr;
    QPushButton* btnImportar = nullptr;
    QPushButton* btnFechar = nullptr;

private:
    std::string FArquivo;
    TModeloAlteracoes* FModelo = nullptr;
};

}  // namespace varelo
