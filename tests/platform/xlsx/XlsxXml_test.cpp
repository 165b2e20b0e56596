// The simple XML parser against expat: whatever it accepts, expat accepts too
// and reports with the very same events; what it declines is left to expat.
#include "platform/xlsx/XlsxXml.h"

#include <expat.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace varelo::xlsx {
namespace {

// Events as one text: "<name a=v ...>", "</name>", and the character data
// between them joined. Local names are checked against the full ones here.
struct TRegistro final : TEventosXml {
    std::string Log;
    void Inicio(const char* nome, const char* local, const char** atts) override {
        EXPECT_EQ(std::string(local), LocalEsperado(nome));
        Log += '<';
        Log += nome;
        for (; *atts != nullptr; atts += 2) {
            Log += ' ';
            Log += atts[0];
            Log += "=[";
            Log += atts[1];
            Log += ']';
        }
        Log += '>';
    }
    void Fim(const char* nome, const char* local) override {
        EXPECT_EQ(std::string(local), LocalEsperado(nome));
        Log += "</";
        Log += nome;
        Log += '>';
    }
    void Texto(const char* s, int n) override {
        EXPECT_GT(n, 0);
        Log.append(s, static_cast<size_t>(n));
    }
    static std::string LocalEsperado(const char* nome) {
        const char* dois = std::strchr(nome, ':');
        return dois != nullptr ? dois + 1 : nome;
    }
};

struct TResultado {
    bool Aceito;
    std::string Log;
};

TResultado PorExpat(const std::string& xml) {
    TRegistro r;
    XML_Parser p = XML_ParserCreate(nullptr);
    XML_SetUserData(p, &r);
    XML_SetElementHandler(
        p,
        [](void* d, const XML_Char* nome, const XML_Char** atts) {
            static_cast<TRegistro*>(d)->Inicio(nome, TRegistro::LocalEsperado(nome).c_str(), atts);
        },
        [](void* d, const XML_Char* nome) {
            const std::string local = TRegistro::LocalEsperado(nome);
            static_cast<TRegistro*>(d)->Fim(nome, local.c_str());
        });
    XML_SetCharacterDataHandler(p, [](void* d, const XML_Char* s, int n) { static_cast<TRegistro*>(d)->Texto(s, n); });
    const bool ok = XML_Parse(p, xml.data(), static_cast<int>(xml.size()), XML_TRUE) == XML_STATUS_OK;
    XML_ParserFree(p);
    return {ok, r.Log};
}

// The document handed over `pedaco` bytes at a time, so that every token also
// falls across a block boundary somewhere.
TResultado PeloSimples(const std::string& xml, size_t pedaco) {
    TRegistro r;
    size_t pos = 0;
    const bool ok = ParsearXmlSimples(
        [&](char* destino, size_t tamanho) -> long long {
            const size_t n = std::min({tamanho, pedaco, xml.size() - pos});
            std::memcpy(destino, xml.data() + pos, n);
            pos += n;
            return static_cast<long long>(n);
        },
        r);
    return {ok, r.Log};
}

// The rule every document must keep: when the simple parser accepts, expat
// accepts and the events are the same, for any block size.
void ConfereComExpat(const std::string& xml, bool* aceitoPeloSimples = nullptr) {
    const TResultado expat = PorExpat(xml);
    bool aceito = false;
    for (size_t pedaco : {size_t{1}, size_t{2}, size_t{3}, size_t{7}, size_t{64}, xml.size() + 1}) {
        const TResultado simples = PeloSimples(xml, pedaco);
        if (pedaco == 1) {
            aceito = simples.Aceito;
        } else {
            EXPECT_EQ(simples.Aceito, aceito) << "pedaço " << pedaco << ": " << xml;
        }
        if (!simples.Aceito) continue;
        EXPECT_TRUE(expat.Aceito) << "aceito só pelo simples: " << xml;
        EXPECT_EQ(simples.Log, expat.Log) << xml;
    }
    if (aceitoPeloSimples != nullptr) *aceitoPeloSimples = aceito;
}

const std::string kDeclaracao = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n";

// What workbook writers produce: read by the simple parser, as expat reads it.
TEST(XmlSimples, LeOQueOsProgramasDePlanilhaEscrevem) {
    const std::vector<std::string> casos = {
        kDeclaracao +
            "<worksheet xmlns=\"http://x\" xmlns:r=\"http://r\"><sheetData><row r=\"1\" spans=\"1:2\">"
            "<c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" s=\"1\"><v>45306.28571428572</v></c></row>"
            "</sheetData></worksheet>",
        "<x:worksheet xmlns:x=\"u\"><x:sheetData><x:row><x:c t=\"inlineStr\"><x:is><x:r><x:t>Açúcar </x:t></x:r>"
        "<x:r><x:t xml:space=\"preserve\"> 5 kg</x:t></x:r></x:is></x:c></x:row></x:sheetData></x:worksheet>",
        "\xEF\xBB\xBF<?xml version='1.0'?><a b='\"x\"' c=\"'y'\"  d = \"1>2\" />",
        "<?xml version=\"1.0\" standalone=\"no\" ?>\n<a>\n\t<b/>\n</a>\n\n",
        "<sst><si><t>A &amp; B &lt;C&gt; &quot;D&quot; &apos;E&apos;</t></si>"
        "<si><t>&#65;&#x42;&#x00e7;&#231;&#x1F600;&#9;&#10;&#13;</t></si></sst>",
        "<a>linha 1\r\nlinha 2\rlinha 3\n\r\n\r</a>",
        "<a>] ]] ]>] ]]&gt; ]&#93;> é ü 中 😀 \xEF\xBF\xBD</a>",
        "<a b=\"São Paulo — ü\"><b></b><b/><c>x</c ><d\n e='1'\n/></a>",
        "<raiz><_a-b.c_1 x.y-z=\"\"/></raiz>",
    };
    for (const auto& xml : casos) {
        SCOPED_TRACE(xml);
        bool aceito = false;
        ConfereComExpat(xml, &aceito);
        EXPECT_TRUE(aceito);
        EXPECT_TRUE(PorExpat(xml).Aceito);
    }
}

// What lies outside the plain subset, and what is not well-formed, is left to
// expat (which may well accept the first kind).
TEST(XmlSimples, DeixaParaOExpatOQueNaoESimples) {
    const std::vector<std::string> casos = {
        "",
        "   ",
        "<a><!-- nota --></a>",
        "<a><![CDATA[x < y]]></a>",
        "<?xml version=\"1.0\"?><!DOCTYPE a><a/>",
        "<a><?pi x?></a>",
        "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a>\xE7</a>",
        "<?xml version=\"1.1\"?><a/>",
        "<?xml encoding=\"UTF-8\"?><a/>",
        " <?xml version=\"1.0\"?><a/>",
        "<a b=\"x&amp;y\"/>",
        "<a b=\"x\ty\"/>",
        "<a b=\"x\r\ny\"/>",
        "<a>&nbsp;</a>",
        "<a>&#0;</a>",
        "<a>&#xD800;</a>",
        "<a>&#x110000;</a>",
        "<a>&#X41;</a>",
        "<a>&amp</a>",
        "<a>x]]>y</a>",
        "<a>\x01</a>",
        "<a>\x7F</a>",
        "<a>\xC3</a>",
        "<a>\xC0\x80</a>",
        "<a>\xED\xA0\x80</a>",
        "<a>\xEF\xBF\xBE</a>",
        "<a>\xF4\x90\x80\x80</a>",
        "<a>\xFF</a>",
        "<ação/>",
        "<a:b:c/>",
        "<:a/>",
        "<a:/>",
        "<1a/>",
        "<a></b>",
        "<a><b></a></b>",
        "<a>",
        "<a/><b/>",
        "<a/>x",
        "x<a/>",
        "<a b=\"1\" b=\"2\"/>",
        "<a b=\"1\"c=\"2\"/>",
        "<a b=1/>",
        "<a b=\"<\"/>",
        "<a b=\"1/>",
        "<a / >",
        "<a><</a>",
        "<>",
        "</a>",
        "<a>\xEF\xBB\xBF</a><",
    };
    for (const auto& xml : casos) {
        SCOPED_TRACE(xml);
        bool aceito = true;
        ConfereComExpat(xml, &aceito);
        EXPECT_FALSE(aceito);
    }
}

// The names of the open elements are kept while they are open: past the tag
// limit (1 MB of names) a nesting is left to expat, whose memory the reader
// bounds, rather than held here without end.
TEST(XmlSimples, AninhamentoSemFimFicaParaOExpat) {
    const std::string nome = "a" + std::string(99, 'b');
    for (const size_t niveis : {size_t{10000}, size_t{11000}}) {
        SCOPED_TRACE(niveis);
        std::string xml;
        xml.reserve(niveis * (2 * nome.size() + 5));
        for (size_t i = 0; i < niveis; ++i) xml += "<" + nome + ">";
        for (size_t i = 0; i < niveis; ++i) xml += "</" + nome + ">";
        const TResultado expat = PorExpat(xml);
        ASSERT_TRUE(expat.Aceito);
        const TResultado simples = PeloSimples(xml, 65536);
        EXPECT_EQ(simples.Aceito, niveis * nome.size() <= (size_t{1} << 20));
        if (simples.Aceito) {
            EXPECT_EQ(simples.Log, expat.Log);
        }
    }
}

// Exceptions of the handler leave the parser as they were thrown.
TEST(XmlSimples, ExcecaoDoManipuladorPassa) {
    struct TFalha final : TEventosXml {
        int Elementos = 0;
        void Inicio(const char*, const char*, const char**) override {
            if (++Elementos == 3) throw std::runtime_error("terceiro");
        }
        void Fim(const char*, const char*) override {}
        void Texto(const char*, int) override {}
    } falha;
    const std::string xml = "<a><b/><c/><d/></a>";
    size_t pos = 0;
    try {
        ParsearXmlSimples(
            [&](char* destino, size_t tamanho) -> long long {
                const size_t n = std::min(tamanho, xml.size() - pos);
                std::memcpy(destino, xml.data() + pos, n);
                pos += n;
                return static_cast<long long>(n);
            },
            falha);
        FAIL() << "sem exceção";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "terceiro");
    }
    EXPECT_EQ(falha.Elementos, 3);
}

