#pragma once
// Table `produtos`: the update of the tax fields of a list of products in one
// transaction, and the CSV files (the backup taken before every import and the
// product file for GT++).
#include "model/Model.Orbel.Produto.h"
#include "platform/RegionalSettings.h"
#include "platform/db/ArrayRapido.h"
#include "platform/db/Conexao.h"
#include "platform/db/LinhasCompactas.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace varelo {

class TArquivoTextoAnsi;

// Hooks of one update, all optional. Each may raise to stop the update: the
// transaction then rolls back and the failure reaches the caller unchanged.
struct TOpcoesGravacao {
    // Runs first inside the update's transaction, on its connection (the
    // report measures there what the update is about to change).
    std::function<void()> NaTransacao;
    // After each batch the server ran: products written so far.
    std::function<void(size_t)> AoLote;
    // Last, just before the commit.
    std::function<void()> AntesDoCommit;
    // Every row was loaded into this staging table beforehand (CarregarParte):
    // the update only applies it.
    db::TCargaPorChave* Carregada = nullptr;
};

// A CSV file of products written whole: its full name and its product lines.
struct TArquivoExportado {
    std::string Nome;
    size_t Produtos = 0;
};

class TDAOOrbelProduto {
public:
    TDAOOrbelProduto();
    ~TDAOOrbelProduto();

    // Every product of the list, in list order, in one transaction: all or none.
    // Raises Exception "Ocorreu um erro ao tentar executar a atualização na
    // tabela PRODUTOS: " + CR + the cause.
    void AtualizarProdutos(const TListaProdutosOrbel& AProdutos);

    // The update's parameter names, in the statement's order: the 23 fiscal
    // columns (lower case, named as the columns), then "codigo".
    static const std::vector<std::string>& NomesAtualizacao();
    // The update's parameter rows for a list of products, in list order.
    static db::TArrayParametros ParametrosAtualizacao(const TListaProdutosOrbel& AProdutos);
    // One product's row of the update appended to packed rows of NomesAtualizacao.
    static void AcrescentarAtualizacao(db::TLinhasCompactas& ALinhas, const TModelOrbelProduto& AProduto);
    // The same update from packed rows of NomesAtualizacao's values (numbers
    // as doubles, texts as texts, "codigo" as a whole number), with the hooks
    // of `opcoes`; the same failure message, naming the code of a refused row.
    void AtualizarValores(const db::TLinhasCompactas& ALinhas, const TOpcoesGravacao& opcoes = {});

    // MariaDB's staging table of the update, to load ahead of it while a sheet
    // is still read; none where the server or the operator's rights do not
    // allow one (and on Firebird), where the update loads its rows itself.
    // Touches no row of `produtos`.
    std::unique_ptr<db::TCargaPorChave> CriarCarga();
    // The next rows into it, after those loaded before; a refused row fails
    // with the update's own message, naming the product's code.
    void CarregarParte(db::TCargaPorChave& ACarga, const db::TArrayParametros& AParte);

    // Reads codigo, descricao and the 23 fiscal columns (as stored, NULL as
    // NULL, in NomesAtualizacao's order from column 2) of the products of
    // these codes, with the codes bound as parameters in chunks; `aoLer` sees
    // every row found, once per code. `paraAtualizar` locks the rows read
    // (MariaDB, inside the update's transaction) so that they cannot change
    // before it; Firebird's snapshot fails the update on such a change instead.
    // `aoLer` runs no statement on the connection: the rows may still be
    // coming from the server.
    void ConsultarFiscais(const std::vector<int32_t>& ACodigos, bool paraAtualizar,
                          const std::function<void(const db::TCursor&)>& aoLer);
    // From this many codes on, ConsultarFiscais reads the whole table once
    // (as the backup does) and skips the other codes, locking nothing.
    static constexpr size_t CodigosParaLerTudo = 5000;

    // How the server reports the 23 fiscal columns (kind, precision, scale),
    // in NomesAtualizacao's order; reads no row.
    std::vector<db::TCampoInfo> CamposFiscais();
    // Numbers as the server stores them in an exact column of this precision
    // and scale: each value cast by the server itself, in chunks.
    std::vector<db::TValor> ConverterNoServidor(const std::vector<double>& AValores, int APrecisao, int AEscala);

    // A CSV file of the module's own (a preview, a report) in the default
    // folder, named as the exports are (prefix, ddmmyy_hhmmss, "_n" when
    // taken, ".csv"), written under a temporary name and renamed when whole.
    // Returns its full name.
    // `AMomento`, when not 0, dates the name instead of the clock (a report
    // carries the time of the backup taken with it).
    std::string GravarArquivoCsv(const std::string& APrefixo, const std::function<void(TArquivoTextoAnsi&)>& escrever,
                                 TDateTime AMomento = 0);
    // The moment that dated the last file written (0 before any).
    TDateTime UltimoMomento() const { return FUltimoMomento; }

    // Writes the backup (ABackup true) or the GT++ file into ACaminhoBase, or
    // into the default folder when it is blank. Returns the file's full name
    // and the products it holds.
    TArquivoExportado ExportarProdutos(const std::string& ACaminhoBase, bool ABackup);

    // The clock that dates the file names (local time); tests fix it.
    void DefinirRelogio(std::function<TDateTime()> ARelogio);

    // The statements, as the data module sends them.
    static std::string SqlAtualizarProdutos();
    static std::string SqlConsultarProdutos();
    static std::string SqlConsultarProdutosParaGT();

    // The file name for a moment: the folder (ACaminhoBase as passed, or the
    // default folder when it is blank), the prefix, ddmmyy_hhmmss and ".csv".
    // A name already taken gets "_2", "_3"... before ".csv".
    static std::string NomeArquivo(const std::string& ACaminhoBase, bool ABackup, TDateTime AMomento);
    // The default folder: Varelo/ under the ERP folder, with its separator.
    static std::string PastaPadrao();

private:
    // The name without "_n" and ".csv": folder, prefix and ddmmyy_hhmmss.
    static std::string NomeBase(const std::string& ACaminhoBase, const std::string& APrefixo, TDateTime AMomento);
    std::string GravarExclusivo(const std::string& ACaminhoBase, const std::string& APrefixo,
                                const std::function<void(const std::string&)>& escrever, TDateTime AMomento = 0);
    std::function<TDateTime()> FRelogio;
    TDateTime FUltimoMomento = 0;
};

// The process-wide instance, created second at start-up (tests install theirs).
extern TDAOOrbelProduto* DAOOrbelProduto;

}  // namespace varelo
