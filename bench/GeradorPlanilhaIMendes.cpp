/*
 * Writes a synthetic xlsx workbook with libxlsxwriter: one "Produtos" worksheet with a header row,
 * then `linhas` data rows of 42 cells each. Every cell value is derived from the row number
 * through modulo cycles over small tables, so the same row count always yields the same content.
 * Three number formats (date, date-time, two decimals) are created on the workbook before any row
 * is written and are attached to chosen cells. The library keeps the data until workbook_close
 * writes the file. A failure to create the workbook or to close it becomes a std::runtime_error.
 */
#include "GeradorPlanilhaIMendes.h"

#include <xlsxwriter.h>

#include <array>
#include <stdexcept>
#include <string>

namespace varelo::bench {

namespace {

// Header texts for columns 0 to 41, in the order the loop writes them. Adding or moving a column
// means changing this array and the matching write below together.
const std::array<const char*, 42> kTitulos = {"ID",
                                              "EAN",
                                              "Código Interno",
                                              "Código IMendes",
                                              "Status",
                                              "Descrição",
                                              "NCM",
                                              "CEST",
                                              "% IPI",
                                              "CST IPI",
                                              "CST Pis/Cofins Ent.",
                                              "CST Pis/Cofins Sai.",
                                              "Nat. Rec. Isenta Pis/Cofins",
                                              "Lista",
                                              "Tipo",
                                              "% PIS",
                                              "% COFINS",
                                              "CFOP Compra",
                                              "CFOP Venda",
                                              "CST",
                                              "CSOSN",
                                              "Mod. BC.",
                                              "% ICMS",
                                              "% ICMS PDV",
                                              "Simb. PDV",
                                              "% Red. BC ICMS",
                                              "% Red. BC ICMS ST",
                                              "Mod. BC ST",
                                              "% ICMS ST",
                                              "IVA",
                                              "Pauta ST",
                                              "% FCP",
                                              "Antecipado",
                                              "% Desoneração",
                                              "% Diferimento",
                                              "% de Isenção",
                                              "Cód. ANP",
                                              "Cód.Benefício",
                                              "Data Alteração",
                                              "Data Revisão",
                                              "Data Último Consumo",
                                              "Valor Venda"};

// Descriptions are picked by row number modulo 8; for example, row 9 takes index 1, "Açúcar
// Cristal".
const std::array<const char*, 8> kProdutos = {
    "Feijão Carioca Tipo 1",     "Açúcar Cristal",        "Café Torrado e Moído", "Óleo de Soja",
    "Macarrão Espaguete Sêmola", "Pão de Forma Integral", "Água Mineral sem Gás", "Sabão em Pó Limão"};
// Written as strings so leading zeros such as those in "07133399" survive; row i takes index i %
// 4.
const std::array<const char*, 4> kNcm = {"07133399", "17019900", "09012100", "15079011"};
// Kept as text because "00" written as a number would lose its zeros.
const std::array<const char*, 4> kCst = {"00", "20", "40", "60"};

}  // namespace

// Writes a header-only sheet when linhas is zero or negative, because the row loop then never
// runs.
void GerarPlanilhaIMendes(const std::string& arquivo, int64_t linhas) {
    lxw_workbook* pasta = workbook_new(arquivo.c_str());
    if (pasta == nullptr) throw std::runtime_error("não foi possível criar " + arquivo);
    // The worksheet and the formats are owned by the workbook and must not be used after
    // workbook_close.
    lxw_worksheet* f = workbook_add_worksheet(pasta, "Produtos");
    lxw_format* data = workbook_add_format(pasta);
    // Formats Excel date serials; columns 38 and 40 use it.
    format_set_num_format(data, "dd/mm/yyyy");
    lxw_format* dataHora = workbook_add_format(pasta);
    format_set_num_format(dataHora, "dd/mm/yyyy hh:mm:ss");
    lxw_format* percentual = workbook_add_format(pasta);
    format_set_num_format(percentual, "0.00");

    // Row 0 holds the titles; a null format means the default cell format.
    for (lxw_col_t c = 0; c < kTitulos.size(); ++c) worksheet_write_string(f, 0, c, kTitulos[c], nullptr);
    // The sheet row equals i, so the data occupies rows 1 to linhas and the file holds linhas + 1
    // rows.
    for (int64_t i = 1; i <= linhas; ++i) {
        const auto r = static_cast<lxw_row_t>(i);
        const auto n = static_cast<size_t>(i);  // i counts from 1
        // For i = 3 the description is "Óleo de Soja 3 kg": index 3 % 8, the number 3 % 5000, and
        // " kg" because 3 is odd. Even rows end in " un".
        const std::string descricao =
            std::string(kProdutos[n % kProdutos.size()]) + " " + std::to_string(i % 5000) + (i % 2 ? " kg" : " un");
        worksheet_write_number(f, r, 0, static_cast<double>(i), nullptr);
        // EAN-like number 7891000000000 + i; these values are far below 2^53, so a double stores
        // them exactly.
        worksheet_write_number(f, r, 1, 7891000000000.0 + static_cast<double>(i), nullptr);
        // The internal code is text ("100001", "100002", and so on), while the neighbouring
        // IMendes code is a number.
        worksheet_write_string(f, r, 2, std::to_string(100000 + i).c_str(), nullptr);
        worksheet_write_number(f, r, 3, static_cast<double>(900000 + i), nullptr);
        // Every 50th row gets status "P"; all other rows get "A".
        worksheet_write_string(f, r, 4, i % 50 == 0 ? "P" : "A", nullptr);
        worksheet_write_string(f, r, 5, descricao.c_str(), nullptr);
        worksheet_write_string(f, r, 6, kNcm[n % kNcm.size()], nullptr);
        // CEST is empty on rows that are multiples of 3.
        worksheet_write_string(f, r, 7, i % 3 ? "1700100" : "", nullptr);
        // IPI cycles through 0, 2.5, 5 and 7.5 with i % 4.
        worksheet_write_number(f, r, 8, static_cast<double>(i % 4) * 2.5, percentual);
        worksheet_write_string(f, r, 9, "99", nullptr);
        worksheet_write_string(f, r, 10, "50", nullptr);
        worksheet_write_string(f, r, 11, "01", nullptr);
        // Only multiples of 7 carry "101".
        worksheet_write_string(f, r, 12, i % 7 ? "" : "101", nullptr);
        worksheet_write_string(f, r, 13, "Positiva", nullptr);
        worksheet_write_string(f, r, 14, "Revenda", nullptr);
        worksheet_write_number(f, r, 15, 1.65, percentual);
        worksheet_write_number(f, r, 16, 7.6, percentual);
        // Both CFOP columns are numbers, unlike the other code columns, which are strings.
        worksheet_write_number(f, r, 17, 1102, nullptr);
        worksheet_write_number(f, r, 18, 5102, nullptr);
        worksheet_write_string(f, r, 19, kCst[n % kCst.size()], nullptr);
        worksheet_write_string(f, r, 20, "102", nullptr);
        worksheet_write_string(f, r, 21, "3", nullptr);
        worksheet_write_number(f, r, 22, 18, percentual);
        worksheet_write_number(f, r, 23, 18, percentual);
        worksheet_write_string(f, r, 24, "T18,00", nullptr);
        // Gives 0, 3.333…, 6.666…, 10 and 13.333… with no number format, so the full double
        // precision is written.
        worksheet_write_number(f, r, 25, static_cast<double>(i % 5) * 10.0 / 3.0, nullptr);
        worksheet_write_number(f, r, 26, 0, nullptr);
        worksheet_write_string(f, r, 27, "4", nullptr);
        worksheet_write_number(f, r, 28, 18, percentual);
        // IVA runs from 35.42 to 44.42 with i % 10.
        worksheet_write_number(f, r, 29, 35.42 + static_cast<double>(i % 10), nullptr);
        worksheet_write_number(f, r, 30, 0, nullptr);
        // FCP is 2 on multiples of 9 and 0 elsewhere.
        worksheet_write_number(f, r, 31, i % 9 ? 0 : 2, nullptr);
        worksheet_write_string(f, r, 32, "Não", nullptr);
        worksheet_write_number(f, r, 33, 0, nullptr);
        worksheet_write_number(f, r, 34, 0, nullptr);
        worksheet_write_number(f, r, 35, 0, nullptr);
        worksheet_write_string(f, r, 36, "", nullptr);
        // The benefit code appears only on multiples of 11.
        worksheet_write_string(f, r, 37, i % 11 ? "" : "SP810001", nullptr);
        // Date serial 45000 plus 0 to 699 days, shown as a date only.
        worksheet_write_number(f, r, 38, 45000.0 + static_cast<double>(i % 700), data);
        // Dividing by 7 adds a time of day; for i = 1 the serial is 45306.142857…, which shows as
        // about 03:25.
        worksheet_write_number(f, r, 39, 45306.0 + static_cast<double>(i % 300) / 7.0, dataHora);
        // Spreads over 365 consecutive days from serial 44927.
        worksheet_write_number(f, r, 40, 44927.0 + static_cast<double>(i % 365), data);
        // The sale value runs from 3.99 to 13.98 in steps of 0.01.
        worksheet_write_number(f, r, 41, 3.99 + static_cast<double>(i % 1000) / 100.0, nullptr);
    }
    // The file is written here, and the workbook with its sheet and formats is freed, whether or
    // not an error is returned.
    const lxw_error erro = workbook_close(pasta);
    if (erro != LXW_NO_ERROR) throw std::runtime_error(std::string("libxlsxwriter: ") + lxw_strerror(erro));
}

}  // namespace varelo::bench
