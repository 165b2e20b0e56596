#include "dao/DAO.Orbel.Produto.h"

#include "dao/DAO.Orbel.Conexao.h"
#include "dao/DAO.Orbel.Produto.Csv.h"
#include "platform/AnsiText.h"
#include "platform/Arquivos.h"
#include "platform/Exceptions.h"
#include "platform/Paths.h"
#include "platform/db/ArrayRapido.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <type_traits>

namespace varelo {

TDAOOrbelProduto* DAOOrbelProduto = nullptr;

namespace {

const char* const MensagemAtualizacao = "Ocorreu um erro ao tentar executar a atualização na tabela PRODUTOS: ";

std::string Juntar(std::initializer_list<const char*> linhas) {
    std::string r;
    for (const char* l : linhas) {
        if (!r.empty()) r += "\r\n";
        r += l;
    }
    return r;
}

// A failure of the update as the operator reads it: the cause, and the code
// of the product whose row the server refused when it is known.
Exception FalhaDaAtualizacao(const std::exception& e, const std::string& codigo) {
    std::string causa = MensagemDe(e);
    if (!codigo.empty()) causa += " (produto de código " + codigo + ")";
    return Exception(std::string(MensagemAtualizacao) + "\r" + causa);
}

db::TConexao& Conexao() {
    if (!DAOOrbelConexao) throw Exception("O módulo de conexão não foi criado");
    return DAOOrbelConexao->FDConnection1();
}

// The update's statement in the form the fast paths take apart.
const db::TAtualizacaoPorChave& AtualizacaoPorCodigo() {
    static const db::TAtualizacaoPorChave a = [] {
        db::TAtualizacaoPorChave r{"produtos", "codigo", TDAOOrbelProduto::NomesAtualizacao()};
        r.Colunas.pop_back();  // the key
        return r;
    }();
    return a;
}

std::string DoisDigitos(int v) {
    std::string r = std::to_string(v % 100);
    return r.size() < 2 ? "0" + r : r;
}

bool Branco(const std::string& s) { return s.find_first_not_of(' ') == std::string::npos; }

bool Existe(const std::string& caminho) {
    std::error_code erro;
    return std::filesystem::exists(std::filesystem::symlink_status(caminho, erro));
}

}  // namespace

const std::vector<std::string>& TDAOOrbelProduto::NomesAtualizacao() {
    static const std::vector<std::string> nomes = {"codigoncm",
                                                   "cest",
                                                   "ipi",
                                                   "situacao_tributariaipi",
                                                   "cstentradapis",
                                                   "cstentradacofins",
                                                   "pis",
                                                   "cofins",
                                                   "perpis",
                                                   "percofins",
                                                   "cfopentrada",
                                                   "cfop",
                                                   "situacao_tributaria",
                                                   "icms_saida",
                                                   "reducao_base",
                                                   "reducao_basest",
                                                   "aliquotadapauta",
                                                   "mvasubstituicao",
                                                   "cbenef",
                                                   "aliquotaicmdesoneracao",
                                                   "perdiferimento",
                                                   "pfundocombatepobreza",
                                                   "pfcpst",
                                                   "codigo"};
    return nomes;
}

TDAOOrbelProduto::TDAOOrbelProduto() : FRelogio(&Agora) {}
TDAOOrbelProduto::~TDAOOrbelProduto() = default;

void TDAOOrbelProduto::DefinirRelogio(std::function<TDateTime()> ARelogio) {
    FRelogio = ARelogio ? std::move(ARelogio) : std::function<TDateTime()>(&Agora);
}

std::string TDAOOrbelProduto::SqlAtualizarProdutos() {
    // The servers take one statement without its closing ";".
    return Juntar({"update ",
                   "    produtos ",
                   "set ",
                   "    produtos.codigoncm = :codigoncm,",
                   "    produtos.cest = :cest,",
                   "    produtos.ipi = :ipi,",
                   "    produtos.situacao_tributariaipi = :situacao_tributariaipi,",
                   "    produtos.cstentradapis = :cstentradapis,",
                   "    produtos.cstentradacofins = :cstentradacofins,",
                   "    produtos.pis = :pis,",
                   "    produtos.cofins = :cofins,",
                   "    produtos.perpis = :perpis,",
                   "    produtos.percofins = :percofins,",
                   "    produtos.cfopentrada = :cfopentrada,",
                   "    produtos.cfop = :cfop,",
                   "    produtos.situacao_tributaria = :situacao_tributaria,",
                   "    produtos.icms_saida = :icms_saida,",
                   "    produtos.reducao_base = :reducao_base,",
                   "    produtos.reducao_basest = :reducao_basest,",
                   "    produtos.aliquotadapauta = :aliquotadapauta,",
                   "    produtos.mvasubstituicao = :mvasubstituicao,",
                   "    produtos.cbenef = :cbenef,",
                   "    produtos.aliquotaicmdesoneracao = :aliquotaicmdesoneracao,",
                   "    produtos.perdiferimento = :perdiferimento,",
                   "    produtos.pfundocombatepobreza = :pfundocombatepobreza,",
                   "    produtos.pfcpst = :pfcpst",
                   "where ",
                   "    produtos.codigo = :codigo"});
}

std::string TDAOOrbelProduto::SqlConsultarProdutos() {
    return Juntar({"select",
                   "    produtos.codigo as codigo,",
                   "    coalesce(produtos.codigo_barra, '') as codigo_barra,",
                   "    coalesce(produtos.codigoncm, '') as codigoncm,",
                   "    coalesce(produtos.cest, '') as cest,",
                   "    coalesce(produtos.ipi, 0) as ipi,",
                   "    coalesce(produtos.situacao_tributariaipi, '') as situacao_tributariaipi,",
                   "    coalesce(produtos.cstentradapis, '') as cstentradapis,",
                   "    coalesce(produtos.cstentradacofins, '') as cstentradacofins,",
                   "    coalesce(produtos.pis, '') as pis,",
                   "    coalesce(produtos.cofins, '') as cofins,",
                   "    coalesce(produtos.perpis, 0) as perpis,",
                   "    coalesce(produtos.percofins, 0) as percofins,",
                   "    coalesce(produtos.cfopentrada, '') as cfopentrada,",
                   "    coalesce(produtos.cfop, '') as cfop,",
                   "    coalesce(produtos.situacao_tributaria, '') as situacao_tributaria,",
                   "    coalesce(produtos.icms_saida, 0) as icms_saida,",
                   "    coalesce(produtos.reducao_base, 0) as reducao_base,",
                   "    coalesce(produtos.reducao_basest, 0) as reducao_basest,",
                   "    coalesce(produtos.aliquotadapauta, 0) as aliquotadapauta,",
                   "    coalesce(produtos.mvasubstituicao, 0) as mvasubstituicao,",
                   "    coalesce(produtos.cbenef, '') as cbenef,",
                   "    coalesce(produtos.aliquotaicmdesoneracao, 0) as aliquotaicmdesoneracao,",
                   "    coalesce(produtos.perdiferimento, 0) as perdiferimento,",
                   "    coalesce(produtos.pfundocombatepobreza, 0) as pfundocombatepobreza,",
                   "    coalesce(produtos.pfcpst, 0) as pfcpst,",
                   "    coalesce(produtos.ativo, '') as ativo",
                   "from",
                   "    produtos"});
}

std::string TDAOOrbelProduto::SqlConsultarProdutosParaGT() {
    return Juntar({"select", "    produtos.codigo as codigo,", "    coalesce(produtos.codigo_barra, '') as ean,",
                   "    coalesce(produtos.descricao, '') as descricao", "from", "    produtos", "where",
                   "    upper(coalesce(produtos.ativo,'')) ", "    <> ", "    upper('True')"});
}

namespace {
// A product's values of the update, in the order of NomesAtualizacao.
template <class F>
void ValoresAtualizacao(const TModelOrbelProduto& p, F&& f) {
    f(p.CodigoNCM());
    f(p.CEST());
    f(p.IPI());
    f(p.Situacao_TributariaIPI());
    f(p.CSTEntradaPIS());
    f(p.CSTEntradaCOFINS());
    f(p.PIS());
    f(p.COFINS());
    f(p.PerPIS());
    f(p.PerCOFINS());
    f(p.CFOPEntrada());
    f(p.CFOP());
    f(p.Situacao_Tributaria());
    f(p.ICMSSaida());
    f(p.Reducao_Base());
    f(p.Reducao_BaseST());
    f(p.AliquotaDaPauta());
    f(p.MvaSubstituicao());
    f(p.CBenef());
    f(p.AliquotaICMDesoneracao());
    f(p.PerDiferimento());
    f(p.PFundoCombatePobreza());
    f(p.PFCPST());
    f(int64_t{p.Codigo()});
}
}  // namespace

db::TArrayParametros TDAOOrbelProduto::ParametrosAtualizacao(const TListaProdutosOrbel& AProdutos) {
    db::TArrayParametros linhas(NomesAtualizacao(), AProdutos.size());
    for (size_t i = 0; i < AProdutos.size(); ++i) {
        size_t k = 0;
        ValoresAtualizacao(*AProdutos[i], [&](const auto& v) { linhas.Valor(i, k++) = db::TValor(v); });
    }
    return linhas;
}

void TDAOOrbelProduto::AcrescentarAtualizacao(db::TLinhasCompactas& ALinhas, const TModelOrbelProduto& AProduto) {
    ValoresAtualizacao(AProduto, [&](const auto& v) {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, double>)
            ALinhas.Flutuante(v);
        else if constexpr (std::is_same_v<T, int64_t>)
            ALinhas.Inteiro(v);
        else
            ALinhas.Texto(v);
    });
    ALinhas.Fechar();
}

