// CSVReader.h: the small CSV reader of the shipped designer tables ("solutions").
//
// Lines split at CR LF, LF CR, LF or CR; the first is the header. A line splits at every comma
// outside double quotes; a line without fields or with an empty first field is skipped. Each
// cell loses its surrounding double quotes and every backslash, then reads as a 32-bit integer,
// else as a float, else stays text. Numbers are read in the "C" form (a '.' decimal point)
// whatever the machine's locale.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace Solvane {

using CsvCell = std::variant<int, float, std::string>;
using CsvRow = std::map<std::string, CsvCell>;

class CSVReader {
public:
    // The rows of a text resource, or none when it does not exist.
    static std::optional<std::vector<CsvRow>> Read(const std::string& resourceName);
    // The rows of a CSV text.
    static std::vector<CsvRow> Parse(const std::string& text);
    // Fields of one line, split at commas outside double quotes.
    static std::vector<std::string> SplitLine(const std::string& line);
    // A cell as an integer, a float or text.
    static CsvCell ReadCell(const std::string& field);
};

// "C"-locale float from text (the whole text); none when it does not parse.
std::optional<float> ParseFloatC(const std::string& text);

} // namespace Solvane
