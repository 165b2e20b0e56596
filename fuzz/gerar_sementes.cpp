// Writes the seed corpora of the fuzz targets into <folder>/<target>/. The
// workbooks come from libxlsxwriter and from hand-written XML, never from the
// reader's own code; the pointer lines are enciphered by a copy of the ERP's
// cipher written here, under the fuzz targets' test key. Run once; the seeds
// are committed under fuzz/corpus.
#include <xlsxwriter.h>
#include <zip.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Creates the seed's folder first. The bytes are written unchanged, zero bytes included, which the
// parts seeds need.
void Gravar(const fs::path& arquivo, const std::string& bytes) {
    fs::create_directories(arquivo.parent_path());
    std::ofstream(arquivo, std::ios::binary) << bytes;
}

std::string Ler(const fs::path& arquivo) {
    std::ifstream entrada(arquivo, std::ios::binary);
    return {std::istreambuf_iterator<char>(entrada), std::istreambuf_iterator<char>()};
}

// A small IMendes-like sheet: texts, numbers, a date, a boolean, a rich text.
void PlanilhaImendes(const fs::path& arquivo, bool memoriaConstante) {
    // Value-initialised, so every option not set here keeps its zero default.
    lxw_workbook_options opcoes{};
    // With constant_memory, libxlsxwriter writes strings inline instead of into the shared strings
    // part, so the two calls give both forms of string cells.
    opcoes.constant_memory = memoriaConstante ? LXW_TRUE : LXW_FALSE;
    lxw_workbook* pasta = workbook_new_opt(arquivo.c_str(), &opcoes);
    lxw_worksheet* folha = workbook_add_worksheet(pasta, "Produtos");
    lxw_format* data = workbook_add_format(pasta);
    format_set_num_format(data, "dd/mm/yyyy");
    lxw_format* negrito = workbook_add_format(pasta);
    format_set_bold(negrito);
    const char* titulos[] = {"ID", "EAN", "Código Interno", "Status", "Descrição", "NCM", "% IPI", "Data Alteração"};
    // Row 0 holds the titles. Rows 1 to 3 repeat the same values, with status "P" only in row 2
    // and the number columns scaled by the row.
    for (int c = 0; c < 8; ++c) worksheet_write_string(folha, 0, static_cast<lxw_col_t>(c), titulos[c], nullptr);
    for (int r = 1; r <= 3; ++r) {
        worksheet_write_number(folha, static_cast<lxw_row_t>(r), 0, r, nullptr);
        worksheet_write_string(folha, static_cast<lxw_row_t>(r), 1, "7891000100103", nullptr);
        worksheet_write_string(folha, static_cast<lxw_row_t>(r), 2, "  00042 ", nullptr);
        worksheet_write_string(folha, static_cast<lxw_row_t>(r), 3, r == 2 ? "P" : "A", nullptr);
        worksheet_write_string(folha, static_cast<lxw_row_t>(r), 4, "Açúcar cristal 5 kg & <cia>", nullptr);
        worksheet_write_string(folha, static_cast<lxw_row_t>(r), 5, "17019900", nullptr);
        worksheet_write_number(folha, static_cast<lxw_row_t>(r), 6, 6.5 * r, nullptr);
        // The value is a serial number shown through the date format made above.
        worksheet_write_number(folha, static_cast<lxw_row_t>(r), 7, 45306 + r, data);
    }
    // Row 4 holds a boolean, a rich string in two runs with the second bold, and a formula whose
    // cached result is 3.
    worksheet_write_boolean(folha, 4, 0, 1, nullptr);
    lxw_rich_string_tuple a{nullptr, const_cast<char*>("Rico ")};
    lxw_rich_string_tuple b{negrito, const_cast<char*>("negrito")};
    // The tuple list ends with a null pointer.
    lxw_rich_string_tuple* partes[] = {&a, &b, nullptr};
    worksheet_write_rich_string(folha, 4, 1, partes, nullptr);
    worksheet_write_formula_num(folha, 4, 2, "=A2+A3", nullptr, 3);
    // A second, empty sheet, so the reader must pick the first one.
    workbook_add_worksheet(pasta, "Outra");
    if (workbook_close(pasta) != LXW_NO_ERROR) throw std::runtime_error("libxlsxwriter: " + arquivo.string());
}