void TDAOOrbelProduto::AtualizarProdutos(const TListaProdutosOrbel& AProdutos) {
    // Nothing to write: nothing is sent, and nothing can fail.
    if (AProdutos.empty()) return;
    db::TLinhasCompactas linhas(NomesAtualizacao());
    for (const auto& p : AProdutos) AcrescentarAtualizacao(linhas, *p);
    AtualizarValores(linhas);
}

void TDAOOrbelProduto::AtualizarValores(const db::TLinhasCompactas& ALinhas, const TOpcoesGravacao& opcoes) {
    if (ALinhas.Tamanho() == 0) {
        // Nothing is sent; the hooks still run, so that a report and a cancel
        // behave as for any other update.
        if (opcoes.NaTransacao) opcoes.NaTransacao();
        if (opcoes.AntesDoCommit) opcoes.AntesDoCommit();
        return;
    }
    const size_t chave = ALinhas.IndiceDe("codigo");
    std::optional<size_t> linhaComFalha;
    std::optional<int64_t> chaveComFalha;  // of a refused row of the loaded staging table
    // A hook's own failure (a cancel, a report that could not be measured)
    // reaches the caller as it is, not as a failure of the update.
    bool falhaDoGancho = false;
    auto gancho = [&falhaDoGancho](const auto& f, auto... argumentos) {
        if (!f) return;
        try {
            f(argumentos...);
        } catch (...) {
            falhaDoGancho = true;
            throw;
        }
    };
    std::function<void(size_t)> aoLote;
    if (opcoes.AoLote) aoLote = [&](size_t feitos) { gancho(opcoes.AoLote, feitos); };
    try {
        db::TConexao& conexao = Conexao();
        // All or none: whatever fails before the commit is rolled back as the
        // guard leaves the scope, before the message below is made; a rollback
        // that fails on a dead connection leaves the cause to be reported.
        db::TTransacao transacao(conexao);
        gancho(opcoes.NaTransacao);
        if (opcoes.Carregada) {
            opcoes.Carregada->Aplicar(chaveComFalha);
            if (aoLote) aoLote(ALinhas.Tamanho());
        } else {
            db::AtualizarPorChave(conexao, AtualizacaoPorCodigo(), SqlAtualizarProdutos(), ALinhas, linhaComFalha,
                                  aoLote);
        }
        gancho(opcoes.AntesDoCommit);
        transacao.Commit();
    } catch (const std::exception& e) {
        if (falhaDoGancho) throw;
        std::string codigo;
        if (linhaComFalha && *linhaComFalha < ALinhas.Tamanho())
            codigo = ALinhas.Valor(*linhaComFalha, chave).AsString();
        else if (chaveComFalha)
            codigo = std::to_string(*chaveComFalha);
        throw FalhaDaAtualizacao(e, codigo);
    }
}

