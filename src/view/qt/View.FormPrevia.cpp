/*
 * Shows an import's preview as a window-modal dialog: a title, the spreadsheet, summary and
 * preview-file texts, a column filter, a sortable table of changes, and the "Importar" and
 * "Fechar" buttons. TModeloAlteracoes adapts TPresenterFormPrevia to Qt's table model, and the
 * model and dialog share the presenter through a shared_ptr. Row counts, cells, headers,
 * alignment, sorting and filtering are all answered by the presenter. The filter list stores each
 * option's index as item data and hands it to Filtrar, which resets the model. Accepting the
 * dialog means import; rejecting it means close.
 */
#include "view/qt/View.FormPrevia.h"

#include "view/qt/View.Componentes.h"
#include "view/qt/View.FormLoading.h"

#include <QCollator>
#include <QComboBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

namespace varelo {

// Hands the presenter a collation callback that returns a permutation of row indices rather than
// sorted strings, so the presenter can reorder its own rows.
TModeloAlteracoes::TModeloAlteracoes(std::shared_ptr<TPresenterFormPrevia> previa, QObject* parent)
    : QAbstractTableModel(parent), FPrevia(std::move(previa)) {
    // Descriptions in the collation order of the operator's locale, through
    // sort keys made once per text.
    FPrevia->DefinirColacao([](const std::vector<std::string>& textos) {
        const QCollator collator;
        std::vector<QCollatorSortKey> chaves;
        chaves.reserve(textos.size());
        for (const auto& t : textos) chaves.push_back(collator.sortKey(Q(t)));
        // Indices start as 0..n-1 and are sorted stably by their keys, so equal descriptions keep
        // their input order; texts {"b","a","b"} give {1,0,2}.
        std::vector<uint32_t> indices(textos.size());
        for (size_t i = 0; i < indices.size(); ++i) indices[i] = static_cast<uint32_t>(i);
        std::stable_sort(indices.begin(), indices.end(),
                         [&](uint32_t x, uint32_t y) { return chaves[x].compare(chaves[y]) < 0; });
        return indices;
    });
}

int TModeloAlteracoes::rowCount(const QModelIndex& parent) const {
    // A flat table: a valid parent stands for an item's children, and no item has any.
    return parent.isValid() ? 0 : static_cast<int>(FPrevia->Linhas());
}

int TModeloAlteracoes::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : Quantidade; }

QVariant TModeloAlteracoes::data(const QModelIndex& index, int role) const {
    // Any row at or past Linhas(), or an invalid index, yields an empty value and never reaches
    // Celula.
    if (!index.isValid() || index.row() < 0 || static_cast<size_t>(index.row()) >= FPrevia->Linhas()) return {};
    // Right alignment only for the columns the presenter marks; any other role except display gets
    // an empty value.
    if (role == Qt::TextAlignmentRole && TPresenterFormPrevia::AlinhadaADireita(index.column()))
        return QVariant::fromValue(Qt::Alignment(Qt::AlignRight | Qt::AlignVCenter));
    if (role != Qt::DisplayRole) return {};
    return Q(FPrevia->Celula(static_cast<size_t>(index.row()), index.column()));
}

QVariant TModeloAlteracoes::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    const std::string titulo = TPresenterFormPrevia::TituloColuna(section);
    // A column with an empty title shows no header text rather than an empty string.
    if (titulo.empty()) return {};
    return Q(titulo);
}

