// The database layer against the real test servers (scripts/test-servers).
#include "platform/db/Conexao.h"

#include "FalhaEsperada.h"
#include "PastaTemporaria.h"
#include "TestServers.h"
#include "platform/Text.h"

#include <gtest/gtest.h>

#include <clocale>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <type_traits>

using namespace varelo;
using namespace varelo::db;
using varelo::teste::ServidoresTeste;

namespace {

using teste::TServidor;

class ConexaoTest : public ::testing::TestWithParam<TServidor> {
protected:
    void SetUp() override { FConexao = teste::Conectar(GetParam()); }
    bool Firebird() const { return GetParam() == TServidor::Firebird; }
    std::string DescricaoProduto(int codigo) {
        auto c = FConexao->Consultar("select descricao from produtos where codigo = :c", {{"c", codigo}});
        EXPECT_TRUE(c->Proximo());
        return c->AsString("descricao");
    }
    std::unique_ptr<TConexao> FConexao;
};

TEST_P(ConexaoTest, ColunasComNomeETipoDoServidor_ENuloDistinto) {
    auto c = FConexao->Consultar(
        "select codigo, nome, fantasia, crt, coalesce(crt, 0) as crt0 from lojas where codigo = :codigo",
        {{"CODIGO", 2}});
    ASSERT_EQ(c->Campos().size(), 5u);
    EXPECT_EQ(c->Campos()[0].Nome, Firebird() ? "CODIGO" : "codigo");
    EXPECT_EQ(c->Campos()[4].Nome, Firebird() ? "CRT0" : "crt0");
    EXPECT_EQ(c->Campos()[0].Tipo, TTipoCampo::Inteiro);
    EXPECT_EQ(c->Campos()[1].Tipo, TTipoCampo::Texto);
    ASSERT_TRUE(c->Proximo());
    EXPECT_EQ(c->AsInteger("codigo"), 2);
    EXPECT_EQ(c->AsString("Nome"), "LOJA SÃO JOSÉ");
    EXPECT_TRUE(c->Valor("fantasia").EhNulo());
    EXPECT_TRUE(c->Valor("crt").EhNulo());
    EXPECT_THROW((void)c->AsString("fantasia"), EConvertError);
    EXPECT_THROW((void)c->AsInteger("crt"), EConvertError);
    EXPECT_EQ(c->AsInteger("crt0"), 0);
    EXPECT_FALSE(c->Proximo());
    EXPECT_THROW((void)c->Valor("naoexiste"), EFDException);
}

TEST_P(ConexaoTest, DecimalEhExatoComEscala) {
    auto c = FConexao->Consultar("select ipi, perpis from produtos where codigo = 2");
    ASSERT_EQ(c->Campos()[0].Tipo, TTipoCampo::Decimal);
    EXPECT_EQ(c->Campos()[0].Escala, 4);
    EXPECT_GE(c->Campos()[0].Precisao, 15);
    ASSERT_TRUE(c->Proximo());
    EXPECT_EQ(c->Valor("ipi").AsString(), "12.5000");
    EXPECT_DOUBLE_EQ(c->AsFloat("ipi"), 12.5);
}

TEST_P(ConexaoTest, ValoresSaoLigados_NuncaEmendadosNoTexto) {
    auto c = FConexao->Consultar("select codigo from vendedor where nome = :usuario and senha = :senha",
                                 {{"usuario", "ADMIN"}, {"senha", "x' or '1'='1"}});
    EXPECT_FALSE(c->Proximo());
    auto d = FConexao->Consultar("select codigo from vendedor where nome = :usuario and senha = :senha",
                                 {{"usuario", "ADMIN"}, {"senha", "senha1"}});
    ASSERT_TRUE(d->Proximo());
    EXPECT_EQ(d->AsInteger("codigo"), 1);
}

TEST_P(ConexaoTest, TextoComAcentosIdaEVolta_ERollbackDesfaz) {
    const std::string original = DescricaoProduto(1);
    FConexao->IniciarTransacao();
    EXPECT_TRUE(FConexao->EmTransacao());
    EXPECT_EQ(FConexao->Executar("update produtos set descricao = :d where codigo = :c",
                                 {{"d", "ÇÃO é ñ ü € “x”"}, {"c", 1}}),
              1);
    EXPECT_EQ(DescricaoProduto(1), "ÇÃO é ñ ü € “x”");
    FConexao->Rollback();
    EXPECT_FALSE(FConexao->EmTransacao());
    EXPECT_EQ(DescricaoProduto(1), original);
}

TEST_P(ConexaoTest, CommitGrava) {
    const std::string original = DescricaoProduto(5);
    FConexao->IniciarTransacao();
    FConexao->Executar("update produtos set descricao = :d where codigo = 5", {{"d", "GRAVADO"}});
    FConexao->Commit();
    auto outra = teste::Conectar(GetParam());
    auto c = outra->Consultar("select descricao from produtos where codigo = 5");
    ASSERT_TRUE(c->Proximo());
    EXPECT_EQ(c->AsString("descricao"), "GRAVADO");
    c.reset();
    FConexao->Executar("update produtos set descricao = :d where codigo = 5", {{"d", original}});
}

// The transaction guard: only Commit keeps the work; every other way out of
// its scope, a throw included, rolls it back and lets the throw through.
TEST_P(ConexaoTest, GuardaDaTransacaoDesfazOQueNaoFoiGravado) {
    // A product no other test of this program writes: they run in parallel.
    const std::string original = DescricaoProduto(3);
    const struct {
        const char* Caso;
        bool Gravar, Lancar;
    } casos[] = {
        {"Commit grava", true, false},
        {"sem Commit desfaz", false, false},
        {"uma falha antes do Commit desfaz e passa adiante", true, true},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.Caso);
        std::optional<std::string> falha;
        try {
            TTransacao transacao(*FConexao);
            EXPECT_TRUE(FConexao->EmTransacao());
            FConexao->Executar("update produtos set descricao = :d where codigo = 3", {{"d", "NA GUARDA"}});
            if (c.Lancar) throw std::runtime_error("a causa");
            if (c.Gravar) transacao.Commit();
        } catch (const std::runtime_error& e) {
            falha = e.what();
        }
        EXPECT_EQ(falha, c.Lancar ? std::optional<std::string>("a causa") : std::nullopt);
        EXPECT_FALSE(FConexao->EmTransacao());
        auto outra = teste::Conectar(GetParam());
        auto d = outra->Consultar("select descricao from produtos where codigo = 3");
        ASSERT_TRUE(d->Proximo());
        EXPECT_EQ(d->AsString("descricao"), c.Gravar && !c.Lancar ? "NA GUARDA" : original);
        d.reset();
        FConexao->Executar("update produtos set descricao = :d where codigo = 3", {{"d", original}});
    }