// The same package with every part stored: mutations then reach the XML.
void Guardar(const fs::path& origem, const fs::path& destino) {
    // The copy is changed in place, and zip_close writes the archive again with each entry stored.
    // The results of zip_set_file_compression are not checked.
    fs::copy_file(origem, destino, fs::copy_options::overwrite_existing);
    int erro = 0;
    zip_t* z = zip_open(destino.c_str(), 0, &erro);
    if (z == nullptr) throw std::runtime_error("zip_open " + destino.string());
    const zip_int64_t total = zip_get_num_entries(z, 0);
    for (zip_int64_t i = 0; i < total; ++i) zip_set_file_compression(z, static_cast<zip_uint64_t>(i), ZIP_CM_STORE, 0);
    if (zip_close(z) != 0) throw std::runtime_error("zip_close " + destino.string());
}

// Parts by hand, stored, with what libxlsxwriter never writes: cells without
// references, rows out of order and repeated, inline strings, a custom date
// format, escapes and a phonetic run.
void PacoteManual(const fs::path& arquivo, const std::vector<std::pair<std::string, std::string>>& partes) {
    int erro = 0;
    zip_t* z = zip_open(arquivo.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &erro);
    if (z == nullptr) throw std::runtime_error("zip_open " + arquivo.string());
    for (const auto& [nome, conteudo] : partes) {
        // libzip reads each buffer at zip_close, while partes, owned by the caller, is still
        // alive.
        zip_source_t* fonte = zip_source_buffer(z, conteudo.data(), conteudo.size(), 0);
        const zip_int64_t i = zip_file_add(z, nome.c_str(), fonte, ZIP_FL_ENC_UTF_8);
        zip_set_file_compression(z, static_cast<zip_uint64_t>(i), ZIP_CM_STORE, 0);
    }
    if (zip_close(z) != 0) throw std::runtime_error("zip_close " + arquivo.string());
}

const std::string kXml = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
const std::string kNs = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
const std::string kRel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

// The dimension says A1:D4 while a cell sits in E3. Row 3 appears twice and row 2 comes after it.
// The shared string indexes 0 to 2 must stay within the three items of kTextos.
const std::string kFolha =
    kXml + "<worksheet xmlns=\"" + kNs +
    "\"><dimension ref=\"A1:D4\"/><sheetData>"
    "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" t=\"s\"><v>1</v></c><c r=\"C1\" t=\"inlineStr\"><is>"
    "<r><t>In</t></r><r><t>line</t></r><rPh sb=\"0\" eb=\"1\"><t>x</t></rPh></is></c><c r=\"D1\" t=\"b\"><v>1</v></c></row>"
    "<row r=\"3\"><c r=\"A3\" s=\"1\"><v>45306.5</v></c><c r=\"B3\"><v>1E-5</v></c><c r=\"C3\" t=\"e\"><v>#N/A</v></c>"
    "<c r=\"D3\" t=\"str\"><f>A1</f><v>a_x000D_b</v></c></row>"
    "<row r=\"2\"><c><v> 2.5 </v></c><c t=\"d\"><v>2024-01-15T10:30:00</v></c><c s=\"2\"><v>0.75</v></c></row>"
    "<row r=\"3\"><c r=\"E3\" t=\"s\"><v>2</v></c></row></sheetData></worksheet>";
// Its three items are the ones indexed by the cells of kFolha with t="s".
const std::string kTextos = kXml + "<sst xmlns=\"" + kNs +
                            "\" count=\"3\" uniqueCount=\"3\"><si><t>Feijão &amp; arroz</t>"
                            "</si><si><r><t xml:space=\"preserve\"> A </t></r><r><t>B_x005F_x</t></r></si>"
                            "<si><t>東京</t><rPh sb=\"0\" eb=\"2\"><t>トウキョウ</t></rPh></si></sst>";
// Cell styles are taken by position in cellXfs. s="1" in kFolha selects the second xf, and s="2"
// selects the third, which uses the custom format 164.
const std::string kEstilos =
    kXml + "<styleSheet xmlns=\"" + kNs +
    "\"><numFmts count=\"1\"><numFmt numFmtId=\"164\" formatCode=\"[h]:mm;@\"/>"
    "</numFmts><cellXfs count=\"3\"><xf numFmtId=\"0\"/><xf numFmtId=\"22\"/><xf numFmtId=\"164\"/></cellXfs></styleSheet>";

