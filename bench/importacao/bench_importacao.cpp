// Helper of the end-to-end import benchmark (bench/importacao/run):
//
//   bench_importacao kelmo KELMO_INI CHAVE MARIADB_PORTA MARIADB_BANCO FIREBIRD_PORTA FIREBIRD_ARQUIVO
//       writes the ERP's kelmo.ini with two databases, "BENCH MARIADB" and
//       "BENCH FIREBIRD" (test-only credentials of scripts/test-servers).
//   bench_importacao xml ARQ.xlsx
//       floor of reading: inflates the worksheet part and runs expat over it
//       with empty handlers (no conversion).
//   bench_importacao consulta mariadb|firebird PORTA BANCO
//       the backup query alone: every row of the backup select read through
//       the module's connection layer, nothing written.
//   bench_importacao firebird-carga PORTA BANCO ARQ.tsv
//       the fastest client-side update measured on Firebird without the
//       module: the rows in EXECUTE BLOCK literal batches into a staging
//       table, then one MERGE into produtos, in one transaction.
//   bench_importacao firebird-bloco PORTA BANCO ARQ.tsv
//       the same rows packed as text into one parameter of a prepared
//       EXECUTE BLOCK that splits them and updates each product by its key.
//   bench_importacao etapas BANCO USUARIO SENHA PLANILHA CHAVE
//       the import's own calls one by one, timed: connect and log in, backup,
//       read + map + convert (one pass as the sheet streams in), compare,
//       update (KELMOW_DIR names the ERP folder), each
//       followed by the memory held (rss_) and the peak so far (hwm_), in MB.
//   bench_importacao leitura PLANILHA
//       the sheet read, mapped and converted as it streams in, alone (no
//       database): its time, the memory held after it and the peak, and the
//       bytes of the packed rows.
//   bench_importacao operacao previa|importar|restaurar BANCO USUARIO SENHA ARQUIVO CHAVE
//       one whole operation as the command line runs it (ExecutarPreviaImportacao,
//       ExecutarImportacao, ExecutarRestauracao of the backup ARQUIVO), timed
//       after the login ("operacao_<tipo>"); importar then writes a backup of
//       what it left and prints its name ("backup_depois" on standard error),
//       the file a later restore puts back.
//
// Every timed mode prints "nome segundos" lines on standard output.
#include "PisoXml.h"
#include "controller/Controller.Aplicacao.h"
#include "controller/Controller.Comparacao.Calculo.h"
#include "controller/Controller.Importacao.Sequencia.h"
#include "controller/Controller.Login.h"
#include "controller/Controller.Operacoes.h"
#include "controller/Controller.Orbel.Produto.h"
#include "dao/DAO.Orbel.Produto.h"
#include "model/Model.Orbel.Usuario.h"
#include "platform/db/Conexao.h"
#include "util/KaCriptografa.h"
#include "util/Util.VariaveisGlobais.h"

#include <fmt/format.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using Relogio = std::chrono::steady_clock;

double Segundos(Relogio::time_point inicio) { return std::chrono::duration<double>(Relogio::now() - inicio).count(); }

void Mostrar(const char* nome, double s) { std::printf("%s %.3f\n", nome, s); }

// A line of /proc/self/status in MB (VmRSS: now; VmHWM: the peak so far).
double MemoriaMB(const char* chave) {
    std::ifstream f("/proc/self/status");
    std::string l;
    while (std::getline(f, l))
        if (l.rfind(chave, 0) == 0) return std::atof(l.c_str() + std::strlen(chave)) / 1024.0;
    return 0;
}

// After a step of the import: its time, then the memory held and the peak.
void MostrarEtapa(const char* nome, double s) {
    Mostrar(nome, s);
    std::printf("rss_%s %.0f\nhwm_%s %.0f\n", nome, MemoriaMB("VmRSS:"), nome, MemoriaMB("VmHWM:"));
}

constexpr const char* kSenhaMariaDB = "TesteVarelo1";  // test-only, as in scripts/test-servers
constexpr const char* kSenhaFirebird = "TesteFb1";

std::vector<std::string> Parametros(const std::string& qual, const std::string& porta, const std::string& banco) {
    if (qual == "mariadb")
        return {"DriverID=MySQL",         "Server=127.0.0.1",
                "User_Name=varelo_teste", std::string("Password=") + kSenhaMariaDB,
                "Port=" + porta,          "Database=" + banco};
    return {"DriverID=FB",   "Server=127.0.0.1", "User_Name=SYSDBA", std::string("Password=") + kSenhaFirebird,
            "Port=" + porta, "Database=" + banco};
}