std::unique_ptr<db::TCargaPorChave> TDAOOrbelProduto::CriarCarga() {
    return db::TCargaPorChave::Criar(Conexao(), AtualizacaoPorCodigo());
}

void TDAOOrbelProduto::CarregarParte(db::TCargaPorChave& ACarga, const db::TArrayParametros& AParte) {
    std::optional<size_t> linhaComFalha;
    try {
        ACarga.Carregar(AParte, linhaComFalha);
    } catch (const std::exception& e) {
        std::string codigo;
        if (linhaComFalha && *linhaComFalha < AParte.Tamanho())
            codigo = AParte.Valor(*linhaComFalha, AParte.IndiceDe("codigo")).AsString();
        throw FalhaDaAtualizacao(e, codigo);
    }
}

std::string TDAOOrbelProduto::PastaPadrao() {
    std::string pasta = (PastaErp() / "Varelo").string();
    pasta += static_cast<char>(std::filesystem::path::preferred_separator);
    return pasta;
}

std::string TDAOOrbelProduto::NomeBase(const std::string& ACaminhoBase, const std::string& APrefixo,
                                       TDateTime AMomento) {
    const TDataHora d = DecodificarDataHora(AMomento);
    return (Branco(ACaminhoBase) ? PastaPadrao() : ACaminhoBase) + APrefixo + DoisDigitos(d.Dia) + DoisDigitos(d.Mes) +
           DoisDigitos(d.Ano) + "_" + DoisDigitos(d.Hora) + DoisDigitos(d.Minuto) + DoisDigitos(d.Segundo);
}

