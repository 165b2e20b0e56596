/*
 * Authenticates an operator and then loads the operator's stores, with two queries on the same
 * connection. Login sends the statement from SqlLogin, whose aggregate function depends on whether
 * the parameter list names the Firebird driver, and copies the first matching row into the model.
 * CodigosLojas then turns the aggregated store text into integers, which become bound parameters
 * of the second query. Login needs DAOOrbelConexao to exist, and a malformed code list or one that
 * matches no store ends in MensagemErroLojas.
 */
#include "dao/DAO.Orbel.Usuario.h"

#include "dao/DAO.Orbel.Conexao.h"
#include "platform/AnsiText.h"
#include "platform/Exceptions.h"
#include "platform/Text.h"

#include <charconv>
#include <memory>

namespace varelo {

// An operator without any vendedor_lojas row gets a null codloja from the left join, and coalesce
// replaces it with the list of every store code, so that operator is given all stores. Firebird
// aggregates with list, the other dialect with group_concat, and both yield comma-separated text.
std::string TDAOOrbelUsuario::SqlLogin(const std::string& AParamsTexto) {
    std::string sql = "select     vendedor.codigo,     vendedor.titulo,     vendedor.nome,     vendedor.senha, \r\n";
    // The driver line is always the first of the list.
    if (Utf8ParaAnsi(AParamsTexto).substr(0, 11) == "DriverID=FB")
        sql += "    list(coalesce(vendedor_lojas.codloja,(select list(codigo) from lojas))) as lojas \r\n";
    else
        sql +=
            "    group_concat(coalesce(vendedor_lojas.codloja,(select group_concat(codigo) from lojas))) as lojas \r\n";
    sql += std::string("from ") + "    vendedor " +
           "left join vendedor_lojas on vendedor_lojas.codvendedor = vendedor.codigo " + "where " +
           "    vendedor.nome = :usuario and senha = :senha " + "group by " + "    vendedor.codigo, " +
           "    vendedor.titulo, " + "    vendedor.nome, " + "    vendedor.senha " + "\r\n";
    return sql;
}

// Each piece between commas is trimmed, and from_chars must consume all of it: "1, 2" gives {1,
// 2}, while "", "1," (empty last piece), "1x" (leftover character) and a value beyond int32_t all
// throw.
std::vector<int32_t> TDAOOrbelUsuario::CodigosLojas(const std::string& ACodLojas) {
    std::vector<int32_t> codigos;
    size_t inicio = 0;
    for (;;) {
        const size_t virgula = ACodLojas.find(',', inicio);
        const std::string parte = Trim(std::string_view(ACodLojas).substr(
            inicio, virgula == std::string::npos ? std::string::npos : virgula - inicio));
        int32_t codigo = 0;
        const char* fim = parte.data() + parte.size();
        auto [ptr, erro] = std::from_chars(parte.data(), fim, codigo);
        if (parte.empty() || erro != std::errc() || ptr != fim) throw Exception(MensagemErroLojas);
        codigos.push_back(codigo);
        if (virgula == std::string::npos) break;
        inicio = virgula + 1;
    }
    return codigos;
}

void TDAOOrbelUsuario::Login(TModelOrbelUsuario& AUsuario) {
    if (!DAOOrbelConexao) throw Exception("A conexão com o banco não foi criada");
    // A login starts an operation: a connection the server closed meanwhile opens again.
    db::TConexao& conexao = DAOOrbelConexao->ConexaoParaOperacao();

    {
        // The first cursor lives only inside this block, so it is released before the store query
        // runs on the same connection.
        auto cursor = conexao.Consultar(SqlLogin(DAOOrbelConexao->ParamsTexto()),
                                        {{"usuario", AUsuario.Usuario()}, {"senha", AUsuario.Senha()}});
        // With no matching row, Login returns before any setter runs, so the model stays as it was
        // passed.
        if (!cursor->Proximo()) return;
        // First row only: several operators with the same name and password
        // come in no defined order.
        AUsuario.SetCodigo(cursor->AsInteger("codigo"));
        AUsuario.SetNome(cursor->AsString("nome"));
        // Usuario comes from the same nome column as Nome.
        AUsuario.SetUsuario(cursor->AsString("nome"));
        AUsuario.SetSenha(cursor->AsString("senha"));
        AUsuario.SetTitulo(cursor->AsString("titulo"));
        AUsuario.SetCodLojas(cursor->AsString("lojas"));
    }

    // The codes travel as bound integers, never as statement text.
    const std::vector<int32_t> codigos = CodigosLojas(AUsuario.CodLojas());
    std::string sql =
        "select     lojas.codigo,     lojas.nome,     coalesce(lojas.fantasia, '') as fantasia,     "
        "coalesce(lojas.apelido, '') as apelido,     lojas.cnpj,     coalesce(lojas.crt, 0) as crt from     lojas "
        "where     lojas.codigo in (";
    db::TParametros parametros;
    // There is one placeholder per code, so {1, 2} gives "in (:loja0, :loja1)". The list is never
    // empty here, because CodigosLojas throws on empty text.
    for (size_t i = 0; i < codigos.size(); ++i) {
        const std::string nome = "loja" + std::to_string(i);
        sql += (i ? ", :" : ":") + nome;
        parametros.Definir(nome, static_cast<int64_t>(codigos[i]));
    }
    sql += ") ";

    auto cursor = conexao.Consultar(sql, parametros);
    bool algumaLoja = false;
    while (cursor->Proximo()) {
        algumaLoja = true;
        auto loja = std::make_unique<TModelOrbelLoja>();
        loja->SetCodigo(cursor->AsInteger("codigo"));
        loja->SetNome(cursor->AsString("nome"));
        loja->SetFantasia(cursor->AsString("fantasia"));
        loja->SetCNPJ(cursor->AsString("cnpj"));
        loja->SetApelido(cursor->AsString("apelido"));
        loja->SetCRT(cursor->AsInteger("crt"));
        AUsuario.AdicionarLoja(std::move(loja));
    }
    // A code list that names only stores missing from lojas also fails here.
    if (!algumaLoja) throw Exception(MensagemErroLojas);
}

}  // namespace varelo
