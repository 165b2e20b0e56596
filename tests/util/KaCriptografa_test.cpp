/*
 * Tests TKaCriptografa and TUtilProviderCriptografia. TKaCriptografa reverses the text and
 * combines each character with the key character at its position plus that position, giving two
 * hex digits or one binary byte-form per character. The provider enciphers with the key from
 * ConfiguracaoInstalacao and logs to a file in the temporary folder when the key is empty.
 */
#include "util/KaCriptografa.h"

#include "PastaTemporaria.h"
#include "platform/Text.h"
#include "util/Util.Funcoes.h"
#include "util/Util.Provider.Criptografia.h"
#include "util/Util.VariaveisGlobais.h"

#include <gtest/gtest.h>

#include <string>

namespace varelo {
namespace {

// Two upper-case hex digits for the low byte, the same format TextToCriptoHex produces.
std::string fmt_hex(int byte) {
    static const char* d = "0123456789ABCDEF";
    return {d[(byte >> 4) & 0xF], d[byte & 0xF]};
}

TKaCriptografa ComChave(const std::string& chave) {
    TKaCriptografa c;
    c.SetKey(chave);
    return c;
}

TEST(KaCriptografa, VetoresFixos) {
    // Computed independently from the algorithm: text reversed, position i
    // combined with (key[i mod L] + i) mod 256.
    struct Caso {
        const char* chave;
        const char* texto;
        const char* hex;
    } casos[] = {
        {"ABCD", "abc", "202726"},
        {"TESTE1234567", "192.168.0.10", "7664797918000C0D10727B51"},
        {"K9X2M4P7Q1Z8", "Usuário", "553347B04C256B"},
        {"K9X2M4P7Q1Z8", "True", "5F2F4705"},
        {"Z", "0123456789", "62646A686A5452505254"},
    };
    for (const auto& c : casos) {
        const TKaCriptografa k = ComChave(c.chave);
        EXPECT_EQ(k.TextToCriptoHex(c.texto), c.hex) << c.texto;
        EXPECT_EQ(k.CriptoHexToText(c.hex), c.texto) << c.hex;
    }
}

TEST(KaCriptografa, IdaEVoltaDeTodoCaractereAte00FF) {
    const TKaCriptografa k = ComChave("K9X2M4P7Q1Z8");
    std::u32string todos;
    for (char32_t c = 0; c <= 0xFF; ++c) todos.push_back(c);
    const std::string texto = CodepointsParaUtf8(todos);
    const std::string hex = k.TextToCriptoHex(texto);
    // Each character up to U+00FF yields exactly two hex digits, whatever its UTF-8 length.
    ASSERT_EQ(hex.size(), 2 * todos.size());
    EXPECT_EQ(hex.find_first_not_of("0123456789ABCDEF"), std::string::npos);
    EXPECT_EQ(k.CriptoHexToText(hex), texto);
    // Also through the binary form.
    EXPECT_EQ(k.CriptoBinToText(k.TextToCriptoBin(texto)), texto);
}

TEST(KaCriptografa, CaractereAcimaDe00FFVoltaComOs8BitsBaixos) {
    const TKaCriptografa k = ComChave("K9X2M4P7Q1Z8");
    // € is U+20AC; the hex form keeps only its low byte 0xAC, which decodes to U+00AC.
    EXPECT_EQ(k.CriptoHexToText(k.TextToCriptoHex("a€b")), "a\u00ACb");
    // The binary form keeps the high bits.
    EXPECT_EQ(k.CriptoBinToText(k.TextToCriptoBin("a€b")), "a€b");
}

TEST(KaCriptografa, TextoVazio) {
    const TKaCriptografa k = ComChave("ABCD");
    EXPECT_EQ(k.TextToCriptoHex(""), "");
    EXPECT_EQ(k.CriptoHexToText(""), "");
}

TEST(KaCriptografa, HexadecimalMalformado) {
    const TKaCriptografa k = ComChave("ABCD");
    // Lower case reads like upper case; an odd last digit is ignored.
    EXPECT_EQ(k.CriptoHexToText("202726"), "abc");
    EXPECT_EQ(k.CriptoHexToText("2027261"), "abc");
    EXPECT_EQ(k.CriptoHexToText("2a2b2c"), k.CriptoHexToText("2A2B2C"));
    // G0 and 0G are 240 and 255 before the exclusive or (m(1) = 'B' + 1 = 67).
    EXPECT_EQ(Utf8ParaCodepoints(k.CriptoHexToText("G0")), std::u32string(1, char32_t(240 ^ 67)));
    EXPECT_EQ(Utf8ParaCodepoints(k.CriptoHexToText("0G")), std::u32string(1, char32_t(255 ^ 67)));
}

TEST(KaCriptografa, CicloDaChave) {
    const TKaCriptografa k = ComChave("ABCD");
    // Texts that differ only in their first character differ only in the last two digits.
    const std::string a = k.TextToCriptoHex("Xbcdefgh");
    const std::string b = k.TextToCriptoHex("Ybcdefgh");
    EXPECT_EQ(a.substr(0, a.size() - 2), b.substr(0, b.size() - 2));
    EXPECT_NE(a.substr(a.size() - 2), b.substr(b.size() - 2));
    // Positions 1 and 5 from the end use the same key character ('B'), offset by 1 and 5.
    const std::string h = k.TextToCriptoHex("zzzzz");
    EXPECT_EQ(h.substr(0, 2), fmt_hex('z' ^ ('B' + 1)));
    EXPECT_EQ(h.substr(8, 2), fmt_hex('z' ^ ('B' + 5)));
    // A key of one character serves every position.
    EXPECT_EQ(ComChave("Z").TextToCriptoHex("aa"), fmt_hex('a' ^ ('Z' + 1)) + fmt_hex('a' ^ ('Z' + 2)));
}

TEST(KaCriptografa, PropriedadesConsistentes) {
    TKaCriptografa k;
    // A fresh object starts with ChavePadrao as its key.
    EXPECT_EQ(k.Key(), TKaCriptografa::ChavePadrao);
    k.SetKey("ABCD");
    k.SetText("abc");
    EXPECT_EQ(k.CriptoHex(), "202726");
    EXPECT_EQ(k.CriptoBinToText(k.CriptoBin()), "abc");
    k.SetCriptoHex("2a2b2c");
    EXPECT_EQ(k.Text(), k.CriptoHexToText("2a2b2c"));
    EXPECT_EQ(k.CriptoBin(), k.TextToCriptoBin(k.Text()));
    const std::string bin = k.TextToCriptoBin("xyz");
    k.SetCriptoBin(bin);
    EXPECT_EQ(k.Text(), "xyz");
    EXPECT_EQ(k.CriptoHex(), k.TextToCriptoHex("xyz"));
    // A new key empties the three texts.
    k.SetKey("WXYZ");
    EXPECT_EQ(k.Text(), "");
    EXPECT_EQ(k.CriptoBin(), "");
    EXPECT_EQ(k.CriptoHex(), "");
}

class ProviderCriptografia : public ::testing::Test {
protected:
    void SetUp() override {
        // Resets the log numbering so entries start at 1 in every test; TearDown clears the global
        // settings so the key does not leak into other tests.
        ReiniciarContadorLog();
        ConfiguracaoInstalacao.ChaveCriptografia = "K9X2M4P7Q1Z8";
    }
    void TearDown() override { ConfiguracaoInstalacao = {}; }
    teste::PastaTemporaria pasta;
    TUtilProviderCriptografia provider;
};

TEST_F(ProviderCriptografia, UsaAChaveInstalada) {
    EXPECT_EQ(provider.KeyCripto(), "K9X2M4P7Q1Z8");
    EXPECT_EQ(provider.Criptografa("True"), "5F2F4705");
    EXPECT_EQ(provider.Descriptografa("5F2F4705"), "True");
}

TEST_F(ProviderCriptografia, ChaveVaziaRegistraNoLogEDevolveOTexto) {
    ConfiguracaoInstalacao.ChaveCriptografia = "";
    EXPECT_EQ(provider.Criptografa("abc"), "abc");
    EXPECT_EQ(provider.Descriptografa("202726"), "202726");
    const std::string log = teste::LerBytes(pasta / "logvarelo.txt");
    // One entry per call, numbered 1 for Criptografa and 2 for Descriptografa, each on its own
    // CRLF-separated line.
    EXPECT_NE(log.find("1: "), std::string::npos);
    EXPECT_NE(log.find("| Ocorreu um erro no tratamento de valores internos TUtilProvider (1):Chave"),
              std::string::npos);
    EXPECT_NE(log.find("\r\n2: "), std::string::npos);
    EXPECT_NE(log.find("| Ocorreu um erro no tratamento de valores internos TUtilProvider (2):Chave"),
              std::string::npos);
}

TEST_F(ProviderCriptografia, ConstantesDoLembrarme) {
    // The helpers below use the global provider pointer, which is reset at the end; only EXPECT
    // checks come before that reset, so a failure cannot skip it.
    UtilProviderCriptografia = &provider;
    EXPECT_EQ(ValorLembrarmeAtivo(), provider.Criptografa("True"));
    EXPECT_EQ(ChaveIniUsuario().size(), 14u);
    EXPECT_EQ(ChaveIniSenha().size(), 10u);
    EXPECT_EQ(ChaveIniLembrarme().size(), 14u);
    // Enciphered "True" is four characters, so eight hex digits.
    EXPECT_EQ(ValorLembrarmeAtivo().size(), 8u);
    UtilProviderCriptografia = nullptr;
}

}  // namespace
}  // namespace varelo