    // A transaction already open is another's: the guard refuses to start
    // and leaves it alone.
    TTransacao aberta(*FConexao);
    EXPECT_THROW(TTransacao{*FConexao}, EFDException);
    EXPECT_TRUE(FConexao->EmTransacao());
}

// One owner each: a copy would free the server's session, statement or rows twice.
static_assert(!std::is_copy_constructible_v<TConexao> && !std::is_copy_assignable_v<TConexao>);
static_assert(!std::is_copy_constructible_v<TComando> && !std::is_copy_assignable_v<TComando>);
static_assert(!std::is_copy_constructible_v<TCursor> && !std::is_copy_assignable_v<TCursor>);
static_assert(!std::is_copy_constructible_v<TTransacao> && !std::is_copy_assignable_v<TTransacao>);

TEST_P(ConexaoTest, ArrayExecutaCadaLinhaEmOrdem_ComNulosETiposMistos) {
    auto cmd = FConexao->Preparar("update produtos set cest = :cest, ipi = :IPI where codigo = :codigo");
    TArrayParametros linhas({"codigo", "cest", "ipi"}, 4);
    linhas.Valor(0, "codigo") = 1;
    linhas.Valor(0, "cest") = "1111111";
    linhas.Valor(0, "ipi") = 1.5;
    linhas.Valor(1, "codigo") = 999;  // no such product: changes nothing
    linhas.Valor(1, "cest") = "x";
    linhas.Valor(1, "ipi") = 0.0;
    linhas.Valor(2, "codigo") = 4;
    linhas.Valor(2, "cest") = "";  // empty text, not NULL
    linhas.Valor(2, "ipi") = TValor(TDecimal{7, 1});
    linhas.Valor(3, "codigo") = 1;  // same product again: the later row wins
    linhas.Valor(3, "cest") = TValor();
    linhas.Valor(3, "ipi") = 2.25;
    {
        TTransacao transacao(*FConexao);  // never committed: the rows are put back
        EXPECT_EQ(cmd->ExecutarArray(linhas), 3);
        auto c = FConexao->Consultar("select codigo, cest, ipi from produtos where codigo in (1, 4) order by codigo");
        ASSERT_TRUE(c->Proximo());
        EXPECT_TRUE(c->Valor("cest").EhNulo());
        EXPECT_EQ(c->Valor("ipi").AsString(), "2.2500");
        ASSERT_TRUE(c->Proximo());
        EXPECT_FALSE(c->Valor("cest").EhNulo());
        EXPECT_EQ(c->AsString("cest"), "");
        EXPECT_EQ(c->Valor("ipi").AsString(), "0.7000");
    }
    auto d = FConexao->Consultar("select cest from produtos where codigo = 4");
    ASSERT_TRUE(d->Proximo());
    EXPECT_EQ(d->AsString("cest"), "1100500");
}

