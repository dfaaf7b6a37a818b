// Keys the text catalogue composes and breaks.
#pragma once

#include <string_view>

namespace qmx {

// Keys of the three messages composed with the chart file extension.
inline constexpr std::string_view kTextWrongFileFormat = "Wrong *.<extension> file format";
inline constexpr std::string_view kTextInvalidChartFile = "Invalid Chart in *.<extension> file";
inline constexpr std::string_view kTextEmptyChartFile = "Empty *.<extension> file";

// Line break inside gallery names ("Horizontal" CR "Bar").
inline constexpr char kTextLineBreak = '\r';

}  // namespace qmx