int Kelmo(char** a) {
    varelo::TKaCriptografa cifra;
    cifra.SetKey(a[1]);
    auto c = [&](const std::string& t) { return cifra.TextToCriptoHex(t); };
    std::ofstream f(a[0], std::ios::binary);
    f << "[BENCH MARIADB]\r\n"
      << "(" << c("127.0.0.1") << ")|" << c("varelo_teste") << "|{" << c(kSenhaMariaDB) << "}#" << c(a[2]) << "#["
      << c(a[3]) << "]\r\n"
      << "[BENCH FIREBIRD]\r\n"
      << "{" << c(kSenhaFirebird) << "}(" << c(std::string("127.0.0.1/") + a[4] + ":" + a[5]) << ")\r\n";
    return f ? 0 : 1;
}

int Xml(const char* arquivo) {
    const auto inicio = Relogio::now();
    const size_t elementos = SomenteInflarEParsear(arquivo);
    Mostrar("xml", Segundos(inicio));
    std::fprintf(stderr, "xml: %zu elementos\n", elementos);
    return 0;
}

int Consulta(const std::string& qual, const std::string& porta, const std::string& banco) {
    auto conexao = varelo::db::TConexao::Abrir(Parametros(qual, porta, banco));
    const auto inicio = Relogio::now();
    auto cursor = conexao->Consultar(varelo::TDAOOrbelProduto::SqlConsultarProdutos());
    size_t linhas = 0, colunas = cursor->Campos().size();
    while (cursor->Proximo()) ++linhas;
    cursor.reset();
    Mostrar("consulta", Segundos(inicio));
    std::fprintf(stderr, "consulta: %zu linhas x %zu colunas\n", linhas, colunas);
    return 0;
}

// The TSV's columns, in order: codigo and the 23 updated columns.
const std::vector<std::string> kColunas = {"codigo",
                                           "codigoncm",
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
                                           "pfcpst"};
// Whether each column is text (quoted in the literals).
const std::vector<bool> kTexto = {false, true, true,  false, true,  true,  true,  true, true,  false, false, true,
                                  true,  true, false, false, false, false, false, true, false, false, false, false};

int FirebirdCarga(const std::string& porta, const std::string& banco, const std::string& tsv) {
    std::vector<std::vector<std::string>> linhas;
    {
        std::ifstream f(tsv);
        std::string l;
        while (std::getline(f, l)) {
            std::vector<std::string> campos;
            std::stringstream s(l);
            std::string c;
            while (std::getline(s, c, '\t')) campos.push_back(c);
            while (campos.size() < kColunas.size()) campos.emplace_back();
            linhas.push_back(std::move(campos));
        }
    }
    auto conexao = varelo::db::TConexao::Abrir(Parametros("firebird", porta, banco));
    const auto inicio = Relogio::now();
    conexao->IniciarTransacao();
    conexao->Executar("delete from carga");
    std::string colunas;
    for (const auto& c : kColunas) colunas += (colunas.empty() ? "" : ",") + c;
    const std::string insercao = "insert into carga (" + colunas + ") values (";
    std::string bloco;
    size_t lotes = 0;
    auto enviar = [&] {
        if (bloco.empty()) return;
        conexao->Executar("execute block as begin\n" + bloco + "end");
        bloco.clear();
        ++lotes;
    };
    for (const auto& campos : linhas) {
        std::string l = insercao;
        for (size_t k = 0; k < kColunas.size(); ++k) {
            if (k) l += ',';
            if (kTexto[k]) {
                l += '\'' + campos[k] + '\'';  // the generated values hold no quote
            } else {
                l += campos[k].empty() ? "0" : campos[k];
            }
        }
        l += ");\n";
        // A statement's text is at most 64 KB on Firebird 3.
        if (bloco.size() + l.size() > 60000) enviar();
        bloco += l;
    }
    enviar();
    const double carga = Segundos(inicio);
    const auto inicioMerge = Relogio::now();
    std::string atribuicoes;
    for (size_t k = 1; k < kColunas.size(); ++k)
        atribuicoes += (k > 1 ? ", " : "") + kColunas[k] + " = c." + kColunas[k];
    const int64_t atualizados = conexao->Executar(
        "merge into produtos p using carga c on p.codigo = c.codigo when matched then update set " + atribuicoes);
    conexao->Executar("delete from carga");
    conexao->Commit();
    const double merge = Segundos(inicioMerge);
    Mostrar("carga", carga);
    Mostrar("merge", merge);
    std::fprintf(stderr, "firebird-carga: %zu linhas em %zu blocos, %lld produtos atualizados\n", linhas.size(), lotes,
                 static_cast<long long>(atualizados));
    return 0;
}