TEST_P(ConexaoTest, ArrayVazioNaoFazNada) {
    auto cmd = FConexao->Preparar("update produtos set cest = :cest where codigo = :codigo");
    TArrayParametros linhas({"codigo", "cest"});
    EXPECT_EQ(cmd->ExecutarArray(linhas), 0);
    TArrayParametros faltando({"codigo"}, 1);
    EXPECT_THROW(cmd->ExecutarArray(faltando), EFDException);
}

TEST_P(ConexaoTest, ErroDoServidorTemOTipoDoServidorEASuaMensagem) {
    const teste::TFalha falha =
        teste::FalhaDe<Exception>([&] { FConexao->Consultar("select x from tabela_que_nao_existe"); });
    EXPECT_EQ(falha.Tipo, Firebird() ? "EIBNativeException" : "EMySQLNativeException");
    EXPECT_NE(MaiusculasAscii(falha.Mensagem).find("TABELA_QUE_NAO_EXISTE"), std::string::npos) << falha.Mensagem;
    EXPECT_THROW(FConexao->Consultar("select codigo from lojas where codigo = :c"), EFDException);
}

TEST_P(ConexaoTest, SenhaErradaRecusada) {
    auto p = teste::Parametros(GetParam());
    for (auto& l : p)
        if (l.rfind("Password=", 0) == 0) l = "Password=errada";
    const teste::TFalha falha = teste::FalhaDe<Exception>([&] { TConexao::Abrir(p); });
    EXPECT_EQ(falha.Tipo, Firebird() ? "EIBNativeException" : "EMySQLNativeException");
    EXPECT_FALSE(falha.Mensagem.empty());
}