void TModeloAlteracoes::sort(int column, Qt::SortOrder order) {
    // The signal pair brackets the reorder, so attached views re-read the rows without a full
    // reset; the row count is unchanged by sorting.
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    FPrevia->Ordenar(column, order == Qt::AscendingOrder);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void TModeloAlteracoes::Filtrar(int opcao) {
    // A reset rather than a layout change, because filtering changes how many rows there are.
    beginResetModel();
    FPrevia->Filtrar(opcao);
    endResetModel();
}

// Builds the presenter from the file names and the comparison, then delegates to the other
// constructor.
TViewFormPrevia::TViewFormPrevia(QWidget* parent, const std::string& arquivo, const std::string& arquivoPrevia,
                                 std::shared_ptr<const TComparacao> comparacao)
    : TViewFormPrevia(parent, std::make_shared<TPresenterFormPrevia>(arquivo, arquivoPrevia, std::move(comparacao))) {}

TViewFormPrevia::TViewFormPrevia(QWidget* parent, std::shared_ptr<TPresenterFormPrevia> previa)
    : QDialog(parent), FPrevia(std::move(previa)) {
    setObjectName(QStringLiteral("ViewFormPrevia"));
    setWindowTitle(Q(TPresenterFormPrevia::Legenda()));
    // Blocks only the parent window and its ancestors, not the whole application.
    setWindowModality(Qt::WindowModal);
    setSizeGripEnabled(true);
    resize(980, 620);
    // Within the screen's work area, title bar and buttons included, on a
    // small screen or at a large scale: the table gives up the height.
    if (QScreen* tela = parent ? parent->screen() : QGuiApplication::primaryScreen()) {
        const QRect area = tela->availableGeometry();
        // Reserves 16 by 48 pixels of the work area for the frame and title bar; a 1366x728 area
        // keeps 980x620, and an 800x600 area gives 784x552.
        resize(size().boundedTo(area.size() - QSize(16, 48)));
        // Centres on the work area, raised 16 pixels to allow for the title bar.
        move(area.center() - QPoint(width() / 2, height() / 2 + 16));
    }

    auto* raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(16, 14, 16, 14);
    raiz->setSpacing(8);
    auto* titulo = NovoRotulo(this, "lblTitulo", Q(TPresenterFormPrevia::Titulo()),
                              Fonte(QStringLiteral("Segoe UI"), 17, true), QColor(30, 50, 135));
    raiz->addWidget(titulo);
    auto* planilha = new QLabel(Q(FPrevia->TextoPlanilha()), this);
    planilha->setObjectName(QStringLiteral("lblPlanilha"));
    planilha->setWordWrap(true);
    planilha->setTextInteractionFlags(Qt::TextSelectableByMouse);
    raiz->addWidget(planilha);

    lblResumo = new QLabel(Q(FPrevia->TextoResumo()), this);
    lblResumo->setObjectName(QStringLiteral("lblResumo"));
    lblResumo->setWordWrap(true);
    lblResumo->setTextInteractionFlags(Qt::TextSelectableByMouse);
    raiz->addWidget(lblResumo);

    lblArquivoPrevia = new QLabel(Q(FPrevia->TextoArquivoPrevia()), this);
    lblArquivoPrevia->setObjectName(QStringLiteral("lblArquivoPrevia"));
    lblArquivoPrevia->setWordWrap(true);
    lblArquivoPrevia->setTextInteractionFlags(Qt::TextSelectableByMouse);
    raiz->addWidget(lblArquivoPrevia);

    auto* filtro = new QHBoxLayout();
    auto* lblColuna = new QLabel(QStringLiteral("&Coluna:"), this);
    lblColuna->setObjectName(QStringLiteral("lblColuna"));
    cbxColuna = new QComboBox(this);
    cbxColuna->setObjectName(QStringLiteral("cbxColuna"));
    const std::vector<std::string> opcoes = FPrevia->OpcoesFiltro();
    // Each item's data is its option index, which the currentIndexChanged handler passes to
    // Filtrar.
    for (size_t i = 0; i < opcoes.size(); ++i) cbxColuna->addItem(Q(opcoes[i]), static_cast<int>(i));
    cbxColuna->setMaxVisibleItems(24);
    lblColuna->setBuddy(cbxColuna);
    filtro->addWidget(lblColuna);
    filtro->addWidget(cbxColuna);
    filtro->addStretch(1);
    raiz->addLayout(filtro);

    FModelo = new TModeloAlteracoes(FPrevia, this);
    tblAlteracoes = new QTableView(this);
    tblAlteracoes->setObjectName(QStringLiteral("tblAlteracoes"));
    tblAlteracoes->setModel(FModelo);
    tblAlteracoes->setSelectionBehavior(QAbstractItemView::SelectRows);
    tblAlteracoes->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tblAlteracoes->setAlternatingRowColors(true);
    tblAlteracoes->setTabKeyNavigation(false);
    tblAlteracoes->verticalHeader()->hide();
    tblAlteracoes->verticalHeader()->setDefaultSectionSize(22);
    // The indicator is set before sorting is enabled, because enabling sorting sorts at once by
    // the current indicator; the table therefore opens ordered by code, ascending.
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
    // Import stays disabled when the presenter says there is nothing importable.
    btnImportar->setEnabled(FPrevia->PodeImportar());
    btnFechar = new QPushButton(QStringLiteral("&Fechar"), this);
    btnFechar->setObjectName(QStringLiteral("btnFechar"));
    for (QPushButton* b : {btnImportar, btnFechar}) {
        b->setMinimumSize(110, 32);
        botoes->addWidget(b);
    }
    // The default button writes nothing: an Enter pressed out of habit closes
    // the dialog, and importing needs a click or Alt+I. Esc closes too.
    btnImportar->setAutoDefault(false);
    btnFechar->setAutoDefault(false);
    // With auto-default off on both buttons, Enter always reaches "Fechar" rather than whichever
    // button has the focus.
    btnFechar->setDefault(true);
    raiz->addLayout(botoes);

    setTabOrder(cbxColuna, tblAlteracoes);
    setTabOrder(tblAlteracoes, btnImportar);
    setTabOrder(btnImportar, btnFechar);

    connect(cbxColuna, &QComboBox::currentIndexChanged, this,
            [this](int) { FModelo->Filtrar(cbxColuna->currentData().toInt()); });
    // Accept tells the caller to import; "Fechar" and Esc both reject.
    connect(btnImportar, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnFechar, &QPushButton::clicked, this, &QDialog::reject);
    // The keyboard starts at the filter, the first stop in the Tab order set above.
    cbxColuna->setFocus();
}

}  // namespace varelo