// The rows packed as text (tab between fields, newline after each row) into
// one VARCHAR parameter of a prepared EXECUTE BLOCK that splits them and
// updates each product by its key: one round trip per ~4 KB of rows (a
// larger text costs more in the string functions than the round trips save).
int FirebirdBloco(const std::string& porta, const std::string& banco, const std::string& tsv) {
    std::vector<std::string> lotes;
    {
        std::ifstream f(tsv);
        std::string l, lote;
        while (std::getline(f, l)) {
            if (lote.size() + l.size() + 1 > 3900) lotes.push_back(std::move(lote)), lote.clear();
            lote += l;
            lote += '\n';
        }
        if (!lote.empty()) lotes.push_back(std::move(lote));
    }
    std::string declaracoes, separacao, atribuicoes;
    for (size_t k = 0; k < kColunas.size(); ++k) {
        const std::string v = "v" + std::to_string(k);
        const char* tipo = k == 0 ? "integer" : (kTexto[k] ? "varchar(10) character set win1252" : "numeric(15,4)");
        declaracoes += fmt::format("declare {} {};\n", v, tipo);
        separacao += fmt::format("q = position(ascii_char({}), t, p); {} = substring(t from p for q - p); p = q + 1;\n",
                                 k + 1 == kColunas.size() ? 10 : 9, v);
        if (k) atribuicoes += fmt::format("{}{} = : {}", k > 1 ? ", " : "", kColunas[k], v);
    }
    const std::string sql =
        "execute block (t varchar(4000) character set win1252 = :dados) as\n"
        "declare p integer; declare q integer; declare n integer;\n" +
        declaracoes + "begin\n p = 1; n = char_length(t);\n while (p <= n) do begin\n" + separacao +
        "  update produtos set " + atribuicoes + " where codigo = : v0;\n end\nend";
    auto conexao = varelo::db::TConexao::Abrir(Parametros("firebird", porta, banco));
    const auto inicio = Relogio::now();
    conexao->IniciarTransacao();
    auto comando = conexao->Preparar(sql);
    for (const auto& lote : lotes) comando->Executar({{"dados", lote}});
    conexao->Commit();
    Mostrar("bloco", Segundos(inicio));
    std::fprintf(stderr, "firebird-bloco: %zu execuções\n", lotes.size());
    return 0;
}

varelo::TConfiguracaoInstalacao Configuracao(const std::string& chave) {
    varelo::TConfiguracaoInstalacao configuracao;
    configuracao.ChaveCriptografia = chave;
    configuracao.UsuarioFirebird = "SYSDBA";
    configuracao.SenhaFirebird = kSenhaFirebird;
    return configuracao;
}

// The pointer line of the chosen database, as the command line finds it.
void EscolherBanco(const std::string& banco) {
    std::ifstream kelmo(std::string(std::getenv("KELMOW_DIR")) + "/kelmo.ini");
    std::string l;
    bool achou = false;
    while (std::getline(kelmo, l)) {
        if (!l.empty() && l.back() == '\r') l.pop_back();
        if (achou) {
            varelo::ApontamentoSelecionado = l;
            return;
        }
        achou = l == "[" + banco + "]";
    }
}