// The ping answers on a live session, and fails, without raising and without
// opening another session, once another session ended this one.
TEST_P(ConexaoTest, RespondeAteASessaoSerEncerrada) {
    EXPECT_TRUE(FConexao->Responde());
    auto id = FConexao->Consultar(Firebird() ? "select current_connection as id from rdb$database"
                                             : "select connection_id() as id");
    ASSERT_TRUE(id->Proximo());
    const int64_t sessao = id->Valor(size_t{0}).AsLargeInt();
    id.reset();
    auto outra = teste::Conectar(GetParam());
    if (Firebird())
        outra->Executar("delete from mon$attachments where mon$attachment_id = :s", {{"s", TValor(sessao)}});
    else
        outra->Executar("kill " + std::to_string(sessao));
    EXPECT_FALSE(FConexao->Responde());
    EXPECT_FALSE(FConexao->Responde());
    EXPECT_TRUE(outra->Responde());
}

INSTANTIATE_TEST_SUITE_P(Servidores, ConexaoTest, teste::Servidores(), teste::NomeServidor);

TEST(FirebirdTest, ListaDevolveTextoDeBlob) {
    auto c = teste::Conectar(TServidor::Firebird);
    auto r = c->Consultar("select list(codigo) as lojas from lojas");
    ASSERT_TRUE(r->Proximo());
    EXPECT_EQ(r->Campos()[0].Nome, "LOJAS");
    EXPECT_EQ(r->Campos()[0].Tipo, TTipoCampo::Texto);
    EXPECT_EQ(r->AsString("lojas"), "1,2,3,5");
}

TEST(FirebirdTest, SemServidorAbreOArquivoDiretamente) {
    const auto& s = ServidoresTeste();
    auto c =
        TConexao::Abrir(std::vector<std::string>{"DriverID=FB", "User_Name=SYSDBA", "Password=qualquer", "Port=3050",
                                                 "Server=", "Database=" + s.ArquivoFirebirdEmbarcado});
    auto r = c->Consultar("select apelido from lojas where codigo = 5");
    ASSERT_TRUE(r->Proximo());
    EXPECT_EQ(r->AsString("apelido"), "AÇAÍ");
}

TEST(FirebirdTest, ServidorComPortaPropriaNaoRecebeAPortaDaLista) {
    // "host/port" in Server wins over the Port line (which is always 3050).
    const auto& s = ServidoresTeste();
    auto c = TConexao::Abrir(std::vector<std::string>{
        "DriverID=FB", "User_Name=" + s.UsuarioFirebird, "Password=" + s.SenhaFirebird, "Port=3050",
        "Server=127.0.0.1/" + std::to_string(s.PortaFirebird), "Database=" + s.ArquivoFirebird});
    auto r = c->Consultar("select count(*) as n from lojas");
    ASSERT_TRUE(r->Proximo());
    EXPECT_EQ(r->AsInteger("n"), 4);
}

// A database file that does not exist, under the shops' locale: the
// server's words and the operating system's cause both read right. The
// system's part comes in the locale's UTF-8 and the server's in WIN1252, so
// one decoding for the whole text spoils one of them.
TEST(FirebirdTest, ArquivoInexistenteComACausaDoSistemaLegivel) {
    const std::string anterior = std::setlocale(LC_ALL, nullptr);
    ASSERT_NE(std::setlocale(LC_ALL, "pt_BR.UTF-8"), nullptr) << "a localidade pt_BR.UTF-8 não está instalada";
    const auto& s = ServidoresTeste();
    const std::string inexistente =
        (std::filesystem::path(s.ArquivoFirebird).parent_path() / "nao_existe" / "ausente.fdb").string();
    for (const bool comServidor : {false, true}) {
        SCOPED_TRACE(comServidor ? "pelo servidor" : "o arquivo diretamente");
        std::vector<std::string> lista{"DriverID=FB", "User_Name=" + s.UsuarioFirebird, "Password=" + s.SenhaFirebird,
                                       "Port=3050", "Database=" + inexistente};
        lista.push_back(comServidor ? "Server=127.0.0.1/" + std::to_string(s.PortaFirebird) : "Server=");
        const auto falha = teste::FalhaDe<EIBNativeException>([&] { TConexao::Abrir(lista); });
        EXPECT_NE(falha.Mensagem.find("I/O error"), std::string::npos) << falha.Mensagem;
        // The client words the system's error in this process's locale; a
        // server, in its own (the test server's is not the shops').
        if (!comServidor) {
            EXPECT_NE(falha.Mensagem.find("Arquivo ou diretório inexistente"), std::string::npos) << falha.Mensagem;
        }
        EXPECT_NE(falha.Mensagem.find("nao_existe/ausente.fdb"), std::string::npos) << falha.Mensagem;
        EXPECT_EQ(falha.Mensagem.find("Ã"), std::string::npos) << falha.Mensagem;
    }
    std::setlocale(LC_ALL, anterior.c_str());
}