void PacotesManuais(const fs::path& pasta) {
    const std::string tipos =
        kXml +
        "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
        "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
        "<Default Extension=\"xml\" ContentType=\"application/xml\"/></Types>";
    // The package's root relationship points at the workbook by an absolute path.
    const std::string relacoes =
        kXml +
        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
        "<Relationship Id=\"rId1\" Type=\"" +
        kRel +
        "/officeDocument\" Target=\"/xl/wb.xml\"/>"
        "</Relationships>";
    // The workbook uses the 1904 date system and lists a chartsheet before the worksheet. The
    // package stores no part at the chartsheet's target.
    const std::string livro = kXml + "<workbook xmlns=\"" + kNs + "\" xmlns:r=\"" + kRel +
                              "\"><workbookPr date1904=\"1\"/>"
                              "<sheets><sheet name=\"Gráfico\" sheetId=\"2\" r:id=\"rId9\"/>"
                              "<sheet name=\"Dados\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>";
    // The worksheet target goes through "folhas/../" and encodes the space as %20. Resolved
    // against xl/, it names "xl/worksheets/dados x.xml", the entry stored below. Styles are
    // reached by an absolute target, and the hyperlink is an external relationship with no part.
    const std::string relacoesLivro =
        kXml +
        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
        "<Relationship Id=\"rId9\" Type=\"" +
        kRel +
        "/chartsheet\" Target=\"chartsheets/sheet1.xml\"/>"
        "<Relationship Id=\"rId1\" Type=\"" +
        kRel +
        "/worksheet\" Target=\"folhas/../worksheets/dados%20x.xml\"/>"
        "<Relationship Id=\"rId2\" Type=\"" +
        kRel +
        "/sharedStrings\" Target=\"sharedStrings.xml\"/>"
        "<Relationship Id=\"rId3\" Type=\"" +
        kRel +
        "/styles\" Target=\"/xl/styles.xml\"/>"
        "<Relationship Id=\"rId4\" Type=\"" +
        kRel +
        "/hyperlink\" Target=\"http://x\" TargetMode=\"External\"/>"
        "</Relationships>";
    PacoteManual(pasta / "manual.xlsx", {{"[Content_Types].xml", tipos},
                                         {"_rels/.rels", relacoes},
                                         {"xl/wb.xml", livro},
                                         {"xl/_rels/wb.xml.rels", relacoesLivro},
                                         {"xl/worksheets/dados x.xml", kFolha},
                                         {"xl/sharedStrings.xml", kTextos},
                                         {"xl/styles.xml", kEstilos}});
}

// The ERP's cipher (reverse, exclusive or with the key stream, hexadecimal),
// for texts of one byte a character.
std::string Cifrar(const std::string& texto, const std::string& chave) {
    // Reads the text from its last byte back. Byte i from the end is XORed with the key byte at i
    // modulo the key size, plus i, cut to one byte, and written as two upper-case hex digits.
    // Example: for "ab", the first pair is "b" with key[1] + 1 and the second is "a" with key[2] +
    // 2. The output is twice the text's length.
    std::string r;
    const size_t n = texto.size();
    for (size_t i = 1; i <= n; ++i) {
        const auto c = static_cast<unsigned char>(texto[n - i]);
        // i starts at 1, so the key's first byte is used only when i reaches a multiple of the key
        // size.
        const unsigned m = (static_cast<unsigned char>(chave[i % chave.size()]) + i) & 0xFF;
        char hex[3];
        std::snprintf(hex, sizeof hex, "%02X", (c ^ m) & 0xFF);
        r += hex;
    }
    return r;
}

}  // namespace

