// The technician's check on the real servers: a good ERP on each, and each
// way one can be wrong (connection refused, wrong password, a column missing
// or of a wrong type, no table produtos, a Varelo folder that takes no file).
#include "FalhaEsperada.h"
#include "PastaTemporaria.h"
#include "TestServers.h"
#include "controller/Controller.Aplicacao.h"
#include "controller/Controller.Verificacao.h"
#include "platform/db/PosseFirebird.h"
#include "util/Util.Provider.Criptografia.h"
#include "util/Util.VariaveisGlobais.h"

#include <gtest/gtest.h>

#include <clocale>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <stdlib.h>
#include <string>
#include <vector>
#ifdef _WIN32
#include <process.h>
#else
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace varelo {
namespace {

namespace fs = std::filesystem;
using teste::TServidor;

std::string Cifrar(const std::string& texto) { return UtilProviderCriptografia->Criptografa(texto); }

// A MariaDB pointer line to a database, user and password of the test's choice.
std::string ApontamentoMariaDB(const std::string& banco, const std::string& senha, int porta) {
    const auto& s = teste::ServidoresTeste();
    return "(" + Cifrar("127.0.0.1") + ")|" + Cifrar(s.UsuarioMariaDB) + "|{" + Cifrar(senha) + "}#" +
           Cifrar(std::to_string(porta)) + "#[" + Cifrar(banco) + "]";
}

// A Firebird pointer line with its password (kind 2) to a location.
std::string ApontamentoFirebird(const std::string& local, const std::string& senha) {
    return "{" + Cifrar(senha) + "}(" + Cifrar(local) + ")";
}

// A Firebird database of the test's own, with the ERP's character set,
// served by the test server under a path with accents; removed at the end.
class TBancoFirebirdProprio {
public:
    explicit TBancoFirebirdProprio(const fs::path& arquivo) : FArquivo(arquivo) {
        const std::string porta = std::to_string(teste::ServidoresTeste().PortaFirebird);
        fs::create_directories(arquivo.parent_path());
        FLocal = "127.0.0.1/" + porta + ":" + arquivo.string();
        const std::string& local = FLocal;
        using namespace Firebird;
        IMaster* master = fb_get_master_interface();
        const db::TReferencia<IStatus, db::TDescartar> statusProprio{master->getStatus()};
        ThrowStatusWrapper status(statusProprio.Get());
        const db::TReferencia<IProvider> provider{master->getDispatcher()};
        try {
            const db::TReferencia<IXpbBuilder, db::TDescartar> dpb{
                master->getUtilInterface()->getXpbBuilder(&status, IXpbBuilder::DPB, nullptr, 0)};
            dpb->insertTag(&status, isc_dpb_utf8_filename);
            dpb->insertString(&status, isc_dpb_user_name, teste::ServidoresTeste().UsuarioFirebird.c_str());
            dpb->insertString(&status, isc_dpb_password, teste::ServidoresTeste().SenhaFirebird.c_str());
            dpb->insertInt(&status, isc_dpb_sql_dialect, 3);
            dpb->insertString(&status, isc_dpb_set_db_charset, "WIN1252");
            db::TReferencia<IAttachment> banco{provider->createDatabase(
                &status, local.c_str(), dpb->getBufferLength(&status), dpb->getBuffer(&status))};
            banco.Encerrar([&](IAttachment* a) { a->detach(&status); });
        } catch (const FbException& e) {
            char texto[1024];
            master->getUtilInterface()->formatStatus(texto, sizeof texto, e.getStatus());
            throw std::runtime_error("createDatabase " + local + ": " + texto);
        }
    }
    ~TBancoFirebirdProprio() {
        std::error_code e;
        fs::remove(FArquivo, e);
    }
    // The location as a pointer line holds it: server/port:path.
    const std::string& Local() const { return FLocal; }
    std::unique_ptr<db::TConexao> Conectar() const {
        const auto& s = teste::ServidoresTeste();
        return db::TConexao::Abrir({"DriverID=FB", "Server=127.0.0.1/" + std::to_string(s.PortaFirebird),
                                    "Database=" + FArquivo.string(), "User_Name=" + s.UsuarioFirebird,
                                    "Password=" + s.SenhaFirebird});
    }

private:
    fs::path FArquivo;
    std::string FLocal;
};

// A MariaDB database of the test's own (the test user may create those named
// varelo_teste_*), dropped again at the end.
class TBancoMariaDBProprio {
public:
    TBancoMariaDBProprio() : FNome("varelo_teste_verificacao_" + std::to_string(::getpid())) {
        FAdmin = teste::Conectar(TServidor::MariaDB);
        FAdmin->Executar("drop database if exists " + FNome);
        FAdmin->Executar("create database " + FNome + " character set utf8mb4");
    }
    ~TBancoMariaDBProprio() {
        if (FAdmin) FAdmin->Executar("drop database if exists " + FNome);
    }
    const std::string& Nome() const { return FNome; }
    void Executar(const std::string& sql) {
        FAdmin->Executar("use " + FNome);
        FAdmin->Executar(sql);
    }

private:
    std::string FNome;
    std::unique_ptr<db::TConexao> FAdmin;
};

// The ERP's table as the ERP creates it, with what the case changes.
std::string TabelaProdutos(bool firebird, const std::string& semColuna, const std::string& colunaTrocada,
                           const std::string& tipoTrocado) {
    const char* numero = firebird ? "numeric(15,4)" : "decimal(15,4)";
    struct C {
        const char* nome;
        std::string tipo;
    };
    const std::vector<C> colunas = {{"codigo", "integer not null primary key"},
                                    {"codigo_barra", "varchar(20)"},
                                    {"descricao", "varchar(120)"},
                                    {"ativo", "varchar(5)"},
                                    {"codigoncm", "varchar(10)"},
                                    {"cest", "varchar(10)"},
                                    {"ipi", numero},
                                    {"situacao_tributariaipi", "varchar(5)"},
                                    {"cstentradapis", "varchar(5)"},
                                    {"cstentradacofins", "varchar(5)"},
                                    {"pis", "varchar(5)"},
                                    {"cofins", "varchar(5)"},
                                    {"perpis", numero},
                                    {"percofins", numero},
                                    {"cfopentrada", "varchar(5)"},
                                    {"cfop", "varchar(5)"},
                                    {"situacao_tributaria", "varchar(5)"},
                                    {"icms_saida", numero},
                                    {"reducao_base", numero},
                                    {"reducao_basest", numero},
                                    {"aliquotadapauta", numero},
                                    {"mvasubstituicao", numero},
                                    {"cbenef", "varchar(10)"},
                                    {"aliquotaicmdesoneracao", numero},
                                    {"perdiferimento", numero},
                                    {"pfundocombatepobreza", numero},
                                    {"pfcpst", numero}};
    std::string sql = "create table produtos (";
    bool primeira = true;
    for (const auto& c : colunas) {
        if (c.nome == semColuna) continue;
        sql += (primeira ? "" : ", ") + std::string(c.nome) + " " + (c.nome == colunaTrocada ? tipoTrocado : c.tipo);
        primeira = false;
    }
    return sql + ")";
}

class VerificacaoTest : public ::testing::TestWithParam<TServidor> {
protected:
    void SetUp() override {
        // The shops' locale, before the Firebird client's first attach fixes
        // the system's encoding of file names (a path with accents).
        FLocalidadeAnterior = std::setlocale(LC_ALL, nullptr);
        ASSERT_NE(std::setlocale(LC_ALL, "pt_BR.UTF-8"), nullptr) << "a localidade pt_BR.UTF-8 não está instalada";
        teste::InstalarInstalacaoDeTeste();
        erp = pasta / "erp";
        fs::create_directories(erp / "Varelo");
        ::setenv("KELMOW_DIR", erp.c_str(), 1);
        const auto& s = teste::ServidoresTeste();
        TConfiguracaoInstalacao c;
        c.ChaveCriptografia = teste::ChaveCriptografiaTeste;
        c.UsuarioFirebird = s.UsuarioFirebird;
        c.SenhaFirebird = s.SenhaFirebird;
        c.TempoLimiteConexao = 5;
        configuracao = c;
    }
    void TearDown() override {
        ::unsetenv("KELMOW_DIR");
        std::setlocale(LC_ALL, FLocalidadeAnterior.c_str());
    }

    bool Firebird() const { return GetParam() == TServidor::Firebird; }

    // kelmo.ini with the given databases, then the check of them all.
    TVerificacao Verificar(const std::vector<std::pair<std::string, std::string>>& bancos,
                           const std::string& soUm = {}) {
        std::string ini;
        // kelmo.ini is in the ANSI code page, as the ERP writes it.
        for (const auto& [nome, linha] : bancos) ini += "[" + nome + "]\r\n" + linha + "\r\n";
        teste::GravarBytes(erp / "kelmo.ini", ini);
        TModulosDeDados modulos(configuracao);
        TVerificacao v = ExecutarVerificacao(soUm);
        texto = TextoVerificacao(v);
        return v;
    }

    // The ERP of this test's own, with produtos as `sql` creates it (none when empty).
    std::string ApontamentoProprio(const std::string& sql) {
        const auto& s = teste::ServidoresTeste();
        if (Firebird()) {
            fbProprio.emplace(pasta / "Março" / "ERP Ação.FDB");
            if (!sql.empty()) fbProprio->Conectar()->Executar(sql);
            return ApontamentoFirebird(fbProprio->Local(), s.SenhaFirebird);
        }
        myProprio.emplace();
        if (!sql.empty()) myProprio->Executar(sql);
        return ApontamentoMariaDB(myProprio->Nome(), s.SenhaMariaDB, s.PortaMariaDB);
    }

    std::string FLocalidadeAnterior;
    teste::PastaTemporaria pasta;
    fs::path erp;
    TConfiguracaoInstalacao configuracao;
    std::string texto;
    std::optional<TBancoFirebirdProprio> fbProprio;
    std::optional<TBancoMariaDBProprio> myProprio;
};

bool Contem(const std::string& texto, const std::string& parte) { return texto.find(parte) != std::string::npos; }

TEST_P(VerificacaoTest, ErpBomPassaEmTudo) {
    const TVerificacao v =
        Verificar({{"LOJA A\xC7\xDA"
                    "CAR",
                    teste::Apontamento(GetParam())}});
    EXPECT_TRUE(v.Ok()) << texto;
    ASSERT_EQ(v.Bancos.size(), 1u);
    ASSERT_EQ(v.Bancos[0].Itens.size(), 3u) << texto;
    EXPECT_TRUE(Contem(texto, "Banco LOJA AÇÚCAR\n")) << texto;
    // The library by its full path, its width and the version it reports.
    const std::string cliente = Firebird() ? "libfbclient.so" : "libmariadb.so";
    EXPECT_TRUE(Contem(
        texto, "  [OK]    Biblioteca cliente do " + std::string(Firebird() ? "Firebird: /" : "MariaDB/MySQL: /")))
        << texto;
    EXPECT_TRUE(Contem(v.Bancos[0].Itens[0].Titulo, cliente)) << texto;
    EXPECT_TRUE(Contem(texto, "          64 bits, versão " + std::string(Firebird() ? "LI-V" : "3."))) << texto;
    EXPECT_TRUE(
        Contem(texto, Firebird() ? "  [OK]    Conexão aberta: Firebird 3." : "  [OK]    Conexão aberta: MariaDB "))
        << texto;
    EXPECT_TRUE(
        Contem(texto, "  [OK]    Tabela produtos: as 27 colunas que o Varelo usa existem, com tipos adequados\n"))
        << texto;
    EXPECT_TRUE(Contem(texto, Firebird() ? "          ipi                     numeric(15,4)    ok\n"
                                         : "          ipi                     decimal(15,4)    ok\n"))
        << texto;
    EXPECT_TRUE(Contem(texto, "          cbenef                  varchar(10)      ok\n")) << texto;
    EXPECT_TRUE(
        Contem(texto, "  [OK]    Pasta do Varelo: " + (erp / "Varelo").string() + " aceita a gravação dos backups\n"))
        << texto;
    EXPECT_TRUE(Contem(texto, "Verificação concluída: tudo certo com o banco e a pasta.\n")) << texto;
    // The test file was removed again.
    EXPECT_TRUE(fs::is_empty(erp / "Varelo"));
}

// Each way the connection fails is a finding with the server's own words; the
// table is then not looked at, and the other databases are still checked.
TEST_P(VerificacaoTest, ConexaoRecusadaOuSenhaErrada) {
    const auto& s = teste::ServidoresTeste();
    std::string senhaErrada, recusada;
    if (Firebird()) {
        senhaErrada = ApontamentoFirebird("127.0.0.1/" + std::to_string(s.PortaFirebird) + ":" + s.ArquivoFirebird,
                                          "SenhaErrada1");
        recusada = ApontamentoFirebird("127.0.0.1/1:" + s.ArquivoFirebird, s.SenhaFirebird);
    } else {
        senhaErrada = ApontamentoMariaDB(s.BancoMariaDB, "SenhaErrada1", s.PortaMariaDB);
        recusada = ApontamentoMariaDB(s.BancoMariaDB, s.SenhaMariaDB, 1);
    }
    const TVerificacao v =
        Verificar({{"SENHA ERRADA", senhaErrada}, {"RECUSADA", recusada}, {"BOM", teste::Apontamento(GetParam())}});
    EXPECT_FALSE(v.Ok()) << texto;
    ASSERT_EQ(v.Bancos.size(), 3u);
    for (size_t i : {0u, 1u}) {
        const auto& b = v.Bancos[i];
        ASSERT_EQ(b.Itens.size(), 2u) << texto;
        EXPECT_TRUE(b.Itens[0].Ok) << texto;
        EXPECT_FALSE(b.Itens[1].Ok) << texto;
        EXPECT_EQ(b.Itens[1].Titulo.rfind("Conexão: não abriu (servidor 127.0.0.1", 0), 0u) << texto;
        EXPECT_EQ(b.Itens[1].Detalhes.back(),
                  "Confira o apontamento no kelmo.ini, se o servidor está ligado e acessível desta máquina, e o "
                  "usuário e a senha");
    }
    const std::string senha = v.Bancos[0].Itens[1].Detalhes.front();
    EXPECT_TRUE(Firebird() ? Contem(senha, "user name and password are not defined") : Contem(senha, "Access denied"))
        << texto;
    EXPECT_FALSE(Contem(texto, "SenhaErrada1")) << "a senha nunca aparece";
    EXPECT_TRUE(v.Bancos[2].Ok()) << texto;
    EXPECT_TRUE(Contem(texto, "Verificação concluída com problemas: banco SENHA ERRADA, banco RECUSADA.\n")) << texto;
}

// A column missing and one of a type that cannot hold what Varelo writes
// (a rate in a whole-number column would lose its decimals).
TEST_P(VerificacaoTest, ColunaAusenteOuDeTipoErrado) {
    const TVerificacao v =
        Verificar({{"ERP", ApontamentoProprio(TabelaProdutos(Firebird(), "cest", "ipi", "integer"))}});
    EXPECT_FALSE(v.Ok()) << texto;
    ASSERT_EQ(v.Bancos[0].Itens.size(), 3u) << texto;
    EXPECT_TRUE(Contem(texto, "  [FALHA] Tabela produtos: 2 colunas com problema\n")) << texto;
    EXPECT_TRUE(Contem(texto, "          cest                    -                não existe\n")) << texto;
    EXPECT_TRUE(Contem(
        texto, Firebird()
                   ? "          ipi                     integer          precisa ser número com casas decimais\n"
                   : "          ipi                     int(11)          precisa ser número com casas decimais\n"))
        << texto;
    EXPECT_TRUE(Contem(texto, "          codigoncm               varchar(10)      ok\n")) << texto;
    EXPECT_TRUE(Contem(texto, "Verificação concluída com problemas: banco ERP.\n")) << texto;
}

// A text column holding numbers, and a key that is text.
TEST_P(VerificacaoTest, TextoOndeVaiNumero) {
    const TVerificacao v =
        Verificar({{"ERP", ApontamentoProprio(TabelaProdutos(Firebird(), "", "pfcpst", "varchar(10)"))}});
    EXPECT_FALSE(v.Ok()) << texto;
    EXPECT_TRUE(Contem(texto, "  [FALHA] Tabela produtos: 1 coluna com problema\n")) << texto;
    EXPECT_TRUE(
        Contem(texto, "          pfcpst                  varchar(10)      precisa ser número com casas decimais\n"))
        << texto;
}

TEST_P(VerificacaoTest, TabelaAusente) {
    const TVerificacao v = Verificar({{"VAZIO", ApontamentoProprio("")}});
    EXPECT_FALSE(v.Ok()) << texto;
    EXPECT_TRUE(Contem(texto, "  [OK]    Conexão aberta: ")) << texto;
    EXPECT_TRUE(Contem(texto, "  [FALHA] Tabela produtos: não existe neste banco\n")) << texto;
}

// --banco checks one database only; a name kelmo.ini lacks is a failure
// that lists the names it has.
TEST_P(VerificacaoTest, SoOBancoPedido) {
    const TVerificacao v =
        Verificar({{"OUTRO", ApontamentoMariaDB("nenhum", "x", 1)}, {"ESTE", teste::Apontamento(GetParam())}}, "ESTE");
    ASSERT_EQ(v.Bancos.size(), 1u);
    EXPECT_EQ(v.Bancos[0].Nome, "ESTE");
    EXPECT_TRUE(v.Ok()) << texto;
    const auto falha = teste::FalhaDe<Exception>([&] { Verificar({{"ESTE", teste::Apontamento(GetParam())}}, "X"); });
    EXPECT_EQ(falha.Mensagem, "Banco \"X\" não encontrado no kelmo.ini. Bancos disponíveis: ESTE");
}

// A pointer line enciphered under another key (here a port that is no
// number, a path with a control character) is named by its own database, and
// the check leaves the database chosen in the windows as it was: the check
// runs on a worker while that window lives.
TEST_P(VerificacaoTest, ApontamentoDeOutraChaveNomeiaOBancoENaoMexeNoEscolhido) {
    const auto& s = teste::ServidoresTeste();
    const std::string ilegivel =
        Firebird() ? "{" + Cifrar(s.SenhaFirebird) + "}(" + Cifrar("127.0.0.1:/dados/a\x01b.fdb") + ")"
                   : "(" + Cifrar("127.0.0.1") + ")|" + Cifrar(s.UsuarioMariaDB) + "|{" + Cifrar(s.SenhaMariaDB) +
                         "}#" + Cifrar("porta") + "#[" + Cifrar(s.BancoMariaDB) + "]";
    // Before the modules: the test's pointer line comes from the test's own cipher.
    const std::string escolhido = teste::Apontamento(GetParam());
    teste::GravarBytes(erp / "kelmo.ini", "[CHAVE TROCADA]\r\n" + ilegivel + "\r\n");
    TModulosDeDados modulos(configuracao);
    BancoSelecionado = "DA JANELA";
    ApontamentoSelecionado = escolhido;
    const TVerificacao v = ExecutarVerificacao({});
    texto = TextoVerificacao(v);
    EXPECT_FALSE(v.Ok()) << texto;
    EXPECT_TRUE(Contem(texto, "O apontamento do banco \"CHAVE TROCADA\" no kelmo.ini não pôde ser lido")) << texto;
    EXPECT_EQ(BancoSelecionado, "DA JANELA");
    EXPECT_EQ(ApontamentoSelecionado, escolhido);
    BancoSelecionado.clear();
    ApontamentoSelecionado.clear();
}

INSTANTIATE_TEST_SUITE_P(Servidores, VerificacaoTest, teste::Servidores(), teste::NomeServidor);

#ifndef _WIN32
// The folder: missing, or there but refusing new files (checked as an
// account without the right, as an operator would be). On Windows the ERP
// folder is always C:\kelmow.
TEST(VerificacaoPasta, AusenteOuSemDireitoDeGravar) {
    teste::PastaTemporaria pasta;
    const fs::path erp = pasta / "erp";
    fs::create_directories(erp);
    ::setenv("KELMOW_DIR", erp.c_str(), 1);
    TItemVerificacao item = VerificarPastaDoVarelo();
    EXPECT_FALSE(item.Ok);
    EXPECT_EQ(item.Titulo, "Pasta do Varelo: " + (erp / "Varelo").string() + " não existe");

    fs::create_directories(erp / "Varelo");
    fs::permissions(pasta.Caminho(), fs::perms::owner_all | fs::perms::others_exec | fs::perms::group_exec);
    fs::permissions(erp, fs::perms::owner_all | fs::perms::others_exec | fs::perms::group_exec);
    fs::permissions(erp / "Varelo", fs::perms::owner_read | fs::perms::owner_exec | fs::perms::others_read |
                                        fs::perms::others_exec | fs::perms::group_read | fs::perms::group_exec);
    if (::geteuid() == 0) {
        // The superuser writes everywhere: the check runs in a child process
        // under the account that has no rights.
        int canal[2];
        ASSERT_EQ(::pipe(canal), 0);
        const pid_t filho = ::fork();
        ASSERT_GE(filho, 0);
        if (filho == 0) {
            ::close(canal[0]);
            if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(3);
            const TItemVerificacao r = VerificarPastaDoVarelo();
            const std::string resposta =
                (r.Ok ? "1" : "0") + r.Titulo + "\n" + (r.Detalhes.empty() ? "" : r.Detalhes[0]);
            if (::write(canal[1], resposta.data(), resposta.size()) < 0) ::_exit(4);
            ::_exit(0);
        }
        ::close(canal[1]);
        std::string resposta;
        char bloco[512];
        for (ssize_t n; (n = ::read(canal[0], bloco, sizeof bloco)) > 0;)
            resposta.append(bloco, static_cast<size_t>(n));
        ::close(canal[0]);
        int estado = 0;
        ::waitpid(filho, &estado, 0);
        ASSERT_TRUE(WIFEXITED(estado) && WEXITSTATUS(estado) == 0) << estado;
        item.Ok = resposta.substr(0, 1) == "1";
        const size_t fim = resposta.find('\n');
        item.Titulo = resposta.substr(1, fim - 1);
        item.Detalhes = {resposta.substr(fim + 1)};
    } else {
        item = VerificarPastaDoVarelo();
    }
    EXPECT_FALSE(item.Ok);
    EXPECT_EQ(item.Titulo, "Pasta do Varelo: " + (erp / "Varelo").string() + " não aceita gravação");
    EXPECT_TRUE(Contem(item.Detalhes.at(0), "Permission denied") || Contem(item.Detalhes.at(0), "Permissão negada"))
        << item.Detalhes.at(0);
    fs::permissions(erp / "Varelo", fs::perms::owner_all);
    ::unsetenv("KELMOW_DIR");
}
#endif

}  // namespace
}  // namespace varelo
