#include "view/qt/View.FormPrevia.h"

#include "view/qt/View.Componentes.h"
#include "view/qt/View.FormLoading.h"

#include <QCollator>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

namespace varelo {

TModeloAlteracoes::TModeloAlteracoes(std::shared_ptr<const TComparacao> comparacao, QObject* parent)
    : QAbstractTableModel(parent), FComparacao(std::move(comparacao)) {
    if (!FComparacao) FComparacao = std::make_shared<TComparacao>();
    for (size_t p = 0; p < FComparacao->Alteracoes.size(); ++p)
        for (size_t v = 0; v < FComparacao->Alteracoes[p].Valores.size(); ++v)
            FTodas.push_back({static_cast<uint32_t>(p), static_cast<uint32_t>(v)});
    FVisiveis = FTodas;
}

int TModeloAlteracoes::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(FVisiveis.size());
}

int TModeloAlteracoes::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : Quantidade; }

QVariant TModeloAlteracoes::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() < 0 || static_cast<size_t>(index.row()) >= FVisiveis.size()) return {};
    const TLinha& l = FVisiveis[static_cast<size_t>(index.row())];
    if (role == Qt::TextAlignmentRole && index.column() == Codigo)
        return QVariant::fromValue(Qt::Alignment(Qt::AlignRight | Qt::AlignVCenter));
    if (role != Qt::DisplayRole) return {};
    switch (index.column()) {
        case Codigo: return ProdutoDe(l).Codigo;
        case Descricao: return Q(ProdutoDe(l).Descricao);
        case Coluna: {
            const uint8_t c = ValorDe(l).Coluna;
            return c < kColunasFiscais ? QString::fromUtf8(ColunasFiscais()[c]) : QString::number(c);
        }
        case Atual: return Q(ValorDe(l).Atual);
        case Novo: return Q(ValorDe(l).Novo);
        default: return {};
    }
}

QVariant TModeloAlteracoes::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (section) {
        case Codigo: return QStringLiteral("Código");
        case Descricao: return QStringLiteral("Descrição");
        case Coluna: return QStringLiteral("Coluna");
        case Atual: return QStringLiteral("Valor atual");
        case Novo: return QStringLiteral("Novo valor");
        default: return {};
    }
}