TEST(XmlSimples, FalhaDeLeituraFazDesistir) {
    TRegistro r;
    int chamadas = 0;
    const std::string xml = "<a><b>texto</b>";
    EXPECT_FALSE(ParsearXmlSimples(
        [&](char* destino, size_t tamanho) -> long long {
            if (chamadas++ > 0) return -1;
            const size_t n = std::min(tamanho, xml.size());
            std::memcpy(destino, xml.data(), n);
            return static_cast<long long>(n);
        },
        r));
}

// Random damage to a worksheet: the rule holds for every variant, and the
// undamaged ones are really read by the simple parser.
TEST(XmlSimples, DanosAleatoriosNuncaDivergemDoExpat) {
    const std::string base =
        kDeclaracao +
        "<worksheet xmlns=\"http://x\" xmlns:r=\"http://r\"><sheetData><row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c>"
        "<c r=\"B1\" t=\"inlineStr\"><is><r><t xml:space='preserve'> Feijão &amp; arroz </t></r><rPh><t>x</t></rPh>"
        "</is></c><c r=\"C1\" s=\"2\"><v>45306.5</v></c></row>\n<row r=\"2\"><c r=\"A2\" t=\"str\"><f>A1</f>"
        "<v>&#x41;&lt;b&gt;\r\n]</v></c></row></sheetData></worksheet>";
    bool aceito = false;
    ConfereComExpat(base, &aceito);
    ASSERT_TRUE(aceito);

    const std::string alfabeto = "<>/=\"' \t\r\n&;#x]![?:-aZ09\x80\xC3\xA9\xEF\xBF\xF0";
    std::mt19937 gerador(20240615);
    int aceitos = 0;
    for (int caso = 0; caso < 3000; ++caso) {
        std::string xml = base;
        const int danos = 1 + static_cast<int>(gerador() % 3);
        for (int d = 0; d < danos && !xml.empty(); ++d) {
            const size_t pos = gerador() % xml.size();
            const char c = alfabeto[gerador() % alfabeto.size()];
            switch (gerador() % 4) {
                case 0: xml[pos] = c; break;
                case 1: xml.insert(xml.begin() + static_cast<std::ptrdiff_t>(pos), c); break;
                case 2: xml.erase(pos, 1 + gerador() % 4); break;
                default: xml.resize(pos); break;
            }
        }
        SCOPED_TRACE(caso);
        bool ok = false;
        ConfereComExpat(xml, &ok);
        aceitos += ok ? 1 : 0;
        if (::testing::Test::HasFailure()) break;
    }
    // Harmless damage (a letter in a text, an extra blank) is still read.
    EXPECT_GT(aceitos, 100);
}

}  // namespace
}  // namespace varelo::xlsx
