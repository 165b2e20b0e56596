#include "platform/Text.h"

#include <gtest/gtest.h>

#include <string>

namespace varelo {
namespace {

TEST(TextoParaTerminal, QuebrasDeLinhaETextoDeFora) {
    struct {
        const char* entrada;
        const char* esperado;
    } casos[] = {
        {"PRODUTOS: \rData too long", "PRODUTOS: \nData too long"},  // a lone CR would print over the lead-in
        {"um\r\ndois\nTrês\tquatro", "um\ndois\nTrês\tquatro"},
        {"Porta '\x0eUM\x08' inválida", "Porta '?UM?' inválida"},
        {"\x1b[2J\x7f", "?[2J?"},
        {"\xc2\x9b"
         "31m",
         "?31m"},  // C1 CSI in UTF-8
        {"\x9b"
         "31m",
         "?31m"},  // a byte that is not UTF-8
        {"São Paulo – açaí €", "São Paulo – açaí €"},
        {"", ""},
    };
    for (const auto& c : casos) EXPECT_EQ(TextoParaTerminal(c.entrada), c.esperado) << c.entrada;
}

}  // namespace
}  // namespace varelo