int main(int argc, char** argv) {
    // Takes exactly one argument, the output folder. Anything else prints the usage and returns 2.
    if (argc != 2) {
        std::fprintf(stderr, "uso: %s PASTA\n", argv[0]);
        return 2;
    }
    const fs::path raiz = argv[1];
    const fs::path pacote = raiz / "xlsx_pacote";
    fs::create_directories(pacote);
    // Writes the same sheet twice, once with shared strings and once with inline strings. The
    // first is then copied with all its parts stored.
    PlanilhaImendes(pacote / "imendes.xlsx", false);
    PlanilhaImendes(pacote / "inline.xlsx", true);
    Guardar(pacote / "imendes.xlsx", pacote / "imendes_guardada.xlsx");
    PacotesManuais(pacote);

    // The parts target: an options byte, then sheet, shared strings and styles split at zero bytes.
    const std::string z(1, '\0');
    // Options byte 0x4D gives 78 columns (1 + 77 % 80), with the range required.
    Gravar(raiz / "xlsx_partes" / "completa", std::string(1, '\x4D') + kFolha + z + kTextos + z + kEstilos);
    // Options byte 0x02 gives 3 columns with the range required. The package has no styles part.
    Gravar(raiz / "xlsx_partes" / "tres_colunas", std::string(1, '\x02') + kFolha + z + kTextos);
    // Options byte 0x80 gives 49 columns with no range required, and the sheet holds a single
    // cell.
    Gravar(raiz / "xlsx_partes" / "so_folha", std::string(1, '\x80') + kXml + "<worksheet xmlns=\"" + kNs +
                                                  "\"><sheetData><row r=\"2\"><c r=\"B2\">"
                                                  "<v>5</v></c></row></sheetData></worksheet>");
    // A declared encoding other than UTF-8, a comment, a CDATA section, a raw byte that is not
    // UTF-8, and no namespace.
    Gravar(
        raiz / "xlsx_partes" / "expat",
        std::string(1, '\x4D') +
            "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><!-- x --><worksheet><sheetData>"
            "<row><c t=\"inlineStr\"><is><t><![CDATA[a < b]]>\xE7</t></is></c><c><v>1</v></c></row></sheetData></worksheet>");

    // The XML target: a block size byte, then the document.
    Gravar(raiz / "xml_simples" / "planilha", std::string(1, '\x03') + kFolha);
    // Block bytes 0x03, 0x00 and 0x07 give blocks of 4, 1 and 8 bytes.
    Gravar(raiz / "xml_simples" / "textos", std::string(1, '\x00') + kTextos);
    // Quotes inside a single-quoted attribute, a prefix declared on its own element, named,
    // hexadecimal and decimal character references, a CR LF pair, an escaped "]]>" and an empty
    // element.
    Gravar(raiz / "xml_simples" / "referencias",
           std::string(1, '\x07') +
               "<a b='\"x\"' c=\"São\"><x:b xmlns:x=\"u\">&amp;&#x1F600;&#65;\r\n]]&gt;</x:b><c/></a>");

    // kelmo.ini: a name line and a pointer line of each kind, enciphered under the test key.
    const std::string chave = "TESTE1234567";
    // Each field is enciphered on its own and set between plain delimiters. The last section holds
    // a path left unenciphered.
    auto c = [&](const std::string& t) { return Cifrar(t, chave); };
    Gravar(raiz / "apontamentos" / "kelmo.ini",
           "[LOJA MYSQL]\r\n(" + c("192.168.0.10") + ")|" + c("root") + "|{" + c("s{e}nha") + "}#" + c("3306") + "#[" +
               c("erp") + "]\r\n[LOJA FB SENHA]\r\n{" + c("masterkey") + "}(" + c("SRV:D:\\dados\\base.fdb") +
               ")\r\n[LOJA FB]\r\n" + c("\\\\SRV\\D:\\dados\\base.fdb") +
               "\r\n[CLARO]\r\n\\\\SRV\\C:\\kelmow\\dados.fdb\r\n");
    // Irregular lines: a section name with a stray bracket, a blank line, text before a field, an
    // empty section name, and an enciphered path of more than 200 characters.
    Gravar(raiz / "apontamentos" / "desordem.ini", "[A]B]\n\n lixo[" + c("x") + "]#" + c("1") + "#(" + c("h") + ")|" +
                                                       c("u") + "|\n[]\n" + c("base.fdb") + "\n{" + c("p") + "}(" +
                                                       c("\\\\S\\" + std::string(210, 'x')) + ")\n");

    // Cipher texts: a value, lower-case digits, an odd length, digits that are no digits.
    Gravar(raiz / "cifra" / "valor", c("192.168.0.10"));
    Gravar(raiz / "cifra" / "minusculas", "3a0b9f");
    Gravar(raiz / "cifra" / "impar", "ABC");
    Gravar(raiz / "cifra" / "nao_hex", "G00Gzz\xC3\xA9\xE2\x82\xAC");
    std::printf("sementes em %s\n", raiz.c_str());
    return 0;
}