void TModeloAlteracoes::sort(int column, Qt::SortOrder order) {
    FColunaOrdem = column;
    FOrdem = order;
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    Ordenar();
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void TModeloAlteracoes::Ordenar() {
    if (FColunaOrdem < 0 || FColunaOrdem >= Quantidade) return;
    const auto& produtos = FComparacao->Alteracoes;
    if (FColunaOrdem == Descricao && FOrdemDescricao.size() != produtos.size()) {
        const QCollator collator;
        std::vector<QCollatorSortKey> chaves;
        chaves.reserve(produtos.size());
        for (const auto& p : produtos) chaves.push_back(collator.sortKey(Q(p.Descricao)));
        std::vector<uint32_t> indices(produtos.size());
        for (size_t i = 0; i < indices.size(); ++i) indices[i] = static_cast<uint32_t>(i);
        std::stable_sort(indices.begin(), indices.end(),
                         [&](uint32_t x, uint32_t y) { return chaves[x].compare(chaves[y]) < 0; });
        FOrdemDescricao.assign(produtos.size(), 0);
        for (size_t i = 0; i < indices.size(); ++i) FOrdemDescricao[indices[i]] = static_cast<uint32_t>(i);
    }
    // Ties keep the order of the comparison (by code, then by column).
    auto menor = [this](const TLinha& a, const TLinha& b) {
        switch (FColunaOrdem) {
            case Codigo: return ProdutoDe(a).Codigo < ProdutoDe(b).Codigo;
            case Descricao: return FOrdemDescricao[a.Produto] < FOrdemDescricao[b.Produto];
            case Coluna: return ValorDe(a).Coluna < ValorDe(b).Coluna;
            case Atual: return ValorDe(a).Atual < ValorDe(b).Atual;
            default: return ValorDe(a).Novo < ValorDe(b).Novo;
        }
    };
    std::stable_sort(FVisiveis.begin(), FVisiveis.end(), [&](const TLinha& a, const TLinha& b) {
        return FOrdem == Qt::AscendingOrder ? menor(a, b) : menor(b, a);
    });
}

void TModeloAlteracoes::Filtrar(int colunaFiscal) {
    beginResetModel();
    FVisiveis.clear();
    for (const TLinha& l : FTodas)
        if (colunaFiscal < 0 || ValorDe(l).Coluna == colunaFiscal) FVisiveis.push_back(l);
    Ordenar();
    endResetModel();
}

TViewFormPrevia::TViewFormPrevia(QWidget* parent, const std::string& arquivo, const std::string& arquivoPrevia,
                                 std::shared_ptr<const TComparacao> comparacao)
    : QDialog(parent), FArquivo(arquivo) {
    setObjectName(QStringLiteral("ViewFormPrevia"));
    setWindowTitle(QStringLiteral("Pré-visualização da importação"));
    setWindowModality(Qt::WindowModal);
    setSizeGripEnabled(true);
    resize(980, 620);
    const TComparacao vazia;
    const TComparacao& c = comparacao ? *comparacao : vazia;

    auto* raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(16, 14, 16, 14);
    raiz->setSpacing(8);
    auto* titulo =
        NovoRotulo(this, "lblTitulo", QStringLiteral("Prévia da importação (nada foi gravado no banco de dados)"),
                   Fonte(QStringLiteral("Segoe UI"), 17, true), QColor(30, 50, 135));
    raiz->addWidget(titulo);
    auto* planilha = new QLabel(QStringLiteral("Planilha: ") + Q(arquivo), this);
    planilha->setObjectName(QStringLiteral("lblPlanilha"));
    planilha->setWordWrap(true);
    planilha->setTextInteractionFlags(Qt::TextSelectableByMouse);
    raiz->addWidget(planilha);

    std::string resumo;
    for (const auto& linha : LinhasResumoComparacao(c)) resumo += (resumo.empty() ? "" : "\n") + linha;
    lblResumo = new QLabel(Q(resumo), this);
    lblResumo->setObjectName(QStringLiteral("lblResumo"));
    lblResumo->setWordWrap(true);
    lblResumo->setTextInteractionFlags(Qt::TextSelectableByMouse);
    raiz->addWidget(lblResumo);

    lblArquivoPrevia = new QLabel(QStringLiteral("Prévia gravada em ") + Q(arquivoPrevia), this);
    lblArquivoPrevia->setObjectName(QStringLiteral("lblArquivoPrevia"));
    lblArquivoPrevia->setWordWrap(true);
    lblArquivoPrevia->setTextInteractionFlags(Qt::TextSelectableByMouse);
    raiz->addWidget(lblArquivoPrevia);

    auto* filtro = new QHBoxLayout();
    auto* lblColuna = new QLabel(QStringLiteral("&Coluna:"), this);
    lblColuna->setObjectName(QStringLiteral("lblColuna"));
    cbxColuna = new QComboBox(this);
    cbxColuna->setObjectName(QStringLiteral("cbxColuna"));
    cbxColuna->addItem(QStringLiteral("Todas as colunas"), -1);
    for (size_t i = 0; i < kColunasFiscais; ++i)
        cbxColuna->addItem(QString::fromUtf8(ColunasFiscais()[i]), static_cast<int>(i));
    cbxColuna->setMaxVisibleItems(24);
    lblColuna->setBuddy(cbxColuna);
    filtro->addWidget(lblColuna);
    filtro->addWidget(cbxColuna);
    filtro->addStretch(1);
    raiz->addLayout(filtro);

    FModelo = new TModeloAlteracoes(comparacao, this);
    tblAlteracoes = new QTableView(this);
    tblAlteracoes->setObjectName(QStringLiteral("tblAlteracoes"));
    tblAlteracoes->setModel(FModelo);
    tblAlteracoes->setSelectionBehavior(QAbstractItemView::SelectRows);
    tblAlteracoes->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tblAlteracoes->setAlternatingRowColors(true);
    tblAlteracoes->setTabKeyNavigation(false);
    tblAlteracoes->verticalHeader()->hide();
    tblAlteracoes->verticalHeader()->setDefaultSectionSize(22);
    tblAlteracoes->horizontalHeader()->setSortIndicator(TModeloAlteracoes::Codigo, Qt::AscendingOrder);
    tblAlteracoes->setSortingEnabled(true);
    tblAlteracoes->setColumnWidth(TModeloAlteracoes::Codigo, 90);
    tblAlteracoes->setColumnWidth(TModeloAlteracoes::Descricao, 300);
    tblAlteracoes->setColumnWidth(TModeloAlteracoes::Coluna, 190);
    tblAlteracoes->setColumnWidth(TModeloAlteracoes::Atual, 160);
    tblAlteracoes->horizontalHeader()->setStretchLastSection(true);
    raiz->addWidget(tblAlteracoes, 1);

    auto* botoes = new QHBoxLayout();
    botoes->addStretch(1);
    btnImportar = new QPushButton(QStringLiteral("&Importar"), this);
    btnImportar->setObjectName(QStringLiteral("btnImportar"));
    btnFechar = new QPushButton(QStringLiteral("&Fechar"), this);
    btnFechar->setObjectName(QStringLiteral("btnFechar"));
    for (QPushButton* b : {btnImportar, btnFechar}) {
        b->setMinimumSize(110, 32);
        botoes->addWidget(b);
    }
    // Enter imports, as the panel's "Importar" would; Esc closes.
    btnImportar->setDefault(true);
    raiz->addLayout(botoes);

    setTabOrder(cbxColuna, tblAlteracoes);
    setTabOrder(tblAlteracoes, btnImportar);
    setTabOrder(btnImportar, btnFechar);

    connect(cbxColuna, &QComboBox::currentIndexChanged, this,
            [this](int) { FModelo->Filtrar(cbxColuna->currentData().toInt()); });
    connect(btnImportar, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnFechar, &QPushButton::clicked, this, &QDialog::reject);
    cbxColuna->setFocus();
}

}  // namespace varelo