// A database in a folder with accents, as a kelmo.ini pointer may name one
// (/dados/Março/erp.fdb), under the shops' locale: it opens directly and
// through the server, and a missing file there is named as it is spelt. The
// client fixes the system's encoding at its first attach, so the locale is
// set before it, as the program sets it at start (each case runs in a
// process of its own).
TEST(FirebirdTest, PastaComAcentosAbreEErroNomeiaOArquivo) {
    const std::string anterior = std::setlocale(LC_ALL, nullptr);
    ASSERT_NE(std::setlocale(LC_ALL, "pt_BR.UTF-8"), nullptr) << "a localidade pt_BR.UTF-8 não está instalada";
    const auto& s = ServidoresTeste();
    const teste::PastaTemporaria pasta;
    const std::filesystem::path comAcentos = pasta / "Março";
    std::filesystem::create_directories(comAcentos);
    std::filesystem::copy_file(s.ArquivoFirebirdEmbarcado, comAcentos / "erp.fdb");
    const std::string ausente = (comAcentos / "Ação Única.fdb").string();
    for (const bool comServidor : {false, true}) {
        SCOPED_TRACE(comServidor ? "pelo servidor" : "o arquivo diretamente");
        const auto lista = [&](const std::string& arquivo) {
            return std::vector<std::string>{
                "DriverID=FB",
                "User_Name=" + s.UsuarioFirebird,
                "Password=" + s.SenhaFirebird,
                "Port=3050",
                "Database=" + arquivo,
                comServidor ? "Server=127.0.0.1/" + std::to_string(s.PortaFirebird) : "Server="};
        };
        auto c = TConexao::Abrir(lista((comAcentos / "erp.fdb").string()));
        auto r = c->Consultar("select apelido from lojas where codigo = 5");
        ASSERT_TRUE(r->Proximo());
        EXPECT_EQ(r->AsString("apelido"), "AÇAÍ");
        r.reset();
        c.reset();

        const auto falha = teste::FalhaDe<EIBNativeException>([&] { TConexao::Abrir(lista(ausente)); });
        EXPECT_NE(falha.Mensagem.find("I/O error"), std::string::npos) << falha.Mensagem;
        EXPECT_NE(falha.Mensagem.find(ausente), std::string::npos) << falha.Mensagem;
        EXPECT_EQ(falha.Mensagem.find("Ã"), std::string::npos) << falha.Mensagem;
    }
    std::setlocale(LC_ALL, anterior.c_str());
}

}  // namespace

namespace {

// A port is decimal digits, 1 to 65535; a text read only as far as it is a
// number would connect somewhere nobody asked for.
TEST(MariaDBTest, PortaSoComDigitos) {
    const auto& s = ServidoresTeste();
    const std::string numero = std::to_string(s.PortaMariaDB);
    for (const std::string& porta :
         std::vector<std::string>{numero + "x", " " + numero, "-1", "0", "65536", "0x8262", "+" + numero}) {
        TParametrosConexao p = TParametrosConexao::DeLista(teste::Parametros(TServidor::MariaDB));
        p.Port = porta;
        EXPECT_THROW_MSG(TConexao::Abrir(p), EFDException, "Porta '" + porta + "' inválida");
    }
}

}  // namespace