namespace {
// The n-th name for a base: ".csv", then "_2.csv", "_3.csv"...
std::string NomeNumerado(const std::string& base, int n) {
    return n == 1 ? base + ".csv" : base + "_" + std::to_string(n) + ".csv";
}
const char* Prefixo(bool ABackup) { return ABackup ? "Backup_Produtos_" : "Exportacao_Produtos_"; }
}  // namespace

std::string TDAOOrbelProduto::NomeArquivo(const std::string& ACaminhoBase, bool ABackup, TDateTime AMomento) {
    // A second export within the same second gets a name of its own: adding
    // to the earlier file would leave a CSV with two header lines.
    const std::string base = NomeBase(ACaminhoBase, Prefixo(ABackup), AMomento);
    std::string nome = NomeNumerado(base, 1);
    for (int n = 2; Existe(nome); ++n) nome = NomeNumerado(base, n);
    return nome;
}

std::string TDAOOrbelProduto::GravarExclusivo(const std::string& ACaminhoBase, const std::string& APrefixo,
                                              const std::function<void(const std::string&)>& escrever,
                                              TDateTime AMomento) {
    // Written under a temporary name of this run's own and given its final
    // name only when whole, without ever replacing a file: another run in the
    // same second (another database, another workstation on a shared folder)
    // keeps its file, and a file with a final name is always complete.
    FUltimoMomento = AMomento != 0 ? AMomento : FRelogio();
    const std::string base = NomeBase(ACaminhoBase, APrefixo, FUltimoMomento);
    // The temporary name is this run's own business: a failure of the file
    // names the file the operator would have found, with the system's reason.
    auto semTemporario = [&](const EInOutError& e) {
        const std::string mensagem = e.what();
        const auto motivo = mensagem.rfind("\": ");
        return EInOutError("Não foi possível gravar o arquivo \"" + base + ".csv\"" +
                           (motivo == std::string::npos ? std::string() : ": " + mensagem.substr(motivo + 3)));
    };
    std::filesystem::path temporario;
    try {
        temporario = CriarArquivoExclusivo(base + ".csv", ".parcial");
    } catch (const EInOutError& e) {
        throw semTemporario(e);
    }
    try {
        escrever(temporario.string());
        for (int n = 1;; ++n) {
            std::string nome = NomeNumerado(base, n);
            if (RenomearSemSubstituir(temporario, nome)) return nome;
        }
    } catch (const EInOutError& e) {
        std::error_code erro;
        std::filesystem::remove(temporario, erro);
        throw semTemporario(e);
    } catch (...) {
        std::error_code erro;
        std::filesystem::remove(temporario, erro);
        throw;
    }
}

