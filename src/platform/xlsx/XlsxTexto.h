#pragma once
// How a workbook cell becomes the text the operator would see through Excel's
// automation (and back): number formats that make a number a date or a time,
// Excel's day serials, and the regional texts of numbers, dates and times.
#include "platform/RegionalSettings.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace varelo::xlsx {

// What a number format makes of a number: a plain number, a date (with or
// without a time of day), or a time of day only.
enum class TClasseFormato : uint8_t { Numero, Data, Hora };

// Built-in formats (ids below 164 that the workbook need not define): 14-17
// and 22 are dates, 18-21 and 45-47 times; every other built-in is a number.
std::optional<TClasseFormato> ClasseFormatoEmbutido(uint32_t numFmtId);

// A format code of the workbook's own. Only the first section (before ";")
// counts; quoted text, escapes (\x, _x, *x) and brackets ([Red], [$-416],
// conditions) are skipped, except the elapsed-time brackets [h], [mm], [ss].
// d and y make a date; h, s, AM/PM and A/P make a time; m is minutes when it
// follows an hour or precedes seconds, else the month.
TClasseFormato ClassificarCodigoFormato(std::string_view codigo);

// The class of a cell style's number format: the built-in table for the
// built-in ids (whatever the workbook redefines them as), else the workbook's
// code, else a number.
TClasseFormato ClassificarFormato(uint32_t numFmtId, const std::string* codigoPersonalizado);

// Excel's day serial to our date. In the 1900 system Excel counts the
// fictitious 29/02/1900 (serial 60): serials from 1 to below 60 are one day
// behind ours, serial 60 is shown as 28/02/1900, serials below 1 are a time of
// day on day 0 (30/12/1899). The 1904 system is 1462 days later. Negative,
// non-finite and too large serials (after 31/12/9999) are no date.
std::optional<TDateTime> SerialParaDateTime(double serial, bool data1904);

// A date (or time) to text: the regional short date, followed by a blank and
// the long time when the value has a time of day; a time-formatted value on day
// 0 is the long time alone. Seconds are rounded, never truncated.
std::string DataHoraParaTexto(TDateTime valor, TClasseFormato classe, const TFormatSettings& fs);

// An ISO 8601 date cell (t="d"): "2024-01-15", "2024-01-15T10:30:00(.5)(Z)",
// or a time "10:30:00". Sets `classe` to Data or Hora.
std::optional<TDateTime> LerDataIso(std::string_view texto, TClasseFormato& classe);

// The inverse of DataHoraParaTexto for dates: the short date of the regional
// settings, optionally followed by blanks and the long time (with AM/PM when the
// format has it). Leading and trailing blanks are allowed. Raises EConvertError
// "'X' is not a valid date".
TDateTime TextoParaData(const std::string& texto, const TFormatSettings& fs);

// A number cell to text: FloatToStr of its value. When the cell's own text is
// already what FloatToStr would write (plain digits, at most 15 significant,
// no exponent, no trailing zero after the point), only the decimal point is
// replaced, which spares the general conversion on most cells.
std::string NumeroParaTexto(std::string_view textoCelula, double valor, const TFormatSettings& fs);
// That plain case alone: true, with the text in r, when the cell's text is
// already what FloatToStr would write (such a text always reads as a number);
// false, r untouched, otherwise.
bool NumeroSimplesParaTexto(std::string_view textoCelula, const TFormatSettings& fs, std::string& r);

inline const char* BooleanoParaTexto(bool valor) { return valor ? "True" : "False"; }

// Cell reference letters ("A", "AB") to a 1-based column, 0 when invalid or
// past XFD; and back.
uint32_t ColunaDeLetras(std::string_view letras);
std::string LetrasDeColuna(uint32_t coluna);

}  // namespace varelo::xlsx