int Operacao(const std::string& tipo, const std::string& banco, const std::string& usuario, const std::string& senha,
             const std::string& arquivo, const std::string& chave) {
    using namespace varelo;
    TModulosDeDados modulos(Configuracao(chave));
    EscolherBanco(banco);
    const auto login = TControllerLogin::New();
    if (!login->Validar(usuario, senha)) throw std::runtime_error("login recusado");
    login->Usuario().SetLojaSelecionada(0);
    UsuarioLogado = &login->Usuario();
    const auto inicio = Relogio::now();
    std::shared_ptr<const TComparacao> c;
    if (tipo == "previa") {
        c = ExecutarPreviaImportacao(arquivo, {}).Comparacao;
    } else if (tipo == "importar") {
        c = ExecutarImportacao(arquivo, TOpcoesOperacao{}).Comparacao;
    } else if (tipo == "restaurar") {
        c = ExecutarRestauracao(arquivo, {}).Comparacao;
    } else {
        throw std::runtime_error("operação desconhecida: " + tipo);
    }
    Mostrar(("operacao_" + tipo).c_str(), Segundos(inicio));
    std::printf("operacao_%s_hwm %.0f\n", tipo.c_str(), MemoriaMB("VmHWM:"));
    std::fprintf(stderr, "%s: %zu linhas, %zu produtos alterados, %zu iguais, %zu não encontrados\n", tipo.c_str(),
                 c->LinhasLidas, c->ProdutosAlterados, c->ProdutosIguais, c->CodigosNaoEncontrados.size());
    if (tipo == "importar")
        std::fprintf(stderr, "backup_depois %s\n",
                     TControllerOrbelProduto::New()->ExportarProdutos("", true)->UltimoArquivo().c_str());
    UsuarioLogado = nullptr;
    return 0;
}

int Etapas(const std::string& banco, const std::string& usuario, const std::string& senha, const std::string& planilha,
           const std::string& chave) {
    using namespace varelo;
    TModulosDeDados modulos(Configuracao(chave));

    EscolherBanco(banco);
    auto inicio = Relogio::now();
    const auto login = TControllerLogin::New();
    if (!login->Validar(usuario, senha)) throw std::runtime_error("login recusado");
    login->Usuario().SetLojaSelecionada(0);
    UsuarioLogado = &login->Usuario();
    MostrarEtapa("login", Segundos(inicio));

    inicio = Relogio::now();
    const std::string backup = TControllerOrbelProduto::New()->ExportarProdutos("", true)->UltimoArquivo();
    MostrarEtapa("backup", Segundos(inicio));

    // The sheet streams in: it is read, mapped and converted line by line in
    // one pass, so that the three are one step.
    inicio = Relogio::now();
    const TPlanilhaConvertida convertida = LerEConverterPlanilha(planilha);
    MostrarEtapa("leitura", Segundos(inicio));

    inicio = Relogio::now();
    const TComparacao comparacao = CompararComProdutos(convertida.Linhas, convertida.Origem, false);
    MostrarEtapa("comparacao", Segundos(inicio));

    inicio = Relogio::now();
    DAOOrbelProduto->AtualizarValores(convertida.Linhas);
    MostrarEtapa("atualizacao", Segundos(inicio));
    std::fprintf(stderr, "etapas: %zu produtos gravados (%zu alterados, %zu bytes compactos); backup %s\n",
                 convertida.Linhas.Tamanho(), comparacao.ProdutosAlterados, convertida.Linhas.Bytes(), backup.c_str());
    UsuarioLogado = nullptr;
    return 0;
}

}  // namespace

int Leitura(const std::string& planilha) {
    using namespace varelo;
    DefinirFormatSettings(TFormatSettings::Brasileiro());
    const auto inicio = Relogio::now();
    const TPlanilhaConvertida convertida = LerEConverterPlanilha(planilha);
    MostrarEtapa("leitura", Segundos(inicio));
    std::printf("linhas_compactas_mb %.1f\nlinhas %zu\n", static_cast<double>(convertida.Linhas.Bytes()) / 1048576.0,
                convertida.Linhas.Tamanho());
    return 0;
}

int main(int argc, char** argv) {
    try {
        const std::string modo = argc > 1 ? argv[1] : "";
        if (modo == "kelmo" && argc == 8) return Kelmo(argv + 2);
        if (modo == "xml" && argc == 3) return Xml(argv[2]);
        if (modo == "consulta" && argc == 5) return Consulta(argv[2], argv[3], argv[4]);
        if (modo == "firebird-carga" && argc == 5) return FirebirdCarga(argv[2], argv[3], argv[4]);
        if (modo == "firebird-bloco" && argc == 5) return FirebirdBloco(argv[2], argv[3], argv[4]);
        if (modo == "leitura" && argc == 3) return Leitura(argv[2]);
        if (modo == "etapas" && argc == 7) return Etapas(argv[2], argv[3], argv[4], argv[5], argv[6]);
        if (modo == "operacao" && argc == 8) return Operacao(argv[2], argv[3], argv[4], argv[5], argv[6], argv[7]);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_importacao: %s\n", e.what());
        return 1;
    }
    std::fprintf(stderr, "uso: veja o comentário no início de bench/importacao/bench_importacao.cpp\n");
    return 2;
}