TArquivoExportado TDAOOrbelProduto::ExportarProdutos(const std::string& ACaminhoBase, bool ABackup) {
    auto comando = Conexao().Preparar(ABackup ? SqlConsultarProdutos() : SqlConsultarProdutosParaGT());
    // Row by row from the server: the file is written as the rows come, and
    // counted as they are written, so the count is what the file holds.
    auto cursor = comando->AbrirEmSequencia({});
    TArquivoExportado r;
    r.Nome = GravarExclusivo(ACaminhoBase, Prefixo(ABackup), [&](const std::string& arquivo) {
        r.Produtos = GravarCsv(*cursor, arquivo, FormatSettings());
        cursor.reset();
    });
    return r;
}

std::string TDAOOrbelProduto::GravarArquivoCsv(const std::string& APrefixo,
                                               const std::function<void(TArquivoTextoAnsi&)>& escrever,
                                               TDateTime AMomento) {
    return GravarExclusivo(
        "", APrefixo,
        [&](const std::string& arquivo) {
            TArquivoTextoAnsi saida(arquivo, TArquivoTextoAnsi::Modo::Criar);
            escrever(saida);
            saida.Fechar();
        },
        AMomento);
}

namespace {

// Codes per query: within every server's limit on an IN list (Firebird 3
// takes 1,500 values), and few round trips for a whole shop.
constexpr size_t CodigosPorConsulta = 1000;

std::string SqlConsultarFiscais(size_t codigos, bool paraAtualizar, db::TDriver driver) {
    std::string sql = "select produtos.codigo, produtos.descricao";
    for (size_t k = 0; k + 1 < TDAOOrbelProduto::NomesAtualizacao().size(); ++k)
        sql += ", produtos." + TDAOOrbelProduto::NomesAtualizacao()[k];
    sql += " from produtos where produtos.codigo in (";
    for (size_t i = 0; i < codigos; ++i) sql += i ? ", :c" + std::to_string(i) : ":c0";
    sql += ")";
    // Firebird's snapshot makes a concurrent change fail the update itself.
    if (paraAtualizar && driver == db::TDriver::MySQL) sql += " for update";
    return sql;
}

}  // namespace

