/*
 * Tests TModelOrbelLoja, whose fields start at zero or empty and whose setters store values
 * unchanged. It also tests TModelOrbelUsuario. SetTitulo accepts only the exact text "EXECUTIVO",
 * throws otherwise and keeps the earlier title. AdicionarLoja keeps insertion order and returns
 * the same user for chaining. Login with no DAOOrbelUsuario throws but still records the user
 * name.
 */
#include "FalhaEsperada.h"
#include "model/Model.Orbel.Loja.h"
#include "model/Model.Orbel.Usuario.h"
#include "platform/Exceptions.h"

#include <gtest/gtest.h>

using namespace varelo;

TEST(ModelOrbelLojaTest, CriadaVaziaESettersGuardamSemMudar) {
    TModelOrbelLoja l;
    EXPECT_EQ(l.Codigo(), 0);
    EXPECT_EQ(l.CRT(), 0);
    EXPECT_EQ(l.Nome(), "");
    l.SetCodigo(-3);
    l.SetCNPJ(" 12.345.678/0001-90 ");
    l.SetCRT(2);
    EXPECT_EQ(l.Codigo(), -3);
    EXPECT_EQ(l.CNPJ(), " 12.345.678/0001-90 ");
    EXPECT_EQ(l.CRT(), 2);
}

TEST(ModelOrbelUsuarioTest, SetTituloAceitaSoEXECUTIVOExato) {
    TModelOrbelUsuario u;
    EXPECT_FALSE(u.Validado());
    EXPECT_EQ(u.LojaSelecionada(), 0);
    // No trimming and no case folding: a tab, a blank or a lower-case letter is enough to refuse.
    for (const char* ruim : {"executivo", "EXECUTIVO ", " EXECUTIVO", "Executivo", "", "VENDEDOR", "EXECUTIVO\t"}) {
        SCOPED_TRACE(std::string("'") + ruim + "'");
        const teste::TFalha falha = teste::FalhaDe<Exception>([&] { u.SetTitulo(ruim); });
        EXPECT_EQ(falha.Tipo, "Exception");
        EXPECT_EQ(falha.Mensagem, "Esse usuário não possui título para acessar esse módulo");
        EXPECT_EQ(u.Titulo(), "");
    }
    u.SetTitulo("EXECUTIVO");
    EXPECT_EQ(u.Titulo(), "EXECUTIVO");
    // A refused title after an accepted one leaves "EXECUTIVO" in place.
    EXPECT_THROW(u.SetTitulo("executivo"), Exception);
    EXPECT_EQ(u.Titulo(), "EXECUTIVO");
}

TEST(ModelOrbelUsuarioTest, AdicionarLojaMantemAOrdemEEncadeia) {
    TModelOrbelUsuario u;
    auto a = std::make_unique<TModelOrbelLoja>();
    a->SetCodigo(5);
    auto b = std::make_unique<TModelOrbelLoja>();
    b->SetCodigo(2);
    // Comparing addresses shows that each call returns the same user. The stores are moved in, so
    // the user holds them from then on.
    EXPECT_EQ(&u.AdicionarLoja(std::move(a)).AdicionarLoja(std::move(b)), &u);
    ASSERT_EQ(u.Lojas().size(), 2u);
    EXPECT_EQ(u.Lojas()[0]->Codigo(), 5);
    EXPECT_EQ(u.Lojas()[1]->Codigo(), 2);
}

TEST(ModelOrbelUsuarioTest, LoginSemAcessoAosUsuariosFalhaComMensagem) {
    TModelOrbelUsuario u;
    // The test stops here if a DAO is set, since the expected failure depends on there being none.
    ASSERT_EQ(DAOOrbelUsuario, nullptr);
    EXPECT_THROW(u.Login("A", "B"), Exception);
    // The user name is stored even though Login fails.
    EXPECT_EQ(u.Usuario(), "A");
    EXPECT_FALSE(u.Validado());
}