void TDAOOrbelProduto::ConsultarFiscais(const std::vector<int32_t>& ACodigos, bool paraAtualizar,
                                        const std::function<void(const db::TCursor&)>& aoLer) {
    if (ACodigos.empty()) return;
    db::TConexao& conexao = Conexao();
    if (ACodigos.size() >= TDAOOrbelProduto::CodigosParaLerTudo) {
        // A sheet of most of a shop's products: one pass over the table, as
        // the backup query makes, costs less than the lists, and the rows of
        // other codes are skipped here. No row is locked: the update locks
        // its own rows a moment later, and locking every product of the shop
        // would hold the ERP's other work on them until the commit.
        std::string sql = SqlConsultarFiscais(1, false, conexao.Driver());
        sql.erase(sql.find(" where "));
        // The comparison's codes come sorted: a copy of a million of them
        // would sit beside its packed rows.
        std::vector<int32_t> copia;
        const std::vector<int32_t>* ordenados = &ACodigos;
        if (!std::is_sorted(ACodigos.begin(), ACodigos.end())) {
            copia = ACodigos;
            std::sort(copia.begin(), copia.end());
            ordenados = &copia;
        }
        // Row by row from the server; `aoLer` runs no statement meanwhile.
        auto comando = conexao.Preparar(sql);
        auto cursor = comando->AbrirEmSequencia({});
        while (cursor->Proximo()) {
            const db::TValor& codigo = cursor->Valor(size_t{0});
            if (codigo.EhNulo() || !std::binary_search(ordenados->begin(), ordenados->end(), codigo.AsInteger()))
                continue;
            aoLer(*cursor);
        }
        return;
    }
    // One statement for the full chunks; the last chunk repeats its last code
    // to fill the same placeholders (a code matches its row once however
    // often the list names it).
    const size_t tamanho = std::min(CodigosPorConsulta, ACodigos.size());
    auto comando = conexao.Preparar(SqlConsultarFiscais(tamanho, paraAtualizar, conexao.Driver()));
    std::vector<std::string> nomes;
    for (size_t i = 0; i < tamanho; ++i) nomes.push_back("c" + std::to_string(i));
    for (size_t inicio = 0; inicio < ACodigos.size(); inicio += tamanho) {
        db::TParametros parametros;
        for (size_t i = 0; i < tamanho; ++i) {
            const size_t j = std::min(inicio + i, ACodigos.size() - 1);
            parametros.Definir(nomes[i], db::TValor(int64_t{ACodigos[j]}));
        }
        auto cursor = comando->Abrir(parametros);
        while (cursor->Proximo()) aoLer(*cursor);
    }
}

std::vector<db::TCampoInfo> TDAOOrbelProduto::CamposFiscais() {
    db::TConexao& conexao = Conexao();
    auto comando = conexao.Preparar(SqlConsultarFiscais(1, false, conexao.Driver()) + " and 1 = 0");
    auto cursor = comando->Abrir({{"c0", db::TValor(int64_t{0})}});
    const auto& campos = cursor->Campos();
    return std::vector<db::TCampoInfo>(campos.begin() + 2, campos.end());
}

std::vector<db::TValor> TDAOOrbelProduto::ConverterNoServidor(const std::vector<double>& AValores, int APrecisao,
                                                              int AEscala) {
    std::vector<db::TValor> r;
    if (AValores.empty()) return r;
    db::TConexao& conexao = Conexao();
    // Precision and scale are numbers the server reported, never outside text.
    const std::string tipo = "decimal(" + std::to_string(std::clamp(APrecisao, AEscala + 1, 18)) + "," +
                             std::to_string(std::clamp(AEscala, 0, 17)) + ")";
    constexpr size_t PorConsulta = 100;
    r.reserve(AValores.size());
    for (size_t inicio = 0; inicio < AValores.size(); inicio += PorConsulta) {
        const size_t fim = std::min(AValores.size(), inicio + PorConsulta);
        std::string sql = "select ";
        db::TParametros parametros;
        for (size_t i = inicio; i < fim; ++i) {
            const std::string nome = "v" + std::to_string(i - inicio);
            sql += (i > inicio ? ", cast(:" : "cast(:") + nome + " as " + tipo + ")";
            parametros.Definir(nome, db::TValor(AValores[i]));
        }
        if (conexao.Driver() == db::TDriver::Firebird) sql += " from rdb$database";
        auto cursor = conexao.Consultar(sql, parametros);
        if (!cursor->Proximo()) throw Exception("O servidor não converteu os valores");
        for (size_t i = 0; i < fim - inicio; ++i) r.push_back(cursor->Valor(i));
    }
    return r;
}

}  // namespace varelo
